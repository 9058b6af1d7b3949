#pragma once
// The content processor of scene documents ("snod"): reads a document's root
// "SceneNode" element into a node tree through the node factory, and writes a
// tree back as a document. Names inside the document resolve against its
// folder while it is read or written. Owned by the content processors
// manager; holds the file system. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/platform/content/IContentProcessor.h"

namespace corvado {

class CNodeFactory;
class IFileSystem;

class CSceneNodeProcessor : public IContentProcessor {
public:
    // Holds one reference to fileSystem (null: nothing loads or saves).
    // nodeFactory is lent (null: the process's CNodeFactory).
    CSceneNodeProcessor(IFileSystem* fileSystem, CNodeFactory* nodeFactory);
    ~CSceneNodeProcessor() override;

    u32 getContentType() const override;
    // The root node of the document in file, made with key; its content
    // names resolve through manager against the document's folder. Logs
    // "Loaded scene node" with the file's name, also when nothing was made
    // (a malformed document; the reader logged why). Null then.
    IContent* load(CContentManager* manager, IReadFile* file, const CContentKey& key) override;
    // The XML header and content's tree; content names are written relative
    // to the document's folder. False for content that is no node, without a
    // writer, or when a write failed.
    bool save(CContentManager* manager, IContent* content, IWriteFile* file, u32 flags) override;

private:
    CSharedRef<IFileSystem> fileSystem;
    CNodeFactory* nodeFactory; // a singleton: outlives this processor
};

} // namespace corvado
