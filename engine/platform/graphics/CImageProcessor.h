#pragma once
// The content processor of images ("imag"): reads a picture file into an
// ImageContent through the image-loader registry and writes one back through
// the registry's writers. Holds no service. Owned by the content processors
// manager; main thread only.
#include "engine/platform/content/IContentProcessor.h"

namespace corvado {

class CImageProcessor : public IContentProcessor {
public:
    u32 getContentType() const override;
    // The image in file under key, or null. Logs "Loaded image" (information)
    // or "Can't load image" (warning) with the file's name.
    IContent* load(CContentManager* manager, IReadFile* file, const CContentKey& key) override;
    // Writes an image content with the first registry writer that takes the
    // file's extension. flags is the quality (JPEG: 1 to 100); 0 or more than
    // 100 stands for none given, which writes at 100. False for content that is no image.
    bool save(CContentManager* manager, IContent* content, IWriteFile* file, u32 flags) override;
};

} // namespace corvado
