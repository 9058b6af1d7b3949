#pragma once
// The content processor of sound packs ("sndp"): reads a "SoundPack" document
// into a new CSoundPack, whose sounds load relative to the pack's folder.
// Saving writes nothing and succeeds. Owned by the content processors
// manager; holds the file system. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/platform/content/IContentProcessor.h"

namespace corvado {

class IFileSystem;

class CSoundPackProcessor : public IContentProcessor {
public:
    // Holds one reference to fileSystem (may be null: then nothing loads).
    explicit CSoundPackProcessor(IFileSystem* fileSystem);
    ~CSoundPackProcessor() override;

    u32 getContentType() const override;
    // A new pack under key read from file, the file's name on manager's
    // folder stack meanwhile; logs "Loaded sound pack" (the file's name as
    // hint). The pack holds whatever cues were read, also from a cut
    // document. Null only when no XML reader can be made over the file.
    IContent* load(CContentManager* manager, IReadFile* file, const CContentKey& key) override;
    // True; nothing is written.
    bool save(CContentManager* manager, IContent* content, IWriteFile* file, u32 flags) override;

private:
    CSharedRef<IFileSystem> fileSystem;
};

} // namespace corvado
