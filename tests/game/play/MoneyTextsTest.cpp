// Every figure of money the play screen shows beside a command is what the
// level then charges or pays: for every building type of the demo catalogue
// and each set of level modifiers, the build list's price, the build
// preview's card and tooltip, the refusal for too little money, the upgrade
// and buy tooltips and the cards of the building, buy and buy-request tabs,
// each against the change of the level's money when the command runs.
#include "engine/platform/content/CDictionary.h"
#include "engine/widgets/ListNode.h"
#include "game/model/GBuildMenuLists.h"
#include "game/model/GBuildingType.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GLevelModifierList.h"
#include "game/model/GPlayMenuRules.h"
#include "tests/game/play/PlayTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using namespace corvado;
using testing::PlayScreenTest;

// The whole number a text shows after its first '$' (commas skipped); -1
// for none.
long long dollarsIn(const core::stringw& text)
{
    // The text is copied into a std::wstring so that find() and indexing work on it.
    const std::wstring s(text.c_str());
    const size_t at = s.find(L'$');
    if (at == std::wstring::npos)
        return -1;
    long long value = 0;
    bool any = false;
    // The scan stops at the first character that is neither digit nor comma, so words or a decimal
    // point after the figure do not disturb it: "$1,250 now" gives 1250 and "$12.50" gives 12.
    for (size_t i = at + 1; i < s.size() && (iswdigit(s[i]) || s[i] == L','); ++i) {
        if (s[i] == L',')
            continue;
        value = value * 10 + (s[i] - L'0');
        any = true;
    }
    // A '$' with no digit behind it also answers -1, so a missing figure is not mistaken for a
    // real price of 0.
    return any ? value : -1;
}

// A null parent or a failed cast to TextNode gives an empty string. dollarsIn() turns that into
// -1, so a missing label fails the comparison of figures instead of crashing the test.
std::wstring textOf(const BaseNode* parent, const char* name)
{
    const TextNode* text = parent ? nodeCast<TextNode>(parent->findChild(CStringId(name), 1)) : nullptr;
    return text ? std::wstring(text->getText().c_str()) : std::wstring();
}

// One row of the table below: name goes into the failure trace, and modifiers are the type and
// value pairs startWith() adds to the carrier's building type.
struct SModifierSet {
    const char* name;
    std::vector<std::pair<ELevelModifierType, f32>> modifiers;
};

// Both tests run once per row, and the first test multiplies its expected count by the number of
// rows, so a new row needs no other change there. The second test's lower bounds are written for
// three rows.
const SModifierSet modifierSets[] = {
    {"neutral", {}},
    {"owned +20 %, buying 10 % off", {{ELMT_OWNED_BUILDING_PRICE_BONUS, 20.f}, {ELMT_BUY_BUILDING_PRICE_DISCOUNT, 10.f}}},
    {"not for sale +50 %, cheap materials, fewer workers",
     {{ELMT_BUY_NOT_FOR_SALE_BUILDING_PRICE_BONUS, 50.f},
      {ELMT_MATERIAL_PRICE_M, 0.5f},
      {ELMT_WORKERS_COST_A, 1.f},
      {ELMT_BUILD_TIME_M, 0.5f}}},
};

// Adds to the play screen fixture a loaded dictionary, a player with the upgrades bought, and
// startWith(), which builds a fresh screen and level for one modifier set. The tests call
// startWith() before touching play, level or carrier, since it replaces all three.
class MoneyTexts : public PlayScreenTest {
protected:
    void SetUp() override
    {
        // The base goes first: it makes the asset folder the working directory, which the relative
        // dictionary path needs, and it fills the upgrades and the player used below.
        PlayScreenTest::SetUp();
        ASSERT_TRUE(dictionary->load("strings/Dictionary.xml"));
        services.dictionary = dictionary.get();
        // Every upgrade bought: every list item of the build menu is open.
        core::stringc every;
        for (const auto& entry : upgrades->getUpgrades())
        {
            // The separator goes in front of each key but the first, so keys A, B and C become
            // "A;B;C" with no trailing semicolon.
            if (!every.empty())
                every += ";";
            every += entry.first.getString();
        }
        player->setString("BoughtUpgrades", every);
        // Far into the campaign: every upgrade is in force.
        player->setInt("MaxUnlockedLevelIndex", 30);
        // Both level indexes replace the base's starting values of -1 and 0, so they have to be
        // set after its SetUp.
        player->setInt("LevelIndex", 30);
    }
    void TearDown() override
    {
        // The fixture lets go of the screen before the base empties the scene managers. The
        // dictionary pointer is taken out of the services while the dictionary itself still lives,
        // as members are destroyed after TearDown.
        play.reset();
        services.dictionary = nullptr;
        PlayScreenTest::TearDown();
    }

    // The level started with the modifiers of set carried by the type of its
    // first owned building that stands, plenty of everything, on screen.
    void startWith(const SModifierSet& set)
    {
        // The tests call this many times, so the previous row's scenes leave both managers before
        // the next screen and level are made.
        clearScreens();
        play = startedPlayScreen(fixture("EveryBuilding"));
        ASSERT_TRUE(play && level);
        ASSERT_NO_FATAL_FAILURE(enterPastTheObjectives(play.get()));
        carrier = nullptr;
        // The loop ends at the first match because carrier is part of its condition. A level above
        // 0 leaves out empty places.
        for (u32 i = 0; i < level->getBuildingCount() && !carrier; ++i) {
            GBuildingNode* b = level->getBuilding(i);
            if (b->isOwnedByThePlayer() && b->getBuildingType()->level > 0 && b->isOperational())
                carrier = b;
        }
        ASSERT_NE(nullptr, carrier) << "the demo level has a building of the player";
        // The modifiers go on a copy, so the type the building had before keeps its own for later
        // rows.
        carrierType = CSharedRef<GBuildingType>(new GBuildingType(*carrier->getBuildingType()));
        // A new list replaces whatever the copy brought along. The carrier then has just the
        // modifiers of the set, and none for the neutral row.
        carrierType->levelModifiers = CSharedRef<GLevelModifierList>(new GLevelModifierList());
        for (const auto& [type, value] : set.modifiers)
            carrierType->levelModifiers->add(type, value);
        carrier->setBuildingType(carrierType.get(), false);
        // stock() ends with recalculate(), so the modifier values checked below are read after the
        // level has worked with the carrier's new type.
        stock();
        // The set is in force.
        const GLevelModifierValues& values = level->getLevelConfiguration()->modifierValues;
        // Two kinds are compared with the level's values, 20 in the second set and 50 in the
        // third. The other kinds are added without a check here, and the neutral set has nothing
        // to compare.
        for (const auto& [type, value] : set.modifiers) {
            if (type == ELMT_OWNED_BUILDING_PRICE_BONUS)
                ASSERT_EQ(value, values.ownedBuildingPriceBonus);
            if (type == ELMT_BUY_NOT_FOR_SALE_BUILDING_PRICE_BONUS)
                ASSERT_EQ(value, values.buyNotForSaleBuildingPriceBonus);
        }
    }
    void stock()
    {
        // As a 32-bit float this amount still counts in whole dollars. Above 16,777,216 single
        // dollars would be lost, and the differences the tests take would no longer match the
        // prices shown, so keep the stock below that.
        level->money = 10000000.f;
        level->materials = 100000.f;
        level->freeWorkers = level->totalWorkers = 100;
        level->recalculate();
    }
    // An empty place of the player, selected as a click selects it.
    GBuildingNode* emptyPlace()
    {
        // This just looks the place up; callers select it themselves with select(). The first
        // match wins, so a place whose type has changed is passed over next time. Null means that
        // none is left, which the callers assert against.
        for (u32 i = 0; i < level->getBuildingCount(); ++i) {
            GBuildingNode* b = level->getBuilding(i);
            if (b->isOwnedByThePlayer() && b->getBuildingType()->level == 0 && b->getOperationState() == EBO_NONE &&
                b->getBuildingType()->name == CStringId("BuildingPlace"))
                return b;
        }
        return nullptr;
    }
    // Focus is set on the node, and the level's selection is checked after one step of the clock.
    // Callers wrap the call in ASSERT_NO_FATAL_FAILURE, because an ASSERT here returns from this
    // method alone.
    void select(GBuildingNode* b)
    {
        b->setFocused(true);
        step();
        ASSERT_EQ(b, level->getSelectedBuilding());
    }
    BaseNode* tooltip(GPlayTooltips::ETooltip which) const { return play->tooltips.getTooltip(which); }

    CSharedRef<CDictionary> dictionary{new CDictionary(files.get())};
    CSharedRef<GGamePlayScene> play;
    GBuildingNode* carrier = nullptr;
    // Held as a member so that the modified type outlives startWith().
    CSharedRef<GBuildingType> carrierType;
};

// For each modifier set and build list a new level is started, then each item is tried twice on an
// empty place: first one dollar short, where the build must fail and cost nothing, then with full
// stock, where the list price, card and tooltip must equal the money taken. The texts are read
// before the build runs.
TEST_F(MoneyTexts, TheBuildMenuShowsWhatABuildTakesAndARefusalForMoneySaysSo)
{
    u32 checked = 0;
    for (const SModifierSet& set : modifierSets) {
        for (s32 kind = 0; kind < GBuildMenu::EBK_COUNT; ++kind) {
            ASSERT_NO_FATAL_FAILURE(startWith(set));
            ListNode* list = play->buildMenu.getList(static_cast<GBuildMenu::EKind>(kind));
            ASSERT_NE(nullptr, list);
            for (u32 item = 0; item < list->getItemCount(); ++item) {
                const GBuildingType* type = dynamic_cast<const GBuildingType*>(list->getItemUserData(item));
                // Items without a building type are skipped; the count at the end of the test
                // shows if one was skipped wrongly.
                if (!type)
                    continue;
                SCOPED_TRACE(std::string(set.name) + ": " + type->name.getString().c_str());
                GBuildingNode* place = emptyPlace();
                ASSERT_NE(nullptr, place);
                ASSERT_NO_FATAL_FAILURE(select(place));
                stock();

                // Too little money by one: the hint says so and names the cost.
                level->money = type->cost - 1.f;
                play->buildMenu.refreshBuildList(static_cast<GBuildMenu::EKind>(kind));
                ASSERT_TRUE(play->buildMenu.onItemHovered(list, static_cast<s32>(item)));
                const std::wstring refusal = textOf(play->buildMenu.getTab(static_cast<GBuildMenu::EKind>(kind)),
                                                    "HintText");
                EXPECT_NE(std::wstring::npos, refusal.find(L"Not enough money")) << core::stringc(refusal.c_str()).c_str();
                EXPECT_EQ(static_cast<long long>(type->cost), dollarsIn(refusal.c_str())) << core::stringc(refusal.c_str()).c_str();
                EXPECT_EQ(std::wstring(L"NOT ENOUGH MONEY"), textOf(tooltip(GPlayTooltips::ETT_COSTS), "NameText"))
                    << "the tooltip over the hint says so too";
                // The refused build must leave the money exactly as it was, hence the comparison
                // without rounding.
                const f32 before = level->money;
                EXPECT_FALSE(level->build(place, type));
                EXPECT_EQ(before, level->money);

                // Enough: the item's price, the card and the tooltip name what the build takes.
                stock();
                play->buildMenu.refreshBuildList(static_cast<GBuildMenu::EKind>(kind));
                ASSERT_TRUE(play->buildMenu.onItemHovered(list, static_cast<s32>(item)));
                const long long listed = dollarsIn(list->getItem(item)->getText(0));
                const BaseNode* card =
                    play->buildMenu.getTab(static_cast<GBuildMenu::EKind>(kind))->findChild(CStringId("BuildingInfoNode"), 1);
                const std::wstring cardName = textOf(card, "NameText");
                const long long onCard = dollarsIn(cardName.c_str());
                const long long tooltipMoney = dollarsIn(textOf(tooltip(GPlayTooltips::ETT_COSTS), "MoneyText").c_str());
                // Taken right before the build, so that the difference is the build's charge
                // alone.
                const f32 money = level->money;
                ASSERT_TRUE(level->build(place, type));
                // Adding 0.5 before the cast rounds to the nearest dollar: 10,000,000 less
                // 9,999,750 gives 250.5, cut to 250.
                const long long charged = static_cast<long long>(money - level->money + 0.5f);
                EXPECT_EQ(charged, listed);
                EXPECT_EQ(charged, onCard) << core::stringc(cardName.c_str()).c_str();
                EXPECT_NE(std::wstring::npos, cardName.find(L"build for")) << "the card says what its figure is";
                EXPECT_EQ(charged, tooltipMoney);
                // The construction is completed at once, so the next item starts with no build
                // still running on this place.
                place->finishOperation();
                step();
                ++checked;
            }
        }
    }
    // The expected count comes from the menu tables and the catalogue, not from the list widgets.
    // With 12 known entries, three sets must give 36 checks.
    u32 listed = 0;
    for (s32 kind = 0; kind < GBuildMenu::EBK_COUNT; ++kind) {
        u32 count = 0;
        const SBuildMenuEntry* entries = getBuildMenuEntries(GBuildMenu::menuOfKind(static_cast<GBuildMenu::EKind>(kind)), count);
        for (u32 i = 0; i < count; ++i)
            listed += catalogue->findType(CStringId(entries[i].typeName)) ? 1 : 0;
    }
    EXPECT_EQ(std::size(modifierSets) * listed, checked) << "every item of the three lists the catalogue has, in each set";
}

// One building passes through a chain of states, and each stage relies on the one before: the
// player's own, upgraded and put back if it is a hotel with a next level, offered to a buyer and
// sold, then for sale by another owner and bought. At each trade the text is read first and
// compared with the change of money afterwards.
TEST_F(MoneyTexts, TheUpgradeBuyAndSaleFiguresAreWhatTheLevelChargesOrPays)
{
    u32 checked = 0, upgrades = 0;
    for (const SModifierSet& set : modifierSets) {
        for (const auto& entry : catalogue->getTypes()) {
            const GBuildingType* type = entry.second.get();
            if (type->level <= 0 || type->name == CStringId("BuildingPlace"))
                continue;
            ASSERT_NO_FATAL_FAILURE(startWith(set));
            SCOPED_TRACE(std::string(set.name) + ": " + type->name.getString().c_str());
            GBuildingNode* b = emptyPlace();
            ASSERT_NE(nullptr, b);
            // The type is put on the place directly instead of being built, so no construction has
            // to finish; recalculate() and a step follow before the building is selected.
            b->setBuildingType(type, false);
            b->setCondition(EBC_NONE);
            level->recalculate();
            step();
            ASSERT_NO_FATAL_FAILURE(select(b));

            // The upgrade of a hotel: its tooltip's money is what the upgrade takes.
            const GBuildingType* next = catalogue->findType(type->nextLevelName);
            if (next && type->type == 0) {
                // Without hotel buttons the pointer stays null, and the assertion below reports
                // it.
                const ControlNode* upgrade = play->hotelButtons
                                                 ? nodeCast<ControlNode>(play->hotelButtons->findChild(CStringId("UpgradeButton"), 1))
                                                 : nullptr;
                ASSERT_NE(nullptr, upgrade);
                play->showControlTooltip(upgrade);
                const long long shown = dollarsIn(textOf(tooltip(GPlayTooltips::ETT_COSTS), "MoneyText").c_str());
                const f32 money = level->money;
                ASSERT_TRUE(level->upgradeBuilding(b));
                EXPECT_EQ(static_cast<long long>(money - level->money + 0.5f), shown) << "upgrade";
                ++upgrades;
                b->finishOperation();
                // Back to the type under test, as the card, sale and purchase figures below are
                // meant for it and not for its next level.
                b->setBuildingType(type, false);
                level->recalculate();
                step();
            }

            // The player's own card: the sale value, labelled so.
            BaseNode* card = play->tabs[5]->findChild(CStringId("BuildingInfoNode"), 1);
            play->fillInfoCard(card, b->getBuildingType(), b, true);
            const std::wstring own = textOf(card, "NameText");
            EXPECT_NE(std::wstring::npos, own.find(L"sale value")) << core::stringc(own.c_str()).c_str();
            // The price is rounded to whole dollars as the card is expected to show it: 1234.6
            // becomes 1235.
            EXPECT_EQ(static_cast<long long>(b->getPrice(nullptr) + 0.5f), dollarsIn(own.c_str()));

            // A buyer's offer: the card shows what accepting it pays.
            b->setForSale(true);
            // A multiplier other than 1 makes the offer differ from the plain price, so a card
            // that ignored it would show the wrong figure.
            b->priceMultiplier = 0.85f;
            b->setBuyRequest(true);
            play->fillInfoCard(card, b->getBuildingType(), b, true);
            const std::wstring offer = textOf(card, "NameText");
            f32 money = level->money;
            ASSERT_TRUE(level->sellBuilding(b));
            // The operands are swapped compared with the purchases, because a sale raises the
            // level's money.
            EXPECT_EQ(static_cast<long long>(level->money - money + 0.5f), dollarsIn(offer.c_str()))
                << core::stringc(offer.c_str()).c_str();

            // Now another owner's, for sale: the card and the buy tooltip show what buying takes.
            b->setForSale(true);
            level->recalculate();
            play->fillInfoCard(card, b->getBuildingType(), b, true);
            const std::wstring buy = textOf(card, "NameText");
            ControlNode* buyButton = nodeCast<ControlNode>(play->tabs[6]->findChild(CStringId("BuyButton"), 3));
            ASSERT_NE(nullptr, buyButton);
            play->showControlTooltip(buyButton);
            const long long tooltipPrice = dollarsIn(textOf(tooltip(GPlayTooltips::ETT_MONEY), "MoneyText").c_str());
            // A new baseline: the sale above has changed the money since it was last noted.
            money = level->money;
            ASSERT_TRUE(level->buyBuilding(b));
            const long long paid = static_cast<long long>(money - level->money + 0.5f);
            EXPECT_EQ(paid, dollarsIn(buy.c_str())) << core::stringc(buy.c_str()).c_str();
            EXPECT_NE(std::wstring::npos, buy.find(L"buy for"));
            EXPECT_EQ(paid, tooltipPrice);
            ++checked;
        }
    }
    // Lower bounds, so that the catalogue may grow: ten types in three sets, and at least one
    // hotel upgrade per set on average. They keep the test from passing when the loop skips nearly
    // everything.
    EXPECT_GE(checked, 3u * 10u);
    EXPECT_GE(upgrades, 3u);
}

} // namespace
} // namespace quorvane
