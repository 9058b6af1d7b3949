#pragma once
// The second hidden-object game: the objects are asked for one at a time, in
// an order drawn when the scene loads, a preview showing the one to find
// next; only that one counts. Hovering it, or the hint button, sends a
// glowing particle trail along a hint path towards it. Finding the last ends
// the game with the expert score. Made by the node factory from the game's
// "Level.qscn"; the SceneManager's tree holds it. Main thread only.
#include "engine/widgets/TextNode.h"
#include "game/minigames/GMiniGameScene.h"
#include "game/nodes/GLevelPaths.h"

#include <map>
#include <vector>

namespace corvado {
class CEventLeftButtonDown;
class CEventMouseMove;
class SpawnerNode;
class SpriteNode;
} // namespace corvado

namespace quorvane {

class GPathMovableNode;

class GMiniGameHidden2Scene
    : public corvado::TNodeClass<GMiniGameHidden2Scene, GMiniGameScene, EGT_MINI_GAME_HIDDEN2_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GMiniGameHidden2Scene"; }
    static constexpr const char* previewFolder = "levels/minigame_hidden2/Preview/";
    static constexpr corvado::f32 defaultTrailVelocity = 100.f;
    static constexpr corvado::s32 defaultTrailPPS = 100;
    // The hint button's trail walks its path this often; hovering's once.
    static constexpr corvado::u32 buttonHintPasses = 4;

    GMiniGameHidden2Scene(const corvado::CContentKey& key, corvado::BaseNode* parentNode,
                          corvado::SceneManager* manager);
    ~GMiniGameHidden2Scene() override;

    // The base's nodes and those of the first game, plus "UI" >
    // "PrevewImage" (its bounds take its picture's size); draws the order of
    // "HitObjects".
    void onLoaded() override;
    // The base behaviour; entered: the clock from 0 in the opening state, the
    // first item shown. Consumed.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // In every state: the base step, the clock and the trail, which starts
    // again while the cursor stays on the current item. A game without items
    // ends on its first tick.
    bool onTimer(corvado::u32 periodMs) override;
    // A left button's press goes to onMouseDown and a move to onMouseMove
    // first, then the usual way.
    bool sendToChildren(corvado::s32 mode, corvado::CEvent* msg) override;
    // In the instructions the first press starts the game; while playing a
    // press on the current item finds it.
    void onMouseDown(const corvado::CEventLeftButtonDown& msg);
    // Entering the current item starts a one-pass trail when none runs.
    void onMouseMove(const corvado::CEventMouseMove& msg);
    // "MenuButton" goes back two scenes without storing anything;
    // "HintButton" plays its cue and, when no trail runs, starts four passes
    // towards the current item. Both consumed.
    bool onControlClicked(corvado::CEventControlClicked* msg) override;
    // "ItemsToFind", "HintPaths", "HintTrailVelocity", "HintTrailPPS".
    void readConfigurationElement(corvado::IXMLReader* reader) override;

    // The count of items left and the current item's preview; past the last
    // item the game ends with the expert score.
    void showNextItem();
    // The trail along a path of item's name, passes times, at the trail's
    // speed and rate; nothing without a path of two points or more.
    void startHintTrail(const corvado::BaseNode& item, corvado::u32 passes);

    // The current item; null past the last.
    corvado::BaseNode* currentItem() const { return index < items.size() ? items[index].get() : nullptr; }
    // No trail walks.
    bool isTrailIdle() const;

    // "HitObjects"' children in the order of the search.
    std::vector<corvado::CSharedRef<corvado::BaseNode>> items;
    corvado::CSharedRef<corvado::TextNode> timeTargText;
    corvado::CSharedRef<corvado::TextNode> timeCurrText;
    corvado::CSharedRef<corvado::TextNode> objCountText;
    corvado::CSharedRef<corvado::SpriteNode> preview;
    corvado::u32 index;
    bool hovered;
    corvado::CSharedRef<corvado::SpawnerNode> foundNode;
    corvado::CSharedRef<GPathMovableNode> hintTrail;
    corvado::CSharedRef<GLevelPaths> hintPaths;
    corvado::f32 hintTrailVelocity;
    corvado::s32 hintTrailPPS;
    // Item name -> its preview picture's name in previewFolder, without ".png".
    std::map<corvado::CStringId, corvado::core::stringc> previewNames;

private:
    void drawOrder(const corvado::BaseNode* hitObjects);
    void showPreview(const corvado::BaseNode& item);
    void readItems(corvado::IXMLReader* reader);
};

} // namespace quorvane
