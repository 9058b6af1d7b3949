#pragma once
// Lets a scene document play a sound cue: a node without a picture that plays
// the cue named by its "SoundCueName" through its device's sound-cue manager
// as soon as it is in a visible, managed tree, and stops it when "Play" is
// turned off or the cue is changed. A scene node, owned by its parent; main
// thread only.
#include "engine/core/BaseNode.h"
#include "engine/core/CSharedRef.h"

namespace corvado {

class CSoundManager;
class SoundCue;

class SoundNode : public TNodeClass<SoundNode, BaseNode, ENT_SOUND_NODE> {
public:
    static const wchar_t* staticClassName() { return L"SoundNode"; }

    // No cue, play requested.
    SoundNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager);
    // Lets go of the instance without stopping it: a playing cue plays on.
    ~SoundNode() override;

    static const CPropertyTable& getClassPropertyTable();
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // Stops the running instance at once and lets it go, then tries the new
    // cue (the empty name for none).
    void setSoundCueName(CStringId name);
    CStringId getSoundCueName() const { return cueName; }
    // false stops the instance at once; true starts a new one.
    void setPlay(bool play);
    bool isPlayRequested() const { return playRequested; }
    // An instance exists and is playing (not paused, not ended).
    bool isPlaying() const;
    // Lent; null when the node started none.
    SoundCue* getInstance() const { return instance.get(); }

    // Acts on the cue and the request unless it has done so already: nothing
    // without a scene manager, a sound-cue manager or while invisible; a cue
    // that did not start (unknown, refused) is tried again next time.
    void tryPlay();

    // Visible nodes refresh their dirty values, tryPlay and register their
    // children; the node itself draws nothing.
    void registerForRender(RenderList* list) override;

    // Documents hold SoundCueName when there is a cue, then Play (the stored
    // request); they are read Play first (tried at once), then SoundCueName.
    const std::vector<size_t>& getReadOrder() const override;
    // BaseNode's copy takes the cue name and the request; the copy starts its
    // own instance.
    void copyFrom(const BaseNode* source, SceneManager* manager) override;

private:
    CSoundManager* findSoundManager() const;
    void stopInstance();

    CStringId cueName;
    CSharedRef<SoundCue> instance;
    bool playRequested = true;
    // The node has acted on its cue name and request; cleared when either changes.
    bool done = false;
};

} // namespace corvado
