// The game program's map and shop, started as a player starts it on its own
// Xvfb for a returning player: three locations completed (m = 2), their
// scores and times, nothing bought. New game opens the map, whose hovered
// location shows its record; the shop shows the points and prices, and a
// purchase there turns the platform of the location that needed it.
//
// The stored frames under reference/ (Map, MapLocationHint, Shop,
// ShopAfterPurchase and MapAfterPurchase) are rewritten with
//   QUORVANE_UPDATE_REFERENCE=1 ctest -R QuorvaneExecutable
// The stars and platforms of the locations wave, so the comparisons leave the
// locations out and look at the colour of each platform where it always is.
#include "tests/game/app/GameScreenSupport.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "tests/support/PreparedPlayer.h"
#include "tests/support/RgbImage.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace corvado {
namespace {

using test::CGameProcess;
using test::Clock;
using test::Masks;
using test::menuSeconds;
using test::pause;
using test::secondsSince;

// The player: locations 0 to 2 completed (0 as an expert), location 3 chosen,
// nothing bought (Camping costs nothing): 9,900 points; the Hostel, which
// location 3 needs, costs 1,500. The tutorials stay off: they have their own
// tests, and a map or shop script in the assets would cover the screens.
const s32 completedLocation = 2;
const s32 chosenLocation = 3;
const char* const storedScores = "2600;3100;4200";
const char* const storedTimes = "245000;301000;398000";
const char* const boughtBefore = "";
const char* const boughtAfterPurchase = "Hostel";

void setReturningPlayer(CProfileProperties& player)
{
    player.setInt("MaxUnlockedLevelIndex", completedLocation);
    player.setInt("LevelIndex", chosenLocation);
    player.setString("Scores", storedScores);
    player.setString("Times", storedTimes);
    player.setString("BoughtUpgrades", boughtBefore);
    player.setBool("ShowTutorialOn", false);
}

// The top left corners of the map's 24 location buttons (64x64), as the
// demo map places them: along its road, on either side in turn.
const core::vector2di locationCentres[] = {{120, 556}, {164, 456}, {208, 556}, {252, 456}, {296, 556}, {340, 456},
                                           {384, 556}, {412, 452}, {516, 408}, {412, 364}, {516, 320}, {412, 276},
                                           {516, 236}, {412, 188}, {516, 136}, {588, 236}, {626, 136}, {664, 236},
                                           {702, 136}, {740, 236}, {778, 136}, {816, 236}, {854, 136}, {892, 236}};
// Location 3 needs the Hostel; location 1 was completed in 05:01.
const u32 hostelLocation = 3;
const u32 hoveredLocation = 1;

// Each location's star and platform wave up by 5 pixels.
Masks locationMasks()
{
    Masks masks;
    for (const core::vector2di& at : locationCentres)
        masks.push_back(core::recti(at.X, at.Y - 6, at.X + 64, at.Y + 64));
    // The lake waves on the sea, their blinking stars within 12 pixels
    // of their rectangles, and the balloons rising on the right.
    for (const core::recti& wave : {core::recti(0, 296, 76, 344), core::recti(960, 416, 1024, 464),
                                    core::recti(116, 32, 256, 80), core::recti(776, 32, 916, 80)})
        masks.push_back(wave);
    masks.push_back(core::recti(940, 300, 1024, 690));
    // The bird circling over the sea, round 150,40: its whole circle.
    masks.push_back(core::recti(70, 8, 230, 72));
    return masks;
}

// Platform colours of the assets: open, closed, waiting for upgrades.
const u32 platformOpen = 0xE8DCC0;
const u32 platformClosed = 0x9A9A9A;
const u32 platformUpgradesMissing = 0xD8504A;

// A point every phase of the wave keeps on the platform, left of the name.
core::vector2di platformPoint(u32 location)
{
    return locationCentres[location] + core::vector2di(10, 48);
}

// Centres of the controls the tests click or point at.
const core::vector2di MENU_NEW_GAME_BUTTON(512, 260);
const core::vector2di MAP_SHOP_BUTTON(512, 718);
const core::vector2di SHOP_BACK_BUTTON(140, 718);
const core::vector2di SHOP_HOSTEL_BUTTON(332, 180);
// The Hostel's bought badge (blue) and the points line of the shop.
const u32 shopHostelTickX = 396;
const u32 shopHostelTickY = 132;
const u32 badgeBlue = 0x2A6AC8;
const core::recti SHOP_POINTS(312, 64, 712, 96);
// The rows of prices under the shop's buttons.
const core::recti shopPrices[] = {{72, 212, 952, 236}, {72, 362, 952, 386}, {72, 512, 952, 536}};
// The Hostel's info panel, and location 1's record on the map: the small
// panel of a location that needs no upgrade, its arrow down on the location.
const core::recti SHOP_HOSTEL_INFO(212, 2, 452, 112);
const core::recti MAP_LOCATION_RECORD(72, 322, 256, 448);
// A text is as stored when at most this many of its pixels differ.
const u32 textPixelsOff = 8;

class QuorvaneExecutable : public test::CGameScreenTest {
protected:
    void SetUp() override
    {
        test::CGameScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(preparePlayer(setReturningPlayer));
        ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
        if (!client->hasXTest())
            GTEST_SKIP() << "the X server has no XTEST";
    }

    // The game started, its menu shown, and New game clicked: the map shows
    // (stored as Map.png), its platforms in their colours.
    void openMap(CGameProcess*& game, u64& window, test::SRgbImage& frame)
    {
        ASSERT_NO_FATAL_FAILURE(startToTheMenu(game, window, frame));
        ASSERT_NO_FATAL_FAILURE(clickAt(window, MENU_NEW_GAME_BUTTON));
        const test::SRgbImage shownMenu = frame;
        ASSERT_NO_FATAL_FAILURE(
            expectStoredScreen(*game, window, "Map.png", 1.0, &shownMenu, frame, locationMasks()));
        expectPlatforms(frame, platformUpgradesMissing);
    }

    // Locations 0 to 3 are open (3 in the given colour: it waits for the
    // Hostel), the others closed.
    static void expectPlatforms(const test::SRgbImage& frame, u32 hostelLocationColour)
    {
        const u32 colours[] = {platformOpen, platformOpen, platformOpen, hostelLocationColour};
        for (u32 i = 0; i < std::size(locationCentres); ++i) {
            SCOPED_TRACE("location " + std::to_string(i));
            const core::vector2di at = platformPoint(i);
            test::expectColourAt(frame, static_cast<u32>(at.X), static_cast<u32>(at.Y),
                                 i < std::size(colours) ? colours[i] : platformClosed);
        }
    }

    // The texts of a stored screen, where a wrong digit would stay within
    // the whole frame's tolerance: each area as stored.
    // The first frame near the stored one can still be fading in: the
    // texts are read again from the window until they are as stored, or the
    // time is up; frame is the last read.
    void expectAsStoredIn(CGameProcess& game, u64 window, test::SRgbImage& frame, const char* name,
                          const std::vector<core::recti>& areas)
    {
        test::SRgbImage reference;
        ASSERT_NO_FATAL_FAILURE(loadReference(name, reference));
        const auto asStored = [&] {
            for (const core::recti& area : areas)
                if (test::changedIn(frame, reference, area) > textPixelsOff)
                    return false;
            return true;
        };
        const Clock::time_point start = Clock::now();
        while (!asStored() && secondsSince(start) < 3 && game.isRunning()) {
            pause();
            test::SRgbImage again;
            if (grab(window, again))
                frame = again;
        }
        for (const core::recti& area : areas)
            EXPECT_GE(textPixelsOff, test::changedIn(frame, reference, area))
                << name << " at " << area.UpperLeftCorner.X << "," << area.UpperLeftCorner.Y;
    }

    // The player's bought upgrades once the store holds the text, within the
    // time; the last text read otherwise.
    std::string waitForBoughtUpgrades(CGameProcess& game, const std::string& text)
    {
        std::string stored;
        const Clock::time_point start = Clock::now();
        while (secondsSince(start) < menuSeconds && game.isRunning()) {
            CSharedRef<CProfileManager> players = quorvane::testing::readStoredPlayers(IDevice::Instance());
            if (players && players->getProfileCount() == 1)
                stored = players->getProfile(0)->getString("BoughtUpgrades").c_str();
            if (stored == text)
                break;
            pause();
        }
        return stored;
    }
};

TEST_F(QuorvaneExecutable, NewGameOpensTheMapWhereAHoveredLocationShowsItsRecordUnderXvfb)
{
    CGameProcess* game = nullptr;
    u64 window = 0;
    test::SRgbImage frame;
    ASSERT_NO_FATAL_FAILURE(openMap(game, window, frame));

    // Location 1: completed in 05:01, no upgrade needed.
    const core::vector2di over = locationCentres[hoveredLocation] + core::vector2di(32, 20);
    ASSERT_TRUE(client->movePointerTo(window, over.X, over.Y));
    const test::SRgbImage map = frame;
    ASSERT_NO_FATAL_FAILURE(
        expectStoredScreen(*game, window, "MapLocationHint.png", 1.0, &map, frame, locationMasks()));
    ASSERT_NO_FATAL_FAILURE(expectAsStoredIn(*game, window, frame, "MapLocationHint.png", {MAP_LOCATION_RECORD}));
    expectPlatforms(frame, platformUpgradesMissing);

    // Away from it, the panel goes again.
    ASSERT_TRUE(client->movePointerTo(window, MENU_NEW_GAME_BUTTON.X, MENU_NEW_GAME_BUTTON.Y));
    ASSERT_NO_FATAL_FAILURE(expectScreen(*game, window, map, "map-again.png", frame, locationMasks()));
    closeAndExpectCleanEnd(*game, window);
}

TEST_F(QuorvaneExecutable, TheShopSellsForPointsAndThePurchaseShowsOnTheMapsPlatformUnderXvfb)
{
    CGameProcess* game = nullptr;
    u64 window = 0;
    test::SRgbImage frame;
    ASSERT_NO_FATAL_FAILURE(openMap(game, window, frame));

    // 9,900 points, the prices of what is for sale, the Camping counted as
    // bought.
    ASSERT_NO_FATAL_FAILURE(clickAt(window, MAP_SHOP_BUTTON));
    const test::SRgbImage map = frame;
    ASSERT_NO_FATAL_FAILURE(expectStoredScreen(*game, window, "Shop.png", 1.0, &map, frame));
    ASSERT_NO_FATAL_FAILURE(
        expectAsStoredIn(*game, window, frame, "Shop.png", {SHOP_POINTS, shopPrices[0], shopPrices[1], shopPrices[2]}));
    const test::SRgbImage shop = frame;
    EXPECT_FALSE(test::channelsNear(frame.at(shopHostelTickX, shopHostelTickY), badgeBlue))
        << "the Hostel shows as bought before the purchase";

    // The Hostel bought: 8,400 points left, its tick shown, and the store
    // holds it.
    ASSERT_NO_FATAL_FAILURE(clickAt(window, SHOP_HOSTEL_BUTTON));
    ASSERT_NO_FATAL_FAILURE(expectStoredScreen(*game, window, "ShopAfterPurchase.png", 1.0, &shop, frame));
    ASSERT_NO_FATAL_FAILURE(expectAsStoredIn(*game, window, frame, "ShopAfterPurchase.png", {SHOP_POINTS, SHOP_HOSTEL_INFO}));
    EXPECT_EQ(boughtAfterPurchase, waitForBoughtUpgrades(*game, boughtAfterPurchase));
    test::expectColourAt(frame, shopHostelTickX, shopHostelTickY, badgeBlue);
    EXPECT_LT(20u, test::changedIn(shop, frame, SHOP_POINTS)) << "the points did not change";

    // Back on the map, the location that needed the Hostel stands open.
    ASSERT_NO_FATAL_FAILURE(clickAt(window, SHOP_BACK_BUTTON));
    const test::SRgbImage bought = frame;
    ASSERT_NO_FATAL_FAILURE(
        expectStoredScreen(*game, window, "MapAfterPurchase.png", 1.0, &bought, frame, locationMasks()));
    expectPlatforms(frame, platformOpen);
    closeAndExpectCleanEnd(*game, window);
}

} // namespace
} // namespace corvado
