#pragma once
// One sound file format: a name test, a content probe and the decoder factory.
// Held by CSoundReaderRegistry; readers keep no state. Main thread only.
#include "engine/core/IReferenceCounted.h"

namespace corvado {

class BaseSoundDecoder;
class IReadFile;

class ISoundReader : public virtual IReferenceCounted {
public:
    virtual bool isALoadableFileExtension(const core::stringc& fileName) const = 0;
    // Reads from the file's current position; the caller seeks back afterwards.
    virtual bool isALoadableFileFormat(IReadFile* file) const = 0;
    // A usable decoder holding its own reference to the file, or null. Caller drops.
    virtual BaseSoundDecoder* createDecoder(IReadFile* file) const = 0;
};

} // namespace corvado
