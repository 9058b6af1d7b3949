#pragma once
// A sound pack: the cue prototypes of one "SoundPack" document, in file order.
// Content of type "sndp", cached and shared by reference. The game loads it
// through the content manager, registers its cues with the device's sound
// manager and lets it go; the manager's references keep the cues. Main thread.
#include "engine/core/CSharedRef.h"
#include "engine/core/IContent.h"

#include <vector>

namespace corvado {

class CContentManager;
class CSoundManager;
class IXMLReader;
class SoundCue;

constexpr u32 soundPackContentType = makeContentType("sndp");

class CSoundPack : public IContent {
public:
    explicit CSoundPack(const CContentKey& key);
    ~CSoundPack() override;

    u32 getContentType() const override { return soundPackContentType; }

    // Reads nodes up to the end tag "SoundPack": every "SoundCue" element
    // becomes a cue (its "Name" interned) that loads itself, its sounds
    // through contentManager relative to its current folder. Other elements
    // are passed over. False, with a warning, when the document ended before
    // the end tag; the cues read until then stay.
    bool load(IXMLReader* reader, CContentManager* contentManager);
    // addCue for every cue in file order; a name registered already keeps
    // its first cue.
    void registerCues(CSoundManager* manager) const;

    u32 getCueCount() const { return static_cast<u32>(cues.size()); }
    // Lent; null past the end.
    SoundCue* getCue(u32 index) const;

private:
    std::vector<CSharedRef<SoundCue>> cues;
};

} // namespace corvado
