/*
 * Runs the shop from the active player's profile: refresh derives the points, the look of the
 * buttons, the visible half of each pair and the achievement counters from it. A purchase appends
 * a name to the profile and then has updateHighlights and refresh read it again. Newly unlocked
 * achievements wait in a queue, shown one popup at a time after a purchase or when a transition
 * into the shop ends. The tutorial is opened when a transition in starts, runs once it ends, and
 * is released on leaving.
 */
#include "game/screens/GShopScene.h"

#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GAchievements.h"
#include "game/model/GLevelProgress.h"
#include "game/model/GSoundCueNames.h"
#include "game/model/GUpgradesConfiguration.h"
#include "game/screens/GAchievementUnlockedScene.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/GScreenTexts.h"
#include "game/screens/GShopButton.h"
#include "game/screens/IGameServices.h"

#include <algorithm>
#include <limits>

namespace quorvane {

using namespace corvado;

namespace {

constexpr u32 keyU = 85;

// Each row holds a base button and the one that takes its place once the base is unlocked and
// either owned or free; refresh decides which of the two is visible.
const char* const pairNames[GShopScene::pairCount][2] = {
    {"AquaPark", "AquaParkFeature2"},
    {"TruckStation", "TruckStationFeature2"},
    {"REAgency", "REAgencyFeature2"},
};

GUpgradesConfiguration* findUpgrades()
{
    IGameServices* services = IGameServices::getInstance();
    return services ? services->getUpgradesConfiguration() : nullptr;
}

// Null for an empty name, an unknown name or when no configuration is installed; callers treat all
// three alike, and refresh locks such a button.
GUpgrade* findUpgrade(CStringId name)
{
    const GUpgradesConfiguration* upgrades = findUpgrades();
    return upgrades && !name.isEmpty() ? upgrades->findUpgrade(name) : nullptr;
}

} // namespace

GShopScene::GShopScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), availablePoints(0), tutorial(*this)
{
}

// The tutorial was given this scene at construction, so it is released here, while the scene's
// members still exist.
GShopScene::~GShopScene()
{
    releaseTutorial();
}

// The position of a list is also the index of its achievement: refresh compares the number of
// owned names in list k with counter k. Reordering the lists would therefore credit progress to
// the wrong achievement. An index past the end gives an empty list.
const std::vector<CStringId>& GShopScene::getAchievementList(u32 list)
{
    static const std::vector<CStringId> lists[achievementListCount] = {
        {CStringId("Camping"), CStringId("Hostel"), CStringId("GuestHouse"), CStringId("BusinessHotel"),
         CStringId("HotelN5"), CStringId("HotelN6")},
        {CStringId("Cafe"), CStringId("CityMall"), CStringId("AquaPark")},
        {CStringId("Statue"), CStringId("Garden"), CStringId("Memorial")},
        {CStringId("TruckStation"), CStringId("REAgency"), CStringId("PRAgency")},
    };
    static const std::vector<CStringId> none;
    return list < achievementListCount ? lists[list] : none;
}

// Every eighth level index adds nothing to the reach. With m = 6 the right side is 6 - 0 = 6, so
// levels up to 7 are available; with m = 7 it is 7 - 1 = 6, still level 7; with m = 8 it is 8 - 1
// = 7, which opens level 8.
bool GShopScene::isAvailable(const GUpgrade& upgrade, s32 m)
{
    return upgrade.level - 1 <= m - (m + 1) / 8;
}

void GShopScene::onLoaded()
{
    GBaseSceneNode::onLoaded();
    sceneRoot = bindChild(this, "Scene");
    shopButtonsNode = bindChild(sceneRoot.get(), "ShopButtons");
    shopButtons.clear();
    for (u32 i = 0; shopButtonsNode && i < shopButtonsNode->getChildCount(); ++i) {
        if (GShopButton* button = nodeCast<GShopButton>(shopButtonsNode->getChild(i)))
            shopButtons.push_back(CSharedRef<GShopButton>::share(button));
    }
    // A name missing from the document leaves its slot null, and refresh then skips the whole
    // pair.
    for (u32 i = 0; i < pairCount; ++i)
        for (u32 side = 0; side < 2; ++side)
            pairs[i][side] = bindChild<GShopButton>(shopButtonsNode.get(), pairNames[i][side]);
    scoreText = bindChild<TextNode>(sceneRoot.get(), "ScoreText");
    infoPanel = bindChild(sceneRoot.get(), "Hint1Node");
    highlightTemplate = bindChild(sceneRoot.get(), "ShopButtonHLNode");
}

bool GShopScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    const bool consumed = GBaseSceneNode::onTransitionStart(msg);
    if (msg->from == this) {
        // Going back ends the shop without its leaving transition's end, so
        // the flag of a loaded script is cleared as soon as the shop is left.
        tutorial.clearFlag();
        releaseTutorial();
    }
    if (msg->to != this)
        return consumed;
    // The template itself stays hidden; updateHighlights makes its clones visible one by one.
    showNode(highlightTemplate.get(), false);
    updateHighlights();
    refresh(false);
    // The panel is filled and moved only when there is a dictionary, so without one it is left as
    // the document shows it.
    if (findDictionary())
        showNode(infoPanel.get(), false);
    releaseTutorial();
    openTutorial();
    return true;
}

// The level index must match exactly, so a player who first enters the shop at index 3 does not
// get the first tutorial. The name of the flag goes along with the script's path.
void GShopScene::openTutorial()
{
    const CProfileProperties* player = findActivePlayer();
    if (!player || !player->getBool("ShowTutorialOn"))
        return;
    const s32 reached = player->getInt("MaxUnlockedLevelIndex");
    if (reached == 2 && player->getBool("ShowTutorialShop1")) {
        tutorial.open(firstTutorialPath, "ShowTutorialShop1");
    } else if (reached == 7 && player->getBool("ShowTutorialShop2")) {
        tutorial.open(secondTutorialPath, "ShowTutorialShop2");
    }
}

bool GShopScene::onTransitionEnd(CEventSceneTransitionEnd* msg)
{
    const bool consumed = GBaseSceneNode::onTransitionEnd(msg);
    if (msg->to == this) {
        if (ITutorial* running = tutorial.get())
            running->start();
        // Back from a popup, or in: the next unlocked achievement.
        showNextAchievementPopup();
        return true;
    }
    if (msg->from == this) {
        // Also while it still runs.
        tutorial.clearFlag();
        releaseTutorial();
        return true;
    }
    return consumed;
}

bool GShopScene::onControlClicked(CEventControlClicked* msg)
{
    GBaseSceneNode::onControlClicked(msg);
    ControlNode* control = msg->control;
    if (isNamed(control, "BackButton")) {
        goBack(0, SceneManager::stateNavBackFrom(), SceneManager::stateNavBackTo());
        return true;
    }
    if (isNamed(control, "SkipTutorialButton")) {
        tutorial.skip();
        return false;
    }
    // Only direct children of the button container can buy. The cast gives null for any other kind
    // of control, which buy ignores.
    if (control && shopButtonsNode && control->getParent() == shopButtonsNode.get())
        buy(nodeCast<GShopButton>(control));
    return false;
}

bool GShopScene::onMouseButtonDown(CEventLeftButtonDown* msg)
{
    // A locked button takes no press (it is disabled): the press reaches the
    // screen, which says why nothing can be bought there yet.
    const core::vector3df point(static_cast<f32>(msg->x), static_cast<f32>(msg->y), 0.f);
    // The visibility test keeps the hidden half of a pair from answering, and a button whose
    // upgrade is unknown has nothing to tell. A hit ends the handling here, so the base class does
    // not see that press.
    for (const CSharedRef<GShopButton>& button : shopButtons) {
        if (button && button->isLocked() && button->isVisible() && findUpgrade(button->getUpgradeName()) &&
            button->isHit(point)) {
            playCue(soundCueName::buttonMissed, false, noFadeIn);
            showUpgradeInfo(button.get());
            return true;
        }
    }
    return GBaseSceneNode::onMouseButtonDown(msg);
}

// The price is checked again against availablePoints, which refresh computed last, in addition to
// the enabled state. Nothing is subtracted here: the name is added to the profile and refresh
// works out the new balance.
void GShopScene::buy(GShopButton* button)
{
    CProfileProperties* player = findActivePlayer();
    if (!button || !player || !button->isEnabled() || button->isBought())
        return;
    const GUpgrade* upgrade = findUpgrade(button->getUpgradeName());
    if (!upgrade || upgrade->price > availablePoints)
        return;
    // Names are joined with ";" and the first gets no separator: an empty list becomes "Cafe", and
    // buying "Statue" next makes it "Cafe;Statue".
    const core::stringc listed = player->getString("BoughtUpgrades");
    player->setString("BoughtUpgrades",
                      listed + (listed.empty() ? "" : ";") + upgrade->name.getString());
    updateHighlights();
    refresh(true);
    showNextAchievementPopup();
}

bool GShopScene::onControlHoverOn(CEventControlHoverOn* msg)
{
    GBaseSceneNode::onControlHoverOn(msg);
    GShopButton* button = nodeCast<GShopButton>(msg->to);
    if (!button)
        return false;
    showUpgradeInfo(button);
    return true;
}

bool GShopScene::onControlHoverOff(CEventControlHoverOff* msg)
{
    GBaseSceneNode::onControlHoverOff(msg);
    if (findDictionary())
        showNode(infoPanel.get(), false);
    return nodeCast<GShopButton>(msg->from) != nullptr;
}

bool GShopScene::onKeyUp(CEventKeyUp* msg)
{
    IGameServices* services = IGameServices::getInstance();
    // In developer mode this key replaces the bought list with every configured upgrade, whatever
    // the points; refresh then holds the balance at 0 if the prices exceed the scores.
    if (msg->key == keyU && services && services->isDeveloperMode()) {
        CProfileProperties* player = findActivePlayer();
        const GUpgradesConfiguration* upgrades = findUpgrades();
        if (player && upgrades) {
            core::stringc every;
            for (const auto& entry : upgrades->getUpgrades())
                every += (every.empty() ? "" : ";") + entry.first.getString();
            player->setString("BoughtUpgrades", every);
        }
        refresh(true);
        showNextAchievementPopup();
        return true;
    }
    if (msg->key == keyEscape) {
        goBack(0, SceneManager::stateNavBackFrom(), SceneManager::stateNavBackTo());
        return true;
    }
    return GBaseSceneNode::onKeyUp(msg);
}

bool GShopScene::onTimer(u32 periodMs)
{
    GBaseSceneNode::onTimer(periodMs);
    tutorial.update(periodMs);
    return true;
}

// A set, so a name listed twice in the profile is charged and counted once. Upgrades with a price
// of 0 are owned without being listed, which also lets them count towards achievements.
std::set<CStringId> GShopScene::boughtUpgrades() const
{
    std::set<CStringId> bought;
    if (const CProfileProperties* player = findActivePlayer()) {
        const core::array<CStringId> listed = splitNameIds(player->getString("BoughtUpgrades"));
        for (u32 i = 0; i < listed.size(); ++i)
            bought.insert(listed[i]);
    }
    if (const GUpgradesConfiguration* upgrades = findUpgrades()) {
        for (const auto& entry : upgrades->getUpgrades())
            if (entry.second->price == 0)
                bought.insert(entry.first);
    }
    return bought;
}

// Rebuilds everything from the profile, so it can be called at any time and repeated without
// adding up. Without an active player it changes nothing, not even the buttons. saveAchievements
// forces a save even if no counter moved.
void GShopScene::refresh(bool saveAchievements)
{
    const CProfileProperties* player = findActivePlayer();
    if (!player)
        return;
    const core::array<s32> scores = readProgressList(*player, kScoresKey);
    // In 64 bits: a stored list may hold any s32 values, and no sum of them
    // may wrap into negative points.
    s64 total = 0;
    // A negative score counts as 0. Scores of 500, 300 and -20 give 800; with 200 spent on
    // upgrades, 600 points remain.
    for (u32 i = 0; i < scores.size(); ++i)
        total += std::max<s64>(0, scores[i]);
    const s32 reached = player->getInt("MaxUnlockedLevelIndex");
    const std::set<CStringId> bought = boughtUpgrades();
    s64 spent = 0;
    s32 counts[achievementListCount] = {};
    for (CStringId name : bought) {
        const GUpgrade* upgrade = findUpgrade(name);
        // A listed name that the configuration does not know costs nothing and counts for nothing.
        if (!upgrade)
            continue;
        spent += upgrade->price;
        for (u32 k = 0; k < achievementListCount; ++k) {
            const std::vector<CStringId>& list = getAchievementList(k);
            counts[k] += std::find(list.begin(), list.end(), name) != list.end() ? 1 : 0;
        }
    }
    // Prices above the earned total give 0 points instead of a debt, and the upper bound keeps the
    // cast to s32 from overflowing.
    availablePoints = static_cast<s32>(std::clamp<s64>(total - spent, 0, std::numeric_limits<s32>::max()));
    if (scoreText)
        scoreText->setText(formatText("Shop_ScoreTxt", formatScore(availablePoints)));

    for (const CSharedRef<GShopButton>& button : shopButtons) {
        const GUpgrade* upgrade = findUpgrade(button->getUpgradeName());
        if (!upgrade || !isAvailable(*upgrade, reached)) {
            // The order matters: setPrice and setLocked leave the text alone while the button is
            // bought, so that flag is cleared first. setPrice(0) then empties the text, and
            // setLocked comes last because it writes the lock text set just before it.
            button->setBought(false);
            button->setPrice(0);
            button->setEnabled(false);
            button->setLockText(upgrade ? formatText("Shop_Locked", formatScore(upgrade->level)) : core::stringw());
            button->setLocked(true);
            continue;
        }
        button->setLocked(false);
        const bool owned = bought.count(upgrade->name) > 0;
        // An owned upgrade is disabled as well, so it cannot be bought a second time.
        button->setEnabled(!owned && upgrade->price <= availablePoints);
        button->setPrice(upgrade->price);
        button->setBought(owned);
    }

    for (const CSharedRef<GShopButton>* pair : pairs) {
        GShopButton* base = pair[0].get();
        GShopButton* feature = pair[1].get();
        if (!base || !feature)
            continue;
        // The lock is tested first because a locked button has had its price set to 0 above and
        // would otherwise pass for a free one. An unlocked base costing 300 stays visible until it
        // is bought, then gives way to its feature.
        const bool shown = base->isLocked() || (!base->isBought() && base->getPrice() > 0);
        base->setVisible(shown);
        feature->setVisible(!shown);
    }

    IGameServices* services = IGameServices::getInstance();
    GAchievements* achievements = services ? services->getAchievements() : nullptr;
    if (!achievements)
        return;
    bool changed = false;
    for (u32 k = 0; k < achievementListCount; ++k) {
        const s32 index = static_cast<s32>(k);
        // Counters are moved by the difference to what is owned now, so a repeated refresh adds
        // nothing. With 3 names owned and a counter of 2 the step is 1; if the player owns fewer
        // than the counter says, the step is negative.
        const s32 difference = counts[k] - achievements->getCounter(index);
        if (difference == 0)
            continue;
        changed = true;
        // Only queued here; the popup waits for showNextAchievementPopup, which the callers run
        // after refresh.
        if (achievements->addProgress(index, difference))
            unlockedToShow.push_back(index);
    }
    if (changed || saveAchievements)
        achievements->save();
}

// An entry leaves the queue before its popup is tried, so one that cannot open is dropped and the
// next gets its turn. The loop stops at the first that opens; the rest wait until the shop is
// entered again or another purchase is made.
bool GShopScene::showNextAchievementPopup()
{
    while (!unlockedToShow.empty()) {
        const s32 index = unlockedToShow.front();
        unlockedToShow.pop_front();
        if (showAchievementUnlocked(index))
            return true;
    }
    return false;
}

void GShopScene::updateHighlights()
{
    const CProfileProperties* player = findActivePlayer();
    if (!highlightTemplate || !player)
        return;
    static const CStringId on("On");
    static const CStringId off("Off");
    static const CStringId markName("ShopButtonHLNode");
    const s32 selected = player->getInt("LevelIndex");
    const std::set<CStringId> bought = boughtUpgrades();
    for (const CSharedRef<GShopButton>& button : shopButtons) {
        // A mark already on the button is reused, so a clone is made only when none is found.
        BaseNode* mark = button->findChild(markName, 1);
        const GUpgrade* upgrade = findUpgrade(button->getUpgradeName());
        // The same reach as in isAvailable, but measured from the selected level and against
        // obligatoryLevel.
        if (upgrade && upgrade->obligatoryLevel - 1 <= selected - (selected + 1) / 8) {
            if (!mark)
                mark = highlightTemplate->clone(button.get(), nullptr);
            if (!mark)
                continue;
            mark->setPosition(core::vector3df(0.f, 0.f, 10.f));
            mark->setVisible(true);
            // The mark is on while the upgrade is still to be bought and off once it is owned.
            mark->setChildrenState(bought.count(upgrade->name) ? off : on, nullptr);
        } else if (mark) {
            // A mark left from another selected level is switched off, not removed.
            mark->setChildrenState(off, nullptr);
        }
    }
}

void GShopScene::showUpgradeInfo(GShopButton* button)
{
    const CDictionary* dictionary = findDictionary();
    if (!dictionary || !infoPanel)
        return;
    const GUpgrade* upgrade = button ? findUpgrade(button->getUpgradeName()) : nullptr;
    if (!upgrade) {
        infoPanel->setVisible(false);
        return;
    }
    const core::vector3df& at = button->getPosition();
    // The panel sits half a button's width to the right of the button's position: at X 200 with a
    // width of 80 it goes to X 240. The large Z is the panel's own and does not come from the
    // button.
    infoPanel->setPosition(core::vector3df(at.X + button->getBounds().X / 2.f, at.Y, 1000.f));
    infoPanel->setVisible(true);
    // A locked upgrade has no price yet: the panel names what unlocks it.
    setNodeText(childOfKind<TextNode>(infoPanel.get(), "Title"),
                button->isLocked() ? dictionary->format("Shop_LockedInfo", formatScore(upgrade->level), L"", L"", L"")
                                   : dictionary->format("Shop_Cost", formatScore(upgrade->price), L"", L"", L""));
    setNodeText(childOfKind<TextNode>(infoPanel.get(), "Info"), upgrade->info);
}

bool GShopScene::showAchievementUnlocked(s32 index)
{
    return GAchievementUnlockedScene::openOver(*this, index);
}

void GShopScene::releaseTutorial()
{
    tutorial.release();
}

} // namespace quorvane
