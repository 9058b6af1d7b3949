#pragma once
// The XOR cipher of the asset archive and the profile store.
// Pure functions; any thread.
#include "engine/core/Types.h"

namespace corvado {

// XORs count bytes with key in turn, starting at key byte keyAt; returns the
// key position after them. An empty key leaves the bytes as they are.
inline u32 xorWithKey(u8* bytes, u64 count, const core::stringc& key, u32 keyAt)
{
    const u32 keyLength = key.size();
    if (keyLength == 0)
        return 0;
    const u8* keyBytes = reinterpret_cast<const u8*>(key.c_str());
    for (u64 i = 0; i < count; ++i) {
        bytes[i] ^= keyBytes[keyAt];
        if (++keyAt == keyLength)
            keyAt = 0;
    }
    return keyAt;
}

} // namespace corvado
