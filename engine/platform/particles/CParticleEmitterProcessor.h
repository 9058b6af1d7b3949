#pragma once
// The content processor of single emitter files ('pemt'): reads the first
// "ParticleEmitter" element of a document into a new plain BaseEmitter, which
// has the common properties only and emits nothing. Saving is not supported.
// Owned by the content processors manager; holds the file system. Main thread.
#include "engine/core/CSharedRef.h"
#include "engine/platform/content/IContentProcessor.h"

namespace corvado {

class IFileSystem;

class CParticleEmitterProcessor : public IContentProcessor {
public:
    // Holds one reference to fileSystem (may be null: then nothing loads).
    explicit CParticleEmitterProcessor(IFileSystem* fileSystem);
    ~CParticleEmitterProcessor() override;

    u32 getContentType() const override;
    // A new BaseEmitter under key read from the document's first
    // "ParticleEmitter" element (the root or inside another), the file's name
    // on manager's folder stack meanwhile; logs "Loaded particle emitter"
    // (the file's name as hint). Null, with an error logged, when the
    // document holds no such element or the element is malformed.
    IContent* load(CContentManager* manager, IReadFile* file, const CContentKey& key) override;
    // Logs "Particle collection can't be saved" (warning) and answers false.
    bool save(CContentManager* manager, IContent* content, IWriteFile* file, u32 flags) override;

private:
    CSharedRef<IFileSystem> fileSystem;
};

} // namespace corvado
