/*
 * Stands in for an audio device by giving out no sounds, and opens files by path for drivers
 * derived from it.
 */
#include "engine/platform/sound/CNullAudioDriver.h"

#include "engine/platform/files/IReadFile.h"
#include "engine/platform/sound/ISound.h"

namespace corvado {

CNullAudioDriver::CNullAudioDriver(IFileSystem* files)
    : streamingThreshold(0x40000), fileSystem(CSharedRef<IFileSystem>::share(files))
{
}

void CNullAudioDriver::getDescription(core::stringc& out) const { out = "Null audio device"; }

ISound* CNullAudioDriver::createSound(IReadFile* file, const CContentKey& key) { return nullptr; }

ISound* CNullAudioDriver::createSound(const core::stringc& path, const CContentKey& key)
{
    IReadFile* file = openFile(path);
    if (!file)
        return nullptr;
    // A virtual call: a derived driver's overload for open files runs here, so paths work without
    // overriding this one. The file is dropped whatever the result.
    ISound* sound = createSound(file, key);
    file->drop();
    return sound;
}

IReadFile* CNullAudioDriver::openFile(const core::stringc& path) const
{
    return fileSystem ? fileSystem->createAndOpenFile(path) : nullptr;
}

} // namespace corvado
