#pragma once
// The process-wide list of sound readers (WAV first, then Ogg Vorbis): picks a
// reader for a file by its name, else by probing its content, and hands out a
// ready decoder. Main thread only; the audio driver is its one client.
#include "engine/core/CSingleton.h"
#include "engine/platform/sound/ISoundReader.h"

#include <vector>

namespace corvado {

class BaseSoundDecoder;
class IReadFile;

class CSoundReaderRegistry {
public:
    static CSoundReaderRegistry& Instance() { return CSingleton<CSoundReaderRegistry>::Instance(); }

    CSoundReaderRegistry();
    ~CSoundReaderRegistry();
    CSoundReaderRegistry(const CSoundReaderRegistry&) = delete;
    CSoundReaderRegistry& operator=(const CSoundReaderRegistry&) = delete;

    // A decoder holding its own reference to the file (the caller may drop the
    // file), or null. The caller drops the decoder. The file's position is left
    // wherever the chosen decoder left it. A file that no reader recognises is
    // logged with its name (a reader logs why it cannot decode its own kind).
    BaseSoundDecoder* createDecoder(IReadFile* file) const;

private:
    std::vector<ISoundReader*> readers; // one reference each
};

} // namespace corvado
