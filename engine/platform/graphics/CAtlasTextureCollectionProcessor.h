#pragma once
// The content processor of atlas collections ("atxc"): reads a collection
// document into a new AtlasTextureCollection (which enters its frames in the
// content cache) and writes its image list back. Owned by the content
// processors manager; holds the file system. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/platform/content/IContentProcessor.h"

namespace corvado {

class IFileSystem;

class CAtlasTextureCollectionProcessor : public IContentProcessor {
public:
    // Holds one reference to fileSystem (may be null: then nothing loads).
    explicit CAtlasTextureCollectionProcessor(IFileSystem* fileSystem);
    ~CAtlasTextureCollectionProcessor() override;

    u32 getContentType() const override;
    // A new collection under key read from file, the file's name on manager's
    // folder stack meanwhile; logs "Loaded atlas texture collection". Null
    // when the document was refused (the collection logged why).
    IContent* load(CContentManager* manager, IReadFile* file, const CContentKey& key) override;
    // The XML header and the collection's image list; false without a writer
    // or when a write fell short.
    bool save(CContentManager* manager, IContent* content, IWriteFile* file, u32 flags) override;

private:
    CSharedRef<IFileSystem> fileSystem;
};

} // namespace corvado
