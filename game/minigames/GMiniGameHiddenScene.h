#pragma once
// The first hidden-object game: the player searches a picture for its hidden
// objects in any order; a click on one removes it with a burst of stars, and
// the hint button sends a glowing trail along a drawn path towards one of
// them. Finding the last ends the game with the expert score. Made by the
// node factory from the game's "Level.qscn"; the SceneManager's tree holds
// it. Main thread only.
#include "engine/widgets/TextNode.h"
#include "game/minigames/GMiniGameScene.h"
#include "game/nodes/GLevelPaths.h"

namespace corvado {
class CEventLeftButtonDown;
class SpawnerNode;
} // namespace corvado

namespace quorvane {

class GPathMovableNode;

class GMiniGameHiddenScene
    : public corvado::TNodeClass<GMiniGameHiddenScene, GMiniGameScene, EGT_MINI_GAME_HIDDEN_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GMiniGameHiddenScene"; }
    // The hint button rests this long after starting a trail.
    static constexpr corvado::s32 hintCooldownPeriodMs = 4000;
    static constexpr corvado::f32 hintTrailSpeed = 275.f;

    GMiniGameHiddenScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode,
                         corvado::SceneManager* manager);
    ~GMiniGameHiddenScene() override;

    // The base's nodes, then "Game" > "HitObjects" and "BgObjects" >
    // "HintTrailNode", "FoundNode", and "UI" > "TimeTarg", "TimeCurr",
    // "ObjCount".
    void onLoaded() override;
    // The base behaviour; entered: the clock from 0 in the opening state, the
    // objects left counted; the hint's target and rest stay. Consumed.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // In every state: the base step, the clock, the hint's rest and the trail.
    bool onTimer(corvado::u32 periodMs) override;
    // A left button's press goes to onMouseDown first, then the usual way:
    // the controls still have it.
    bool sendToChildren(corvado::s32 mode, corvado::CEvent* msg) override;
    // In the instructions the first press starts the game; while playing the
    // first hidden object under the cursor is found. Finding the last ends
    // the game.
    void onMouseDown(const corvado::CEventLeftButtonDown& msg);
    // "MenuButton" goes back two scenes without storing anything; "HintButton"
    // gives a hint. Both consumed.
    bool onControlClicked(corvado::CEventControlClicked* msg) override;
    // "HintPaths".
    void readConfigurationElement(corvado::IXMLReader* reader) override;

    // The cue; a target picked when there is none, and while the button is
    // not resting a trail along one of the target's paths.
    void giveHint();

    corvado::CSharedRef<corvado::BaseNode> hitObjects;
    corvado::CSharedRef<corvado::TextNode> objCountText;
    corvado::CSharedRef<corvado::TextNode> timeTargText;
    corvado::CSharedRef<corvado::TextNode> timeCurrText;
    corvado::CSharedRef<corvado::SpawnerNode> foundNode;
    // The object the hint points at, until it is found.
    corvado::CSharedRef<corvado::BaseNode> hintTarget;
    corvado::s32 hintCooldownMs;
    corvado::CSharedRef<GPathMovableNode> hintTrail;
    corvado::CSharedRef<GLevelPaths> hintPaths;

private:
    void found(corvado::BaseNode* object);
    void showObjectCount();
};

} // namespace quorvane
