#pragma once
// The audio driver over OpenAL: owns the device and context, places the
// listener, makes static and streamed sounds, and runs the update thread that
// refills the streamed sounds every 200 ms under the stream lock. Made once by
// the device; every streamed sound must be destroyed before it.
#include "engine/core/CMutex.h"
#include "engine/platform/sound/CNullAudioDriver.h"
#include "engine/platform/sound/COpenALHandles.h"
#include "engine/platform/sound/CThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace corvado {

class COpenALStreamedSound;

class COpenALAudioDriver : public CNullAudioDriver, public CThread {
public:
    // Milliseconds between two passes of the update thread.
    static constexpr u32 updatePeriodMs = 200;
    // Frames decoded at a time into each of a streamed sound's buffers.
    static constexpr u32 streamChunkFrames = 44100;

    // Opens the named OpenAL device (null: the default one), or returns null
    // after logging why; the caller then runs without an audio driver.
    static COpenALAudioDriver* create(IFileSystem* fileSystem, const c8* deviceName = nullptr);
    // The two halves of create, for a caller that opens the device on a
    // worker thread: made on the main thread, then opened once, on any one
    // thread and before the driver is shared. open logs nothing: false leaves
    // why in failure, for the caller to log on the main thread.
    static COpenALAudioDriver* make(IFileSystem* fileSystem);
    bool open(const c8* deviceName, core::stringc& failure);
    ~COpenALAudioDriver() override;

    // "OpenAL\n Device: <name>\n", then the available devices when OpenAL lists them.
    void getDescription(core::stringc& out) const override;
    // A static sound when the decoded size is at most the streaming threshold,
    // else a streamed one; null when nothing decodes the file.
    ISound* createSound(IReadFile* file, const CContentKey& key) override;
    using CNullAudioDriver::createSound;
    bool makesSounds() const override { return running; }
    // Only the look-at direction orients the listener; velocity and up are unused.
    void setListener(const core::vector3df& position, const core::vector3df& lookAt,
                     const core::vector3df& velocity, const core::vector3df& up) override;

    // Opens `path` again and streams it whatever the threshold (a streamed
    // sound's clone). Null when the file does not open or decode.
    ISound* createStreamedSound(const core::stringc& path, const CContentKey& key);

    // Called by streamed sounds, each under the stream lock.
    void registerStream(COpenALStreamedSound* stream);
    void unregisterStream(COpenALStreamedSound* stream);
    // Held by the update thread for a whole pass, and by streamed sounds while
    // they change what a refill reads.
    CMutex& getStreamLock() { return lock; }
    u32 getStreamCount();

    // One pass of the update thread: refills every stream that is playing.
    void updateStreams();

protected:
    s32 run() override;

private:
    explicit COpenALAudioDriver(IFileSystem* fileSystem);
    void stopThread();

    CMutex lock;
    std::atomic<bool> running;
    COpenALDeviceHandle device;
    COpenALContextHandle context;
    std::vector<COpenALStreamedSound*> streams; // not counted: streams unregister themselves

    // Lets the destructor wake the thread from its sleep.
    std::mutex wakeMutex;
    std::condition_variable wake;
};

} // namespace corvado
