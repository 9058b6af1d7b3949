/*
 * Connects scene documents to the content manager: load and save each wrap the file in an XML
 * reader or writer, push the file's name on the manager's folder stack, let the scene document
 * functions do the work, and pop the name again.
 */
#include "engine/platform/content/CSceneNodeProcessor.h"

#include "engine/core/BaseNode.h"
#include "engine/core/CEngineLog.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/SceneDocument.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/files/IWriteFile.h"

namespace corvado {

CSceneNodeProcessor::CSceneNodeProcessor(IFileSystem* files, CNodeFactory* factory)
    : fileSystem(CSharedRef<IFileSystem>::share(files)), nodeFactory(factory)
{
}

CSceneNodeProcessor::~CSceneNodeProcessor() = default;

u32 CSceneNodeProcessor::getContentType() const
{
    return sceneNodeContentType;
}

IContent* CSceneNodeProcessor::load(CContentManager* manager, IReadFile* file, const CContentKey& key)
{
    if (!fileSystem || !manager || !file)
        return nullptr;
    CSharedRef<IXMLReader> reader(fileSystem->createXMLReader(file));
    if (!reader)
        return nullptr;
    // Push and pop must stay paired, with no return between them: a name left behind would make
    // later relative paths resolve against this document.
    manager->pushFolder(file->getFileName());
    BaseNode* root = loadSceneDocument(reader.get(), key, manager, nodeFactory);
    manager->popFolder();
    CEngineLog::Instance().log("Loaded scene node", file->getFileName().c_str(), ELS_INFORMATION);
    return root;
}

bool CSceneNodeProcessor::save(CContentManager* manager, IContent* content, IWriteFile* file, u32)
{
    // The type code check is what permits the static_cast to BaseNode below; null content is ruled
    // out before it is asked for its type.
    if (!fileSystem || !manager || !content || !file || content->getContentType() != sceneNodeContentType)
        return false;
    CSharedRef<IXMLWriter> writer(fileSystem->createXMLWriter(file));
    if (!writer)
        return false;
    manager->pushFolder(file->getFileName());
    const bool ok = saveSceneDocument(writer.get(), static_cast<BaseNode*>(content));
    manager->popFolder();
    return ok;
}

} // namespace corvado
