#pragma once
// The content processor of particle collections ('prtc'): reads a collection
// document into a new ParticleCollection, which enters its emitters in the
// content cache. Saving is not supported. Owned by the content processors
// manager; holds the file system. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/platform/content/IContentProcessor.h"

namespace corvado {

class IFileSystem;

class CParticleCollectionProcessor : public IContentProcessor {
public:
    // Holds one reference to fileSystem (may be null: then nothing loads).
    explicit CParticleCollectionProcessor(IFileSystem* fileSystem);
    ~CParticleCollectionProcessor() override;

    u32 getContentType() const override;
    // A new collection under key read from file, the file's name on manager's
    // folder stack meanwhile; logs "Loaded particle collection" (the file's
    // name as hint). Null when the file is not a readable collection
    // document: the collection has logged why and cached nothing.
    IContent* load(CContentManager* manager, IReadFile* file, const CContentKey& key) override;
    // Logs "Particle collection can't be saved" (warning) and answers false.
    bool save(CContentManager* manager, IContent* content, IWriteFile* file, u32 flags) override;

private:
    CSharedRef<IFileSystem> fileSystem;
};

} // namespace corvado
