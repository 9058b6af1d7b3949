/*
 * Checks how CheckBoxNode turns its checked, enabled, focused and hovered flags into a state name,
 * and how clicks and properties change the checked flag. The state tests load a box with two
 * marker children, one with the full set of states and one with a few, and read which state each
 * child plays. The click test runs a templated box in a scene and counts the messages in its
 * journal.
 */
#include "engine/widgets/CheckBoxNode.h"

#include "ControlsTestSupport.h"

#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataInt.h"

using namespace corvado;
using namespace corvado::controls;

namespace {

// Names are built as Normal or Focus, then an optional Check, then nothing, Disable, Hover or
// KillHover: 2 * 2 * 4 = 16.
const char* const allStates[] = {
    "Normal",           "Focus",           "NormalDisable",        "FocusDisable",
    "NormalHover",      "FocusHover",      "NormalKillHover",      "FocusKillHover",
    "NormalCheck",      "FocusCheck",      "NormalCheckDisable",   "FocusCheckDisable",
    "NormalCheckHover", "FocusCheckHover", "NormalCheckKillHover", "FocusCheckKillHover",
};

// A child that has every visual state, and one that has only Normal, Focus,
// NormalHover and NormalCheck; each state lasts long enough to stay current.
std::string markChildren()
{
    std::string every;
    for (const char* name : allStates)
        every += timedState(name, 100000);
    const std::string few = timedState("Normal", 100000) + timedState("Focus", 100000) +
                            timedState("NormalHover", 100000) + timedState("NormalCheck", 100000);
    return node("BaseNode", "Every", "", states(every)) + node("BaseNode", "Few", "", states(few));
}

class CheckBoxNodeTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        useTemplates(buttonTemplate("PlainButton", 60));
    }
};

} // namespace

TEST_F(CheckBoxNodeTest, ConditionsSelectTheCheckStateAndMissingStatesFallBack)
{
    CSharedRef<CheckBoxNode> box(
        nodeCast<CheckBoxNode>(loadDocument(node("CheckBoxNode", "Box", "", markChildren()))));
    ASSERT_TRUE(box);
    CSharedRef<CTimersManager> clock(new CTimersManager());
    // The box is loaded outside a scene, so the test supplies the clock its states run on.
    box->setStateClock(clock.get());
    BaseNode* every = childNamed(box.get(), "Every");
    BaseNode* few = childNamed(box.get(), "Few");

    // A disabled box shows Disable even while hovered. For the child with few states, Check
    // outlasts the rest: FocusCheckHover ends at NormalCheck, not NormalHover. Unchecked,
    // FocusHover gives up the focus and ends at NormalHover.
    const struct {
        bool checked, enabled, focused, hovered;
        const char* state;
        const char* fewState; // what the child with few states plays instead
    } cases[] = {
        {true, true, true, true, "FocusCheckHover", "NormalCheck"},
        {true, true, true, false, "FocusCheck", "NormalCheck"},
        {true, true, false, true, "NormalCheckHover", "NormalCheck"},
        {true, true, false, false, "NormalCheck", "NormalCheck"},
        {true, false, true, true, "FocusCheckDisable", "NormalCheck"},
        {true, false, false, false, "NormalCheckDisable", "NormalCheck"},
        {false, true, true, true, "FocusHover", "NormalHover"},
        {false, true, true, false, "Focus", "Focus"},
        {false, true, false, true, "NormalHover", "NormalHover"},
        {false, true, false, false, "Normal", "Normal"},
        {false, false, true, false, "FocusDisable", "Normal"},
        {false, false, false, true, "NormalDisable", "Normal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // The order matters. The box is enabled first so that a disabled row does not affect the
        // next one, and focus is set after hover because hovering would turn it on again. The
        // second row differs from the first only in hover, yet expects FocusCheck and not
        // FocusCheckKillHover, so a setter after setHovered has to choose the state anew even when
        // its value stays the same.
        box->setEnabled(true);
        box->setHovered(c.hovered); // hovering also focuses a check box
        box->setFocused(c.focused);
        box->setEnabled(c.enabled);
        box->setChecked(c.checked);
        EXPECT_EQ(c.state, stateName(every));
        EXPECT_EQ(c.fewState, stateName(few));
    }
}

TEST_F(CheckBoxNodeTest, HoverChangesPlayTheKillHoverCheckStates)
{
    CSharedRef<CheckBoxNode> box(
        nodeCast<CheckBoxNode>(loadDocument(node("CheckBoxNode", "Box", "", markChildren()))));
    ASSERT_TRUE(box);
    CSharedRef<CTimersManager> clock(new CTimersManager());
    box->setStateClock(clock.get());
    BaseNode* every = childNamed(box.get(), "Every");
    BaseNode* few = childNamed(box.get(), "Few");

    box->setChecked(true);
    box->setHovered(true);
    // Focus was not set here; it came with the hover, and it stays when the hover ends, hence
    // FocusCheckKillHover next.
    EXPECT_EQ("FocusCheckHover", stateName(every));
    box->setHovered(false);
    EXPECT_EQ("FocusCheckKillHover", stateName(every));
    // FocusCheckKillHover, FocusCheck, NormalCheck.
    EXPECT_EQ("NormalCheck", stateName(few));
    box->setFocused(false);
    // Losing the focus replaces the KillHover state at once, although that state has not run out.
    EXPECT_EQ("NormalCheck", stateName(every));

    // Hovering still focuses a disabled box, but shows no hover.
    box->setEnabled(false);
    box->setHovered(true);
    EXPECT_EQ("FocusCheckDisable", stateName(every));
}

TEST_F(CheckBoxNodeTest, ClickTogglesAndPostsValueChangedOnlyOncePerFinishedPress)
{
    SceneRef scene = loadScene(node("CheckBoxNode", "Sound",
                                    vectorProperty("Position", 300, 200) + vectorProperty("Bounds", 100, 40) +
                                        stringProperty("TemplateName", "PlainButton")));
    show(scene.get());
    CheckBoxNode* box = nodeCast<CheckBoxNode>(childNamed(scene.get(), "Sound"));
    ASSERT_NE(nullptr, box);
    scene->journal.clear();

    clickOn(box);
    // The flag flips with the click itself, before any step; only the messages wait for the queue.
    EXPECT_TRUE(box->isChecked());
    // Again while the first press still plays: refused.
    clickOn(box);
    EXPECT_TRUE(box->isChecked());
    step();
    EXPECT_EQ(1u, scene->count(EET_CONTROL_CLICK_NOTIFY));
    ASSERT_EQ(1u, scene->count(EET_VALUE_CHANGED));
    EXPECT_EQ(box, scene->last(EET_VALUE_CHANGED)->first);

    // With the step before, 110 ms have passed. The 60 ms press is over, so the box accepts clicks
    // again.
    step(10);
    EXPECT_EQ(1u, scene->count(EET_CONTROL_CLICKED_NOTIFY));
    clickOn(box);
    step();
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(2u, scene->count(EET_VALUE_CHANGED));

    // Set by code: shown, but nobody is told.
    box->setChecked(true);
    // Gives a message time to arrive, so the unchanged count means none was posted.
    step(10);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(2u, scene->count(EET_VALUE_CHANGED));
}

TEST_F(CheckBoxNodeTest, FlagIsSavedWhenSetAndCopied)
{
    CSharedRef<CheckBoxNode> box(new CheckBoxNode(CContentKey(), nullptr, nullptr));
    EXPECT_TRUE(box->isFocusOnHover());
    CSharedRef<CProperties> empty(new CProperties());
    box->getProperties(empty.get());
    // An unchecked box writes no IsChecked, so a missing entry stands for false.
    EXPECT_LT(empty->indexOf("IsChecked"), 0);

    CSharedRef<CProperties> loaded(new CProperties());
    loaded->addBool("IsChecked", true);
    box->setProperties(loaded.get());
    EXPECT_TRUE(box->isChecked());
    CSharedRef<CProperties> saved(new CProperties());
    box->getProperties(saved.get());
    EXPECT_TRUE(saved->getBool("IsChecked"));

    // A value of another type counts as false.
    EXPECT_TRUE(box->setProperty("IsChecked", CPropertyDataInt::create(1)));
    EXPECT_FALSE(box->isChecked());

    box->setChecked(true);
    CSharedRef<CheckBoxNode> copy(new CheckBoxNode(CContentKey(), nullptr, nullptr));
    copy->copyFrom(box.get(), nullptr);
    EXPECT_TRUE(copy->isChecked());
    EXPECT_TRUE(copy->isKindOf(ENT_BUTTON_NODE));

    CSharedRef<CheckBoxNode> unmanaged(new CheckBoxNode(CContentKey(), nullptr, nullptr));
    unmanaged->setTemplateName(CStringId("PlainButton"));
    EXPECT_EQ(nullptr, unmanaged->getTemplateRoot());
}
