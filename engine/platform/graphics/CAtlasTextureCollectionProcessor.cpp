/*
 * Moves atlas texture collections between XML documents and memory. The file system supplies the
 * XML reader or writer, the collection itself parses and writes its elements, and this class
 * checks the arguments, keeps the manager's folder stack balanced and settles who owns the result.
 */
#include "engine/platform/graphics/CAtlasTextureCollectionProcessor.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/graphics/AtlasTextureCollection.h"

namespace corvado {

CAtlasTextureCollectionProcessor::CAtlasTextureCollectionProcessor(IFileSystem* files)
    : fileSystem(CSharedRef<IFileSystem>::share(files))
{
}

CAtlasTextureCollectionProcessor::~CAtlasTextureCollectionProcessor() = default;

u32 CAtlasTextureCollectionProcessor::getContentType() const
{
    return atlasTextureCollectionContentType;
}

IContent* CAtlasTextureCollectionProcessor::load(CContentManager* manager, IReadFile* file, const CContentKey& key)
{
    if (!fileSystem || !manager || !file)
        return nullptr;
    CSharedRef<IXMLReader> reader(fileSystem->createXMLReader(file));
    if (!reader)
        return nullptr;
    // Held by a reference from the start, so that a refused document frees the collection on
    // return.
    CSharedRef<AtlasTextureCollection> collection(new AtlasTextureCollection(key));
    // Nothing may return between push and pop, or the folder would stay on the manager's stack for
    // later loads.
    manager->pushFolder(file->getFileName());
    const bool ok = collection->readXml(reader.get());
    manager->popFolder();
    CEngineLog::Instance().log("Loaded atlas texture collection", file->getFileName().c_str(), ELS_INFORMATION);
    // On success the reference passes to the caller; otherwise it is dropped here.
    return ok ? collection.release() : nullptr;
}

bool CAtlasTextureCollectionProcessor::save(CContentManager*, IContent* content, IWriteFile* file, u32)
{
    // The type check is what makes the static_cast below valid.
    if (!fileSystem || !content || !file || content->getContentType() != atlasTextureCollectionContentType)
        return false;
    CSharedRef<IXMLWriter> writer(fileSystem->createXMLWriter(file));
    if (!writer)
        return false;
    writer->writeXMLHeader();
    return static_cast<AtlasTextureCollection*>(content)->writeXml(writer.get());
}

} // namespace corvado
