#pragma once
// Small owners of OpenAL objects (device, context, source, buffer), each freed
// once when its owner goes, and the map from sample-format codes to OpenAL
// buffer formats. Used by the OpenAL sounds and the OpenAL audio driver.
// The main thread, and the sound thread under the stream lock.
#include "engine/core/Types.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace corvado {

// The OpenAL buffer format of a sample-format code, 0 when there is none.
// Codes 5 to 9 are looked up by name each time: an implementation without the
// multichannel formats answers 0.
ALenum getOpenALFormat(s32 format);

class COpenALDeviceHandle {
public:
    explicit COpenALDeviceHandle(ALCdevice* opened = nullptr) : device(opened) {}
    ~COpenALDeviceHandle() { reset(); }
    COpenALDeviceHandle(const COpenALDeviceHandle&) = delete;
    COpenALDeviceHandle& operator=(const COpenALDeviceHandle&) = delete;

    void reset(ALCdevice* opened = nullptr);
    ALCdevice* get() const { return device; }

private:
    ALCdevice* device;
};

// Destroying a context first makes it no longer current when it is.
class COpenALContextHandle {
public:
    explicit COpenALContextHandle(ALCcontext* made = nullptr) : context(made) {}
    ~COpenALContextHandle() { reset(); }
    COpenALContextHandle(const COpenALContextHandle&) = delete;
    COpenALContextHandle& operator=(const COpenALContextHandle&) = delete;

    void reset(ALCcontext* made = nullptr);
    ALCcontext* get() const { return context; }

private:
    ALCcontext* context;
};

// Freed sources are stopped and emptied of their buffers first, so that the
// buffers can be deleted after them.
class COpenALSourceId {
public:
    COpenALSourceId() : id(0) {}
    ~COpenALSourceId() { reset(); }
    COpenALSourceId(const COpenALSourceId&) = delete;
    COpenALSourceId& operator=(const COpenALSourceId&) = delete;

    // False when OpenAL gave no source; any earlier source is freed first.
    bool create();
    void reset();
    ALuint get() const { return id; }

private:
    ALuint id;
};

class COpenALBufferId {
public:
    COpenALBufferId() : id(0) {}
    ~COpenALBufferId() { reset(); }
    COpenALBufferId(const COpenALBufferId&) = delete;
    COpenALBufferId& operator=(const COpenALBufferId&) = delete;

    bool create();
    void reset();
    ALuint get() const { return id; }

private:
    ALuint id;
};

} // namespace corvado
