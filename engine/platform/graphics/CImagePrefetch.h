#pragma once
// One PNG image decoded ahead, while the caller does something else (the
// start-up: while the video driver starts). start reads the file's bytes on
// the calling thread through the file system and decodes them on a worker
// with decodePng, which touches nothing shared; adopt, on the calling thread,
// waits for the worker and puts the image into a content manager's cache as
// the file's image content, so that the first texture made from the file
// decodes nothing. A decode that fails is not logged here: the file is loaded
// as usual later and the registry reports it. Main thread, apart from the
// worker it starts.
#include "engine/core/Types.h"
#include "engine/platform/graphics/PngDecoder.h"

#include <future>
#include <string>
#include <vector>

namespace corvado {

class CContentManager;
class IFileSystem;

class CImagePrefetch {
public:
    CImagePrefetch() = default;
    // Waits for a decode still under way.
    ~CImagePrefetch();
    CImagePrefetch(const CImagePrefetch&) = delete;
    CImagePrefetch& operator=(const CImagePrefetch&) = delete;

    // Reads the file at path (a path as the content manager's root folder
    // resolves it) and starts its decode. False, with nothing started, when the
    // file cannot be read, is larger than the registry reads, or is no PNG.
    bool start(IFileSystem* fileSystem, const core::stringc& path);
    // Waits for the decode. When it made an image and the manager's file
    // system still gives the file at the path, the image becomes the file's
    // cached image content (logged "Loaded image", as a load through the
    // registry is); true then. Ends the prefetch either way.
    bool adopt(CContentManager* manager);

    // Whether a decode was started and not adopted yet.
    bool isPending() const { return decoding.valid(); }
    // Why the last decode failed; empty when it did not.
    const std::string& getError() const { return error; }

private:
    core::stringc path;
    std::vector<u8> bytes;
    SDecodedPng decoded;
    std::string error;
    std::future<bool> decoding;
};

} // namespace corvado
