#include "engine/platform/sound/CSoundReaderRegistry.h"

#include "engine/core/CEngineLog.h"

#include "engine/platform/files/IReadFile.h"
#include "engine/platform/sound/BaseSoundDecoder.h"
#include "engine/platform/sound/OggSoundReader.h"
#include "engine/platform/sound/WavSoundReader.h"

namespace corvado {

CSoundReaderRegistry::CSoundReaderRegistry()
{
    readers.push_back(new WavSoundReader);
    readers.push_back(new OggSoundReader);
}

CSoundReaderRegistry::~CSoundReaderRegistry()
{
    for (ISoundReader* reader : readers)
        reader->drop();
}

BaseSoundDecoder* CSoundReaderRegistry::createDecoder(IReadFile* file) const
{
    if (!file)
        return nullptr;
    const core::stringc& fileName = file->getFileName();
    std::vector<bool> triedByName(readers.size(), false);
    for (size_t i = 0; i < readers.size(); ++i) {
        if (!readers[i]->isALoadableFileExtension(fileName))
            continue;
        triedByName[i] = true;
        if (!file->seek(0))
            return nullptr;
        if (BaseSoundDecoder* decoder = readers[i]->createDecoder(file))
            return decoder;
    }
    for (size_t i = 0; i < readers.size(); ++i) {
        // A reader that already failed on this file by name fails again the same
        // way; asking twice would only log its complaint twice.
        if (triedByName[i])
            continue;
        if (!file->seek(0) || !readers[i]->isALoadableFileFormat(file) || !file->seek(0))
            continue;
        if (BaseSoundDecoder* decoder = readers[i]->createDecoder(file))
            return decoder;
    }
    // A reader that recognises the content has said why it could not decode
    // it; a file that none recognises is reported here.
    for (ISoundReader* reader : readers)
        if (file->seek(0) && reader->isALoadableFileFormat(file))
            return nullptr;
    CEngineLog::Instance().log("Sound file is neither WAV nor Ogg Vorbis", fileName.c_str(), ELS_ERROR);
    return nullptr;
}

} // namespace corvado
