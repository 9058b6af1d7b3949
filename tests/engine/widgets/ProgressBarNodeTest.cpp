/*
 * Checks the bar control's range rules, its saved properties and the way it shows its value by
 * resizing a knob. The base class cases run without a manager and look at numbers alone. The
 * fixture registers three small templates and makeBar() builds a bar from one of them, so the
 * drawing cases can read the knob straight after a setter. Many expected numbers lean on the state
 * of a new bar, which is a range of 0 to 100 with the value at 50.
 */
#include "engine/widgets/ProgressBarNode.h"

#include "ControlsTestSupport.h"

#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataFloat.h"
#include "engine/core/CPropertyDataInt.h"

using namespace corvado;
using namespace corvado::controls;

namespace {

// A horizontal area 200 x 20 at (10, 5) and a vertical one 20 x 200 at (3, 40),
// each with a knob 30 x 20 at (0, 7).
std::string barTemplate(const char* name, const std::string& areaProperties)
{
    // The knob is a sibling of the area, not its child, so both positions are in the same
    // coordinates. That is why a filled knob is expected at the area's own offset, 10 across or 40
    // down.
    return node("BaseNode", name, "",
                node("BaseNode", "SlidingArea", areaProperties) +
                    node("BaseNode", "Knob", vectorProperty("Position", 0, 7) + vectorProperty("Bounds", 30, 20)));
}

class ProgressBarNodeTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        useTemplates(barTemplate("Across", vectorProperty("Position", 10, 5) + vectorProperty("Bounds", 200, 20)) +
                     barTemplate("Upright", vectorProperty("Position", 3, 40) + vectorProperty("Bounds", 20, 200)) +
                     node("BaseNode", "NoKnob", "", node("BaseNode", "SlidingArea")));
    }

    // The knob type is set before the template name, so it is already in place when the template
    // is built. The build happens within setTemplateName(): callers use getKnob() without running
    // a step first.
    CSharedRef<ProgressBarNode> makeBar(const char* templateName, s32 knobType)
    {
        CSharedRef<ProgressBarNode> bar(new ProgressBarNode(CContentKey(), nullptr, manager.get()));
        bar->setKnobType(knobType);
        bar->setTemplateName(CStringId(templateName));
        return bar;
    }
};

} // namespace

TEST(BaseProgressBarNode, SettersKeepTheValueInsideTheRange)
{
    // The trace prints the operation as a number, so a failing row reads 0 for MIN, 1 for MAX and
    // 2 for VALUE.
    enum EOp { MIN, MAX, VALUE };
    // Each row makes one call on a new bar. A bound that would leave the range empty or reversed
    // is refused, so MIN 100 and MIN 120 both leave 0 to 100. An accepted bound drags the value
    // with it: MIN 60 lifts 50 to 60 and MAX 40 lowers it to 40.
    const struct {
        EOp op;
        f32 argument;
        f32 min, max, value;
    } cases[] = {
        {VALUE, 150.f, 0.f, 100.f, 100.f}, {VALUE, -5.f, 0.f, 100.f, 0.f},  {VALUE, 25.f, 0.f, 100.f, 25.f},
        {MIN, 100.f, 0.f, 100.f, 50.f},    {MIN, 120.f, 0.f, 100.f, 50.f},  {MIN, 60.f, 60.f, 100.f, 60.f},
        {MIN, 20.f, 20.f, 100.f, 50.f},    {MAX, 0.f, 0.f, 100.f, 50.f},    {MAX, -10.f, 0.f, 100.f, 50.f},
        {MAX, 40.f, 0.f, 40.f, 40.f},      {MAX, 300.f, 0.f, 300.f, 50.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.op << " " << c.argument);
        CSharedRef<BaseProgressBarNode> bar(new BaseProgressBarNode(CContentKey(), nullptr, nullptr));
        if (c.op == MIN)
            bar->setMinValue(c.argument);
        else if (c.op == MAX)
            bar->setMaxValue(c.argument);
        else
            bar->setValue(c.argument);
        EXPECT_FLOAT_EQ(c.min, bar->getMinValue());
        EXPECT_FLOAT_EQ(c.max, bar->getMaxValue());
        EXPECT_FLOAT_EQ(c.value, bar->getValue());
    }
}

TEST(BaseProgressBarNode, CannotBeClonedAndSavesOnlyChangedValues)
{
    CSharedRef<BaseProgressBarNode> bar(new BaseProgressBarNode(CContentKey(), nullptr, nullptr));
    // Null is the expected answer here; ProgressBarNode does return a copy, as CopiesAndProperties
    // checks.
    EXPECT_EQ(nullptr, bar->clone(nullptr, nullptr));
    EXPECT_TRUE(bar->isKindOf(ENT_BASE_PROGRESS_BAR_NODE));
    EXPECT_TRUE(bar->isKindOf(ENT_CONTROL_NODE));

    CSharedRef<CProperties> defaults(new CProperties());
    bar->getProperties(defaults.get());
    for (const char* key : {"MinValue", "MaxValue", "Value"})
        EXPECT_LT(defaults->indexOf(key), 0) << key;

    bar->setValue(70.f);
    CSharedRef<CProperties> saved(new CProperties());
    bar->getProperties(saved.get());
    EXPECT_LT(saved->indexOf("MaxValue"), 0);
    // Floats are saved as text with six decimals, and the comparison is on that text.
    EXPECT_EQ(core::stringc("70.000000"), saved->getString("Value"));

    // By name a value of another type counts as 0.
    EXPECT_TRUE(bar->setProperty("Value", CPropertyDataInt::create(90)));
    // The bar stood at 70, so 0 shows that the call did write: an ignored property would leave 70
    // and a converted one would give 90.
    EXPECT_FLOAT_EQ(0.f, bar->getValue());
}

TEST_F(ProgressBarNodeTest, FillBarStretchesTheKnobAlongTheLongerSide)
{
    CSharedRef<ProgressBarNode> across = makeBar("Across", ProgressBarNode::fillKnobType);
    ASSERT_NE(nullptr, across->getKnob());
    across->setValue(25.f);
    // 25 is a quarter of the range, so the width is 200 * 0.25 = 50. The height of 20 and the y of
    // 7 below are the knob's own, as the short axis is not touched.
    EXPECT_TRUE(across->getKnob()->getBounds().equals(core::vector3df(50.f, 20.f, 0.f)));
    EXPECT_TRUE(across->getKnob()->getPosition().equals(core::vector3df(10.f, 7.f, 0.f)));
    // Brought up to date at once, even where its position stays: a sprite
    // knob lays its picture out for the new bounds then.
    EXPECT_FALSE(across->getKnob()->isTransformDirty());

    CSharedRef<ProgressBarNode> upright = makeBar("Upright", ProgressBarNode::fillKnobType);
    // The fill is measured from the minimum, not from zero: in -100 to 100 the value 0 is halfway,
    // which gives a height of 200 * 0.5 = 100.
    upright->setMinValue(-100.f);
    upright->setValue(0.f);
    EXPECT_TRUE(upright->getKnob()->getBounds().equals(core::vector3df(30.f, 100.f, 0.f)));
    EXPECT_TRUE(upright->getKnob()->getPosition().equals(core::vector3df(0.f, 40.f, 0.f)));

    // Any other knob type leaves the knob alone.
    CSharedRef<ProgressBarNode> still = makeBar("Across", 0);
    // With the fill type this value would make the knob 160 wide, so an unchanged 30 is a real
    // check.
    still->setValue(80.f);
    EXPECT_TRUE(still->getKnob()->getBounds().equals(core::vector3df(30.f, 20.f, 0.f)));
    EXPECT_TRUE(still->getKnob()->getPosition().equals(core::vector3df(0.f, 7.f, 0.f)));

    // Without a knob nothing is drawn, but the value is kept.
    CSharedRef<ProgressBarNode> partial = makeBar("NoKnob", ProgressBarNode::fillKnobType);
    partial->setValue(10.f);
    EXPECT_EQ(nullptr, partial->getKnob());
    EXPECT_FLOAT_EQ(10.f, partial->getValue());
}

TEST_F(ProgressBarNodeTest, LoadedValuesNeverDrawPastTheArea)
{
    // Loading keeps ranges that the setters would refuse. Through the setters the last row would
    // end as 0 to 20 with the value at 20, a full bar 200 wide, while the loaded 80 to 20 has to
    // draw a width of 0.
    const struct {
        f32 min, max, value;
        f32 knobWidth;
    } cases[] = {
        {0.f, 100.f, 150.f, 200.f}, // a Value above MaxValue fills the area, no more
        {0.f, 100.f, -40.f, 0.f},
        {50.f, 50.f, 50.f, 0.f},    // an empty range draws an empty bar
        {80.f, 20.f, 50.f, 0.f},    // so does a reversed one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max << " " << c.value);
        CSharedRef<ProgressBarNode> bar(new ProgressBarNode(CContentKey(), nullptr, manager.get()));
        CSharedRef<CProperties> bag(new CProperties());
        bag->addFloat("Value", c.value);
        bag->addFloat("MaxValue", c.max);
        bag->addFloat("MinValue", c.min);
        bag->addInt("KnobType", ProgressBarNode::fillKnobType);
        bar->setProperties(bag.get());
        // As on scene activation: the template is built over the loaded values.
        bar->setTemplateName(CStringId("Across"));
        ASSERT_NE(nullptr, bar->getKnob());
        EXPECT_FLOAT_EQ(c.knobWidth, bar->getKnob()->getBounds().X);
        // An empty range would make a plain division 0 / 0, and a NaN result fails both of these
        // comparisons.
        EXPECT_GE(bar->getFraction(), 0.f);
        EXPECT_LE(bar->getFraction(), 1.f);
    }
}

TEST_F(ProgressBarNodeTest, CopiesAndProperties)
{
    CSharedRef<ProgressBarNode> bar(new ProgressBarNode(CContentKey(), nullptr, nullptr));
    bar->setMaxValue(10.f);
    bar->setValue(4.f);
    bar->setKnobType(ProgressBarNode::fillKnobType);
    CSharedRef<CProperties> saved(new CProperties());
    bar->getProperties(saved.get());
    // The literal 1 pins down the stored number, because changing the constant would change what
    // existing saved properties mean.
    EXPECT_EQ(1, saved->getInt("KnobType"));
    EXPECT_EQ(core::stringc("10.000000"), saved->getString("MaxValue"));

    CSharedRef<BaseNode> clone(bar->clone(nullptr, nullptr));
    // This is a plain pointer into the node held by clone, so it must not outlive that reference.
    ProgressBarNode* copy = nodeCast<ProgressBarNode>(clone.get());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(ProgressBarNode::fillKnobType, copy->getKnobType());
    EXPECT_FLOAT_EQ(10.f, copy->getMaxValue());
    EXPECT_FLOAT_EQ(4.f, copy->getValue());
    EXPECT_TRUE(copy->setProperty("KnobType", CPropertyDataFloat::create(1.f)));
    // The copy held 1 before, so 0 shows that a float is accepted but read as 0, the same rule as
    // for Value.
    EXPECT_EQ(0, copy->getKnobType());
}
