// Prices, sales, buyers and the countdown dial of buildings on a level built
// in code, on the building's 50 ms timer.
#include "game/model/GBuildingNode.h"

#include "tests/game/model/LevelFixture.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace corvado;
using fixtures::DictionaryScope;
using fixtures::EconomyLevel;

// The type is built in memory with one variable, its sale price, so each expected figure below can
// be worked out from the argument alone. It is returned by value, and a test that passes its
// address to a building keeps it in a named local first.
GBuildingType pricedType(f32 sellPrice)
{
    GBuildingType type;
    type.name = CStringId("Hotel1");
    type.level = 1;
    type.sellPrice = sellPrice;
    return type;
}

// Equal bounds: every draw gives the bound.
CSharedRef<GLevelConfiguration> saleConfiguration()
{
    CSharedRef<GLevelConfiguration> made = fixtures::makeConfiguration();
    // Times are in milliseconds and are multiples of the 50 ms tick, so the limits fall exactly on
    // ticks: 1000 is 20 ticks, 500 is 10 and 300 is 6. The tests tick up to a limit and then once
    // more, which an uneven value would upset.
    made->sellTime = core::vector2df(1000.f, 1000.f);
    made->buyRequestTime = core::vector2df(500.f, 500.f);
    made->buyRequestWaiting = core::vector2df(300.f, 300.f);
    made->buyRequestPriceMultiplier = core::vector2df(0.9f, 0.9f);
    return made;
}

class BuildingSale : public EconomyLevel {
protected:
    // Yields null when the building has no sign, so callers that dereference the result rely on
    // the sign having been built by show().
    BaseNode* signPart(const GBuildingNode* building, const char* name) const
    {
        const BaseNode* sign = overlay(building, "ForSaleNode");
        return sign ? sign->findChild(CStringId(name), 1) : nullptr;
    }
    core::stringw priceText(const GBuildingNode* building) const
    {
        const TextNode* text = nodeCast<TextNode>(signPart(building, "PriceText"));
        // A missing text part reads as "(none)", so a price comparison fails with a readable
        // message instead of dereferencing null.
        return text ? text->getText() : core::stringw(L"(none)");
    }
    // The hand is the dial's child at index 2, the node updateTimerDial returns. The dial must not
    // be null and must have at least three children.
    static f32 handAngle(const BaseNode* dial) { return dial->getChild(2)->getRotation().Z; }

    // The price pattern puts the grouped number in place of #p, so 10000 reads $10,000. As a
    // fixture member it is in force for the whole of each test.
    DictionaryScope dictionary{{"MoneyDollar", "$#p"}};
};

TEST_F(BuildingSale, ThePriceFollowsOwnerSaleAndTheLevelsPercentages)
{
    const GBuildingType type = pricedType(10000.f);
    GBuildingNode* building = place("Place1", type);
    show(saleConfiguration().get());
    // Changes made through this reference after show() take effect on the next getPrice call, so
    // the price is worked out on demand and not stored when the building is drawn.
    GLevelModifierValues& m = configuration->modifierValues;
    const struct {
        const char* what;
        bool owned;
        bool forSale;
        // The three modifiers are percentages added together before they are applied: not for sale
        // gives 10000 * (1 - 0.10 + 0.50) = 14000, whereas applying them in turn would give 13500.
        f32 ownedBonus;
        f32 discount;
        f32 notForSaleBonus;
        f32 price;
    } cases[] = {
        {"the player's", true, false, 20.f, 10.f, 50.f, 12000.f},
        {"another's for sale", false, true, 20.f, 10.f, 50.f, 9000.f},
        {"another's not for sale", false, false, 20.f, 10.f, 50.f, 14000.f},
        {"a negative bonus is ignored", false, false, 20.f, 10.f, -50.f, 9000.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        building->setOwned(c.owned);
        building->setForSale(c.forSale);
        m.ownedBuildingPriceBonus = c.ownedBonus;
        m.buyBuildingPriceDiscount = c.discount;
        m.buyNotForSaleBuildingPriceBonus = c.notForSaleBonus;
        // Null asks for the price of the building's own type, with the modifiers applied.
        EXPECT_FLOAT_EQ(c.price, building->getPrice(nullptr));
    }
    const GBuildingType other = pricedType(777.f);
    EXPECT_FLOAT_EQ(777.f, building->getPrice(&other)) << "another type: its own price";
    // With no level behind it the building has no percentages to read, so even an owned one costs
    // the plain 10000 and not 12000.
    CSharedRef<GBuildingNode> unbound(new GBuildingNode(CContentKey(), nullptr, nullptr));
    unbound->setBuildingType(&type, false);
    unbound->setOwned(true);
    EXPECT_FLOAT_EQ(10000.f, unbound->getPrice(nullptr));
}

TEST_F(BuildingSale, AnOfferIsRoundedToWholeThousands)
{
    const struct {
        f32 multiplier;
        // From a price of 12345, a multiplier of 0.9 gives 11110.5 and an offer of 11000, while
        // 0.98 gives 12098.1 and an offer of 12000. A zero multiplier gives a zero offer.
        s32 offer;
    } cases[] = {{0.9f, 11000}, {0.98f, 12000}, {1.f, 12000}, {0.f, 0}};
    CSharedRef<GBuildingNode> building(new GBuildingNode(CContentKey(), nullptr, nullptr));
    const GBuildingType type = pricedType(12345.f);
    building->setBuildingType(&type, false);
    for (const auto& c : cases) {
        building->priceMultiplier = c.multiplier;
        EXPECT_EQ(c.offer, building->getOfferPrice()) << c.multiplier;
    }
}

TEST_F(BuildingSale, AnotherOwnersOfferLapsesOneTickAfterItsCountdown)
{
    // The final false makes this another owner's building, so its sale runs on sellTime, 1000 ms,
    // and not on the wait for a buyer.
    GBuildingNode* building = place("Place1", pricedType(10000.f), 0.f, 0.f, false);
    show(saleConfiguration().get());
    building->setForSale(true);
    EXPECT_EQ(1, cues.count("ForSale"));
    EXPECT_EQ(1000, building->getSaleCountdown());
    EXPECT_TRUE(overlay(building, "ForSaleNode")->isVisible());
    EXPECT_TRUE(signPart(building, "Progress")->isVisible());
    EXPECT_TRUE(signPart(building, "Bg")->isVisible());
    EXPECT_EQ(core::stringw(L"$10,000"), priceText(building));

    // Ten ticks are 500 of 1000 ms, half a turn of the hand.
    tick(building, 10);
    EXPECT_EQ(180.f, handAngle(signPart(building, "Progress")));
    tick(building, 10);
    EXPECT_TRUE(building->isForSale()) << "an elapsed time equal to the countdown does not end it";
    EXPECT_EQ(360.f, handAngle(signPart(building, "Progress")));
    // The sale ends when the elapsed time exceeds the countdown, so it takes the 21st tick, at
    // 1050 ms.
    tick(building);
    EXPECT_FALSE(building->isForSale());
    EXPECT_FALSE(overlay(building, "ForSaleNode")->isVisible());
    // The count is still one: the cue belongs to the start of a sale and the lapse does not play
    // it again.
    EXPECT_EQ(1, cues.count("ForSale"));
}

TEST_F(BuildingSale, ThePlayersBuildingAwaitsBuyersOneAfterAnother)
{
    // An owned building alternates between two countdowns while it stays for sale: 500 ms until a
    // buyer comes, then 300 ms until that buyer gives up.
    GBuildingNode* building = place("Place1", pricedType(10000.f));
    show(saleConfiguration().get());
    const BaseNode* phone = overlay(building, "PhoneIcon");
    ASSERT_NE(nullptr, phone);
    building->setForSale(true);
    EXPECT_EQ(500, building->getSaleCountdown());
    EXPECT_FALSE(signPart(building, "Progress")->isVisible()) << "no dial while a buyer is awaited";
    EXPECT_FALSE(phone->isVisible());

    tick(building, 10);
    EXPECT_FALSE(building->isBuyerWaiting());
    // The eleventh tick passes the 500 ms wait. It draws the multiplier, switches the sign from
    // the full price to the offer and starts the 300 ms countdown.
    tick(building);
    EXPECT_TRUE(building->isBuyerWaiting()) << "a buyer arrives";
    EXPECT_EQ(1, cues.count("BuyRequest"));
    EXPECT_TRUE(phone->isVisible());
    EXPECT_EQ(CStringId("Active"), phone->getCurrentState()->getName());
    EXPECT_FLOAT_EQ(0.9f, building->priceMultiplier);
    EXPECT_EQ(9000, building->getOfferPrice());
    EXPECT_EQ(core::stringw(L"$9,000"), priceText(building));
    EXPECT_EQ(300, building->getSaleCountdown());

    tick(building, 3);
    // The phone carries its own dial for the buyer's patience: 150 of 300 ms is half a turn.
    EXPECT_EQ(180.f, handAngle(phone->findChild(CStringId("Progress"), 1)));
    tick(building, 3);
    EXPECT_TRUE(building->isBuyerWaiting());
    tick(building);
    EXPECT_FALSE(building->isBuyerWaiting()) << "the buyer leaves";
    EXPECT_FALSE(phone->isVisible());
    // Once the buyer has gone the sign must return to the full price, or it would advertise an
    // offer nobody is making.
    EXPECT_EQ(core::stringw(L"$10,000"), priceText(building));
    EXPECT_EQ(500, building->getSaleCountdown()) << "the next buyer is awaited";
    EXPECT_TRUE(building->isForSale());
}

TEST_F(BuildingSale, ANewPictureShowsTheRunningSaleWithoutRestartingIt)
{
    GBuildingNode* offered = place("Place1", pricedType(10000.f), 0.f, 0.f, false);
    GBuildingNode* selling = place("Place2", pricedType(10000.f), 200.f, 0.f);
    show(saleConfiguration().get());
    offered->setForSale(true);
    selling->setForSale(true);
    tick(offered, 5);
    // Eleven ticks bring this building to the waiting buyer, so the rebuild is tried in both
    // phases of a sale. Each building keeps its own clock: the other stays at 250 ms.
    tick(selling, 11);
    ASSERT_TRUE(selling->isBuyerWaiting());
    // Cues from starting the sales are dropped here, so whatever is recorded afterwards comes from
    // the rebuild.
    cues.cues.clear();

    for (GBuildingNode* building : {offered, selling})
        building->instantiateTemplate();
    EXPECT_TRUE(cues.cues.empty());
    EXPECT_EQ(1000, offered->getSaleCountdown());
    EXPECT_EQ(250, offered->getSaleElapsed());
    EXPECT_TRUE(overlay(offered, "ForSaleNode")->isVisible());
    EXPECT_TRUE(signPart(offered, "Progress")->isVisible());
    // The new dial is set from the kept time at once, without waiting for a tick: 250 of 1000 ms
    // is 90 degrees.
    EXPECT_EQ(90.f, handAngle(signPart(offered, "Progress")));
    EXPECT_TRUE(selling->isBuyerWaiting());
    EXPECT_EQ(300, selling->getSaleCountdown());
    EXPECT_TRUE(overlay(selling, "PhoneIcon")->isVisible());
}

TEST_F(BuildingSale, TheDialTurnsFromGreenOverYellowToRedAndAlertsOnce)
{
    GBuildingNode* building = place("Place1", pricedType(10000.f), 0.f, 0.f, false);
    show(saleConfiguration().get());
    BaseNode* dial = signPart(building, "Progress");
    ASSERT_NE(nullptr, dial);
    GEllipseSectorNode* sector = nodeCast<GEllipseSectorNode>(dial->getChild(1));
    ASSERT_NE(nullptr, sector);
    const struct {
        f32 progress;
        s32 angle;
        // Red rises over the first half and green falls over the second, with fractions cut off:
        // at 0.76 green is 0.24 * 2 * 255 = 122.4, hence 7A. The angle is rounded instead, 273.6
        // becoming 274.
        u32 colour;
        // This is a running total, so the rows must stay in rising order. The alert starts above
        // 0.75, not at it, and 0.9 adds no second cue.
        int alerts;
    } cases[] = {
        {0.f, 0, 0xFF00FF00, 0},    {0.25f, 90, 0xFF7FFF00, 0}, {0.5f, 180, 0xFFFFFF00, 0},
        {0.75f, 270, 0xFFFF7F00, 0}, {0.76f, 274, 0xFFFF7A00, 1}, {0.9f, 324, 0xFFFF3300, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        // Version and change mark are taken afresh for each row, so every update has to prove by
        // itself that it asks for a redraw.
        const u64 drawn = sector->getDrawnVersion();
        stage.manager->clearChangeMark();
        EXPECT_EQ(dial->getChild(2), building->updateTimerDial(dial, c.progress));
        EXPECT_TRUE(stage.manager->isChangeMarkRaised());
        EXPECT_EQ(c.angle, sector->getAngle2());
        EXPECT_EQ(c.colour, sector->getFillColor().color);
        EXPECT_EQ(static_cast<f32>(c.angle), handAngle(dial));
        EXPECT_NE(drawn, sector->getDrawnVersion()) << "a frame drawn in regions sees the change";
        EXPECT_EQ(c.alerts, cues.count("TimedActionEnd"));
    }
    EXPECT_EQ(CStringId("Alert"), sector->getCurrentState()->getName());

    // The sector sits at index 1 as expected but there is no hand at index 2, and the update
    // answers null for such an incomplete dial.
    CSharedRef<BaseNode> twoChildren(new BaseNode(CContentKey()));
    fixtures::addChild(twoChildren.get(), "A", new BaseNode(CContentKey(), twoChildren.get()));
    fixtures::addChild(twoChildren.get(), "B", new GEllipseSectorNode(CContentKey(), twoChildren.get(), nullptr));
    EXPECT_EQ(nullptr, building->updateTimerDial(twoChildren.get(), 0.5f));
}

TEST_F(BuildingSale, APriceBelowOneIsNeverWrittenByTheTimer)
{
    GBuildingNode* building = place("Place1", pricedType(0.4f));
    show(saleConfiguration().get());
    building->setForSale(true);
    TextNode* text = nodeCast<TextNode>(signPart(building, "PriceText"));
    ASSERT_NE(nullptr, text);
    // The marker is written after the sale has started, so only the tick that follows could
    // replace it. The price of 0.4 is below one, so the text stays.
    text->setText(L"kept");
    tick(building);
    EXPECT_EQ(core::stringw(L"kept"), text->getText());
}

TEST_F(BuildingSale, WithoutAConfigurationNothingIsDrawnAndACancelIsHarmless)
{
    CSharedRef<GBuildingNode> building(new GBuildingNode(CContentKey(), nullptr, nullptr));
    const GBuildingType type = pricedType(10000.f);
    building->setBuildingType(&type, false);
    // A condition is set beforehand so that the cancel has something to clear.
    building->setCondition(EBC_BROKEN);
    building->setForSale(true);
    EXPECT_EQ(0, building->getSaleCountdown()) << "nothing drawn";
    // Restarting the buyer timer needs times from the level. Without them the call must return
    // quietly, and the countdown is still 0 afterwards.
    building->resetBuyRequestTimer();
    building->cancelSale();
    EXPECT_EQ(0, building->getSaleCountdown());
    EXPECT_FALSE(building->isForSale());
    EXPECT_EQ(EBC_NONE, building->getCondition()) << "a cancelled sale clears the condition";
    EXPECT_TRUE(cues.cues.empty());
}

} // namespace
} // namespace quorvane
