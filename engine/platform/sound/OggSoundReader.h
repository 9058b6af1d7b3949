#pragma once
// Reads Ogg Vorbis files through vorbisfile, over the engine's own read, seek,
// close and tell callbacks on an IReadFile. Registered by CSoundReaderRegistry;
// stateless, main thread only (a decoder may be read by the audio thread).
#include "engine/platform/sound/ISoundReader.h"

namespace corvado {

class OggSoundReader : public ISoundReader {
public:
    // The name holds ".ogg" anywhere (case-sensitive).
    bool isALoadableFileExtension(const core::stringc& fileName) const override;
    // Takes no reference to the file.
    bool isALoadableFileFormat(IReadFile* file) const override;
    BaseSoundDecoder* createDecoder(IReadFile* file) const override;
};

} // namespace corvado
