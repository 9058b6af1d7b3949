/*
 * Draws the level map from the active player's profile and turns clicks into profile writes and
 * screen changes. On entry the stored selection is marked, a tutorial may be opened, levelRecords
 * is rebuilt, and the buttons are then refreshed from those records. Hovering reads the records
 * for its panel, and clicking a location stores it in the profile, from which the next entry
 * restores it. A location's position in locations is its identity throughout: the same index
 * addresses levelRecords, the stored scores and times, and "LevelIndex". A tutorial is opened when
 * the transition starts but runs from its end.
 */
#include "game/screens/GMapScene.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "engine/widgets/SpriteNode.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GLevelProgress.h"
#include "game/model/GLevelScores.h"
#include "game/model/GSoundCueNames.h"
#include "game/model/GUpgradesConfiguration.h"
#include "game/screens/GComicsScene.h"
#include "game/screens/GLevelOpening.h"
#include "game/screens/GLoadingLevelScene.h"
#include "game/screens/GMapLocationButton.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/GScreenTexts.h"
#include "game/screens/GSharedContent.h"
#include "game/screens/GShopScene.h"
#include "game/screens/IGameServices.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace quorvane {

using namespace corvado;

namespace {

constexpr u32 keyU = 85;
constexpr u32 keyOne = 49;
// The digit codes are consecutive, so key - keyOne + 1 gives the comic's digit: 51 - 49 + 1 = 3.
constexpr u32 keyFive = 53;

// Where a panel sits against the location it tells about: its arrow and the
// point of the panel that sits on the location.
struct SHintPlace {
    const char* arrow;
    core::vector2df pivot;
};

// The small panels (no upgrades) point down unless the location is near a
// side; the tall ones also point sideways in the top part of the screen.
SHintPlace hintPlace(u32 panel, f32 x, f32 y)
{
    // The pivot is measured from the panel's own origin, so ArrowL's negative X puts the meeting
    // point left of the panel, which then stands to the right of its location. ArrowR mirrors
    // this, with the panel on the left.
    static const SHintPlace left{"ArrowL", {-52.f, 43.f}}, right{"ArrowR", {238.f, 43.f}}, down{"Arrow", {92.f, 133.f}};
    static const SHintPlace tallLeft{"ArrowL", {-52.f, 81.f}}, tallRight{"ArrowR", {238.f, 81.f}},
        tallDown{"Arrow", {92.f, 219.f}};
    // Panels 1 and 2 are the ones without upgrades; 3 to 6 take the tall places below.
    if (panel <= 2)
        return x < 100.f ? left : x > 924.f ? right : down;
    // A tall panel pointing down reaches 219 above its tip: for a location at y 200 it would begin
    // at 200 - 219 = -19. Up here it therefore stands beside the location, on the side with more
    // room.
    if (y < 250.f)
        return x < 512.f ? tallLeft : tallRight;
    return x < 100.f ? tallLeft : x > 924.f ? tallRight : tallDown;
}

// Without an active player every number reads as 0, which callers treat like a stored 0: location
// 0 counts as completed and location 1 may open.
s32 profileInt(const CProfileProperties* player, const char* key)
{
    return player ? player->getInt(key) : 0;
}

// The list may be shorter than the number of locations, and is empty without a player, so callers
// check an index against its size before reading.
core::array<s32> progressList(const CProfileProperties* player, const char* key)
{
    return player ? readProgressList(*player, key) : core::array<s32>();
}

bool saveProfiles()
{
    return CProfileManager::Instance().save();
}

// A location whose level does not open stays closed, so that the map never
// leads to a level that fails to load; the line says which and why. An
// empty name names no level either.
bool hasItsLevel(const GMapLocationButton& location, u32 index)
{
    const core::stringc& name = location.getAssociatedLevelName();
    bool outside = false;
    const core::stringc folder = GLoadingLevelScene::levelFolderName(name, &outside);
    IGameServices* services = IGameServices::getInstance();
    IFileSystem* files = services ? services->getFileSystem() : nullptr;
    // With no file system to ask, a usable folder name is enough and the location counts as having
    // its level. An empty folder name fails in either case.
    if (!folder.empty() && (!files || files->existFile(GLoadingLevelScene::levelDocumentPath(folder))))
        return true;
    const core::stringc where = core::stringc("location ") + core::stringc(index) + ": " + name;
    // The flag set by levelFolderName picks the message, so a refused name can be told from a
    // level document that was not found. A line is written on each refresh, not just on the first.
    CEngineLog::Instance().log(outside ? "Refused a file name outside the assets" : "Unable to load level scene",
                               where.c_str(), ELS_ERROR);
    return false;
}

} // namespace

GMapScene::GMapScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), tutorial(*this)
{
}

GMapScene::~GMapScene()
{
    // Done in the destructor body, while the scene's members still exist; they are destroyed after
    // it ends.
    releaseTutorial();
}

// Turns a business level into a map index by stepping over the mini-game after each seven levels.
// Level 7 gives 6 + 6 / 7 = 6, level 8 gives 7 + 7 / 7 = 8, and level 15 gives 14 + 14 / 7 = 16.
// Indices 7, 15, 23 and 31 are thus never returned, so no obligatory upgrade is attached to a
// mini-game.
s32 GMapScene::locationOfObligatoryLevel(s32 level, u32 count)
{
    if (level <= 0)
        return -1;
    const s32 location = (level - 1) + (level - 1) / 7;
    return static_cast<u32>(location) < count ? location : -1;
}

// Mini-games close each group of eight, counted from 0: 0 to 6 are business levels and 7 is the
// mini-game. The list must agree with the division by 7 in locationOfObligatoryLevel.
bool GMapScene::isMiniGameLocation(u32 index)
{
    return index == 7 || index == 15 || index == 23 || index == 31;
}

void GMapScene::onLoaded()
{
    GBaseSceneNode::onLoaded();
    sceneRoot = bindChild(this, "Scene");
    // Emptied first so that loading again does not append the same buttons a second time and shift
    // the indices.
    locations.clear();
    const CSharedRef<BaseNode> buttons = bindChild(sceneRoot.get(), "LocationButtons");
    for (u32 i = 0; buttons && i < buttons->getChildCount(); ++i) {
        // Children of another kind are skipped without using up an index. The order of the
        // location buttons in the scene document decides their indices, so moving one there would
        // pair it with another level's stored score, time and upgrades.
        if (GMapLocationButton* location = nodeCast<GMapLocationButton>(buttons->getChild(i)))
            locations.push_back(CSharedRef<GMapLocationButton>::share(location));
    }
    playButton = bindChild<ControlNode>(sceneRoot.get(), "PlayButton");
    for (u32 i = 0; i < hintCount; ++i)
        levelHintNodes[i] = bindChild(sceneRoot.get(), ("LevelHint" + std::to_string(i + 1) + "Node").c_str());
}

bool GMapScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    const bool consumed = GBaseSceneNode::onTransitionStart(msg);
    // The message also arrives when the map is being left; the rebuilding below is for entering.
    if (msg->to != this)
        return consumed;
    emptyContentCache(findContentManager(), sharedContent);
    playCue(soundCueName::menuMusic, true, noFadeIn);
    CProfileProperties* player = findActivePlayer();
    s32 selected = profileInt(player, "LevelIndex");
    // The unsigned comparison catches negative values as well as large ones. With 32 locations, a
    // stored 40 or -1 both select location 31.
    if (!locations.empty() && static_cast<u32>(selected) >= locations.size())
        selected = static_cast<s32>(locations.size()) - 1;
    selectedLocation.reset();
    for (u32 i = 0; i < locations.size(); ++i) {
        GMapLocationButton* location = locations[i].get();
        const bool chosen = static_cast<s32>(i) == selected;
        location->setSelected(chosen);
        if (chosen) {
            selectedLocation = locations[i];
            if (player)
                player->setString("LevelName", location->getAssociatedLevelName());
        }
        // Starts neighbours out of step: locations 0 to 4 get phases 0, 0.2, 0.4, 0.6 and 0.8, and
        // location 5 begins again at 0.
        location->setWavePhase(static_cast<f32>(i % 5) * 0.2f);
    }
    releaseTutorial();
    openTutorial(msg->from);
    // The records come first, because refreshLocations writes playable into them and reads their
    // bought flags to choose the platform. The play button comes last, since canPlay asks whether
    // the refreshed location is enabled.
    buildLevelRecords();
    refreshLocations();
    showLevelHint(nullptr);
    if (playButton)
        playButton->setEnabled(canPlay(static_cast<u32>(selected)));
    return true;
}

// Picks at most one tutorial by progress, provided tutorials are switched on and that tutorial's
// own flag is still set. The second one is not opened on the way back from the shop. Opening only
// prepares it; onTransitionEnd starts it.
void GMapScene::openTutorial(const SceneNode* from)
{
    const CProfileProperties* player = findActivePlayer();
    if (!player || !player->getBool("ShowTutorialOn"))
        return;
    const s32 reached = player->getInt("MaxUnlockedLevelIndex");
    const bool fromShop = from && from->isKindOf(EGT_SHOP_SCENE);
    if (reached == 0 && player->getBool("ShowTutorialMap1")) {
        tutorial.open(firstTutorialPath, "ShowTutorialMap1");
    } else if (reached == 2 && !fromShop && player->getBool("ShowTutorialMap2")) {
        tutorial.open(secondTutorialPath, "ShowTutorialMap2");
    }
}

bool GMapScene::onTransitionEnd(CEventSceneTransitionEnd* msg)
{
    const bool consumed = GBaseSceneNode::onTransitionEnd(msg);
    if (msg->to == this) {
        const s32 selected = profileInt(findActivePlayer(), "LevelIndex");
        // The selection alone is not enough: entering from any other screen with a mini-game
        // selected must leave the player on the map.
        const bool afterComic = msg->from && msg->from->isKindOf(EGT_COMICS_SCENE);
        // Location 23's comic hands over to the auction itself.
        if (afterComic && (selected == 7 || selected == 15 || selected == 31))
            openLocationLevel();
        else if (ITutorial* running = tutorial.get())
            running->start();
        return true;
    }
    if (msg->from == this) {
        // Only a tutorial that has ended is done with.
        if (!tutorial.get())
            tutorial.clearFlag();
        // Comes after the check above, which needs the host to still tell whether a tutorial is
        // running. One interrupted by leaving keeps its flag and can open again on a later entry.
        releaseTutorial();
        return true;
    }
    return consumed;
}

// Handles the named buttons first, then takes the control for a location. A location click stores
// the choice before anything else, so that the selection survives a trip to the shop, after which
// the map is read afresh from the profile.
bool GMapScene::onControlClicked(CEventControlClicked* msg)
{
    GBaseSceneNode::onControlClicked(msg);
    ControlNode* control = msg->control;
    if (isNamed(control, "BackButton")) {
        goBack(0, SceneManager::stateNavBackFrom(), SceneManager::stateNavBackTo());
        return true;
    }
    if (isNamed(control, "ShopButton")) {
        openScreen<GShopScene>(shopScenePath, false, SceneManager::stateNavFrom(), SceneManager::stateNavTo());
        return true;
    }
    if (isNamed(control, "PlayButton")) {
        openLocationLevel();
        return true;
    }
    if (isNamed(control, "SkipTutorialButton")) {
        tutorial.skip();
        return false;
    }
    GMapLocationButton* location = nodeCast<GMapLocationButton>(control);
    if (!location)
        return false;
    const s32 index = indexOf(location);
    // A location button that was not collected in onLoaded has no index, so the click is consumed
    // without touching the profile.
    if (index < 0)
        return true;
    if (CProfileProperties* player = findActivePlayer()) {
        player->setInt("LevelIndex", index);
        player->setString("LevelName", location->getAssociatedLevelName());
        saveProfiles();
    }
    select(location);
    const bool bought = areObligatoryUpgradesBought(static_cast<u32>(index));
    if (playButton)
        playButton->setEnabled(canPlay(static_cast<u32>(index)));
    // Missing upgrades lead straight to the shop. The location is already selected and saved by
    // then, and the play button is disabled because canPlay demands the same upgrades.
    if (!bought)
        openScreen<GShopScene>(shopScenePath, false, SceneManager::stateNavFrom(), SceneManager::stateNavTo());
    return true;
}

bool GMapScene::onControlHoverOn(CEventControlHoverOn* msg)
{
    GBaseSceneNode::onControlHoverOn(msg);
    GMapLocationButton* location = nodeCast<GMapLocationButton>(msg->to);
    if (!location)
        return false;
    // The same marker serves for hovering and for the selection, so while the pointer rests on
    // another location two can be marked. The selection itself does not change here.
    location->setSelected(true);
    showLevelHint(location);
    return true;
}

bool GMapScene::onControlHoverOff(CEventControlHoverOff* msg)
{
    GBaseSceneNode::onControlHoverOff(msg);
    showLevelHint(nullptr);
    GMapLocationButton* location = nodeCast<GMapLocationButton>(msg->from);
    if (!location)
        return false;
    // The selected location keeps its marker when the pointer leaves it.
    if (location != selectedLocation.get())
        location->setSelected(false);
    return true;
}

bool GMapScene::onKeyDown(CEventKeyDown* msg)
{
    IGameServices* services = IGameServices::getInstance();
    if (msg->key != keyU || !services || !services->isDeveloperMode())
        return GBaseSceneNode::onKeyDown(msg);
    if (CProfileProperties* player = findActivePlayer()) {
        const s32 reached = player->getInt("MaxUnlockedLevelIndex");
        // Progress stops at the last index: with 32 locations it can reach 31 and no further.
        if (reached + 1 < static_cast<s32>(locations.size())) {
            player->setInt("MaxUnlockedLevelIndex", reached + 1);
            saveProfiles();
        }
    }
    refreshLocations();
    return true;
}

std::string GMapScene::developerComicPath(u32 digit)
{
    return "scenes/ComicsScene" + std::to_string(digit) + ".qscn";
}

bool GMapScene::onKeyUp(CEventKeyUp* msg)
{
    IGameServices* services = IGameServices::getInstance();
    const bool developer = services && services->isDeveloperMode();
    if (developer && msg->key >= keyOne && msg->key <= keyFive) {
        // Emptied before the comic is opened, as on entering the map, so that the comic's own
        // content is not loaded first and then dropped.
        emptyContentCache(findContentManager(), sharedContent);
        const std::string comic = developerComicPath(msg->key - keyOne + 1);
        openScreen<GComicsScene>(comic.c_str(), false, SceneManager::stateNavFrom(), SceneManager::stateNavTo());
        return true;
    }
    if (msg->key == keyEscape) {
        goBack(0, SceneManager::stateNavBackFrom(), SceneManager::stateNavBackTo());
        return true;
    }
    return GBaseSceneNode::onKeyUp(msg);
}

bool GMapScene::onTimer(u32 periodMs)
{
    GBaseSceneNode::onTimer(periodMs);
    tutorial.update(periodMs);
    return true;
}

// Compares the stored score with the level's two targets, the higher rank first. With targets of
// 100 and 150, a score of 90 gives 0, 120 gives 1 and 150 gives 2. A location without a stored
// score gets 0.
s32 GMapScene::rankOf(u32 i, const core::array<s32>& scores) const
{
    if (i >= scores.size() || i >= locations.size())
        return 0;
    IGameServices* services = IGameServices::getInstance();
    GLevelScores* levelScores = services ? services->getLevelScores() : nullptr;
    const SLevelScore target = levelScores ? levelScores->getScore(locations[i]->getAssociatedLevelName())
                                           : SLevelScore{0, 0, 360};
    return scores[i] >= target.expertScore ? 2 : scores[i] >= target.score ? 1 : 0;
}

void GMapScene::buildLevelRecords()
{
    // Replaces the old records entirely, since the upgrades below are appended and would otherwise
    // pile up from visit to visit.
    levelRecords.assign(locations.size(), GMapLevelRecord());
    const CProfileProperties* player = findActivePlayer();
    const s32 reached = profileInt(player, "MaxUnlockedLevelIndex");
    const core::array<s32> scores = progressList(player, kScoresKey);
    const core::array<s32> times = progressList(player, kTimesKey);
    const core::array<CStringId> bought =
        player ? splitNameIds(player->getString("BoughtUpgrades")) : core::array<CStringId>();
    IGameServices* services = IGameServices::getInstance();
    GLevelScores* levelScores = services ? services->getLevelScores() : nullptr;
    for (u32 i = 0; i < locations.size(); ++i) {
        GMapLevelRecord& record = levelRecords[i];
        // The highest unlocked index counts as completed itself: with 3 stored, locations 0 to 3
        // are completed, and refreshLocations opens 4 as the next one to play.
        record.completed = static_cast<s32>(i) <= reached;
        const SLevelScore target = levelScores ? levelScores->getScore(locations[i]->getAssociatedLevelName())
                                               : SLevelScore{0, 0, 360};
        // A stored time is used as it is, while the level's target is multiplied by 1000 to reach
        // the same unit: a target of 90 becomes 90000.
        record.time = record.completed ? (i < times.size() ? times[i] : 0) : target.time * 1000;
        record.rank = rankOf(i, scores);
    }
    const GUpgradesConfiguration* upgrades = services ? services->getUpgradesConfiguration() : nullptr;
    // Without the catalogue the upgrade lists stay empty, which areObligatoryUpgradesBought reads
    // as nothing missing.
    if (!upgrades)
        return;
    for (const auto& entry : upgrades->getUpgrades()) {
        GUpgrade* upgrade = entry.second.get();
        const s32 location = locationOfObligatoryLevel(upgrade->obligatoryLevel, static_cast<u32>(locations.size()));
        if (location < 0)
            continue;
        GMapLevelRecord& record = levelRecords[static_cast<u32>(location)];
        // The two lists grow together, so entry i of bought always belongs to entry i of
        // obligatoryUpgrades; showLevelHint depends on that.
        record.obligatoryUpgrades.push_back(CSharedRef<GUpgrade>::share(upgrade));
        record.bought.push_back(bought.linear_search(upgrade->name) >= 0);
    }
}

void GMapScene::refreshLocations()
{
    const CProfileProperties* player = findActivePlayer();
    const s32 reached = profileInt(player, "MaxUnlockedLevelIndex");
    const core::array<s32> scores = progressList(player, kScoresKey);
    for (u32 i = 0; i < locations.size(); ++i) {
        GMapLocationButton* location = locations[i].get();
        const bool playable = hasItsLevel(*location, i);
        if (i < levelRecords.size())
            levelRecords[i].playable = playable;
        // Adding 1 before the conversion lets a stored -1 become 0, so that location 0 still
        // opens. A location without its level is closed whatever the progress.
        if (i > static_cast<u32>(reached + 1) || !playable) {
            location->setEnabled(false);
        } else {
            // Enabling resets the platform picture, so it must precede the upgrade check, which
            // may turn it red. The mini-game picture comes after both and replaces them on an
            // enabled location.
            location->setEnabled(true);
            location->setUpgradesPlatform(areObligatoryUpgradesBought(i));
        }
        if (isMiniGameLocation(i))
            location->setMiniGamePlatform(true);
        location->setRank(rankOf(i, scores));
    }
}

bool GMapScene::areObligatoryUpgradesBought(u32 index) const
{
    if (index >= levelRecords.size())
        return true;
    const std::vector<bool>& bought = levelRecords[index].bought;
    // True for an empty list, so a location with no obligatory upgrades passes.
    return std::all_of(bought.begin(), bought.end(), [](bool flag) { return flag; });
}

bool GMapScene::canPlay(u32 index) const
{
    // An index past the locations counts as open, which keeps the lookup in range;
    // openLocationLevel still starts nothing without a selected location.
    const bool open = index >= locations.size() || locations[index]->isEnabled();
    return open && areObligatoryUpgradesBought(index);
}

// Fills and shows the one panel that suits the location's record. It does not hide a panel shown
// earlier; that takes a call with null, which onControlHoverOff makes.
void GMapScene::showLevelHint(GMapLocationButton* location)
{
    const CDictionary* dictionary = findDictionary();
    if (!dictionary)
        return;
    const s32 index = location ? indexOf(location) : -1;
    if (index < 0 || static_cast<u32>(index) >= levelRecords.size()) {
        for (const CSharedRef<BaseNode>& panel : levelHintNodes)
            showNode(panel.get(), false);
        return;
    }
    const GMapLevelRecord& record = levelRecords[static_cast<u32>(index)];
    const u32 upgradeCount = static_cast<u32>(record.obligatoryUpgrades.size());
    // Panels come in pairs by upgrade count, not completed before completed: none gives 1 or 2,
    // one gives 3 or 4, two or more give 5 or 6. A completed location with one upgrade gets 1 + 2
    // * 1 + 1 = 4.
    const u32 panelNumber = 1 + 2 * std::min(upgradeCount, 2u) + (record.completed ? 1 : 0);
    BaseNode* panel = levelHintNodes[panelNumber - 1].get();
    if (!panel)
        return;
    panel->setVisible(true);
    placeLevelHint(panelNumber, location->getPosition(), location->getBounds());
    setNodeText(childOfKind<TextNode>(panel, "LevelText"), location->getText());
    // A location whose level does not open has no time or rank to show.
    const core::stringw time = formatTime(static_cast<f32>(record.time));
    // The time is the player's own when completed; otherwise it is the level's target, put into
    // the expert time phrase.
    setNodeText(childOfKind<TextNode>(panel, "TimeText"),
                !record.playable ? core::stringw(L"%Map_CannotPlay%")
                : record.completed ? time : dictionary->format("Map_ExpertTime", time, L"", L"", L""));
    setNodeText(childOfKind<TextNode>(panel, "RankText"),
                !record.playable ? L"" : record.rank == 2 ? L"%Map_RankExpert%" : L"%Map_RankGamer%");
    CContentManager* content = findContentManager();
    auto showImage = [&](const char* sprite, const core::stringc& path) {
        SpriteNode* node = childOfKind<SpriteNode>(panel, sprite);
        if (!node || !content)
            return;
        CSharedRef<AtlasTexture> picture(content->getAtlasTexture(path, false));
        node->setAtlasTexture(picture.get());
    };
    const char* const placeTexts[] = {"Place1Text", "Place2Text"};
    const char* const placeSigns[] = {"Place1Sign", "Place2Sign"};
    const char* const icons[] = {"Icon1", "Icon2"};
    // At most two upgrades have room on a panel, but further ones still count in
    // areObligatoryUpgradesBought.
    for (u32 i = 0; i < std::min(upgradeCount, 2u); ++i) {
        // One name serves both as the dictionary key for the label and as the icon's file name, so
        // renaming an upgrade affects both.
        const core::stringc name = record.obligatoryUpgrades[i]->name.getString();
        setNodeText(childOfKind<TextNode>(panel, placeTexts[i]), dictionary->lookup(name));
        showImage(placeSigns[i], record.bought[i] ? "scenes/images/Map/O.png" : "scenes/images/Map/N.png");
        showImage(icons[i], core::stringc("scenes/images/Map/Icons/") + name + ".png");
    }
}

// Finds the point the arrow touches, treating at as the location's top left corner, then puts the
// panel's pivot there. For a location at (300, 400) sized 80 by 60, panel 1 points down at (340,
// 400). At (50, 400) it uses ArrowL and touches the right side at (130, 430).
void GMapScene::placeLevelHint(u32 panel, const core::vector3df& at, const core::vector3df& size)
{
    BaseNode* node = panel >= 1 && panel <= hintCount ? levelHintNodes[panel - 1].get() : nullptr;
    if (!node)
        return;
    const SHintPlace place = hintPlace(panel, at.X, at.Y);
    // The arrow meets the location's top middle, or the middle of its side.
    core::vector2df tip(at.X, at.Y);
    if (std::strcmp(place.arrow, "Arrow") == 0)
        tip.X += size.X / 2.f;
    else
        tip.set(at.X + (std::strcmp(place.arrow, "ArrowL") == 0 ? size.X : 0.f), at.Y + size.Y / 2.f);
    node->setPosition(core::vector3df(tip.X, tip.Y, 3000.f));
    node->setPivotPoint(place.pivot);
    // Goes through all three arrows, because the panel may still show another one from the
    // location it last served.
    for (const char* arrow : {"Arrow", "ArrowL", "ArrowR"})
        showNode(node->findChild(CStringId(arrow), 1), std::strcmp(arrow, place.arrow) == 0);
}

void GMapScene::releaseTutorial()
{
    tutorial.release();
}

s32 GMapScene::indexOf(const GMapLocationButton* location) const
{
    for (u32 i = 0; i < locations.size(); ++i)
        if (locations[i].get() == location)
            return static_cast<s32>(i);
    return -1;
}

void GMapScene::select(GMapLocationButton* location)
{
    // Unmarked before the new one is marked, so that clicking the selected location again leaves
    // it marked.
    if (selectedLocation)
        selectedLocation->setSelected(false);
    selectedLocation = CSharedRef<GMapLocationButton>::share(location);
    if (selectedLocation)
        selectedLocation->setSelected(true);
}

// Shared by the play button and the way on from a comic, so it checks the selection itself: there
// must be one, with a level name, and enabled.
void GMapScene::openLocationLevel()
{
    if (!selectedLocation || selectedLocation->getAssociatedLevelName().empty() || !selectedLocation->isEnabled())
        return;
    const core::stringc level = selectedLocation->getAssociatedLevelName();
    // The loading scene is told its level after it has been opened; if the opened node is not a
    // loading scene, no name is set.
    if (GLoadingLevelScene* loading = GLoadingLevelScene::cast(openLevelLoading(*this, level)))
        loading->levelName = level;
}

} // namespace quorvane
