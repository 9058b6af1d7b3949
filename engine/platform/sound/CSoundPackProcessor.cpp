/*
 * Makes a sound pack from an open file: the file system wraps the file in an XML reader, and the
 * new pack reads itself from that.
 */
#include "engine/platform/sound/CSoundPackProcessor.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/sound/CSoundPack.h"

namespace corvado {

CSoundPackProcessor::CSoundPackProcessor(IFileSystem* files) : fileSystem(CSharedRef<IFileSystem>::share(files)) {}

CSoundPackProcessor::~CSoundPackProcessor() = default;

u32 CSoundPackProcessor::getContentType() const
{
    return soundPackContentType;
}

IContent* CSoundPackProcessor::load(CContentManager* manager, IReadFile* file, const CContentKey& key)
{
    if (!fileSystem || !file)
        return nullptr;
    CSharedRef<IXMLReader> reader(fileSystem->createXMLReader(file));
    if (!reader)
        return nullptr;
    CSharedRef<CSoundPack> pack(new CSoundPack(key));
    // The cues ask the manager for their sounds during load, so the pack's folder has to be on the
    // stack before it and come off after it, whatever load returns.
    if (manager)
        manager->pushFolder(file->getFileName());
    pack->load(reader.get(), manager);
    if (manager)
        manager->popFolder();
    reader.reset();
    CEngineLog::Instance().log("Loaded sound pack", file->getFileName().c_str(), ELS_INFORMATION);
    // Gives the pack's reference to the caller instead of dropping it here.
    return pack.release();
}

bool CSoundPackProcessor::save(CContentManager*, IContent*, IWriteFile*, u32)
{
    return true;
}

} // namespace corvado
