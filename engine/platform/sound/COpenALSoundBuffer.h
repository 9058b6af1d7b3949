#pragma once
// One OpenAL buffer filled from a CSoundData, shared by a static sound and all
// its clones; keeps the data alive as long as itself. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/platform/sound/COpenALHandles.h"
#include "engine/platform/sound/CSoundData.h"

namespace corvado {

class COpenALSoundBuffer : public virtual IReferenceCounted {
public:
    // Grabs the data and uploads it; the buffer id stays 0 when the data has no
    // OpenAL format or is too large for one buffer.
    explicit COpenALSoundBuffer(CSoundData* data);

    ALuint getId() const { return buffer.get(); }
    CSoundData* getData() const { return data.get(); }

private:
    CSharedRef<CSoundData> data;
    COpenALBufferId buffer;
};

} // namespace corvado
