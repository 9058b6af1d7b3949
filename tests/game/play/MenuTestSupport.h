/*
 * Sets up a complete stage in memory on which menu tests can run without asset files. Constructing
 * a MenuStage builds the level, its data and the node tree, then ties the tooltips, the build menu
 * and the offers panels to them in that order. A test selects a place, works the menus and then
 * looks at the RecordingLevel, where their commands end up and whose flags decide how a build
 * turns out. The level is the state that all three menus share. The small node functions serve
 * both the building of the tree and the lookups in it.
 */
#pragma once
// The build menu's, the offers panels' and the tooltips' tests: a building
// menu made in code (the tab scene "ActionsTabScene" with "Tab1" to "Tab10"
// and the nodes each tab binds, the six tooltip and popup nodes of
// "GameMenu"), a fixture level that records the commands the menus send and
// does what the test needs of them, a small catalogue and the free upgrades
// that allow its types. Main thread only.
#include "engine/core/ControlNode.h"
#include "engine/widgets/BaseProgressBarNode.h"
#include "engine/widgets/ListNode.h"
#include "engine/widgets/ProgressBarNode.h"
#include "engine/widgets/TabSceneNode.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GLevelUpgradeEffects.h"
#include "game/model/GPurchaseOffer.h"
#include "game/model/GUpgradesConfiguration.h"
#include "game/play/GBuildMenu.h"
#include "game/play/GOffersPanels.h"
#include "game/play/GPlayTooltips.h"
#include "tests/game/model/LevelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <iterator>
#include <utility>
#include <vector>

namespace quorvane {
namespace testing {

// Records build, orderMaterials and hireWorkers; a build that succeeds starts
// the place's construction (operation state 1) and an order starts its
// delivery countdown. canBuild answers buildable.
class RecordingLevel : public GGameLevelScene {
public:
    explicit RecordingLevel(const corvado::CContentKey& key) : GGameLevelScene(key, nullptr, nullptr) {}

    // The type is ignored: one flag answers for the whole catalogue.
    bool canBuild(const GBuildingType*) const override { return buildable; }
    bool build(GBuildingNode* place, const GBuildingType* type) override
    {
        // Noted before the outcome is decided, so a build that is made to fail is still found in
        // the list.
        builds.emplace_back(place, type);
        // Only a successful build touches the place; after a failed one it keeps the operation it
        // had.
        if (buildSucceeds)
            place->setOperation(1, nullptr);
        return buildSucceeds;
    }
    // Every order is accepted; unlike build, there is no flag here to make it fail.
    bool orderMaterials(const GPurchaseOffer* offer) override
    {
        materialOrders.push_back(offer);
        return true;
    }
    bool hireWorkers(const GPurchaseOffer* offer) override
    {
        workerOrders.push_back(offer);
        return true;
    }

    bool buildable = true;
    // Separate from buildable, so a test can have a type that may be built but whose build then
    // fails.
    bool buildSucceeds = true;
    // Plain pointers in the order of the calls. They keep nothing alive, so compare them while the
    // stage still exists.
    std::vector<std::pair<GBuildingNode*, const GBuildingType*>> builds;
    std::vector<const GPurchaseOffer*> materialOrders;
    std::vector<const GPurchaseOffer*> workerOrders;
};

// A child of that class and name under parent (which holds it).
template <class Node>
Node* addNode(corvado::BaseNode* parent, const char* name)
{
    // The parent must not be null: the drop below gives up the maker's reference, and from then on
    // the parent's alone keeps the node alive. The returned pointer is good for as long as the
    // parent holds the child.
    Node* made = new Node(corvado::CContentKey(), parent, nullptr);
    made->setName(corvado::CStringId(name));
    made->drop();
    return made;
}

// BaseNode is made with two constructor arguments where the general template passes three, hence
// its own version. A full specialization is an ordinary function, so it must be inline to be
// defined in a header that several tests include.
template <>
inline corvado::BaseNode* addNode<corvado::BaseNode>(corvado::BaseNode* parent, const char* name)
{
    corvado::BaseNode* made = new corvado::BaseNode(corvado::CContentKey(), parent);
    made->setName(corvado::CStringId(name));
    made->drop();
    return made;
}

// A null parent gives null instead of a crash, so a lookup can be nested in another, such as
// textOf(childOf(menu, "Tab4"), "HintText").
inline corvado::TextNode* textOf(const corvado::BaseNode* parent, const char* name)
{
    return parent ? corvado::nodeCast<corvado::TextNode>(parent->findChild(corvado::CStringId(name), 1)) : nullptr;
}

// A missing node reads as "<missing>" and not as an empty text, so a failed comparison tells the
// two cases apart.
inline std::wstring textIn(const corvado::BaseNode* parent, const char* name)
{
    const corvado::TextNode* text = textOf(parent, name);
    return text ? std::wstring(text->getText().c_str()) : std::wstring(L"<missing>");
}

inline corvado::BaseNode* childOf(const corvado::BaseNode* parent, const char* name)
{
    return parent ? parent->findChild(corvado::CStringId(name), 1) : nullptr;
}

// Types of the fixed lists: every Name of the hotels' and the supply
// businesses' lists but "HotelN61" and "PRAgency", and the attractions
// "Cafe" (Type 1, once per level) and "Statue" (a serve area bonus).
inline const char* menuCatalogue()
{
    // Only Camping1 has building costs and a serve area, and its material cost of 40.6 is not a
    // whole number. Camping1, Hostel1 and Cafe name a button template, the others don't.
    // BuildingPlace, at level 0, is the type the stage gives its first place. The raw string ends
    // at the first parenthesis followed by a quote, so no value may contain that pair.
    return R"(<BuildingsConfiguration>
  <Building><Properties><string Name="Name" Value="BuildingPlace"/><int Name="Level" Value="0"/></Properties></Building>
  <Building><Properties><string Name="Name" Value="Camping1"/><string Name="DisplayName" Value="Camping"/>
    <int Name="Level" Value="1"/><float Name="BuildMaterialsCost" Value="40.6"/><int Name="BuildWorkersCost" Value="3"/>
    <string Name="ButtonTemplate" Value="Game_CampingButton"/><vector2d Name="ServeArea" Value="160;120"/></Properties></Building>
  <Building><Properties><string Name="Name" Value="Hostel1"/><int Name="Level" Value="1"/>
    <string Name="ButtonTemplate" Value="Game_HostelButton"/></Properties></Building>
  <Building><Properties><string Name="Name" Value="GuestHouse1"/><int Name="Level" Value="1"/></Properties></Building>
  <Building><Properties><string Name="Name" Value="BusinessHotel1"/><int Name="Level" Value="1"/></Properties></Building>
  <Building><Properties><string Name="Name" Value="HotelN51"/><int Name="Level" Value="1"/></Properties></Building>
  <Building><Properties><string Name="Name" Value="Cafe"/><string Name="DisplayName" Value="Cafe"/>
    <int Name="Type" Value="1"/><int Name="Level" Value="1"/><string Name="ButtonTemplate" Value="Game_CafeButton"/></Properties></Building>
  <Building><Properties><string Name="Name" Value="Statue"/><string Name="DisplayName" Value="Statue"/>
    <int Name="Type" Value="2"/><int Name="Level" Value="1"/><float Name="ServeAreaIncomeBonus" Value="10"/></Properties></Building>
  <Building><Properties><string Name="Name" Value="TruckStation"/><int Name="Type" Value="4"/><int Name="Level" Value="1"/></Properties></Building>
  <Building><Properties><string Name="Name" Value="REAgency"/><int Name="Type" Value="5"/><int Name="Level" Value="1"/></Properties></Building>
</BuildingsConfiguration>)";
}

// A free upgrade for each name allowed.
inline std::string freeUpgrades(const std::vector<const char*>& allowed)
{
    // All names go into one upgrade with price 0 and level 0: {"Cafe", "Statue"} gives a single
    // Upgrade with two AllowsBuilding elements. An empty list gives an upgrade that allows no
    // building.
    std::string document = "<UpgradesConfiguration><Upgrade><Name Value=\"Free\"/><Price Value=\"0\"/><Level Value=\"0\"/>";
    for (const char* name : allowed)
        document += std::string("<AllowsBuilding Value=\"") + name + "\"/>";
    return document + "</Upgrade></UpgradesConfiguration>";
}

// Owns everything a test needs; the plain node pointers among its members point into trees held by
// level and gameMenu, so they are valid only while the stage lives.
class MenuStage {
public:
    // HotelN61 and PRAgency are allowed here although the catalogue has no such types, so by
    // default the upgrades name more buildings than can be found.
    static constexpr const char* everyType[] = {"Camping1", "Hostel1",     "GuestHouse1", "BusinessHotel1",
                                                "HotelN51", "Cafe",        "Statue",      "TruckStation",
                                                "REAgency", "HotelN61",    "PRAgency"};

    // A shorter list of names limits what the upgrades allow, and the second argument replaces the
    // content of the level's configuration.
    explicit MenuStage(const std::vector<const char*>& allowed = std::vector<const char*>(std::begin(everyType),
                                                                                             std::end(everyType)),
                       const std::string& configuration = "<Properties><string Name=\"Name\" Value=\"1\"/></Properties>")
        : key(nullptr, "Level"), level(new RecordingLevel(key)),
          buildingsNode(new corvado::ControlNode(key, level.get(), nullptr)),
          gameMenu(new corvado::BaseNode(corvado::CContentKey()))
    {
        using namespace corvado;
        buildingsNode->setName(CStringId("Buildings"));
        // The level, as parent, keeps the node from here on; the member is only a plain pointer to
        // it.
        buildingsNode->drop();
        // Made without a type, because the catalogue it would come from is loaded only afterwards;
        // the type follows further down.
        place = addPlace("Place1", 120.f, 300.f);
        catalogue = CSharedRef<GBuildingsConfiguration>(new GBuildingsConfiguration());
        EXPECT_TRUE(catalogue->load(fixtures::readerFor(menuCatalogue()).get()));
        upgrades = CSharedRef<GUpgradesConfiguration>(new GUpgradesConfiguration());
        EXPECT_TRUE(upgrades->load(fixtures::readerFor(freeUpgrades(allowed)).get()));
        effects = CSharedRef<GLevelUpgradeEffects>(new GLevelUpgradeEffects());
        // The effects are gathered from the upgrades, so those must have been loaded by now.
        effects->collect(upgrades.get(), nullptr, 0, core::array<CStringId>());
        config = fixtures::makeConfiguration(configuration);
        // The node "Buildings" and the first place are already in the tree at this call, while a
        // place that a test adds later with addPlace comes after it.
        level->onLoaded();
        level->setBuildingsConfiguration(catalogue.get());
        level->setLevelConfiguration(config.get());
        level->setUpgradeEffects(effects.get());
        setPlaceType(place, "BuildingPlace");
        place->setOwned(true);
        // Has to run before the binds below: until then tabScene is null and the tooltip nodes
        // don't exist.
        makeMenu();
        // The tooltips get the whole menu, since their nodes hang directly under it, while the
        // other two get only the tab scene.
        tooltips.bind(gameMenu.get());
        tooltips.setLevel(level.get());
        buildMenu.bind(tabScene);
        buildMenu.setLevel(level.get());
        // The build menu is given the address of a member of this stage, so the stage has to stay
        // where it is.
        buildMenu.setTooltips(&tooltips);
        offers.bind(tabScene);
        offers.setLevel(level.get());
    }
    // Takes the configuration off the level while both are still alive. Members are destroyed in
    // reverse order, so config would otherwise let go of its reference before the level does.
    ~MenuStage() { level->setLevelConfiguration(nullptr); }
    // A copy's plain pointers would still lead to the nodes of the first stage, so copying is
    // ruled out.
    MenuStage(const MenuStage&) = delete;
    MenuStage& operator=(const MenuStage&) = delete;

    // The local reference ends on return and the buildings node keeps the place. The new place has
    // neither type nor owner set; a test that needs them calls setPlaceType and setOwned.
    GBuildingNode* addPlace(const char* name, corvado::f32 x, corvado::f32 y)
    {
        corvado::CSharedRef<GBuildingNode> made(new GBuildingNode(key, buildingsNode, nullptr));
        made->setName(corvado::CStringId(name));
        made->setPosition(corvado::core::vector3df(x, y, 0.f));
        return made.get();
    }
    void setPlaceType(GBuildingNode* building, const char* type)
    {
        building->setBuildingType(catalogue->findType(corvado::CStringId(type)), false);
    }
    // Without an argument the stage's first place is selected. Selecting means giving focus, and
    // nothing here takes the focus from a place selected earlier.
    void selectPlace(GBuildingNode* building = nullptr)
    {
        (building ? building : place)->setFocused(true);
    }

    corvado::ListNode* list(GBuildMenu::EKind kind) const { return buildMenu.getList(kind); }
    // Gives null for an item whose user data is not a building type.
    const GBuildingType* itemType(GBuildMenu::EKind kind, corvado::u32 item) const
    {
        return dynamic_cast<const GBuildingType*>(list(kind)->getItemUserData(item));
    }
    // Pages count from 0, so page 9 is "Tab10", the tab that makeMenu gives the buttons for an
    // empty place.
    corvado::ControlNode* emptyPlaceButton(const char* name) const
    {
        return corvado::nodeCast<corvado::ControlNode>(childOf(tabScene->getPage(9), name));
    }

    // The order of these first members matters, because they are initialized as declared: the
    // level is made with the key, and the buildings node with both.
    corvado::CContentKey key;
    corvado::CSharedRef<RecordingLevel> level;
    corvado::ControlNode* buildingsNode;
    GBuildingNode* place = nullptr;
    corvado::CSharedRef<GBuildingsConfiguration> catalogue;
    corvado::CSharedRef<GUpgradesConfiguration> upgrades;
    corvado::CSharedRef<GLevelUpgradeEffects> effects;
    corvado::CSharedRef<GLevelConfiguration> config;
    corvado::CSharedRef<corvado::BaseNode> gameMenu;
    corvado::TabSceneNode* tabScene = nullptr;
    GPlayTooltips tooltips;
    GBuildMenu buildMenu;
    GOffersPanels offers;

private:
    void makeMenu()
    {
        using namespace corvado;
        tabScene = addNode<TabSceneNode>(gameMenu.get(), "ActionsTabScene");
        // Indexed by tab number less one: Tab1 gets the hotels, Tab2 the factories and Tab3 the
        // joys.
        const char* lists[] = {"HotelsBuildList", "FactoriesBuildList", "JoysBuildList"};
        // Tabs 6 to 9 match none of the branches and stay empty, but they are still made so that
        // the count of ten holds.
        for (int number = 1; number <= 10; ++number) {
            BaseNode* tab = addNode<BaseNode>(tabScene, ("Tab" + std::to_string(number)).c_str());
            if (number <= 3) {
                ListNode* made = addNode<ListNode>(tab, lists[number - 1]);
                // Each list has its own place, at x 100, 200 and 300, so positions derived from
                // different lists can be told apart.
                made->setPosition(core::vector3df(100.f * number, 500.f, 0.f));
                for (const char* text : {"HintText", "Label", "LabelText"})
                    addNode<TextNode>(tab, text);
                addNode<BaseNode>(tab, "BuildingInfoNode");
            } else if (number == 4 || number == 5) {
                // Tabs 4 and 5 share one layout and differ only in the name of the list, materials
                // in the first and workers in the second.
                BaseNode* progress = addNode<BaseNode>(tab, "ProgressNode");
                addNode<ProgressBarNode>(progress, "ProgressBar");
                addNode<TextNode>(progress, "Text");
                BaseNode* buttons = addNode<BaseNode>(tab, "ButtonsNode");
                addNode<ListNode>(buttons, number == 4 ? "BuyMaterialsList" : "TrainWorkersList");
                addNode<TextNode>(tab, "HintText");
            } else if (number == 10) {
                for (const char* button : {"HotelsButton", "JoysButton", "FactoriesButton", "SellButton"})
                    addNode<ControlNode>(tab, button);
                addNode<TextNode>(tab, "HintText");
                addNode<BaseNode>(tab, "BuildingInfoNode");
            }
        }
        // Called once all ten tabs and their children are in the tree, and before the menus are
        // bound to the scene.
        tabScene->setTabsCount(10);
        tabScene->buildTabs();
        const struct {
            const char* node;
            std::vector<const char*> texts;
        } tips[] = {{"MaterialsWorkersTooltipNode", {"NameText", "MaterialsText", "WorkersText"}},
                    {"WorkersInfoNode", {"NameText", "WorkersText"}},
                    {"MoneyInfoNode", {"NameText", "MoneyText"}},
                    {"FeatureInfoNode", {"NameText"}},
                    {"IncomeGuestsInfoNode", {"NameText", "IncomeText", "GuestsText"}},
                    {"GuestsInfoNode", {"NameText", "IncomeText", "GuestsText"}}};
        for (const auto& tip : tips) {
            BaseNode* node = addNode<BaseNode>(gameMenu.get(), tip.node);
            // Starts hidden, so a tooltip that a test finds visible was shown by the code under
            // test.
            node->setVisible(false);
            // One line under the other, as the document stacks them.
            corvado::f32 y = 0.f;
            // Each text is 24 below the one before: in "MaterialsWorkersTooltipNode" the three lie
            // at y 0, 24 and 48.
            for (const char* text : tip.texts) {
                addNode<TextNode>(node, text)->setPosition(corvado::core::vector3df(6.f, y, 1.f));
                y += 24.f;
            }
        }
    }
};

} // namespace testing
} // namespace quorvane
