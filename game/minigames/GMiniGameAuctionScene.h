#pragma once
// The auction: three lots of money side by side, and the player clicks the
// largest, turn after turn, against the clock. A correct pick earns 15 points
// and sends a star with them flying to the score; a wrong one only sounds.
// When the time is up the mini-game base stores the score and opens the
// results. Made by the node factory from the auction's "Level.qscn"; the
// SceneManager's tree holds it. Main thread only.
#include "engine/core/ControlNode.h"
#include "engine/widgets/TextNode.h"
#include "game/minigames/GMiniGameScene.h"

#include <array>
#include <utility>
#include <vector>

namespace quorvane {

class GEllipseSectorNode;

class GMiniGameAuctionScene
    : public corvado::TNodeClass<GMiniGameAuctionScene, GMiniGameScene, EGT_MINI_GAME_AUCTION_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GMiniGameAuctionScene"; }
    static constexpr corvado::u32 zoneCount = 3;
    static constexpr corvado::s32 pointsPerPick = 15;
    static constexpr corvado::f32 starSpeed = 300.f;
    // Where the star flies to: the score.
    static constexpr corvado::f32 starTargetX = 860.f;
    static constexpr corvado::f32 starTargetY = 737.f;
    // The pictures of a value: the prefix, the value, then ".png" or "over.png".
    static constexpr const char* moneyFolder = "levels/minigame_auction/Money/";

    GMiniGameAuctionScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode,
                          corvado::SceneManager* manager);
    ~GMiniGameAuctionScene() override;

    // The base's nodes, then "Game" > "Zone1" to "Zone3" and "UI" >
    // "TimeLeft", "LongArrow", "Ellipse", "ScoreText".
    void onLoaded() override;
    // The base behaviour; entered: a new game in the opening state; consumed.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // The base step, then the clock while playing.
    bool onTimer(corvado::u32 periodMs) override;
    // "MenuButton" leaves without storing anything (consumed); in the
    // instructions any other click starts the game; while playing a zone's
    // click is a pick and draws the next turn.
    bool onControlClicked(corvado::CEventControlClicked* msg) override;
    // "Sequence", read and kept.
    void readConfigurationElement(corvado::IXMLReader* reader) override;
    // As the base's, and only with a time to play (a game without one ends
    // on its first playing tick).
    bool wasPlayed() const override;

    // Draws the next three distinct values, never in the arrangement shown
    // last, and shows them.
    void newTurn();
    // The zone (0 to 2) shows value in its three states, mirrored at random.
    void setupZone(corvado::u32 zone, corvado::s32 value);

    // The path of value's picture: normal, or highlighted with over.
    static corvado::core::stringc moneyPicturePath(corvado::s32 value, bool over);

    corvado::CSharedRef<corvado::TextNode> timeLeftText;
    corvado::CSharedRef<corvado::BaseNode> clockHand;
    corvado::CSharedRef<GEllipseSectorNode> clockSector;
    corvado::CSharedRef<corvado::TextNode> scoreText;
    std::array<corvado::CSharedRef<corvado::ControlNode>, zoneCount> zones;
    // The values shown this turn (the previous turn's until one is drawn).
    std::array<corvado::s32, zoneCount> zoneValues;
    corvado::s32 correctValue;
    corvado::s32 turns;
    // {M, D} of each "S"; nothing reads it.
    std::vector<std::pair<corvado::s32, corvado::s32>> sequence;

private:
    void readSequence(corvado::IXMLReader* reader);
    void showClock(corvado::u32 remainingMs, corvado::f32 angle);
    void showScore();
    void sendStar();
    // The zone the control is, or zoneCount.
    corvado::u32 zoneOf(const corvado::BaseNode* control) const;
};

} // namespace quorvane
