#include "engine/platform/particles/CParticleEmitterProcessor.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/particles/BaseEmitter.h"
#include "engine/platform/particles/ParticleProcessorSupport.h"

namespace corvado {

namespace {

// Moves the reader onto the next "ParticleEmitter" element; false when the
// document has none.
bool moveToEmitter(IXMLReader* reader)
{
    while (reader->read()) {
        if (reader->getNodeType() == EXN_ELEMENT && reader->getNodeName() == L"ParticleEmitter")
            return true;
    }
    return false;
}

} // namespace

CParticleEmitterProcessor::CParticleEmitterProcessor(IFileSystem* files)
    : fileSystem(CSharedRef<IFileSystem>::share(files))
{
}

CParticleEmitterProcessor::~CParticleEmitterProcessor() = default;

u32 CParticleEmitterProcessor::getContentType() const
{
    return emitterContentType;
}

IContent* CParticleEmitterProcessor::load(CContentManager* manager, IReadFile* file, const CContentKey& key)
{
    CSharedRef<BaseEmitter> emitter(new BaseEmitter(key));
    bool malformed = false;
    const bool ok = particleprocessors::readDocument(fileSystem.get(), manager, file, [&](IXMLReader* reader) {
        malformed = !moveToEmitter(reader) || !emitter->readXml(reader);
        return !malformed;
    });
    if (malformed)
        CEngineLog::Instance().log("Malformed particle emitter document", file->getFileName().c_str(), 2);
    if (!ok)
        return nullptr;
    CEngineLog::Instance().log("Loaded particle emitter", file->getFileName().c_str(), 0);
    return emitter.release();
}

bool CParticleEmitterProcessor::save(CContentManager*, IContent* content, IWriteFile*, u32)
{
    return particleprocessors::refuseSave(content);
}

} // namespace corvado
