#pragma once
// A receiver that is also a content item: every node, font, atlas, emitter and
// sound. It knows its four-character content type and the CContentKey it was
// made under; the content manager caches and hands it out by its flags. Main thread.
#include "engine/core/CContentKey.h"
#include "engine/core/IEventHandler.h"

namespace corvado {

// A four-character content type code; the first character is the lowest byte:
// makeContentType("snod").
constexpr u32 makeContentType(const char (&code)[5])
{
    return static_cast<u32>(static_cast<u8>(code[0])) | (static_cast<u32>(static_cast<u8>(code[1])) << 8) |
           (static_cast<u32>(static_cast<u8>(code[2])) << 16) | (static_cast<u32>(static_cast<u8>(code[3])) << 24);
}

// A content type for the log: its four letters ("snod") when they are
// printable ASCII, else '#' and the code in decimal.
inline core::stringc contentTypeText(u32 type)
{
    c8 letters[5] = {0};
    for (u32 i = 0; i < 4; ++i) {
        const u32 c = (type >> (8 * i)) & 0xFF;
        if (c < 0x20 || c > 0x7E)
            return core::stringc("#") + core::stringc(type);
        letters[i] = static_cast<c8>(c);
    }
    return core::stringc(letters);
}

// Bits of IContent's content flags, read by the content manager.
enum EContentFlag : u32 {
    ECF_SHARED = 0x1,        // a cached object handed out by reference
    ECF_NOT_CACHEABLE = 0x2, // never cached
};

class IContent : public IEventHandler {
public:
    explicit IContent(const CContentKey& key) : contentFlags(0), contentKey(key) {}

    // A copy for a new owner, who drops it; null when the content cannot be copied.
    virtual IContent* clone() { return nullptr; }
    virtual u32 getContentType() const = 0;

    u32 getContentFlags() const { return contentFlags; }
    void setContentFlags(u32 flags) { contentFlags = flags; }
    const CContentKey& getContentKey() const { return contentKey; }
    void setContentKey(const CContentKey& key) { contentKey = key; }

protected:
    u32 contentFlags;

private:
    CContentKey contentKey;
};

} // namespace corvado
