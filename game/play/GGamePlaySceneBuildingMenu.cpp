// The play screen's building menu: the selection and its highlight, and the
// tabs of a selected building with their buttons.
#include "engine/core/CEventNode.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/widgets/SpriteNode.h"
#include "game/model/GBuildingOperation.h"
#include "game/model/GGameMessages.h"
#include "game/model/GPlayMenuRules.h"
#include "game/play/GGamePlayScene.h"
#include "game/play/GGamePlaySceneSupport.h"
#include "game/screens/GNodeBinding.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace corvado;
using namespace playscene;

namespace {

// Keeps the building menu in step with the selected building. A selection message leads to
// selectBuilding, which picks a tab from the building's state, fills it and highlights the
// building; refreshMenus later refills the active tab without changing the selection. The fill
// methods read the level's selectedBuilding afresh and ask the refusal functions which buttons to
// enable, so the rules for a command stay outside the menu. They write to nodes held in tabs and
// the button groups, which must be bound first; a missing tab makes the fill do nothing.
constexpr u32 normalTint = 0xFF000000;
constexpr u32 highlightTint = 0xFF202020;
constexpr s32 levelPanelIndex = EAT_LEVEL;
constexpr s32 emptyPlaceTabIndex = EAT_EMPTY_PLACE;
// Where the feature buttons stand: two side by side, or one centred.
const core::vector3df firstOfTwoAt(564.f, 10.f, 0.f);
const core::vector3df secondOfTwoAt(685.f, 10.f, 0.f);
// Midway between the pair: (564 + 685) / 2 = 624.5, taken as 625. Moving the pair calls for a new
// value here.
const core::vector3df aloneAt(625.f, 10.f, 0.f);
constexpr const char* buttonsFolder = "scenes/images/GameMenu/Buttons/";

// Nodes that are not controls have no enabled state and are left as they are, so callers may pass
// plain groups such as progressNode.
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

// Sets the template only when the name differs, so the frequent refills do not set the same
// template again.
void useTemplate(ControlNode* button, CStringId name)
{
    if (button && button->getTemplateName() != name)
        button->setTemplateName(name);
}

} // namespace

// Draws a feature button's recharge by splitting its height between two sprites, the first two
// children of the template root. A negative p means that nothing is recharging. A template without
// these two sprites is left untouched.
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
    // The resting look: the fill takes the full height of 101 and the cap is hidden.
    if (p < 0.f) {
        fill->setBounds(core::vector3df(119.f, 101.f, 0.f));
        cap->setVisible(false);
        return;
    }
    // The clamped progress is turned into a height from 96 down to 5. At p = 0.5, 0.5 * 91 + 0.5
    // floors to 46, so h is 51; p = 0 gives 96 and p = 1 gives 5.
    const f32 h = std::floor((1.f - std::min(1.f, std::max(0.f, p))) * 91.f + 0.5f) + 5.f;
    fill->setBounds(core::vector3df(119.f, h, 0.f));
    cap->setVisible(true);
    cap->setPosition(core::vector3df(0.f, h, 0.01f));
    // The cap takes what the fill leaves, so both heights add up to 101: with h = 51 the cap is 50
    // high.
    cap->setBounds(core::vector3df(119.f, 101.f - h, 0.f));
    cap->setImagePivotPoint(core::vector2df(0.f, h));
}

namespace {

// Holds lookup keys, not finished texts; fillBuildingTab passes both through lookupText. The
// pointers refer to string literals, so nothing has to be freed.
struct SProgressTexts {
    const char* label;
    const char* hint;
};

// mended: the condition the running work takes away (EBC_NONE when none).
SProgressTexts progressTexts(s32 state, const GBuildingType& type, s32 mended)
{
    switch (state) {
    case EBO_CONSTRUCTION:
        // An upgrade runs as a construction too; a type level above 1 tells it from a first build.
        if (type.level > 1)
            return {"InProgress_Upgrade", "InProgress_UpgradeHint"};
        return {"InProgress_Building", "InProgress_BuildingHint"};
    case EBO_DEMOLITION:
        return {"InProgress_Destroy", "InProgress_DestroyHint"};
    case EBO_WORK:
        // A cleaning and a served request read as what they are, whatever the
        // type: the repair's words were wrong for a statue being cleaned.
        if (mended == EBC_DIRTY)
            return {"InProgress_Clean", "InProgress_CleanHint"};
        if (mended == EBC_WAITING_FOR_SERVICE)
            return {"InProgress_Service", "InProgress_ServiceHint"};
        // Reached only when the work mends neither dirt nor a waiting request, so from here the
        // type of the building decides the words.
        if (type.type == EBK_FISHING_CENTRE)
            return {"FishingCenterInProgress", "FishingCenterInProgressHint"};
        if (type.type == EBK_OBSERVATION_TOWER || type.type == EBK_STATION || type.type == EBK_HEADQUARTERS)
            return {"InProgress_Building", "InProgress_BuildingHint"};
        if (type.type == EBK_PYRAMID)
            return {"PyramidInProgress", "PyramidInProgressHint"};
        return {"InProgress_Repare", "InProgress_RepareHint"};
    // Any state not named above reads as a running feature, with words of its own for the pyramid.
    default:
        if (type.type == EBK_PYRAMID)
            return {"PyramidConfInProgress", "PyramidConfInProgressHint"};
        return {"InProgress_Feature", "InProgress_FeatureHint"};
    }
}

} // namespace

// The returned pointer carries no ownership: the temporary reference ends with the call, so the
// button must be kept alive by the node tree.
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

// Shows a selection in a fixed order: sounds, tab, contents, highlight. The building may be null,
// for which actionsTabOf still supplies a tab. Passing the same building twice, as the button
// commands do, picks the tab again after the building's state has changed.
void GGamePlayScene::selectBuilding(GBuildingNode* building, GBuildingNode* previous)
{
    // Keeps the building alive through the calls below, some of which lead out of this method.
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
    // The level panel and the empty place tab are left out, so the default hint does not replace
    // what they show; the empty place's hint was set just above.
    if (tab != levelPanelIndex && tab != emptyPlaceTabIndex)
        showTabHint(nullptr);
    // Remembered so that onLevelChanged can apply the highlight again after a refresh.
    highlighted = keep;
    highlightBuilding(type, building);
}

// Refills only the tab that is open, since selectBuilding fills a tab whenever it opens one. The
// empty place tab and the level panel are not handled here.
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

// True while something on the selected building's tab moves by itself: a running operation, or
// either of the first two features in a state other than 0. The second feature is asked about only
// if the type has one.
bool GGamePlayScene::needsTabTicks() const
{
    const GBuildingNode* building = level ? level->selectedBuilding.get() : nullptr;
    if (!building)
        return false;
    return building->getOperationState() != EBO_NONE || building->getFeatureState(0) != 0 ||
           (building->getBuildingType()->activeFeatures.size() > 1 && building->getFeatureState(1) != 0);
}

// Leaves at most one building tinted by resetting all of them first. Calling it with two nulls
// therefore just clears the tint, while the selected building still gets its serve area shown.
void GGamePlayScene::highlightBuilding(const GBuildingType* type, GBuildingNode* building)
{
    if (!level)
        return;
    for (u32 i = 0; i < level->getBuildingCount(); ++i)
        level->getBuilding(i)->setPictureTint(normalTint);
    if (building && type)
        building->showServeArea(type);
    GBuildingNode* selected = level->selectedBuilding.get();
    // The selected building keeps its own area in view while a different one is highlighted.
    if (selected && selected != building)
        selected->showServeArea(selected->getBuildingType());
    // Must follow the loop, which resets this building's tint as well.
    if (building)
        building->setPictureTint(highlightTint);
}

// Lets the base class handle the message first, then claims it only if the focus left a building.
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
    // All four groups are hidden first, and each path below shows exactly one of them, so nothing
    // remains from the previous building or state.
    for (BaseNode* group : {static_cast<BaseNode*>(hotelButtons.get()), static_cast<BaseNode*>(joyButtons.get()),
                            static_cast<BaseNode*>(serviceButtons.get()), progressNode.get()})
        showAndEnable(group, false, false);

    const s32 state = building->getOperationState();
    TextNode* tabHint = tabText(buildingTabIndex, "HintText");
    // The default comes back once an operation, which empties the hint, is over.
    if (!isOperationRunning(state) && tabHint && tabHint->getText().empty())
        showTabHint(nullptr, buildingTabIndex);
    if (isOperationRunning(state)) {
        // Aborting is offered for the same states that runBuildingCommand accepts; other running
        // operations show progress without the button.
        showNode(abortButton.get(), state >= EBO_CONSTRUCTION && state <= EBO_WORK);
        if (progressBar) {
            progressBar->setMaxValue(1.f);
            progressBar->setValue(building->getOperationProgress());
        }
        // The operation may be missing although the state says one runs; EBC_NONE then lets the
        // type alone choose the words.
        const GBuildingOperation* operation = building->getOperation();
        const SProgressTexts texts =
            progressTexts(state, type, operation ? operation->getMendedCondition() : static_cast<s32>(EBC_NONE));
        setNodeText(progressText.get(), lookupText(texts.label));
        setNodeText(progressHint.get(), lookupText(texts.hint));
        setNodeText(tabHint, core::stringw());
        showAndEnable(progressNode.get(), true, true);
    } else if (type.type == EBK_HOTEL) {
        const s32 condition = building->getCondition();
        // A hotel that is intact or broken gets its usual buttons, repair among them. Any other
        // condition is treated as a request and leaves just the serve button.
        if (condition == EBC_NONE || condition == EBC_BROKEN) {
            fillHotelButtons(building);
            showAndEnable(hotelButtons.get(), true, true);
        } else {
            ControlNode* serve = groupButton(serviceButtons.get(), "CustomServeButton");
            // Any other request takes the plain look back from a restore or a feature.
            const char* look = condition == EBC_CAFE_ORDER ? "Game_CafeOrderButton" : "Game_ServeButton";
            useTemplate(serve, CStringId(look));
            showAndEnable(serve, true, true);
            showAndEnable(serviceButtons.get(), true, true);
        }
    } else if (type.hasAttractionButtons()) {
        fillJoyButtons(building);
        showAndEnable(joyButtons.get(), true, true);
    } else {
        fillServiceButton(building);
        showAndEnable(serviceButtons.get(), true, true);
    }
    // Filled whichever group is shown, so the card stays up to date during an operation too.
    fillInfoCard(bindChild(tabs[buildingTabIndex].get(), "BuildingInfoNode").get(), &type, building, true);
}

void GGamePlayScene::fillHotelButtons(GBuildingNode* building)
{
    const GBuildingType& type = *building->getBuildingType();
    ControlNode* group = hotelButtons.get();

    // Here and in the other button fills a refusal of EMR_NONE means that the command is possible.
    // The level and the building are used unchecked, since fillBuildingTab returns early without
    // them.
    showAndEnable(groupButton(group, "UpgradeButton"), type.level > 0, upgradeRefusal(*level, building) == EMR_NONE);
    showAndEnable(groupButton(group, "DestroyButton"), type.level > 0, destroyRefusal(*level, building) == EMR_NONE);
    ControlNode* sell = groupButton(group, "SellButton");
    // One button serves both directions: its look names the action a click will take, so a
    // building already for sale gets the look for withdrawing it.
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
    // Callers ask for a fixed number of buttons whatever the type has, so an index past the list
    // simply hides its button.
    if (index >= type.activeFeatures.size()) {
        showAndEnable(button, false, false);
        return;
    }
    const bool unlocked = building->isFeatureUnlocked(index);
    const s32 state = building->getFeatureState(index);
    showNode(button, true);
    // Only the second feature has a locked look. Its picture is named after the type: a type
    // called Abc uses AbcFeature2ButtonLock.png. A locked first feature keeps its ordinary
    // template and depends on featureRefusal alone.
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
    // Comes after the template is chosen, because showRecharge works on the children of the
    // current template root. A state of 0 passes -1, which gives the resting look.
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
    // The first button moves between two places depending on the number of features, so its
    // position is set on each fill. With no features it stays put, as fillFeatureButton has hidden
    // it.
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
    // An unfinished building can only be restored, so this is tested before features. A building
    // with neither a restore nor an unlocked first feature shows no button, although its group is
    // visible.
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
    // The button follows the same canBuy test that runBuildingCommand repeats on the click, as the
    // level may change in between.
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

} // namespace quorvane
