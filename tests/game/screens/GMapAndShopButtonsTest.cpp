/*
 * Tries out the map's location button and the shop's upgrade button one at a time, each as the
 * first child of a small scene. A test describes its button as a document string, show() writes
 * that to a path of its own, loads it and puts the scene up, and the test then calls setters and
 * reads back visibility, picture paths and state names. The scene member holds the scene shown
 * last, so a button pointer is good until the next show() or the teardown. What a template or
 * child leaves out matters as much as what it has, as the buttons must work without their parts.
 */
#include "tests/game/screens/GameScenesTestSupport.h"

#include "engine/core/Base.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataInt.h"
#include "game/screens/GMapLocationButton.h"
#include "game/screens/GShopButton.h"
#include "tests/game/screens/MapShopTestSupport.h"

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;


// Location and shop buttons in a plain scene, loaded through the content
// manager that answers their pictures.
class MapAndShopButtonsTest : public testing::ScreenFilesTest {
protected:
    void SetUp() override
    {
        ScreenFilesTest::SetUp();
        CNodeFactory& factory = CNodeFactory::Instance();
        factory.registerNodeClass<GMapLocationButton>();
        factory.registerNodeClass<GShopButton>();
        for (const std::string& image : testing::locationImages())
            testing::cacheFrame(*content, image);
        // "Location" brings the selector, star and platform that the location button looks for;
        // "Plain" is an ordinary button that has none of them.
        useTemplates(testing::locationTemplate() + buttonTemplate("Plain", 10));
    }
    void TearDown() override
    {
        // The scene is let go first, so that this fixture does not hold nodes while the base takes
        // down what they were loaded with.
        scene.reset();
        ScreenFilesTest::TearDown();
    }

    // Each call writes a document of its own: the content manager keeps those it read.
    template <class Button>
    Button* show(const std::string& buttons)
    {
        const std::string path = "scenes/Buttons" + std::to_string(++documents) + ".qscn";
        write(path, node("JournalScene", "Buttons", vectorProperty("Bounds", 1024, 768), buttons));
        scene = load<JournalScene>(path.c_str());
        EXPECT_TRUE(scene);
        // EXPECT_TRUE records a failure and carries on, and ASSERT_TRUE cannot be used in a
        // function that returns a value, hence the separate way out before scene is used.
        if (!scene)
            return nullptr;
        // Calls the base fixture's overload. The using declaration after this function keeps it
        // visible; the template of the same name would hide it otherwise.
        show(scene.get());
        // Borrowed from scene: a later call replaces that reference, so a button from an earlier
        // call must not be used after it.
        return nodeCast<Button>(scene->getChild(0));
    }
    using ScreenFilesTest::show;

    static std::string location(const char* templateName, const std::string& more = "")
    {
        return node("GMapLocationButton", "Location",
                    stringProperty("TemplateName", templateName) + vectorProperty("Bounds", 60, 60) + more);
    }

    CSharedRef<JournalScene> scene;
    int documents = 0;
};

TEST_F(MapAndShopButtonsTest, ALocationShowsItsPlatformAndStarByItsState)
{
    GMapLocationButton* button = show<GMapLocationButton>(location("Location"));
    ASSERT_NE(nullptr, button);
    ASSERT_TRUE(button->getSelector() && button->getStarGroup() && button->getStarSprite() &&
                button->getPlatformSprite());
    // Disabled comes before both flags and gives the grey platform. Among enabled locations a
    // mini-game is green even with upgrades missing, then missing upgrades give red. The star's
    // visibility follows enabled alone, while its picture follows the rank (0 none, 1 silver, 2
    // gold) even while it is hidden.
    const struct {
        bool enabled;
        bool upgradesBought;
        bool miniGame;
        s32 rank;
        const char* platform;
        bool starShown;
        const char* star;
    } cases[] = {
        {true, true, false, 0, "scenes/images/Map/Platform.png", true, "(none)"},
        {true, false, false, 1, "scenes/images/Map/Platform(Red).png", true, "scenes/images/Map/SilverStar.png"},
        {true, true, true, 2, "scenes/images/Map/Platform(Green).png", true, "scenes/images/Map/GoldStar.png"},
        {true, false, true, 0, "scenes/images/Map/Platform(Green).png", true, "(none)"},
        {false, true, false, 1, "scenes/images/Map/Platform(Grey).png", false, "scenes/images/Map/SilverStar.png"},
        {false, false, true, 2, "scenes/images/Map/Platform(Grey).png", false, "scenes/images/Map/GoldStar.png"},
    };
    // One button goes through all the rows, so a setter that left something of the row before
    // would show here.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + " rank " + std::to_string(c.rank));
        // As the map sets a location up.
        button->setEnabled(c.enabled);
        button->setUpgradesPlatform(c.upgradesBought);
        button->setMiniGamePlatform(c.miniGame);
        button->setRank(c.rank);
        EXPECT_EQ(c.platform, testing::shownImage(button->getPlatformSprite()));
        EXPECT_EQ(c.starShown, button->getStarSprite()->isVisible());
        EXPECT_EQ(c.star, testing::shownImage(button->getStarSprite()));
    }
    button->setRank(2);
    button->setRank(0);
    EXPECT_EQ("(none)", testing::shownImage(button->getStarSprite())) << "rank 0 after rank 2";

    button->setSelected(true);
    EXPECT_TRUE(button->getSelector()->isVisible());
    button->setSelected(false);
    EXPECT_FALSE(button->getSelector()->isVisible());
}

TEST_F(MapAndShopButtonsTest, ALocationWithoutTheTemplatePartsIsAPlainButton)
{
    GMapLocationButton* button = show<GMapLocationButton>(location("Plain"));
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(nullptr, button->getStarGroup());
    EXPECT_EQ(nullptr, button->getPlatformSprite());
    // Each of these setters would touch a part that is not there, and has to pass over it without
    // losing the button's own state.
    button->setEnabled(false);
    button->setUpgradesPlatform(false);
    button->setMiniGamePlatform(true);
    button->setRank(2);
    button->setWavePhase(0.5f);
    button->setSelected(true);
    EXPECT_FALSE(button->isEnabled());
    button->setEnabled(true);
    press(button);
    step(3);
    EXPECT_EQ(1u, scene->count(EET_CONTROL_CLICKED_NOTIFY)) << "it still clicks";
}

TEST_F(MapAndShopButtonsTest, ALocationSavesItsLevelNameOnlyWhenItHasOne)
{
    GMapLocationButton* button = show<GMapLocationButton>(location("Location"));
    ASSERT_NE(nullptr, button);
    CSharedRef<CProperties> empty(new CProperties());
    button->getProperties(empty.get());
    // A negative index means that the name is absent: an empty level name leaves no entry at all,
    // not an empty one.
    EXPECT_GT(0, empty->indexOf("AssociatedLevelName"));

    // A level name stored as a number is read as its text.
    CSharedRef<CProperties> numbered(new CProperties());
    numbered->addInt("AssociatedLevelName", 7);
    button->setProperties(numbered.get());
    EXPECT_EQ(core::stringc("7"), button->getAssociatedLevelName());
    button->setAssociatedLevelName("level2");
    CSharedRef<CProperties> named(new CProperties());
    button->getProperties(named.get());
    EXPECT_EQ(core::stringc("level2"), named->getString("AssociatedLevelName"));
    CSharedRef<BaseNode> copy(button->clone(nullptr, nullptr));
    ASSERT_TRUE(nodeCast<GMapLocationButton>(copy.get()));
    EXPECT_EQ(core::stringc("level2"), nodeCast<GMapLocationButton>(copy.get())->getAssociatedLevelName());
}

TEST_F(MapAndShopButtonsTest, TheWavePhaseMovesTheFirstAnimatorAndShowsThatFrame)
{
    GMapLocationButton* button = show<GMapLocationButton>(location("Location"));
    ASSERT_NE(nullptr, button);
    BaseNode* group = button->getStarGroup();
    ASSERT_NE(nullptr, group);
    // Half a phase is 500 on the animator's clock. No step() follows before the tint is read, so
    // setWavePhase() has to apply the frame itself.
    button->setWavePhase(0.5f);
    EXPECT_EQ("Wave", stateName(group));
    const State* wave = group->findState(CStringId("Wave"));
    ASSERT_TRUE(wave && wave->getAnimatorCount() > 0);
    EXPECT_EQ(500, wave->getAnimator(0)->getTime());
    EXPECT_EQ(100u, group->getTintColor().getBlue()) << "half of the way to 200, shown at once";
    // The phase sets the time outright and does not add to it: 500 goes back to 0.
    button->setWavePhase(0.f);
    EXPECT_EQ(0, wave->getAnimator(0)->getTime()) << "started afresh";
}

// A shop button with its price and bought mark and a child "Frame" that has
// the given states (each 10 ms).
std::string shopButton(const std::vector<const char*>& frameStates, bool withParts = true,
                       const std::string& more = "")
{
    // Frame gets just the states named by the caller, so a test can decide whether a look is there
    // or has to be replaced by another.
    std::string played;
    for (const char* state : frameStates)
        played += timedState(state, 10);
    std::string children = node("SpriteNode", "Frame", vectorProperty("Bounds", 100, 40), states(played));
    if (withParts)
        children += node("TextNode", "PriceText", vectorProperty("Bounds", 100, 20)) +
                    node("BaseNode", "Bought", vectorProperty("Bounds", 20, 20));
    return node("GShopButton", "Upgrade", vectorProperty("Bounds", 100, 40) + more, children);
}

// NormalDisable is among them on purpose: a disabled bought button then has two looks to choose
// from, and the test can tell that Bought wins.
const std::vector<const char*> allLooks = {"Normal", "NormalHover", "Focus", "NormalDisable", "Bought", "Locked"};

TEST_F(MapAndShopButtonsTest, ABoughtShopButtonHidesItsPriceAndLooksBoughtEnabledOrNot)
{
    GShopButton* button = show<GShopButton>(shopButton(allLooks));
    ASSERT_NE(nullptr, button);
    ASSERT_TRUE(button->getPriceText() && button->getBoughtMark());
    BaseNode* frame = childNamed(button, "Frame");

    button->setPrice(12500);
    EXPECT_TRUE(button->getPriceText()->isVisible());
    EXPECT_EQ(core::stringw(L"12,500"), button->getPriceText()->getText());
    // A price of 0 hides the text; it is not shown as "0".
    button->setPrice(0);
    EXPECT_FALSE(button->getPriceText()->isVisible());

    // A price above zero comes before buying, so that the hidden text in the loop is due to the
    // purchase and not to the zero just set.
    button->setPrice(300);
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        button->setBought(true);
        button->setEnabled(enabled);
        EXPECT_FALSE(button->getPriceText()->isVisible());
        EXPECT_TRUE(button->getBoughtMark()->isVisible());
        EXPECT_EQ("Bought", stateName(frame));
        button->setPrice(500);
        EXPECT_FALSE(button->getPriceText()->isVisible()) << "a bought button keeps its price hidden";
    }
    // The loop leaves the button disabled, so Locked is seen here to win over the disabled look;
    // enabling waits until after the unlocking.
    button->setBought(false);
    button->setLocked(true);
    EXPECT_FALSE(button->getBoughtMark()->isVisible());
    EXPECT_EQ("Locked", stateName(frame));
    button->setLocked(false);
    button->setEnabled(true);
    EXPECT_NE("Locked", stateName(frame)) << "the control's own look again";
}

TEST_F(MapAndShopButtonsTest, AShopButtonWithoutItsPartsStillPlaysItsLooks)
{
    GShopButton* button = show<GShopButton>(shopButton({"Normal", "Locked"}, false));
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(nullptr, button->getPriceText());
    EXPECT_EQ(nullptr, button->getBoughtMark());
    BaseNode* frame = childNamed(button, "Frame");
    button->setPrice(100);
    button->setLocked(true);
    EXPECT_EQ("Locked", stateName(frame));
    // Frame has just played Locked, so finding Normal below means that the fallback really changed
    // its state.
    button->setLocked(false);
    button->setBought(true);
    EXPECT_EQ("Normal", stateName(frame)) << "a child without Bought plays Normal";
    // resolveState() names what to play when a state is missing: Bought and Focus lead to Normal,
    // while Locked has an empty id for an answer.
    EXPECT_EQ(ControlNode::stateNormal(), GShopButton::resolveState(CStringId("Bought")));
    EXPECT_EQ(ControlNode::stateNormal(), GShopButton::resolveState(ControlNode::stateFocus()));
    EXPECT_TRUE(GShopButton::resolveState(CStringId("Locked")).isEmpty());
}

TEST_F(MapAndShopButtonsTest, AShopButtonSavesItsUpgradeOnlyWhenItHasOne)
{
    GShopButton* button = show<GShopButton>(shopButton(allLooks));
    ASSERT_NE(nullptr, button);
    CSharedRef<CProperties> none(new CProperties());
    button->getProperties(none.get());
    EXPECT_GT(0, none->indexOf("UpgradeName"));

    // This replaces the scene, so the first button is not touched from here on.
    GShopButton* named = show<GShopButton>(shopButton(allLooks, true, stringProperty("UpgradeName", "Cafe")));
    ASSERT_NE(nullptr, named);
    EXPECT_EQ(CStringId("Cafe"), named->getUpgradeName());
    CSharedRef<CProperties> saved(new CProperties());
    named->getProperties(saved.get());
    EXPECT_EQ(core::stringc("Cafe"), saved->getString("UpgradeName"));
}

} // namespace
} // namespace quorvane
