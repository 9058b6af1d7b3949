/*
 * Loads a collection in one pass: load makes an empty ParticleCollection under the key,
 * readDocument runs the collection's own readXml on the document's reader, and the object goes to
 * the caller only if that succeeded. Saving is always refused.
 */
#include "engine/platform/particles/CParticleCollectionProcessor.h"

#include "engine/core/CEngineLog.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/particles/ParticleCollection.h"
#include "engine/platform/particles/ParticleProcessorSupport.h"

namespace corvado {

CParticleCollectionProcessor::CParticleCollectionProcessor(IFileSystem* files)
    : fileSystem(CSharedRef<IFileSystem>::share(files))
{
}

CParticleCollectionProcessor::~CParticleCollectionProcessor() = default;

u32 CParticleCollectionProcessor::getContentType() const
{
    return particleCollectionContentType;
}

IContent* CParticleCollectionProcessor::load(CContentManager* manager, IReadFile* file, const CContentKey& key)
{
    CSharedRef<ParticleCollection> collection(new ParticleCollection(key));
    const bool ok = particleprocessors::readDocument(fileSystem.get(), manager, file, [&](IXMLReader* reader) {
        return collection->readXml(reader);
    });
    // On this return the shared reference drops the partly read collection, so the caller never
    // sees one.
    if (!ok)
        return nullptr;
    CEngineLog::Instance().log("Loaded particle collection", file->getFileName().c_str(), ELS_INFORMATION);
    // release gives up the reference without dropping it: the creation reference passes to the
    // caller.
    return collection.release();
}

bool CParticleCollectionProcessor::save(CContentManager*, IContent* content, IWriteFile*, u32)
{
    return particleprocessors::refuseSave(content);
}

} // namespace corvado
