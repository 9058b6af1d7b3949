#pragma once
// A reference to a loaded sound (type 15, "sound"), written as the content's name.
// Main thread only.
#include "engine/core/CPropertyDataContent.h"

namespace corvado {

struct SSoundContentTraits {
    using Content = ISound;
    static constexpr s32 typeId = EPT_SOUND;
    static constexpr const wchar_t* typeName = L"sound";
    static constexpr const wchar_t* className = L"CPropertyDataSound";
};

class CPropertyDataSound : public CPropertyDataContent<SSoundContentTraits, CPropertyDataSound> {
public:
    using CPropertyDataContent::CPropertyDataContent;

    ISound* getSound() const { return getContent(); }
    void setSound(ISound* newSound, IContentResolver* owner) { setContent(newSound, owner); }
};

} // namespace corvado
