/*
 * Checks how a slider turns a value into a knob position and how points, drags, keys and step
 * buttons turn back into values. The fixture registers two looks, and showSlider() loads a scene
 * with one slider and shows it. Input then goes through the manager or the helpers, and step()
 * runs before the scene's journal is counted, so that value messages have arrived. The last two
 * tests need no shown scene and cover the range setters, loading and saving. A new slider has the
 * range 0 to 100, the value 50 and a step of 5.
 */
#include "ListTestSupport.h"

#include "engine/core/CProperties.h"

namespace corvado {
namespace controls {
namespace {

// A horizontal track 200 long at x 10 with a knob 50 long, and two step
// buttons to its right; a vertical variant 200 high.
std::string sliderTemplates()
{
    // Only the horizontal look gets these buttons, so tests that click them have to use
    // SliderLook. Both take their own look from the Btn template, which is part of the same
    // string.
    const std::string buttons =
        node("ButtonNode", "NextButton", vectorProperty("Position", 300, 0) + stringProperty("TemplateName", "Btn")) +
        node("ButtonNode", "PrevButton", vectorProperty("Position", 300, 50) + stringProperty("TemplateName", "Btn"));
    return buttonTemplate("Btn", 20) +
           node("BaseNode", "SliderLook", "",
                node("TextNode", "SlidingArea", vectorProperty("Position", 10, 0) + vectorProperty("Bounds", 200, 20)) +
                    node("BaseNode", "Knob", vectorProperty("Bounds", 50, 20)) + buttons) +
           node("BaseNode", "VSliderLook", "",
                node("TextNode", "SlidingArea", vectorProperty("Bounds", 20, 200)) +
                    node("BaseNode", "Knob", vectorProperty("Bounds", 20, 50)));
}

class SliderNodeTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        registerListClasses();
        useTemplates(sliderTemplates());
    }

    // A scene with one slider at 100, 100 built from look.
    SliderNode* showSlider(const char* look = "SliderLook", const std::string& extra = "")
    {
        scene = loadScene(node("SliderNode", "Slider",
                               vectorProperty("Position", 100, 100) + stringProperty("TemplateName", look) + extra));
        show(scene.get());
        SliderNode* made = nodeCast<SliderNode>(childNamed(scene.get(), "Slider"));
        EXPECT_NE(nullptr, made);
        // ASSERT_NE returns from a void function and cannot be used here, so a failed cast is
        // recorded and null is returned. Callers have to assert on the result before using it.
        if (made) {
            EXPECT_NE(nullptr, made->getKnob());
        }
        return made;
    }

    // Keeps the loaded scene alive while a test uses the plain pointer from showSlider(). Another
    // call to showSlider() replaces the scene, so a pointer from an earlier call should not be
    // used after it.
    SceneRef scene;
};

TEST_F(SliderNodeTest, KnobPlacementFollowsValuePageAndKnobType)
{
    SliderNode* slider = showSlider();
    ASSERT_NE(nullptr, slider);
    // For type 0 the knob can travel 200 - 50 = 150, and x is 10 + 150 * value / (100 - page).
    // With page 25, value 75 gives 160 and value 100 gives 210, since the value is limited by the
    // maximum and not by the last page. Type 1 fills: 25 of 100 makes 50 wide. Type 2 sizes the
    // knob by the page: page 1 would be 2 wide and is raised to 25, while page 50 is 100 wide and
    // at value 50 ends exactly at the track's end.
    const struct {
        s32 type;
        f32 page;
        f32 value;
        f32 knobX;
        f32 knobWidth;
    } cases[] = {
        {0, 0.f, 50.f, 10.f + 75.f, 50.f},
        {0, 25.f, 75.f, 10.f + 150.f, 50.f},  // the last page ends the track
        {0, 25.f, 100.f, 10.f + 200.f, 50.f}, // and the maximum goes beyond it
        {0, 100.f, 60.f, 10.f, 50.f},         // a page over the whole range
        {1, 0.f, 25.f, 10.f, 50.f},
        {2, 1.f, 0.f, 10.f, 25.f}, // never thinner than 25
        {2, 50.f, 50.f, 110.f, 100.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " page " << c.page << " value " << c.value);
        // The rows share one slider, and types 1 and 2 change the knob's width, which the type 0
        // placement depends on. Resetting it keeps the rows independent, and the y of 7 would
        // reveal a write to the wrong axis.
        slider->getKnob()->setPosition(core::vector3df(0.f, 7.f, 0.f));
        slider->getKnob()->setBounds(core::vector3df(50.f, 20.f, 0.f));
        slider->setKnobType(c.type);
        slider->setPageSize(c.page);
        slider->setValue(c.value);
        EXPECT_FLOAT_EQ(c.knobX, slider->getKnob()->getPosition().X);
        EXPECT_FLOAT_EQ(7.f, slider->getKnob()->getPosition().Y); // the other axis stays
        EXPECT_FLOAT_EQ(c.knobWidth, slider->getKnob()->getBounds().X);
    }

    // Another knob type leaves the knob where it is.
    slider->setKnobType(7);
    // The track starts at x 10, so a knob still at 3 cannot have been placed by the slider.
    slider->getKnob()->setPosition(core::vector3df(3.f, 0.f, 0.f));
    slider->setValue(90.f);
    EXPECT_FLOAT_EQ(3.f, slider->getKnob()->getPosition().X);
}

TEST_F(SliderNodeTest, ValueFromPointInsideTheTrackOnly)
{
    SliderNode* slider = showSlider();
    ASSERT_NE(nullptr, slider);
    // The track runs from x 110 to 310 and y 100 to 120 on the screen.
    slider->setPageSize(25.f);
    // The page size is 25 here, yet the result is 100 and not 100 - 25 = 75: a point can reach the
    // whole range.
    slider->setValueFromPoint(310, 110);
    EXPECT_FLOAT_EQ(100.f, slider->getValue()); // the far end gives the maximum

    slider->setPageSize(0.f);
    // The knob is centred on the point: (210 - 110 - 25) / 150 is 0.5, hence 50. At x 120 the same
    // sum is negative and is held at the minimum.
    slider->setValueFromPoint(210, 120); // middle, on the lower edge
    EXPECT_FLOAT_EQ(50.f, slider->getValue());
    slider->setValueFromPoint(120, 110); // within half a knob of the start
    EXPECT_FLOAT_EQ(0.f, slider->getValue());

    slider->setValue(30.f);
    // Each point lies one pixel past an edge, while 310 and 120 above still counted as inside. A
    // value of 30 differs from what these points would give if they were accepted.
    const s32 outside[][2] = {{109, 110}, {311, 110}, {200, 99}, {200, 121}};
    for (const auto& point : outside) {
        SCOPED_TRACE(::testing::Message() << point[0] << ", " << point[1]);
        slider->setValueFromPoint(point[0], point[1]);
        EXPECT_FLOAT_EQ(30.f, slider->getValue());
    }
}

TEST_F(SliderNodeTest, PressAndDragReportEachChangeButSetValueDoesNot)
{
    SliderNode* slider = showSlider();
    ASSERT_NE(nullptr, slider);
    // Moves the value away from its default of 50, because the press below lands on 50 and would
    // otherwise change nothing and send no message.
    slider->setValue(10.f);
    step();
    scene->journal.clear();

    CSharedRef<CEvent> down(new CEventLeftButtonDown(210, 110));
    manager->dispatch(EDM_SELF_THEN_CHILDREN, down.get());
    EXPECT_FLOAT_EQ(50.f, slider->getValue());
    // 285 - 110 - 25 = 150 is the full travel, so this is the first x that gives the maximum.
    CSharedRef<CEvent> move(new CEventMouseMove(285, 110));
    manager->dispatch(EDM_SELF_THEN_CHILDREN, move.get());
    EXPECT_FLOAT_EQ(100.f, slider->getValue());
    manager->dispatch(EDM_SELF_THEN_CHILDREN, move.get()); // no change, no message
    CSharedRef<CEvent> up(new CEventLeftButtonUp(285, 110));
    manager->dispatch(EDM_SELF_THEN_CHILDREN, up.get());
    // If the drag were still active, this point would take the value to 0, because 135 - 110 - 25
    // is 0.
    CSharedRef<CEvent> after(new CEventMouseMove(135, 110));
    manager->dispatch(EDM_SELF_THEN_CHILDREN, after.get()); // released: no drag
    EXPECT_FLOAT_EQ(100.f, slider->getValue());
    step();
    // One message comes from the press and one from the first move.
    EXPECT_EQ(2u, scene->count(EET_VALUE_CHANGED));

    // Values set by code send nothing.
    scene->journal.clear();
    slider->setValue(40.f);
    // Without this step the count would be taken too early to show a message that was sent by
    // mistake.
    step();
    EXPECT_EQ(0u, scene->count(EET_VALUE_CHANGED));
}

TEST_F(SliderNodeTest, KeysMoveAlongTheTrackOnly)
{
    SliderNode* horizontal = showSlider();
    ASSERT_NE(nullptr, horizontal);
    // The result tells whether the slider used the key. A key it returns false for stays available
    // to others, such as focus navigation.
    EXPECT_TRUE(pressKey(horizontal, 39));
    EXPECT_FLOAT_EQ(55.f, horizontal->getValue());
    EXPECT_TRUE(pressKey(horizontal, 37));
    EXPECT_FLOAT_EQ(50.f, horizontal->getValue());
    EXPECT_FALSE(pressKey(horizontal, 38)); // Up and Down are for vertical ones
    EXPECT_TRUE(pressKey(horizontal, 35));
    EXPECT_FLOAT_EQ(100.f, horizontal->getValue());
    EXPECT_FALSE(pressKey(horizontal, 39)); // at the end: focus navigation
    EXPECT_TRUE(pressKey(horizontal, 36));
    EXPECT_FLOAT_EQ(0.f, horizontal->getValue());
    step();
    // The four accepted keys gave 55, 50, 100 and 0; the two refused ones must send nothing.
    EXPECT_EQ(4u, scene->count(EET_VALUE_CHANGED));
}

TEST_F(SliderNodeTest, VerticalSliderIgnoresLeftAndRight)
{
    SliderNode* slider = showSlider("VSliderLook");
    ASSERT_NE(nullptr, slider);
    // The direction follows from the track's bounds, here 20 by 200. The key checks below mean
    // nothing if this does not hold, so the test stops here.
    ASSERT_FALSE(slider->isHorizontal());
    EXPECT_FALSE(pressKey(slider, 37));
    EXPECT_FALSE(pressKey(slider, 39));
    EXPECT_FLOAT_EQ(50.f, slider->getValue());
    EXPECT_TRUE(pressKey(slider, 38)); // Up raises the value
    EXPECT_FLOAT_EQ(55.f, slider->getValue());
    EXPECT_TRUE(pressKey(slider, 40));
    EXPECT_FLOAT_EQ(50.f, slider->getValue());
}

TEST_F(SliderNodeTest, StepButtonsChangeTheValueAndLetTheClickRiseOn)
{
    SliderNode* slider = showSlider();
    ASSERT_NE(nullptr, slider);
    step();
    scene->journal.clear();
    BaseNode* next = slider->getNextButton();
    ASSERT_NE(nullptr, next);
    clickOn(next);
    // The click acts after a delay, so several steps are run before the value is read.
    step(5);
    EXPECT_FLOAT_EQ(55.f, slider->getValue());
    EXPECT_EQ(1u, scene->count(EET_VALUE_CHANGED));
    const JournalScene::SEntry* clicked = scene->last(EET_CONTROL_CLICKED_NOTIFY);
    ASSERT_NE(nullptr, clicked);
    // The slider uses the click for its own step but does not swallow it: the scene is still
    // notified, with the button itself as the sender.
    EXPECT_EQ(next, clicked->first);

    clickOn(slider->getPrevButton());
    clickOn(slider->getPrevButton()); // refused while the first is pending
    step(5);
    // Two accepted clicks would have gone from 55 to 45, so 50 shows that one was dropped.
    EXPECT_FLOAT_EQ(50.f, slider->getValue());
}

TEST_F(SliderNodeTest, RangeSettersRefuseAnEmptyRangeAndPullTheValueIn)
{
    CSharedRef<SliderNode> slider(new SliderNode(CContentKey(), nullptr, nullptr));
    // A minimum equal to the maximum already counts as an empty range and is refused, and the same
    // goes for the maximum below.
    slider->setMinValue(100.f); // not below the maximum
    EXPECT_FLOAT_EQ(0.f, slider->getMinValue());
    slider->setMaxValue(0.f); // not above the minimum
    EXPECT_FLOAT_EQ(100.f, slider->getMaxValue());
    slider->setMinValue(60.f);
    // The value was 50 and is lifted to the new minimum.
    EXPECT_FLOAT_EQ(60.f, slider->getValue());
    slider->setMaxValue(70.f);
    slider->setValue(90.f);
    EXPECT_FLOAT_EQ(70.f, slider->getValue());
}

TEST_F(SliderNodeTest, LoadedValueIsClampedAndDefaultsAreNotSaved)
{
    CSharedRef<BaseNode> loaded(loadDocument(
        node("SliderNode", "S", floatProperty("MaxValue", 10.f) + floatProperty("Value", 50.f) +
                                    floatProperty("DeltaValue", 2.f) + intProperty("KnobType", 2))));
    SliderNode* slider = nodeCast<SliderNode>(loaded.get());
    ASSERT_NE(nullptr, slider);
    // The loaded 50 is above the loaded maximum of 10, so it is pulled down to it.
    EXPECT_FLOAT_EQ(10.f, slider->getValue());
    EXPECT_EQ(2, slider->getKnobType());

    CSharedRef<CProperties> bag(new CProperties());
    slider->getProperties(bag.get());
    EXPECT_LT(bag->indexOf("MinValue"), 0);
    EXPECT_FLOAT_EQ(10.f, propertyAsFloat(bag->get("MaxValue")));
    // The clamped value is what gets saved, not the 50 from the document. It is written because 10
    // differs from the default of 50, while MinValue is still at its default and is left out.
    EXPECT_FLOAT_EQ(10.f, propertyAsFloat(bag->get("Value")));
    EXPECT_FLOAT_EQ(2.f, propertyAsFloat(bag->get("DeltaValue")));
    EXPECT_EQ(2, bag->getInt("KnobType"));
}

} // namespace
} // namespace controls
} // namespace corvado
