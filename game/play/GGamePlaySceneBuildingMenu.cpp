// The play screen's building menu: the tab of a selected building, its
// buttons and their commands, the highlight, the tab hints and the
// information card.
#include "engine/core/CEventNode.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/widgets/SpriteNode.h"
#include "game/model/GGameMessages.h"
#include "game/model/GNumbers.h"
#include "game/model/GPlayMenuRules.h"
#include "game/play/GGamePlayScene.h"
#include "game/play/GGamePlaySceneSupport.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/GScreenTexts.h"

#include <cmath>

namespace quorvane {

using namespace corvado;
using namespace playscene;

namespace {

constexpr u32 normalTint = 0xFF000000;
constexpr u32 highlightTint = 0xFF202020;
constexpr s32 levelPanelIndex = EAT_LEVEL;
constexpr s32 emptyPlaceTabIndex = EAT_EMPTY_PLACE;
// Where the feature buttons stand: two side by side, or one centred.
const core::vector3df firstOfTwoAt(564.f, 10.f, 0.f);
const core::vector3df secondOfTwoAt(685.f, 10.f, 0.f);
const core::vector3df aloneAt(625.f, 10.f, 0.f);
constexpr const char* iconsFolder = "scenes/images/GameMenu/Icons/";
constexpr const char* buttonsFolder = "scenes/images/GameMenu/Buttons/";
constexpr const char* filledStarPath = "levels/common/Stars/FilledStar.png";
constexpr const char* emptyStarPath = "levels/common/Stars/EmptyStar.png";
constexpr s32 winterSetting = 4;
constexpr s32 cafeOrderCondition = 5;

core::stringw guestsSign(s32 count)
{
    return formatText("GuestsSign", formatScore(count));
}

void enableNode(BaseNode* node, bool on)
{
    if (ControlNode* control = nodeCast<ControlNode>(node))
        control->setEnabled(on);
}

void showAndEnable(BaseNode* node, bool shown, bool enabled)
{
    showNode(node, shown);
    enableNode(node, enabled);
}

void useTemplate(ControlNode* button, CStringId name)
{
    if (button && button->getTemplateName() != name)
        button->setTemplateName(name);
}

} // namespace

void GGamePlayScene::showRecharge(ControlNode* button, f32 p)
{
    ControlNode* root = button ? button->getTemplateRoot() : nullptr;
    if (!root || root->getChildCount() < 2)
        return;
    SpriteNode* fill = nodeCast<SpriteNode>(root->getChild(0));
    SpriteNode* cap = nodeCast<SpriteNode>(root->getChild(1));
    if (!fill || !cap)
        return;
    fill->setImageStretchY(SpriteNode::EIS_CROP);
    cap->setImageStretchY(SpriteNode::EIS_CROP);
    if (p < 0.f) {
        fill->setBounds(core::vector3df(119.f, 101.f, 0.f));
        cap->setVisible(false);
        return;
    }
    const f32 h = std::floor((1.f - std::min(1.f, std::max(0.f, p))) * 91.f + 0.5f) + 5.f;
    fill->setBounds(core::vector3df(119.f, h, 0.f));
    cap->setVisible(true);
    cap->setPosition(core::vector3df(0.f, h, 0.01f));
    cap->setBounds(core::vector3df(119.f, 101.f - h, 0.f));
    cap->setImagePivotPoint(core::vector2df(0.f, h));
}

namespace {

struct SProgressTexts {
    const char* label;
    const char* hint;
};

SProgressTexts progressTexts(s32 state, const GBuildingType& type)
{
    switch (state) {
    case EBO_CONSTRUCTION:
        if (type.level > 1)
            return {"InProgress_Upgrade", "InProgress_UpgradeHint"};
        return {"InProgress_Building", "InProgress_BuildingHint"};
    case EBO_DEMOLITION:
        return {"InProgress_Destroy", "InProgress_DestroyHint"};
    case EBO_WORK:
        if (type.type == 3)
            return {"FishingCenterInProgress", "FishingCenterInProgressHint"};
        if (type.type == 4 || type.type == 6 || type.type == 7)
            return {"InProgress_Building", "InProgress_BuildingHint"};
        if (type.type == 5)
            return {"PyramidInProgress", "PyramidInProgressHint"};
        return {"InProgress_Repare", "InProgress_RepareHint"};
    default:
        if (type.type == 5)
            return {"PyramidConfInProgress", "PyramidConfInProgressHint"};
        return {"InProgress_Feature", "InProgress_FeatureHint"};
    }
}

// The special service button's hints by Type: can, cannot.
const char* serviceHint(s32 type, s32 condition, bool enabled)
{
    switch (type) {
    case 3:
        return enabled ? "%Hint_BuildingTabRestoreFishingCenter%" : "%Hint_BuildingTabCantRestoreFishingCenter%";
    case 4:
        return enabled ? "%Hint_BuildingTabObservationBuild%" : "%Hint_BuildingTabObservationCantBuild%";
    case 5:
        if (condition == EBC_UNFINISHED)
            return enabled ? "%Hint_BuildingTabPyramidClean%" : "%Hint_BuildingTabCantPyramidClean%";
        return enabled ? "%Hint_BuildingTabPyramidShow%" : "%Hint_BuildingTabCantPyramidShow%";
    case 6:
        return enabled ? "%Hint_BuildingTabStationBuild%" : "%Hint_BuildingTabStationCantBuild%";
    case 7:
        return enabled ? "%Hint_BuildingTabHQBuild%" : "%Hint_BuildingTabHQCantBuild%";
    default:
        return nullptr;
    }
}

// Why an upgrade cannot start: the first of sale, condition, money,
// materials and workers that stands in its way.
const char* cantUpgradeHint(const GGameLevelScene& level, const GBuildingNode& building, const GBuildingType& next)
{
    const GLevelConfiguration* configuration = level.getLevelConfiguration();
    if (building.isForSale())
        return "%Hint_BuildingTabCantUpgradeForSale%";
    if (building.getCondition() == EBC_BROKEN)
        return "%Hint_BuildingTabCantUpgradeBroken%";
    if (building.getCondition() != EBC_NONE)
        return "%Hint_BuildingTabCantUpgradeBusy%";
    if (next.cost > level.money)
        return "%Hint_BuildingTabCantUpgradeMoney%";
    if (next.getBuildMaterialsCost(configuration) > level.materials)
        return "%Hint_BuildingTabCantUpgradeMaterials%";
    if (next.getBuildWorkersCost(configuration) > level.freeWorkers)
        return "%Hint_BuildingTabCantUpgradeWorkers%";
    return "%Hint_BuildingTabCantUpgrade%";
}

} // namespace

ControlNode* GGamePlayScene::groupButton(ControlNode* group, const char* name) const
{
    return bindChild<ControlNode>(group, name).get();
}

// ---- Selection -------------------------------------------------------------------------

bool GGamePlayScene::onBuildingSelected(GBuildingSelectedMessage* msg)
{
    selectBuilding(msg->building.get(), msg->previous.get());
    return true;
}

void GGamePlayScene::selectBuilding(GBuildingNode* building, GBuildingNode* previous)
{
    const CSharedRef<GBuildingNode> keep = CSharedRef<GBuildingNode>::share(building);
    if (previous)
        previous->stopSound();
    if (building && building != previous)
        building->updateSound();
    const GBuildingType* type = building ? building->getBuildingType() : nullptr;
    const s32 tab = actionsTabOf(building);
    if (actionsTabScene)
        actionsTabScene->setActiveTab(tab, false);
    if (tab == buyTabIndex)
        fillBuyTab();
    else if (tab == buyRequestTabIndex)
        fillBuyRequestTab();
    else if (tab == buildingTabIndex)
        fillBuildingTab();
    else if (tab == emptyPlaceTabIndex) {
        fillEmptyPlaceTab();
        buildMenu.setEmptyPlaceHint(nullptr);
    }
    if (tab != levelPanelIndex && tab != emptyPlaceTabIndex)
        showTabHint(nullptr);
    highlighted = keep;
    highlightBuilding(type, building);
}

void GGamePlayScene::refreshMenus()
{
    if (!actionsTabScene)
        return;
    switch (actionsTabScene->getActiveTabIndex()) {
    case buildingTabIndex:
        fillBuildingTab();
        break;
    case buyTabIndex:
        fillBuyTab();
        break;
    case buyRequestTabIndex:
        fillBuyRequestTab();
        break;
    default:
        break;
    }
}

bool GGamePlayScene::needsTabTicks() const
{
    const GBuildingNode* building = level ? level->selectedBuilding.get() : nullptr;
    if (!building)
        return false;
    return building->getOperationState() != EBO_NONE || building->getFeatureState(0) != 0 ||
           (building->getBuildingType()->activeFeatures.size() > 1 && building->getFeatureState(1) != 0);
}

void GGamePlayScene::highlightBuilding(const GBuildingType* type, GBuildingNode* building)
{
    if (!level)
        return;
    for (u32 i = 0; i < level->getBuildingCount(); ++i)
        level->getBuilding(i)->setPictureTint(normalTint);
    if (building && type)
        building->showServeArea(type);
    GBuildingNode* selected = level->selectedBuilding.get();
    if (selected && selected != building)
        selected->showServeArea(selected->getBuildingType());
    if (building)
        building->setPictureTint(highlightTint);
}

bool GGamePlayScene::onControlFocusOff(CEventControlFocusOff* msg)
{
    GBaseSceneNode::onControlFocusOff(msg);
    GBuildingNode* building = nodeCast<GBuildingNode>(msg->from);
    if (!building)
        return false;
    building->showServeArea(nullptr);
    return true;
}

// ---- Tabs ----------------------------------------------------------------------------------

void GGamePlayScene::fillBuildingTab()
{
    GLevelConfiguration* configuration = level ? level->getLevelConfiguration() : nullptr;
    GBuildingNode* building = level ? level->selectedBuilding.get() : nullptr;
    if (!tabs[buildingTabIndex] || !progressNode || !configuration || !building)
        return;
    const GBuildingType& type = *building->getBuildingType();
    for (BaseNode* group : {static_cast<BaseNode*>(hotelButtons.get()), static_cast<BaseNode*>(joyButtons.get()),
                            static_cast<BaseNode*>(serviceButtons.get()), progressNode.get()})
        showAndEnable(group, false, false);

    const s32 state = building->getOperationState();
    TextNode* tabHint = tabText(buildingTabIndex, "HintText");
    // The default comes back once an operation, which empties the hint, is over.
    if (!isOperationRunning(state) && tabHint && tabHint->getText().empty())
        showTabHint(nullptr, buildingTabIndex);
    if (isOperationRunning(state)) {
        showNode(abortButton.get(), state >= EBO_CONSTRUCTION && state <= EBO_WORK);
        if (progressBar) {
            progressBar->setMaxValue(1.f);
            progressBar->setValue(building->getOperationProgress());
        }
        const SProgressTexts texts = progressTexts(state, type);
        setNodeText(progressText.get(), lookupText(texts.label));
        setNodeText(progressHint.get(), lookupText(texts.hint));
        setNodeText(tabHint, core::stringw());
        showAndEnable(progressNode.get(), true, true);
    } else if (type.type == 0) {
        const s32 condition = building->getCondition();
        if (condition == EBC_NONE || condition == EBC_BROKEN) {
            fillHotelButtons(building);
            showAndEnable(hotelButtons.get(), true, true);
        } else {
            ControlNode* serve = groupButton(serviceButtons.get(), "CustomServeButton");
            // Any other request takes the plain look back from a restore or a feature.
            const char* look = condition == cafeOrderCondition ? "Game_CafeOrderButton" : "Game_ServeButton";
            useTemplate(serve, CStringId(look));
            showAndEnable(serve, true, true);
            showAndEnable(serviceButtons.get(), true, true);
        }
    } else if (type.type == 1 || type.type == 2) {
        fillJoyButtons(building);
        showAndEnable(joyButtons.get(), true, true);
    } else {
        fillServiceButton(building);
        showAndEnable(serviceButtons.get(), true, true);
    }
    fillInfoCard(bindChild(tabs[buildingTabIndex].get(), "BuildingInfoNode").get(), &type, building, true);
}

void GGamePlayScene::fillHotelButtons(GBuildingNode* building)
{
    const GBuildingType& type = *building->getBuildingType();
    ControlNode* group = hotelButtons.get();

    showAndEnable(groupButton(group, "UpgradeButton"), type.level > 0, upgradeRefusal(*level, building) == EMR_NONE);
    showAndEnable(groupButton(group, "DestroyButton"), type.level > 0, destroyRefusal(*level, building) == EMR_NONE);
    ControlNode* sell = groupButton(group, "SellButton");
    useTemplate(sell, CStringId(building->isForSale() ? "Game_UnSellButton" : "Game_SellButton"));
    showAndEnable(sell, true, sellToggleRefusal(*level, building) == EMR_NONE);
    enableNode(groupButton(group, "RepairButton"), repairRefusal(*level, building) == EMR_NONE);
    showAndEnable(groupButton(group, "CustomAction1Button"), false, false);
}

void GGamePlayScene::fillFeatureButton(ControlNode* button, GBuildingNode* building, u32 index)
{
    const GBuildingType& type = *building->getBuildingType();
    if (!button)
        return;
    if (index >= type.activeFeatures.size()) {
        showAndEnable(button, false, false);
        return;
    }
    const bool unlocked = building->isFeatureUnlocked(index);
    const s32 state = building->getFeatureState(index);
    showNode(button, true);
    if (index == 1 && !unlocked) {
        useTemplate(button, CStringId("Game_U"));
        ControlNode* root = button->getTemplateRoot();
        if (SpriteNode* lock = bindChild<SpriteNode>(root, "AddImage").get())
            lock->setAtlasTexture(
                picture(findContentManager(), core::stringc(buttonsFolder) + type.name.getString() + "Feature2ButtonLock.png")
                    .get());
    } else {
        useTemplate(button, type.activeFeatures[index].buttonName);
    }
    button->setEnabled(featureRefusal(*level, building, index) == EMR_NONE);
    showRecharge(button, state != 0 ? building->getFeatureProgress(index) : -1.f);
}

void GGamePlayScene::fillJoyButtons(GBuildingNode* building)
{
    const GBuildingType& type = *building->getBuildingType();
    ControlNode* group = joyButtons.get();
    showAndEnable(groupButton(group, "DestroyButton"), type.level > 0, destroyRefusal(*level, building) == EMR_NONE);
    showAndEnable(groupButton(group, "SellButton"), false, false);
    ControlNode* first = groupButton(group, "ActiveFeature1Button");
    ControlNode* second = groupButton(group, "ActiveFeature2Button");
    fillFeatureButton(first, building, 0);
    fillFeatureButton(second, building, 1);
    const u32 features = type.activeFeatures.size();
    if (first && features >= 2)
        first->setPosition(firstOfTwoAt);
    else if (first && features == 1)
        first->setPosition(aloneAt);
    if (second && features >= 2)
        second->setPosition(secondOfTwoAt);
    showAndEnable(groupButton(group, "CleanButton"), isCleanOffered(type), cleanRefusal(*level, building) == EMR_NONE);
}

void GGamePlayScene::fillServiceButton(GBuildingNode* building)
{
    const GBuildingType& type = *building->getBuildingType();
    ControlNode* button = groupButton(serviceButtons.get(), "CustomServeButton");
    if (!button)
        return;
    if (building->getCondition() == EBC_UNFINISHED) {
        useTemplate(button, CStringId("Game_RestoreButton"));
        showAndEnable(button, true, restoreRefusal(*level, building) == EMR_NONE);
    } else if (!type.activeFeatures.empty() && building->isFeatureUnlocked(0)) {
        const GBuildingFeature& feature = type.activeFeatures[0];
        useTemplate(button, feature.buttonName);
        showAndEnable(button, true, featureRefusal(*level, building, 0) == EMR_NONE);
    } else {
        showAndEnable(button, false, false);
    }
}

void GGamePlayScene::fillBuyTab()
{
    GBuildingNode* building = level ? level->selectedBuilding.get() : nullptr;
    BaseNode* tab = tabs[buyTabIndex].get();
    if (!tab || !building)
        return;
    enableNode(bindChild(tab, "BuyButton").get(), level->canBuy(building));
    setNodeText(tabText(buyTabIndex, "PriceText"), dollarText(rounded(building->getPrice(nullptr))));
    fillInfoCard(bindChild(tab, "BuildingInfoNode").get(), building->getBuildingType(), building, true);
}

void GGamePlayScene::fillBuyRequestTab()
{
    GBuildingNode* building = level ? level->selectedBuilding.get() : nullptr;
    BaseNode* tab = tabs[buyRequestTabIndex].get();
    if (!tab || !building)
        return;
    setNodeText(tabText(buyRequestTabIndex, "OfferPriceText"), dollarText(building->getOfferPrice()));
    fillInfoCard(bindChild(tab, "BuildingInfoNode").get(), building->getBuildingType(), building, true);
}

// ---- Tab hints ------------------------------------------------------------------------------

void GGamePlayScene::showTabHint(const BaseNode* control, s32 tab)
{
    if (tab < 0)
        tab = actionsTabScene ? actionsTabScene->getActiveTabIndex() : -1;
    GBuildingNode* building = level ? level->selectedBuilding.get() : nullptr;
    TextNode* hint = tab >= 0 && tab < 10 ? tabText(tab, "HintText") : nullptr;
    if (!hint)
        return;
    if (!control) {
        const wchar_t* fallback = tab == buildingTabIndex    ? L"%Hint_BuildingTab%"
                                  : tab == buyTabIndex        ? L"%Hint_BuyTab%"
                                  : tab == buyRequestTabIndex ? L"%Hint_BuyRequestTab%"
                                                              : nullptr;
        // A running operation's tab keeps its progress texts.
        if (fallback && !(tab == buildingTabIndex && building && isOperationRunning(building->getOperationState())))
            hint->setText(core::stringw(fallback));
        return;
    }
    if (!building)
        return;
    const GBuildingType& type = *building->getBuildingType();
    const ControlNode* button = nodeCast<ControlNode>(control);
    const bool enabled = button && button->isEnabled();
    const s32 condition = building->getCondition();
    const char* text = nullptr;
    core::stringw own;
    if (tab == buildingTabIndex) {
        if (isOperationRunning(building->getOperationState()))
            return;
        if (isNamed(control, "SellButton")) {
            text = button && button->getTemplateName() == CStringId("Game_UnSellButton")
                       ? "%Hint_BuildingUnSellButton%"
                       : "%Hint_BuildingSellButton%";
        } else if (isNamed(control, "UpgradeButton")) {
            const GBuildingsConfiguration* catalogue = level->getBuildingsConfiguration();
            if (const GBuildingType* next = catalogue ? catalogue->findType(type.nextLevelName) : nullptr)
                text = enabled ? "%Hint_BuildingTabUpgrade%"
                               : cantUpgradeHint(*level, *building, *next);
            else
                text = "%Hint_BuildingTabNoUpgrade%";
        } else if (isNamed(control, "RepairButton")) {
            text = condition == EBC_BROKEN ? (enabled ? "%Hint_BuildingTabRepare%" : "%Hint_BuildingTabCantRepare%")
                                           : "%Hint_BuildingTabNoRepare%";
        } else if (isNamed(control, "CleanButton")) {
            text = condition == EBC_DIRTY ? (enabled ? "%Hint_BuildingTabClean%" : "%Hint_BuildingTabCantClean%")
                                          : "%Hint_BuildingTabNoClean%";
        } else if (isNamed(control, "DestroyButton")) {
            text = enabled ? "%Hint_BuildingTabDestroy%" : "%Hint_BuildingTabCantDestroy%";
        } else if (isNamed(control, "CustomServeButton")) {
            if (condition == EBC_UNFINISHED || type.type == 5)
                text = serviceHint(type.type, condition, enabled);
        } else if (isNamed(control, "ActiveFeature1Button") || isNamed(control, "ActiveFeature2Button")) {
            const u32 index = isNamed(control, "ActiveFeature1Button") ? 0 : 1;
            if (index < type.activeFeatures.size()) {
                if (!building->isFeatureUnlocked(index))
                    text = "%Hint_BuildingTabFeatureUnavailable%";
                else if (building->getFeatureState(index) == 2)
                    text = "%Hint_BuildingTabFeatureRecharging%";
                else if (building->getFeatureState(index) == 1)
                    text = "%Hint_BuildingTabFeatureActive%";
                else
                    own = type.activeFeatures[index].buttonInfoText;
            }
        }
    } else if (tab == buyTabIndex) {
        if (isNamed(control, "BuyButton")) {
            const GLevelConfiguration* configuration = level->getLevelConfiguration();
            if (!building->isForSale() && configuration &&
                configuration->modifierValues.buyNotForSaleBuildingPriceBonus < 1.f)
                text = "%Hint_CantBuyNotForSaleButton%";
            else
                text = building->getPrice(nullptr) <= level->money ? "%Hint_BuyButton%" : "%Hint_CantBuyButton%";
        }
    } else if (tab == buyRequestTabIndex) {
        if (isNamed(control, "AcceptSellOfferButton"))
            text = "%Hint_BuyRequestAcceptButton%";
        else if (isNamed(control, "DeclineSellOfferButton"))
            text = "%Hint_BuyRequestDeclineButton%";
    }
    if (text)
        hint->setText(core::stringw(text));
    else if (!own.empty())
        hint->setText(own);
}

// ---- Commands ------------------------------------------------------------------------------

bool GGamePlayScene::runBuildingCommand(const BaseNode* control)
{
    static const char* const buttons[] = {"DestroyButton", "UpgradeButton", "RepairButton", "CleanButton",
                                          "AbortButton", "SellButton", "BuyButton", "AcceptSellOfferButton",
                                          "DeclineSellOfferButton", "CustomServeButton", "ActiveFeature1Button",
                                          "ActiveFeature2Button", "ActiveFeature3Button"};
    const char* name = nullptr;
    for (const char* candidate : buttons)
        if (isNamed(control, candidate))
            name = candidate;
    if (!name)
        return false;
    const bool consumed = !isNamed(control, "AcceptSellOfferButton") && !isNamed(control, "DeclineSellOfferButton");
    const CSharedRef<GBuildingNode> building =
        level ? level->selectedBuilding : CSharedRef<GBuildingNode>();
    if (!building)
        return consumed;
    GBuildingNode* b = building.get();
    const GBuildingType& type = *b->getBuildingType();
    const std::string button(name);
    if (button == "DestroyButton") {
        if (level->destroyBuilding(b))
            hideWorkersTooltip();
    } else if (button == "UpgradeButton" || button == "RepairButton" || button == "CleanButton") {
        const bool done = button == "UpgradeButton"  ? level->upgradeBuilding(b)
                          : button == "RepairButton" ? level->repairBuilding(b)
                                                     : level->cleanBuilding(b);
        if (done)
            hideCostsTooltip();
    } else if (button == "AbortButton") {
        const s32 state = b->getOperationState();
        if (state >= EBO_CONSTRUCTION && state <= EBO_WORK) {
            b->finishOperation();
            // The pointing selection is cleared; the level keeps the building
            // selected, so that its next button (Repair) needs no second click.
            buildMenu.select(nullptr, nullptr);
            highlightBuilding(nullptr, nullptr);
            selectBuilding(b, b);
            level->recalculate();
        }
    } else if (button == "SellButton") {
        if (b->isOwnedByThePlayer()) {
            b->setForSale(!b->isForSale());
            level->recalculate();
            b->announceSelection();
        }
    } else if (button == "BuyButton") {
        if (level->canBuy(b) && level->buyBuilding(b)) {
            hideMoneyTooltip();
            selectBuilding(b, b);
        }
    } else if (button == "AcceptSellOfferButton") {
        if (b->isOwnedByThePlayer() && level->sellBuilding(b)) {
            selectBuilding(b, b);
            checkMoneyAchievements();
        }
    } else if (button == "DeclineSellOfferButton") {
        if (b->isOwnedByThePlayer()) {
            b->resetBuyRequestTimer();
            selectBuilding(b, b);
        }
    } else if (button == "CustomServeButton") {
        if (type.type >= 3) {
            if (b->getCondition() == EBC_UNFINISHED) {
                if (level->restoreBuilding(b))
                    hideCostsTooltip();
            } else {
                level->startFeature(b, 0);
                hideMoneyTooltip();
            }
        } else {
            level->serveRequest(b);
        }
    } else {
        const u32 index = static_cast<u32>(button[13] - '1');
        if (index < type.activeFeatures.size())
            level->startFeature(b, index);
        fillBuildingTab();
    }
    return consumed;
}

// ---- Information card ------------------------------------------------------------------------

void GGamePlayScene::fillInfoCard(BaseNode* card, const GBuildingType* type, GBuildingNode* building,
                                  bool fullDescription)
{
    if (!card || !type)
        return;
    const GLevelConfiguration* configuration = level ? level->getLevelConfiguration() : nullptr;

    if (TextNode* name = bindChild<TextNode>(card, "NameText").get()) {
        core::stringw shown = lookupText(type->displayName.c_str());
        shown.make_upper();
        // A build tab's card previews a build: its price is what the build costs.
        const f64 value = !fullDescription ? static_cast<f64>(type->cost)
                          : building       ? building->getPrice(type)
                                           : static_cast<f64>(type->sellPrice);
        const core::stringw price = dollarText(rounded(value));
        name->setText(shown + L": " + price);
        if (name->getLineCount() > 1)
            name->setText(shown + L":\n" + price);
    }
    TextNode* stats = bindChild<TextNode>(card, "StatsText").get();
    BaseNode* afterUpgrade = bindChild(card, "AfterUpgradeNode").get();
    BaseNode* broken = bindChild(card, "BrokenNode").get();
    BaseNode* description = bindChild(card, "DescriptionNode").get();
    for (BaseNode* part : {static_cast<BaseNode*>(stats), afterUpgrade, broken, description})
        showNode(part, false);

    core::stringw lines;
    if (building && type->level > 0) {
        const s32 income = rounded(building->getIncome(type));
        const s32 boosted = rounded(building->getBoostedIncome());
        if (income != 0 || boosted != 0) {
            core::stringw value = formatScore(income);
            if (boosted > 0)
                value += core::stringw(L" + ") + dollarText(boosted);
            lines += formatText("GamePlay_Income", value) + L"\n";
        }
    }
    const s32 guests = type->getGuestsCount(nullptr);
    const s32 levelGuests = type->getGuestsCount(configuration);
    if (guests > 0) {
        core::stringw value = guestsSign(guests);
        if (levelGuests != guests)
            value += core::stringw(L" + ") + guestsSign(levelGuests - guests);
        lines += formatText("GamePlay_Guests", value) + L"\n";
    }
    if (building && type->serveIncome > 0.f) {
        // One served count: the bonus guests of a second reading are not modelled.
        const s32 served = building->getServedGuests(type);
        lines += formatText("GamePlay_ServedGuests", guestsSign(served)) + L"\n";
    }
    if (stats && !lines.empty()) {
        stats->setText(lines);
        stats->setVisible(true);
    }

    if (!type->description.empty() && description) {
        core::stringw text = fullDescription ? type->fullDescription : type->description;
        if (hoveredFeature >= 0 && static_cast<u32>(hoveredFeature) < type->activeFeatures.size())
            text = type->activeFeatures[static_cast<u32>(hoveredFeature)].infoText;
        setNodeText(bindChild<TextNode>(description, "Text").get(), text);
        description->setVisible(true);
    }

    if (building && building->isOwnedByThePlayer()) {
        if (building->isOperational()) {
            const GBuildingsConfiguration* catalogue = level ? level->getBuildingsConfiguration() : nullptr;
            const GBuildingType* next =
                catalogue && type->type == 0 && !type->nextLevelName.isEmpty() ? catalogue->findType(type->nextLevelName)
                                                                               : nullptr;
            if (next && afterUpgrade) {
                setNodeText(bindChild<TextNode>(bindChild(afterUpgrade, "IncomeNode").get(), "Text").get(),
                            formatText("GamePlay_Income", formatScore(rounded(building->getIncome(next)))));
                setNodeText(bindChild<TextNode>(bindChild(afterUpgrade, "GuestsNode").get(), "Text").get(),
                            formatText("GamePlay_Guests", formatScore(next->getGuestsCount(configuration))));
                afterUpgrade->setVisible(true);
            }
        } else if (building->getCondition() == EBC_BROKEN) {
            showNode(broken, true);
        }
    }

    SpriteNode* preview = bindChild<SpriteNode>(card, "Preview").get();
    if (!preview)
        return;
    CContentManager* content = findContentManager();
    const bool winter = configuration && configuration->settingIndex == winterSetting;
    preview->setAtlasTexture(
        picture(content, core::stringc(iconsFolder) + type->name.getString() + (winter ? "_snow" : "") + ".png").get());
    const bool starred = type->type == 0 && type->level > 0;
    const CSharedRef<AtlasTexture> filled = starred ? picture(content, filledStarPath) : CSharedRef<AtlasTexture>();
    const CSharedRef<AtlasTexture> empty = starred ? picture(content, emptyStarPath) : CSharedRef<AtlasTexture>();
    s32 index = 0;
    for (u32 i = 0; i < preview->getChildCount(); ++i) {
        SpriteNode* star = nodeCast<SpriteNode>(preview->getChild(i));
        if (!star)
            continue;
        star->setAtlasTexture(!starred ? nullptr : index + 1 < type->level ? filled.get() : empty.get());
        ++index;
    }
}

} // namespace quorvane
