// The WAV decoder over any bytes, picked by the file name; other bytes fall
// through to the Ogg probe, as in the game.
#include "SoundFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    corvado::fuzz::decodeSound(data, size, "fuzz.wav");
    return 0;
}
