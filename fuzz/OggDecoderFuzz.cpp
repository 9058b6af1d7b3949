// The Ogg Vorbis decoder over any bytes, picked by the file name, through the
// engine's vorbisfile callbacks.
#include "SoundFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    corvado::fuzz::decodeSound(data, size, "fuzz.ogg");
    return 0;
}
