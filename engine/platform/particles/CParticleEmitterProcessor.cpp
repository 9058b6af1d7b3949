/*
 * Loads one emitter from either of two document shapes: moveToEmitter puts the reader on a
 * ParticleEmitter element, the root itself or the first one directly under a ParticleCollection
 * root, and BaseEmitter::readXml fills a plain emitter from there. Both steps run inside the
 * readDocument callback, and saving is always refused.
 */
#include "engine/platform/particles/CParticleEmitterProcessor.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/particles/BaseEmitter.h"
#include "engine/platform/particles/ParticleProcessorSupport.h"

namespace corvado {

namespace {

// Moves a fresh reader onto the document's "ParticleEmitter" root, or onto
// the first emitter of a "ParticleCollection" root; false when there is none.
bool moveToEmitter(IXMLReader* reader)
{
    const wchar_t* const emitterElement = L"ParticleEmitter";
    if (moveToRootElement(reader, emitterElement))
        return true;
    // Relies on the failed moveToRootElement leaving the reader on the root element, whose name is
    // tested here.
    if (reader->getNodeType() != EXN_ELEMENT || reader->getNodeName() != L"ParticleCollection")
        return false;
    CXmlChildWalk children(reader, 1);
    while (children.next()) {
        // Returning in mid-walk leaves the reader on the emitter's start, where readXml expects
        // it.
        if (reader->getNodeName() == emitterElement)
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
    // Set only by the callback: if readDocument fails without running it, this stays false and the
    // malformed message below is not logged.
    bool malformed = false;
    const bool ok = particleprocessors::readDocument(fileSystem.get(), manager, file, [&](IXMLReader* reader) {
        // The order matters: readXml runs only once the reader stands on an emitter.
        malformed = !moveToEmitter(reader) || !emitter->readXml(reader);
        return !malformed;
    });
    if (malformed)
        CEngineLog::Instance().log("Malformed particle emitter document", file->getFileName().c_str(), ELS_ERROR);
    if (!ok)
        return nullptr;
    CEngineLog::Instance().log("Loaded particle emitter", file->getFileName().c_str(), ELS_INFORMATION);
    return emitter.release();
}

bool CParticleEmitterProcessor::save(CContentManager*, IContent* content, IWriteFile*, u32)
{
    return particleprocessors::refuseSave(content);
}

} // namespace corvado
