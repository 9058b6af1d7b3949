#pragma once
// A short comic between levels: its parts (pictures) come up one after
// another, each with bubbles that appear one at a time, some waiting for a
// click and some going on by themselves; after the last part a back button
// returns to the scene before. One part is marked for the auction, which the
// comic hands over to once and then continues with. The scene watches the
// parts' state endings as a pre-handler of "Parts" and of the current part's
// "Bg", and leaves both lists before it goes. Made by the node factory from
// its scene document; the SceneManager's tree holds it. Main thread only.
#include "engine/core/CSharedRef.h"
#include "game/screens/GBaseSceneNode.h"

#include <vector>

namespace quorvane {

class GComicsScene : public corvado::TNodeClass<GComicsScene, GBaseSceneNode, EGT_COMICS_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GComicsScene"; }
    // The auction is played before the part that holds this node.
    static constexpr const char* auctionMarkerName = "NavToMini3Marker";
    static constexpr const char* auctionLevelName = "minigame_auction";

    GComicsScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    // Leaves the pre-handler lists of "Parts" and of the watched "Bg".
    ~GComicsScene() override;

    // Binds "DarkBg", "BackButton" (hidden) and "Parts" under "Scene", watches
    // "Parts", hides every part; the back button shows at once when there
    // are no parts.
    void onLoaded() override;
    // The base behaviour; entered: "ComicsMusic" unless it plays; consumed.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // The base behaviour; entered: a forward switch starts the comic over,
    // going back continues it; then the next part; consumed.
    bool onTransitionEnd(corvado::CEventSceneTransitionEnd* msg) override;
    // The base behaviour; the back button goes back, any other click shows
    // the next bubble unless the part is ending; consumed.
    bool onControlClicked(corvado::CEventControlClicked* msg) override;
    // The base behaviour; Escape goes back and is consumed.
    bool onKeyUp(corvado::CEventKeyUp* msg) override;
    // The endings of the parts' and bubbles' states drive the comic; then
    // the base handling.
    bool onChildrenStateEnded(corvado::CEventNodeChildrenStateEnded* msg) override;
    bool onChildStateEnded(corvado::CEventNodeChildStateEnded* msg) override;

    void nextPart();
    void nextText();

    corvado::CSharedRef<corvado::BaseNode> darkBg;
    corvado::CSharedRef<corvado::BaseNode> backButton;
    std::vector<corvado::CSharedRef<corvado::BaseNode>> parts;
    // -1 before the first part; parts.size() after the last.
    corvado::s32 currentPart;
    std::vector<corvado::CSharedRef<corvado::BaseNode>> texts;
    // -1 before the first bubble; texts.size() after the last.
    corvado::s32 currentText;
    bool partEnding;
    bool auctionHandedOver;

private:
    corvado::BaseNode* getCurrentPart() const;
    corvado::BaseNode* getCurrentText() const;
    // Starts watching bg (null: none) in place of the "Bg" watched so far.
    void watchBackground(corvado::BaseNode* bg);
    // Going to the loading screen for the auction; false when it did not open.
    bool handOverToAuction();
    void showPart(corvado::BaseNode* part);
    // The current part's children play state; a part without children has
    // nothing to wait for and is done with it at once.
    void playPartState(corvado::CStringId state);
    void onPartStateEnded(corvado::CStringId state);
    // After the last bubble disappeared: the part goes, "DarkBg" follows.
    void endPart();
    void leave();

    corvado::CSharedRef<corvado::BaseNode> partsNode;
    corvado::CSharedRef<corvado::BaseNode> watchedBg;
};

} // namespace quorvane
