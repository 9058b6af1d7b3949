#pragma once
// Reads RIFF "WAVE" files with plain or extensible PCM, 8 or 16 bits a sample.
// The file is untrusted: every chunk size is checked against the file before
// use. Registered by CSoundReaderRegistry; stateless, main thread only.
#include "engine/platform/sound/ISoundReader.h"

namespace corvado {

class WavSoundReader : public ISoundReader {
public:
    // The name holds ".wav" anywhere (case-sensitive).
    bool isALoadableFileExtension(const core::stringc& fileName) const override;
    bool isALoadableFileFormat(IReadFile* file) const override;
    BaseSoundDecoder* createDecoder(IReadFile* file) const override;
};

} // namespace corvado
