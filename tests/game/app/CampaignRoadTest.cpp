// The campaign's road as a new player plays it, by mouse only: the whole game
// in process under its own Xvfb on its stepped clock, every step an X mouse
// event at a point the live screen hits. New game; the first level won by
// following its tutorial, then its goals; its results; the map's first
// tutorial followed; the second and third levels from the map's Play (the
// shop first wherever the location waits for upgrades); the map's second
// tutorial, then the shop's first, whose upgrade is bought. Then the three
// mini-games, each from the store of a player who won the location before
// it. A tutorial is followed by reading its own script as the
// player reads its hints: a message box is confirmed, a hint that waits for a
// control gets the click on it, and one whose control cannot be used on the
// screen shown fails the test, naming the script and the hint.
#include "tests/game/app/CampaignPlayerSupport.h"
#include "tests/game/app/PlayByMouseSupport.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/widgets/ListNode.h"
#include "engine/widgets/TabSceneNode.h"
#include "engine/widgets/TextNode.h"
#include "game/app/GGameApplication.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GUpgradesConfiguration.h"
#include "game/nodes/GameNodeTypes.h"
#include "game/play/GBuildMenu.h"
#include "game/play/GGamePlayScene.h"
#include "game/play/GTutorial.h"
#include "tools/levelsim/GLevelScript.h"
#include "game/minigames/GMiniGameAuctionScene.h"
#include "game/minigames/GMiniGameHidden2Scene.h"
#include "game/minigames/GMiniGameHiddenScene.h"
#include "game/model/GLevelProgress.h"
#include "game/model/GLevelScores.h"
#include "game/model/GUpgrade.h"
#include "game/screens/GMapLocationButton.h"
#include "game/screens/GMapScene.h"
#include "game/screens/GShopButton.h"
#include "game/screens/GShopScene.h"
#include "tests/game/app/PointerTargets.h"
#include "tests/support/RgbImage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using namespace corvado;

// What one hint of a script asks, read apart from the game.
struct SScriptAction {
    std::string type;
    std::vector<std::string> names; // Controls, BuildingTypes or Buildings
    std::string list;
    std::vector<u32> indices;
};
struct SScriptHint {
    bool messageBox = false;
    std::vector<SScriptAction> actions;
};

std::vector<std::string> splitNames(const core::stringw& text)
{
    std::vector<std::string> names;
    const core::array<CStringId> ids = splitNameIds(toUtf8(text));
    for (u32 i = 0; i < ids.size(); ++i)
        names.push_back(ids[i].getString().c_str());
    return names;
}

std::vector<u32> readIndices(const core::stringw& text)
{
    std::vector<u32> indices;
    const std::string digits = toUtf8(text).c_str();
    for (size_t at = 0; at < digits.size();) {
        if (!std::isdigit(static_cast<unsigned char>(digits[at]))) {
            ++at;
            continue;
        }
        indices.push_back(static_cast<u32>(std::atoi(digits.c_str() + at)));
        while (at < digits.size() && std::isdigit(static_cast<unsigned char>(digits[at])))
            ++at;
    }
    return indices;
}

// The kinds of action a player answers with a click; the others wait.
bool asksForAClick(const SScriptAction& action)
{
    return action.type == "ControlPress" || action.type == "BuildingPress" || action.type == "ListItemPress";
}

using testing::readCampaignData;
using testing::SCampaignData;
using testing::setPlayerWhoWon;

class CampaignRoad : public testing::PlayByMouse {
protected:
    // Warnings and errors of the run kept, standard error as well.
    void SetUp() override
    {
        PlayByMouse::SetUp();
        savedLogLevel = CEngineLog::Instance().getLevel();
        CEngineLog::Instance().setLevel(ELS_WARNING);
        CEngineLog::Instance().setSink([this](s32 severity, const c8* text, const c8* hint) {
            const std::string line = std::string(text ? text : "") + " [" + (hint ? hint : "") + "]";
            std::fprintf(stderr, "%d %s\n", severity, line.c_str());
            if (line.find("Missing content") != std::string::npos)
                missingContent.push_back(line);
        });
    }
    void TearDown() override
    {
        PlayByMouse::TearDown();
        CEngineLog::Instance().setSink(nullptr);
        CEngineLog::Instance().setLevel(savedLogLevel);
        EXPECT_EQ(std::vector<std::string>(), missingContent);
    }

    // ---- Looking and clicking -------------------------------------------------------

    BaseNode* find(const c8* name, u32 depth = 8) const
    {
        return current() ? current()->findChild(CStringId(name), depth) : nullptr;
    }
    // Shown with all its parents, and enabled when a control.
    static bool usable(const BaseNode* node)
    {
        if (!node)
            return false;
        const ControlNode* control = nodeCast<ControlNode>(const_cast<BaseNode*>(node));
        if (control && !control->isEnabled())
            return false;
        for (const BaseNode* at = node; at; at = at->getParent())
            if (!at->isVisible())
                return false;
        return true;
    }
    // A press and release where the live screen hits node, and 200 ms for
    // the game to answer.
    bool click(const BaseNode* node)
    {
        core::vector2di at;
        if (!centreOf(node, at) && !testing::pointOn(current(), playedLevel(), node, at)) {
            ADD_FAILURE() << "no point hits " << (node ? node->getName().getString().c_str() : "a missing node");
            return false;
        }
        return lookAt(node) && client.movePointerTo(window(), at.X, at.Y) && runFor(40) &&
               client.pressButton(1, true) && runFor(30) && client.pressButton(1, false) && runFor(200);
    }
    // The middle of a screen's node, when the node itself is hit there.
    bool centreOf(const BaseNode* node, core::vector2di& at) const
    {
        if (!node || nodeCast<GBuildingNode>(const_cast<BaseNode*>(node)) || !current())
            return false;
        const core::matrix4& transform = node->getAbsoluteTransform();
        const core::vector3df& bounds = node->getBounds();
        const core::vector3df middle(transform[12] + bounds.X * transform[0] / 2.f,
                                     transform[13] + bounds.Y * transform[5] / 2.f, 0.f);
        BaseNode* hit = const_cast<BaseNode*>(node)->hitTest(middle);
        if (!hit || !testing::liesUnder(hit, node))
            return false;
        at.set(static_cast<s32>(middle.X), static_cast<s32>(middle.Y));
        return true;
    }
    bool clickNamed(const c8* name)
    {
        BaseNode* node = find(name);
        EXPECT_TRUE(usable(node)) << name << " on " << currentScreen();
        return usable(node) && click(node);
    }
    bool waitFor(s32 kind, u32 maxMs = 20000)
    {
        const bool shown = runUntil([&] { return showing(kind); }, maxMs);
        EXPECT_TRUE(shown) << "screen " << kind << " did not show; " << currentScreen();
        return shown;
    }
    CProfileProperties* player() const { return CProfileManager::Instance().activeProfile; }
    static constexpr u32 readingMs = 500;

    // ---- Tutorials ------------------------------------------------------------------

    std::vector<SScriptHint> readScript(const std::string& path)
    {
        std::vector<SScriptHint> hints;
        CSharedRef<IXMLReader> reader(device->getFileSystem()->createXMLReader(path.c_str()));
        EXPECT_TRUE(reader) << path;
        while (reader && reader->read()) {
            if (reader->getNodeType() != EXN_ELEMENT)
                continue;
            const core::stringw name = reader->getNodeName();
            if (name == L"Hint") {
                hints.emplace_back();
                hints.back().messageBox = reader->getAttributeValue(core::stringw(L"MessageBox")) == L"true";
            } else if (name == L"Action" && !hints.empty()) {
                SScriptAction action;
                action.type = toUtf8(reader->getAttributeValue(core::stringw(L"Type"))).c_str();
                for (const wchar_t* attribute : {L"Controls", L"BuildingTypes", L"Buildings"}) {
                    const std::vector<std::string> names = splitNames(reader->getAttributeValue(core::stringw(attribute)));
                    action.names.insert(action.names.end(), names.begin(), names.end());
                }
                action.list = toUtf8(reader->getAttributeValue(core::stringw(L"List"))).c_str();
                action.indices = readIndices(reader->getAttributeValue(core::stringw(L"Indices")));
                hints.back().actions.push_back(action);
            }
        }
        EXPECT_FALSE(hints.empty()) << path;
        return hints;
    }

    // The node a clicking action of the hint asks for, usable on the screen
    // shown; null when none is.
    BaseNode* askedNode(const SScriptAction& action)
    {
        if (action.type == "ControlPress") {
            for (const std::string& name : action.names)
                if (BaseNode* node = find(name.c_str(), 12); usable(node))
                    return node;
        } else if (action.type == "BuildingPress") {
            GGameLevelScene* level = playedLevel();
            for (u32 i = 0; level && i < level->getBuildingCount(); ++i) {
                GBuildingNode* building = level->getBuilding(i);
                const GBuildingType* type = building->getBuildingType();
                if (!building->isVisible() || !type || !building->isOwnedByThePlayer())
                    continue;
                if (std::find(action.names.begin(), action.names.end(), type->name.getString().c_str()) !=
                    action.names.end())
                    return building;
            }
        } else if (action.type == "ListItemPress") {
            ListNode* list = nodeCast<ListNode>(find(action.list.c_str(), 12));
            if (!list || !usable(list))
                return nullptr;
            for (u32 index : action.indices)
                if (index < list->getElementCount() && usable(list->getElement(index)))
                    return list->getElement(index);
        }
        return nullptr;
    }

    // Follows the tutorial that tutorial() gives until it has ended or is
    // gone (its host left), for at most maxMs; between hints that wait, and
    // after each step, meanwhile runs (a player looking after the level).
    void followTutorial(const std::function<GTutorial*()>& tutorial, const std::string& script, u32 maxMs,
                        const std::function<void()>& meanwhile = {})
    {
        SCOPED_TRACE(script);
        const std::vector<SScriptHint> hints = readScript(script);
        s32 answered = -1;
        u32 sinceAnswer = 0;
        u32 sinceShown = 0;
        for (u32 ms = 0; ms < maxMs; ms += 50) {
            GTutorial* running = tutorial();
            if (!running || running->getCurrentHintIndex() >= running->getHintCount())
                return;
            const u32 index = running->getCurrentHintIndex();
            ASSERT_LT(index, hints.size());
            const SScriptHint& hint = hints[index];
            if (static_cast<s32>(index) != answered && sinceShown < readingMs) {
                // A player reads the hint first; its window fades in meanwhile.
                sinceShown += 50;
            } else if (static_cast<s32>(index) != answered) {
                const std::filesystem::path named(script);
                picture((named.stem() == "Tutorial" ? named.parent_path().filename() : named.stem()).string() +
                        "-hint" + std::to_string(index));
                const SScriptAction* asked = nullptr;
                for (const SScriptAction& action : hint.actions)
                    if (asksForAClick(action))
                        asked = &action;
                if (hint.messageBox) {
                    ASSERT_TRUE(running->getWindow()) << "hint " << index;
                    BaseNode* ok = running->getWindow()->findChild(CStringId("Button"), 4);
                    ASSERT_TRUE(usable(ok)) << "hint " << index << ": its OK cannot be clicked";
                    ASSERT_TRUE(click(ok));
                    answered = static_cast<s32>(index);
                    sinceAnswer = 0;
                    sinceShown = 0;
                } else if (asked) {
                    BaseNode* node = askedNode(*asked);
                    ASSERT_NE(nullptr, node) << "hint " << index << " waits for a " << asked->type << " of "
                                             << (asked->names.empty() ? asked->list : asked->names[0])
                                             << ", which cannot be used on " << currentScreen();
                    ASSERT_TRUE(click(node));
                    answered = static_cast<s32>(index);
                    sinceAnswer = 0;
                    sinceShown = 0;
                } else if (meanwhile) {
                    meanwhile();
                }
            } else if ((sinceAnswer += 50) > 3000) {
                FAIL() << "hint " << index << " did not end after its answer";
            }
            ASSERT_TRUE(answered == static_cast<s32>(index) ? runFor(50) : fastFor(100));
        }
        FAIL() << "the tutorial did not end within " << maxMs << " ms";
    }

    GTutorial* playTutorial() const
    {
        GGamePlayScene* play = nodeCast<GGamePlayScene>(current());
        return play ? static_cast<GTutorial*>(play->getTutorial()) : nullptr;
    }
    template <class Screen>
    GTutorial* screenTutorial() const
    {
        Screen* screen = nodeCast<Screen>(current());
        return screen ? static_cast<GTutorial*>(screen->tutorial.get()) : nullptr;
    }

    // The tutorial of the screen shown, once it started, followed to its end.
    template <class Screen>
    void followScreenTutorial(const char* script)
    {
        ASSERT_TRUE(runUntil([&] { return screenTutorial<Screen>() && screenTutorial<Screen>()->isStarted(); }, 3000))
            << script << " did not start";
        ASSERT_NO_FATAL_FAILURE(followTutorial([&] { return screenTutorial<Screen>(); }, script, 30000));
    }

    // ---- A level ---------------------------------------------------------------------

    GGamePlayScene* play() const { return nodeCast<GGamePlayScene>(current()); }
    BaseNode* tabPage(s32 tab) const
    {
        GGamePlayScene* screen = play();
        return screen && screen->actionsTabScene ? screen->actionsTabScene->getPage(tab) : nullptr;
    }
    bool tabsSettled()
    {
        return runUntil([&] { return play() && !play()->actionsTabScene->isSwitching(); }, 2000);
    }
    // The building selected by a click, its menu shown.
    bool select(GBuildingNode* building)
    {
        return click(building) && tabsSettled() && playedLevel()->getSelectedBuilding() == building;
    }
    // The first button of those named on the building's tab that can be
    // clicked, clicked.
    bool clickOnBuildingTab(std::initializer_list<const c8*> names)
    {
        BaseNode* page = tabPage(GBuildMenu::buildingTab);
        for (const c8* name : names) {
            BaseNode* button = page ? page->findChild(CStringId(name), 4) : nullptr;
            if (usable(button))
                return click(button);
        }
        return false;
    }

    // Another owner's building for sale bought from its menu, when the money
    // is there.
    void buyBuildingsForSale()
    {
        GGameLevelScene* level = playedLevel();
        for (u32 i = 0; level && i < level->getBuildingCount(); ++i) {
            GBuildingNode* building = level->getBuilding(i);
            if (building->isOwnedByThePlayer() || !building->isForSale() || !level->canBuy(building))
                continue;
            if (!select(building))
                continue;
            BaseNode* buy = play()->actionsTabScene->findChild(CStringId("BuyButton"), 8);
            if (usable(buy))
                click(buy);
        }
    }

    // What a player does about the level's requests: a broken hotel
    // repaired, a dirty building cleaned, each once its menu offers it, the
    // materials that takes ordered, a building for sale bought.
    void lookAfterLevel()
    {
        GGameLevelScene* level = playedLevel();
        if (!level || !play() || level->isPaused())
            return;
        orderMaterials();
        buyBuildingsForSale();
        for (u32 i = 0; i < level->getBuildingCount(); ++i) {
            GBuildingNode* building = level->getBuilding(i);
            const GBuildingType* type = building->getBuildingType();
            if (!type || !building->isOwnedByThePlayer() || building->getOperationState() != EBO_NONE)
                continue;
            const s32 condition = building->getCondition();
            if (condition != EBC_BROKEN && condition != EBC_DIRTY)
                continue;
            const u32 now = clock->getRealTime();
            if (now - lastCare[building] < 3000)
                continue;
            lastCare[building] = now;
            if (!select(building))
                continue;
            clickOnBuildingTab({"RepairButton", "CleanButton", "CustomServeButton"});
        }
    }

    // Materials ordered from the first offer when the stock runs low and
    // none is on its way.
    void orderMaterials()
    {
        GGameLevelScene* level = playedLevel();
        if (!level || !play() || level->materials >= lowMaterials || level->materialsDeliveryCountdown >= 0.f)
            return;
        BaseNode* opener = find("Tab4Button", 12);
        if (!usable(opener) || !click(opener) || !tabsSettled())
            return;
        ListNode* offers = play()->offersPanels.getList(GOffersPanels::EOK_MATERIALS);
        if (offers && offers->getElementCount() > 0 && usable(offers->getElement(0)))
            click(offers->getElement(0));
    }
    static constexpr f32 lowMaterials = 40.f;

    // Campings built on the player's empty places while the money lasts.
    void buildCampings()
    {
        GGameLevelScene* level = playedLevel();
        if (!level || !play() || level->materials < lowMaterials)
            return;
        for (u32 i = 0; i < level->getBuildingCount(); ++i) {
            GBuildingNode* place = level->getBuilding(i);
            const GBuildingType* type = place->getBuildingType();
            if (!type || type->level != 0 || !place->isOwnedByThePlayer() || !place->isVisible() ||
                place->getOperationState() != EBO_NONE)
                continue;
            if (!select(place) || play()->actionsTabScene->getActiveTabIndex() != GBuildMenu::emptyPlaceTab)
                continue;
            BaseNode* hotelsButton = tabPage(GBuildMenu::emptyPlaceTab)->findChild(CStringId("HotelsButton"), 2);
            if (!usable(hotelsButton) || !click(hotelsButton) || !tabsSettled())
                continue;
            ListNode* hotels = play()->buildMenu.getList(GBuildMenu::EBK_HOTELS);
            if (hotels && hotels->getElementCount() > 0 && usable(hotels->getElement(0)))
                click(hotels->getElement(0));
            return;
        }
    }

    // From the objectives of the level opened to its play screen: OK on the
    // objectives, then the level's tutorial followed when it has one.
    void enterLevel(const std::string& folder)
    {
        ASSERT_TRUE(waitFor(EGT_LEVEL_OBJECTIVES_SCENE));
        picture(folder + "-objectives");
        ASSERT_TRUE(clickNamed("OkButton"));
        ASSERT_TRUE(waitFor(EGT_GAME_PLAY_SCENE, 5000));
        ASSERT_NE(nullptr, play()->getLevel());
        if (runUntil([&] { return playTutorial() && playTutorial()->isStarted(); }, 3000)) {
            picture(folder + "-tutorial");
            ASSERT_NO_FATAL_FAILURE(followTutorial([&] { return playTutorial(); },
                                                   "levels/" + folder + "/Tutorial.xml", 120000,
                                                   [&] { lookAfterLevel(); }));
        }
    }

    // From the objectives of the level opened to its results: the level
    // entered, then its goals played (campings built, requests answered),
    // every achievement popup closed, and the results shown.
    void winLevel(const std::string& folder, u32 maxMs)
    {
        SCOPED_TRACE(folder);
        ASSERT_NO_FATAL_FAILURE(enterLevel(folder));
        picture(folder + "-played");
        for (u32 ms = 0; !showing(EGT_LEVEL_COMPLETED_SCENE); ms += 500) {
            ASSERT_LT(ms, maxMs) << "the level was not won; " << currentScreen() << ", hint "
                                 << (playedLevel() ? toUtf8(playedLevel()->hintText).c_str() : "");
            if (showing(EGT_ACHIEVEMENT_UNLOCKED_SCENE)) {
                ASSERT_TRUE(clickNamed("OkButton"));
            } else if (showing(EGT_GAME_PLAY_SCENE) && playedLevel() && !playedLevel()->isCompleted()) {
                lookAfterLevel();
                buildCampings();
            }
            ASSERT_TRUE(fastFor(500));
        }
        picture(folder + "-results");
    }

    // Closes the results: the map shows.
    void closeResults()
    {
        ASSERT_TRUE(clickNamed("OkButton"));
        ASSERT_TRUE(waitFor(EGT_MAP_SCENE));
    }

    // In the shop, every upgrade marked for the chosen location and not
    // bought yet is bought, then Back.
    void buyMarkedUpgrades()
    {
        GShopScene* shop = nodeCast<GShopScene>(current());
        ASSERT_NE(nullptr, shop);
        for (const CSharedRef<GShopButton>& button : shop->shopButtons) {
            BaseNode* mark = button->findChild(CStringId("ShopButtonHLNode"), 1);
            if (!mark || !mark->isVisible() || !usable(button.get()) || button->isBought())
                continue;
            ASSERT_TRUE(click(button.get()));
        }
        ASSERT_TRUE(runFor(300));
    }

    // The location of the map chosen, its obligatory upgrades bought.
    bool canPlayChosen() const
    {
        GMapScene* map = nodeCast<GMapScene>(current());
        return map && map->playButton && map->playButton->isEnabled();
    }


    // ---- Mini-games ------------------------------------------------------------------

    // Plays the mini-game shown to its results as a player does: the first
    // click starts it, then the auction's largest lot is picked turn after
    // turn, and every hidden object is found.
    void playMiniGame()
    {
        GMiniGameScene* game = nodeCast<GMiniGameScene>(current());
        ASSERT_NE(nullptr, game);
        picture(std::string("minigame-") + game->getName().getString().c_str());
        ASSERT_TRUE(runUntil([&] { return game->state == GMiniGameScene::EGS_INSTRUCTIONS; }, 3000));
        // The auction starts on a control's click, the others on any press.
        GMiniGameAuctionScene* starting = nodeCast<GMiniGameAuctionScene>(game);
        ASSERT_TRUE(starting ? click(starting->zones[0].get()) : clickOn(game, 100)) << "the click that starts it";
        ASSERT_TRUE(runUntil([&] { return game->state == GMiniGameScene::EGS_PLAYING; }, 1000));
        for (u32 ms = 0; !showing(EGT_MINI_COMPLETED_SCENE); ms += 100) {
            ASSERT_LT(ms, 300000u) << "the mini-game did not end";
            if (GMiniGameAuctionScene* auction = nodeCast<GMiniGameAuctionScene>(current())) {
                for (u32 zone = 0; zone < GMiniGameAuctionScene::zoneCount; ++zone)
                    if (auction->zoneValues[zone] == auction->correctValue && auction->zones[zone]) {
                        ASSERT_TRUE(click(auction->zones[zone].get()));
                        break;
                    }
            } else if (GMiniGameHiddenScene* hidden = nodeCast<GMiniGameHiddenScene>(current())) {
                if (hidden->hitObjects && hidden->hitObjects->getChildCount() > 0)
                    ASSERT_TRUE(click(hidden->hitObjects->getChild(0)));
            } else if (GMiniGameHidden2Scene* hidden2 = nodeCast<GMiniGameHidden2Scene>(current())) {
                if (BaseNode* item = hidden2->currentItem())
                    ASSERT_TRUE(click(item));
            }
            ASSERT_TRUE(runFor(100));
        }
        // The count up takes 1.3 s.
        ASSERT_TRUE(runFor(1500));
        picture("minigame-results");
    }

    // From the store of a player who won every location up to won: New
    // game opens the map, the next location (a mini-game) is clicked and
    // played from Play to its results, whose OK goes back to the map, where
    // the location after it stands open.
    void playMiniGameAfter(s32 won)
    {
        SCampaignData data;
        ASSERT_TRUE(startGame(true, [&](CProfileProperties& player) {
            ASSERT_TRUE(readCampaignData(*device->getFileSystem(), data));
            setPlayerWhoWon(won, data, player);
        }));
        if (!client.hasXTest())
            GTEST_SKIP() << "the X server has no XTEST";
        const s32 miniGame = won + 1;
        ASSERT_LT(miniGame, static_cast<s32>(data.locations.size()));
        const bool last = miniGame + 1 == static_cast<s32>(data.locations.size());
        ASSERT_TRUE(waitFor(EGT_MAIN_MENU_SCENE));
        ASSERT_TRUE(clickNamed("NewGameButton"));
        ASSERT_TRUE(waitFor(EGT_MAP_SCENE));
        GMapScene* map = nodeCast<GMapScene>(current());
        ASSERT_LT(static_cast<size_t>(miniGame), map->locations.size());
        ASSERT_TRUE(usable(map->locations[miniGame].get())) << "location " << miniGame;
        if (!last)
            ASSERT_FALSE(map->locations[miniGame + 1]->isEnabled()) << "location " << miniGame + 1 << " open before";
        ASSERT_TRUE(click(map->locations[miniGame].get()));
        EXPECT_EQ(data.locations[miniGame], std::string(player()->getString("LevelName").c_str()));
        ASSERT_TRUE(clickNamed("PlayButton"));
        ASSERT_TRUE(runUntil([&] { return showing(EGT_MINI_GAME_SCENE); }, 20000)) << currentScreen();
        ASSERT_NO_FATAL_FAILURE(playMiniGame());
        ASSERT_TRUE(clickNamed("OkButton"));
        ASSERT_TRUE(waitFor(EGT_MAP_SCENE));
        map = nodeCast<GMapScene>(current());
        EXPECT_EQ(miniGame, player()->getInt("MaxUnlockedLevelIndex"));
        EXPECT_EQ(miniGame + 1, player()->getInt("LevelIndex"));
        if (!last)
            EXPECT_TRUE(map->locations[miniGame + 1]->isEnabled()) << "location " << miniGame + 1;
        const core::array<s32> scores = readProgressList(*player(), kScoresKey);
        ASSERT_EQ(static_cast<u32>(miniGame + 1), scores.size());
        EXPECT_LT(0, scores[miniGame]) << "the mini-game's points counted";
        picture("map-after-minigame");
    }

    s32 savedLogLevel = 0;
    std::vector<std::string> missingContent;
    std::map<const GBuildingNode*, u32> lastCare;
};

TEST_F(CampaignRoad, NewGameTheFirstThreeLevelsAndTheMapAndShopTutorialsByMouseUnderXvfb)
{
    ASSERT_TRUE(startGame());
    if (!client.hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    ASSERT_TRUE(waitFor(EGT_MAIN_MENU_SCENE));
    ASSERT_TRUE(clickNamed("NewGameButton"));

    // Level 1, its tutorial and its goals.
    ASSERT_NO_FATAL_FAILURE(winLevel("level1", 600000));
    ASSERT_NO_FATAL_FAILURE(closeResults());
    EXPECT_EQ(0, player()->getInt("MaxUnlockedLevelIndex"));
    EXPECT_EQ(1, player()->getInt("LevelIndex"));

    // The map's first tutorial, followed to its end on the map.
    picture("map1");
    ASSERT_NO_FATAL_FAILURE(followScreenTutorial<GMapScene>("scenes/MapTutorial1.xml"));
    ASSERT_TRUE(showing(EGT_MAP_SCENE)) << currentScreen();
    EXPECT_EQ(nullptr, screenTutorial<GMapScene>());
    EXPECT_TRUE(player()->getBool("ShowTutorialOn")) << "done, not skipped";

    // Levels 2 and 3, each from the map's Play, the shop first where the
    // chosen location waits for upgrades.
    for (const char* folder : {"level2", "level3"}) {
        SCOPED_TRACE(folder);
        if (!canPlayChosen()) {
            ASSERT_TRUE(clickNamed("ShopButton"));
            ASSERT_TRUE(waitFor(EGT_SHOP_SCENE));
            ASSERT_NO_FATAL_FAILURE(buyMarkedUpgrades());
            ASSERT_TRUE(clickNamed("BackButton"));
            ASSERT_TRUE(waitFor(EGT_MAP_SCENE));
            ASSERT_TRUE(canPlayChosen()) << player()->getString("BoughtUpgrades").c_str();
        }
        EXPECT_EQ(folder, std::string(player()->getString("LevelName").c_str()));
        ASSERT_TRUE(clickNamed("PlayButton"));
        ASSERT_NO_FATAL_FAILURE(winLevel(folder, 600000));
        ASSERT_NO_FATAL_FAILURE(closeResults());
    }
    EXPECT_EQ(2, player()->getInt("MaxUnlockedLevelIndex"));

    // The map's second tutorial points at the shop, whose first tutorial
    // sells the Hostel the next location needs.
    picture("map2");
    ASSERT_NO_FATAL_FAILURE(followScreenTutorial<GMapScene>("scenes/MapTutorial2.xml"));
    ASSERT_TRUE(showing(EGT_MAP_SCENE)) << currentScreen();
    ASSERT_TRUE(clickNamed("ShopButton")) << "where the tutorial points";
    ASSERT_TRUE(waitFor(EGT_SHOP_SCENE));
    const std::string boughtBefore = player()->getString("BoughtUpgrades").c_str();
    picture("shop-tutorial1");
    ASSERT_NO_FATAL_FAILURE(followScreenTutorial<GShopScene>("scenes/ShopTutorial1.xml"));
    const std::string boughtAfter = player()->getString("BoughtUpgrades").c_str();
    EXPECT_EQ(boughtBefore + (boughtBefore.empty() ? "" : ";") + "Hostel", boughtAfter);
    ASSERT_TRUE(clickNamed("BackButton"));
    ASSERT_TRUE(waitFor(EGT_MAP_SCENE));
    EXPECT_EQ(nullptr, screenTutorial<GMapScene>()) << "the way back from the shop runs no tutorial";
    EXPECT_TRUE(canPlayChosen()) << "the next location has what it needs";
    EXPECT_FALSE(player()->getBool("ShowTutorialShop1")) << "cleared when the shop was left";
    picture("map-after-shop-tutorial");

    ASSERT_TRUE(closeWindow());
    CSharedRef<CProfileManager> stored = testing::readStoredPlayers(*device);
    ASSERT_TRUE(stored);
    CProfileProperties* kept = stored->activeProfile;
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(2, kept->getInt("MaxUnlockedLevelIndex"));
    for (const char* flag : {"ShowTutorialOn", "ShowTutorialShop2"})
        EXPECT_TRUE(kept->getBool(flag)) << flag;
    for (const char* flag : {"ShowTutorialMap1", "ShowTutorialMap2", "ShowTutorialShop1"})
        EXPECT_FALSE(kept->getBool(flag)) << flag;
    EXPECT_EQ(boughtAfter, std::string(kept->getString("BoughtUpgrades").c_str()));
}

// A new player who clicks the empty place while the first level's timed
// clock hint still shows: the place is selected, the hint that asks for that
// click counts it and ends by itself, and the player's next click, on the
// Hotels tab, is the one the next hint waits for; the tutorial goes on to
// its end.
TEST_F(CampaignRoad, AClickOnThePlaceWhileTheClockHintShowsIsCountedUnderXvfb)
{
    ASSERT_TRUE(startGame());
    if (!client.hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    ASSERT_TRUE(waitFor(EGT_MAIN_MENU_SCENE));
    ASSERT_TRUE(clickNamed("NewGameButton"));
    ASSERT_TRUE(waitFor(EGT_LEVEL_OBJECTIVES_SCENE));
    ASSERT_TRUE(clickNamed("OkButton"));
    ASSERT_TRUE(waitFor(EGT_GAME_PLAY_SCENE, 5000));
    ASSERT_TRUE(runUntil([&] { return playTutorial() && playTutorial()->isStarted(); }, 3000));
    const std::string script = "levels/level1/Tutorial.xml";
    const std::vector<SScriptHint> hints = readScript(script);
    const u32 clockHint = 1;
    const u32 placeHint = 2;
    ASSERT_LT(placeHint + 1, hints.size());
    ASSERT_EQ(1u, hints[placeHint].actions.size());
    ASSERT_EQ("BuildingPress", hints[placeHint].actions[0].type);

    ASSERT_TRUE(runFor(readingMs));
    BaseNode* ok = playTutorial()->getWindow()->findChild(CStringId("Button"), 4);
    ASSERT_TRUE(usable(ok));
    ASSERT_TRUE(click(ok));
    ASSERT_TRUE(runUntil([&] { return playTutorial()->getCurrentHintIndex() == clockHint; }, 1000));
    GBuildingNode* place = nodeCast<GBuildingNode>(askedNode(hints[placeHint].actions[0]));
    ASSERT_NE(nullptr, place);
    ASSERT_TRUE(select(place)) << "the click reaches the level";
    EXPECT_EQ(clockHint, playTutorial()->getCurrentHintIndex()) << "the clock hint still shows";
    EXPECT_EQ(GBuildMenu::emptyPlaceTab, play()->actionsTabScene->getActiveTabIndex());
    picture("level1-place-clicked-during-the-clock-hint");

    ASSERT_TRUE(runUntil([&] { return playTutorial()->getCurrentHintIndex() > placeHint; }, 8000))
        << "the hint that asks for the place's click waits for a second one";
    EXPECT_EQ(placeHint + 1, playTutorial()->getCurrentHintIndex());
    ASSERT_NO_FATAL_FAILURE(followTutorial([&] { return playTutorial(); }, script, 120000));
    EXPECT_EQ(nullptr, playTutorial()) << "the tutorial ended";
}

// The three mini-games, each from the store of a player who just won the
// location before it.
TEST_F(CampaignRoad, TheAuctionAfterLocation6IsPlayedFromTheMapAndOpensLocation8UnderXvfb)
{
    playMiniGameAfter(6);
}

TEST_F(CampaignRoad, TheFirstHiddenObjectGameAfterLocation14IsPlayedFromTheMapAndOpensLocation16UnderXvfb)
{
    playMiniGameAfter(14);
}

TEST_F(CampaignRoad, TheSecondHiddenObjectGameAfterLocation22IsPlayedFromTheMapAndCompletesTheLastLocationUnderXvfb)
{
    playMiniGameAfter(22);
}

// The comic before the auction as a player meets it: from the store of a
// player who won location 5, New game, the map's Play on location 6, the
// level won by its levelsim script and its results closed. Each bubble of
// each page, once come up, is read back from the window: inside the text's
// drawn rectangle enough pixels hold the text's colour, and around it, on
// the bubble, almost none do; the auction the comic hands over to is played
// between its pages.
class ComicTextsAsDrawn : public CampaignRoad {
protected:
    // Pixels near colour inside rect (screen units), and how many were looked at.
    static u32 near(const test::SRgbImage& frame, const core::recti& rect, const video::SColor& colour, u32& looked)
    {
        u32 found = 0;
        looked = 0;
        for (s32 y = std::max(0, rect.UpperLeftCorner.Y); y < std::min<s32>(frame.height, rect.LowerRightCorner.Y); ++y)
            for (s32 x = std::max(0, rect.UpperLeftCorner.X); x < std::min<s32>(frame.width, rect.LowerRightCorner.X);
                 ++x) {
                const u32 pixel = frame.at(static_cast<u32>(x), static_cast<u32>(y));
                ++looked;
                found += std::abs(static_cast<int>((pixel >> 16) & 0xFF) - static_cast<int>(colour.getRed())) < 48 &&
                                 std::abs(static_cast<int>((pixel >> 8) & 0xFF) - static_cast<int>(colour.getGreen())) <
                                     48 &&
                                 std::abs(static_cast<int>(pixel & 0xFF) - static_cast<int>(colour.getBlue())) < 48
                             ? 1
                             : 0;
            }
        return found;
    }
    static core::recti screenRect(const BaseNode* node)
    {
        const core::matrix4& m = node->getAbsoluteTransform();
        const core::vector3df& b = node->getBounds();
        return core::recti(static_cast<s32>(m[12]), static_cast<s32>(m[13]), static_cast<s32>(m[12] + b.X * m[0]),
                           static_cast<s32>(m[13] + b.Y * m[5]));
    }
    // Every bubble of the comic shown now and fully come up, read once.
    void readBubbles(std::map<std::string, bool>& read)
    {
        BaseNode* parts = find("Parts", 2);
        ASSERT_NE(nullptr, parts);
        current()->updateAbsoluteTransform();
        current()->updateAbsoluteColor();
        test::SRgbImage frame;
        ASSERT_TRUE(client.readWindow(window(), frame));
        for (u32 p = 0; p < parts->getChildCount(); ++p) {
            BaseNode* bg = parts->getChild(p)->findChild(CStringId("Bg"), 1);
            for (u32 i = 0; bg && i < bg->getChildCount(); ++i) {
                BaseNode* bubble = bg->getChild(i);
                TextNode* text = nodeCast<TextNode>(bubble->findChild(CStringId("Text"), 1));
                core::rectf drawnF;
                if (!text || !usable(bubble) || text->getAbsoluteColor().getAlpha() < 255 ||
                    bubble->getAbsoluteColor().getAlpha() < 255 || !text->getDrawnRect(drawnF))
                    continue;
                const std::string words = toUtf8(text->getDisplayText()).c_str();
                if (read.count(words))
                    continue;
                const core::recti drawn(static_cast<s32>(drawnF.UpperLeftCorner.X),
                                        static_cast<s32>(drawnF.UpperLeftCorner.Y),
                                        static_cast<s32>(drawnF.LowerRightCorner.X),
                                        static_cast<s32>(drawnF.LowerRightCorner.Y));
                // The bubble's rows above and below the words, its rim left out.
                core::recti box = screenRect(bubble);
                box.UpperLeftCorner += core::vector2di(8, 6);
                box.LowerRightCorner -= core::vector2di(8, 6);
                u32 inLooked = 0, aboveLooked = 0, belowLooked = 0;
                const u32 ink = near(frame, drawn, text->getAbsoluteColor(), inLooked);
                const u32 above = near(frame,
                                       core::recti(box.UpperLeftCorner.X, box.UpperLeftCorner.Y, box.LowerRightCorner.X,
                                                   drawn.UpperLeftCorner.Y - 1),
                                       text->getAbsoluteColor(), aboveLooked);
                const u32 below = near(frame,
                                       core::recti(box.UpperLeftCorner.X, drawn.LowerRightCorner.Y + 1,
                                                   box.LowerRightCorner.X, box.LowerRightCorner.Y),
                                       text->getAbsoluteColor(), belowLooked);
                const u32 around = above + below, aroundLooked = aboveLooked + belowLooked;
                EXPECT_LT(0u, aroundLooked) << words;
                EXPECT_GT(ink * 100, inLooked * 4) << "\"" << words << "\": " << ink << " of " << inLooked
                                                    << " pixels in the text's colour";
                EXPECT_LT(around * 100, aroundLooked * 2 + 1)
                    << "\"" << words << "\": the bubble around it holds " << around << " of " << aroundLooked
                    << " pixels in the text's colour";
                // The bubble's commonest colour around the words, and how far
                // the words' colour stands from it.
                std::map<u32, u32> counts;
                for (s32 y = box.UpperLeftCorner.Y; y < drawn.UpperLeftCorner.Y - 1; ++y)
                    for (s32 x = box.UpperLeftCorner.X; x < box.LowerRightCorner.X; ++x)
                        if (x >= 0 && y >= 0 && x < static_cast<s32>(frame.width) && y < static_cast<s32>(frame.height))
                            ++counts[frame.at(static_cast<u32>(x), static_cast<u32>(y))];
                u32 paper = 0, most = 0;
                for (const auto& [rgb, count] : counts)
                    if (count > most)
                        paper = rgb, most = count;
                const video::SColor wordsColour = text->getAbsoluteColor();
                const int apart = std::max({std::abs(static_cast<int>((paper >> 16) & 0xFF) - static_cast<int>(wordsColour.getRed())),
                                            std::abs(static_cast<int>((paper >> 8) & 0xFF) - static_cast<int>(wordsColour.getGreen())),
                                            std::abs(static_cast<int>(paper & 0xFF) - static_cast<int>(wordsColour.getBlue()))});
                EXPECT_LE(96, apart) << "\"" << words << "\": the words' colour lies near the bubble's " << std::hex
                                     << paper;
                read[words] = true;
                picture("comic-" + std::to_string(read.size()));
            }
        }
    }
    // A bubble that waits for a click, shown and fully come up, or null.
    BaseNode* waitingBubble()
    {
        BaseNode* parts = find("Parts", 2);
        for (u32 p = 0; parts && p < parts->getChildCount(); ++p) {
            BaseNode* bg = parts->getChild(p)->findChild(CStringId("Bg"), 1);
            for (u32 i = 0; bg && i < bg->getChildCount(); ++i) {
                BaseNode* bubble = bg->getChild(i);
                if (bubble->getName() == CStringId("TextBg") && usable(bubble) &&
                    bubble->getAbsoluteColor().getAlpha() == 255)
                    return bubble;
            }
        }
        return nullptr;
    }
    // Bubbles read as they come up, and a click on each one that waits once
    // it was read, while the comic shows; up to its back button or a screen
    // of another kind.
    void readComic(std::map<std::string, bool>& read)
    {
        for (u32 ms = 0; current() && current()->isKindOf(EGT_COMICS_SCENE); ms += 100) {
            ASSERT_LT(ms, 60000u) << "the comic did not end";
            if (showing(EGT_COMICS_SCENE)) {
                if (BaseNode* back = find("BackButton", 2); usable(back) && back->getAbsoluteColor().getAlpha() == 255)
                    return;
                ASSERT_NO_FATAL_FAILURE(readBubbles(read));
                BaseNode* waiting = waitingBubble();
                TextNode* text = waiting ? nodeCast<TextNode>(waiting->findChild(CStringId("Text"), 1)) : nullptr;
                if (text && read.count(toUtf8(text->getDisplayText()).c_str()))
                    ASSERT_TRUE(clickOn(find("Scene", 1), 100));
            }
            ASSERT_TRUE(runFor(100));
        }
    }
};

TEST_F(ComicTextsAsDrawn, TheComicBeforeTheAuctionAfterLocation6IsReadAsDrawnUnderXvfb)
{
    SCampaignData data;
    ASSERT_TRUE(startGame(true, [&](CProfileProperties& player) {
        ASSERT_TRUE(readCampaignData(*device->getFileSystem(), data));
        setPlayerWhoWon(5, data, player);
    }));
    if (!client.hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    ASSERT_EQ(std::string("level7"), data.locations.at(6));
    ASSERT_TRUE(waitFor(EGT_MAIN_MENU_SCENE));
    ASSERT_TRUE(clickNamed("NewGameButton"));
    ASSERT_TRUE(waitFor(EGT_MAP_SCENE));
    ASSERT_TRUE(canPlayChosen()) << player()->getString("BoughtUpgrades").c_str();
    ASSERT_TRUE(clickNamed("PlayButton"));
    ASSERT_NO_FATAL_FAILURE(enterLevel("level7"));
    GGameLevelScene* level = play()->getLevel();
    ASSERT_NE(nullptr, level);
    std::vector<std::string> refused;
    ASSERT_TRUE(winByScript(QUORVANE_CAMPAIGN_SCRIPTS "/level7.script", *level, refused))
        << "level 7; hint " << toUtf8(level->hintText).c_str();
    ASSERT_TRUE(runFor(2500));
    ASSERT_TRUE(clickNamed("OkButton"));
    ASSERT_TRUE(waitFor(EGT_COMICS_SCENE)) << "the results of location 6 open the comic";
    std::map<std::string, bool> read;
    ASSERT_NO_FATAL_FAILURE(readComic(read));
    EXPECT_EQ(2u, read.size()) << "the first page's caption and speech before the auction";
    ASSERT_TRUE(runUntil([&] { return showing(EGT_MINI_GAME_SCENE); }, 20000)) << currentScreen();
    ASSERT_NO_FATAL_FAILURE(playMiniGame());
    ASSERT_TRUE(clickNamed("OkButton"));
    ASSERT_TRUE(waitFor(EGT_COMICS_SCENE)) << "the auction's results go back to the comic";
    ASSERT_NO_FATAL_FAILURE(readComic(read));
    std::vector<std::string> lines;
    for (const auto& entry : read)
        lines.push_back(entry.first);
    std::vector<std::string> wanted;
    for (const char* key : {"Comics1_Caption1", "Comics1_Text1", "Comics1_Text2", "Comics1_Text3", "Comics1_Caption2",
                            "Comics1_Text4"})
        wanted.push_back(toUtf8(device->getDictionary()->lookup(key)).c_str());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(wanted, lines) << "every bubble of the comic was read";
}

// The final level, location 22, from the store of a player who won location
// 21: opened from the map's Play, won by its levelsim script applied to the
// running level at the script's times, its results closed once: the main
// menu shows (not the map), and the store keeps "ShowFinalCredits" false.
TEST_F(CampaignRoad, TheFinalLevelWonByItsScriptClosesToTheMainMenuOnceUnderXvfb)
{
    SCampaignData data;
    ASSERT_TRUE(startGame(true, [&](CProfileProperties& player) {
        ASSERT_TRUE(readCampaignData(*device->getFileSystem(), data));
        setPlayerWhoWon(21, data, player);
    }));
    if (!client.hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    ASSERT_EQ(std::string("level35"), data.locations.at(22));
    ASSERT_TRUE(waitFor(EGT_MAIN_MENU_SCENE));
    ASSERT_TRUE(clickNamed("NewGameButton"));
    ASSERT_TRUE(waitFor(EGT_MAP_SCENE));
    ASSERT_TRUE(canPlayChosen()) << player()->getString("BoughtUpgrades").c_str();
    EXPECT_EQ(std::string("level35"), std::string(player()->getString("LevelName").c_str()));
    ASSERT_TRUE(clickNamed("PlayButton"));
    ASSERT_NO_FATAL_FAILURE(enterLevel("level35"));
    GGameLevelScene* level = play()->getLevel();
    ASSERT_NE(nullptr, level);
    EXPECT_EQ(35, play()->getLevelNumber());

    std::vector<std::string> refused;
    ASSERT_TRUE(winByScript(QUORVANE_CAMPAIGN_SCRIPTS "/level35.script", *level, refused))
        << "the final level; hint " << toUtf8(level->hintText).c_str();
    EXPECT_EQ(std::vector<std::string>(), refused);
    EXPECT_TRUE(player()->getBool("ShowFinalCredits")) << "until the results close";
    picture("level35-results");

    ASSERT_TRUE(clickNamed("OkButton"));
    ASSERT_TRUE(waitFor(EGT_MAIN_MENU_SCENE)) << "the results of the final level close to the main menu";
    ASSERT_TRUE(runFor(1000));
    EXPECT_TRUE(showing(EGT_MAIN_MENU_SCENE)) << "and stay there: " << currentScreen();
    EXPECT_EQ(22, player()->getInt("MaxUnlockedLevelIndex"));
    ASSERT_TRUE(closeWindow());
    CSharedRef<CProfileManager> stored = testing::readStoredPlayers(*device);
    ASSERT_TRUE(stored);
    ASSERT_NE(nullptr, stored->activeProfile);
    EXPECT_FALSE(stored->activeProfile->getBool("ShowFinalCredits"));
    EXPECT_EQ(22, stored->activeProfile->getInt("MaxUnlockedLevelIndex"));
}

} // namespace
} // namespace quorvane
