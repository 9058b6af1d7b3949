/*
 * Covers two animators that act at one moment instead of over a span of time: SetProps writes a
 * bag of values into its target node, and SetStates plays named states on a node's children. Most
 * tests read a State from XML, attach it to a recording node and compare the journal of messages,
 * whose order shows when each animator acted. Others call setTime directly, where the second
 * argument decides whether anything is applied. Clocks move only through explicit update calls.
 */
#include "StateTestSupport.h"

#include "engine/core/CProperties.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/SetProps.h"
#include "engine/core/SetStates.h"

#include <gtest/gtest.h>

using namespace corvado;
using namespace corvado::fakes;

namespace {

// A state named "S" whose content is given, owned by node.
CSharedRef<State> addStateTo(BaseNode* node, const std::string& content, const char* name = "S")
{
    CSharedRef<State> state = readState(std::string("<State Name=\"") + name + "\">" + content + "</State>");
    EXPECT_TRUE(state);
    // EXPECT_TRUE records a failure but does not leave the function, so a State that could not be
    // read still has to be kept away from the dereference.
    if (state) {
        EXPECT_TRUE(node->addState(state.get()));
    }
    return state;
}

// Members are destroyed in reverse order: the node's reference goes first, then the clock it was
// given, then the journal it writes to through a raw pointer. Keep this order when adding members.
class SetPropsTest : public ::testing::Test {
protected:
    Journal journal;
    CSharedRef<CTimersManager> clock{new CTimersManager()};
    RecordingRef node = makeRecordingNode("N", &journal);

    void SetUp() override { node->setStateClock(clock.get()); }
};

TEST_F(SetPropsTest, AssignsTheValuesTheTargetHasAndIgnoresTheRest)
{
    // The float has no matching property on the node and stands between two entries that do, so
    // the test also shows that an unmatched entry does not stop the ones after it.
    addStateTo(node.get(), "<StartAnimator Type=\"SetProps\"><bool Name=\"Visible\" Value=\"false\"/>"
                           "<float Name=\"Nonexistent\" Value=\"3\"/><color Name=\"TintColor\" Value=\"80ffffff\"/>"
                           "</StartAnimator>");
    node->setState(CStringId("S"), nullptr);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(0x80ffffffu, node->getTintColor().color);
    // Both messages arrive within setState. The State has no main animator, so nothing holds the
    // run open until a clock tick.
    EXPECT_EQ((Journal{"N 66 S", "N 67 S"}), journal);
}

TEST_F(SetPropsTest, ActsOnlyWhenApplied)
{
    SetProps props;
    props.getPropertyBag()->setBool("Visible", false);
    props.setTarget(node.get());
    // The same time is passed twice and only the flag differs, so it is the flag, not the time,
    // that makes the values reach the node.
    props.setTime(500, false);
    EXPECT_TRUE(node->isVisible());
    props.setTime(500, true);
    EXPECT_FALSE(node->isVisible());
    props.setTarget(nullptr);
    // Time reads 0 although 500 was passed twice, and the duration is 0 as well: the animator has
    // no length of its own.
    EXPECT_EQ(0, props.getTime());
    EXPECT_EQ(0, props.getDuration());
}

// The node's drawn version changes only where a value it sets differs from
// the node's: setting what a node shows already leaves its frame as it was.
TEST_F(SetPropsTest, ValuesTheNodeHasAlreadyLeaveItsDrawingAsItWas)
{
    const struct {
        const char* what;
        bool visible;
        u32 tint;
        bool changes;
    } cases[] = {
        {"the values it has", true, 0xffffffffu, false},
        {"another visibility", false, 0xffffffffu, true},
        {"another tint", true, 0x80ffffffu, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The node is shared by all rows, so each round first restores the values of the first
        // row. Every later row then differs from the node in exactly one value.
        node->setVisible(true);
        node->setTintColor(video::SColor(0xffffffffu));
        SetProps props;
        props.getPropertyBag()->setBool("Visible", c.visible);
        props.getPropertyBag()->addColor("TintColor", video::SColor(c.tint));
        props.setTarget(node.get());
        // Read after the reset above, which may itself move the version, so that the setTime call
        // is the only thing between the two readings.
        const u64 before = node->getDrawnVersion();
        props.setTime(0, true);
        EXPECT_EQ(c.changes, node->getDrawnVersion() != before);
        EXPECT_EQ(c.visible, node->isVisible());
    }
}

TEST_F(SetPropsTest, AsAMainAnimatorItActsAtOnceAndTheStateNeverEndsByItself)
{
    CSharedRef<State> state =
        addStateTo(node.get(), "<Animator Type=\"SetProps\"><bool Name=\"Visible\" Value=\"false\"/></Animator>");
    node->setState(CStringId("S"), nullptr);
    EXPECT_FALSE(node->isVisible());
    // The values are already applied here, yet the animator is still registered with the clock, as
    // main animators are.
    EXPECT_EQ(clock.get(), state->getAnimator(0)->getManager());
    clock->update(20);
    // Its callback is dropped at the first tick without a report.
    EXPECT_EQ(nullptr, state->getAnimator(0)->getManager());
    clock->update(1000);
    EXPECT_EQ((Journal{"N 66 S"}), journal);
    EXPECT_TRUE(state->isRunning());
    // The animator never reported, so no amount of ticking closed the run. Only this call does,
    // which is why the end message is marked as interrupted.
    node->stopState(CStringId("S"), false);
    EXPECT_EQ((Journal{"N 66 S", "N 67 S interrupted"}), journal);
}

TEST_F(SetPropsTest, BagChangedAfterBindingIsMappedAgain)
{
    SetProps props;
    CProperties* bag = props.getPropertyBag();
    bag->setBool("Visible", false);
    props.setTarget(node.get());
    // Grown past the mapping made when the target was bound.
    bag->setInt("Unknown", 4);
    bag->setString("Name", "Renamed");
    // One entry was in the bag at setTarget and three are in it now. The rename shows that entries
    // added after binding reach the node, even past one it does not know.
    props.setTime(0, true);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(CStringId("Renamed"), node->getName());

    // Same number of entries, other names.
    bag->clear();
    bag->setBool("CanBeHit", false);
    bag->setInt("Unknown", 4);
    bag->setString("Name", "Again");
    // The first slot held Visible before and holds CanBeHit now, both false. A mapping kept
    // because the count is still three would hide the node, which shows only if it is visible
    // beforehand.
    node->setVisible(true);
    props.setTime(0, true);
    EXPECT_TRUE(node->isVisible());
    EXPECT_FALSE(node->getCanBeHit());
    EXPECT_EQ(CStringId("Again"), node->getName());
}

TEST_F(SetPropsTest, WritesItsValuesWithoutAPropertiesElementAndReadsThemBack)
{
    CSharedRef<State> first = readState("<State Name=\"S\"><EndAnimator Type=\"SetProps\" Name=\"P\">"
                                        "<bool Name=\"Visible\" Value=\"false\"/>"
                                        "<color Name=\"TintColor\" Value=\"80ffffff\"/></EndAnimator></State>");
    ASSERT_TRUE(first);
    const std::string written = writeState(first.get());
    // The values sit directly under the animator element, in the form the reader accepted above.
    EXPECT_EQ(std::string::npos, written.find("Properties")) << written;
    EXPECT_NE(std::string::npos, written.find("<EndAnimator Type=\"SetProps\" Name=\"P\">")) << written;
    CSharedRef<State> second = readState(written);
    ASSERT_TRUE(second);
    // Comparing two written texts leaves out differences of spacing between the source literal and
    // the writer, while a value lost in reading would still show.
    EXPECT_EQ(written, writeState(second.get()));
    auto* props = static_cast<SetProps*>(second->getAnimator(0, ESAL_END));
    EXPECT_EQ(2u, props->getPropertyBag()->getCount());

    CSharedRef<Base> copy(props->clone(nullptr, nullptr));
    auto* cloned = static_cast<SetProps*>(copy.get());
    EXPECT_EQ(CStringId("P"), cloned->getName());
    // With a shared bag, editing the copy's values would change the original's too.
    EXPECT_NE(props->getPropertyBag(), cloned->getPropertyBag());
    EXPECT_EQ(2u, cloned->getPropertyBag()->getCount());
}

// Builds a parent P with the children C, B and A, in that order, and a second A one level deeper.
// Each child and the grandchild has an empty state Pressed, which starts and ends in one go when
// played.
class SetStatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Not in the order the lists below name them.
        for (const char* name : {"C", "B", "A"})
            children.push_back(makeRecordingNode(name, &journal, parent.get()));
        // Index 1 is B, because the children were created as C, B, A.
        grandchild = makeRecordingNode("A", &journal, children[1].get());
        for (RecordingRef& child : children)
            addStateTo(child.get(), "", "Pressed");
        // Without this state the grandchild would stay silent even if it were picked by mistake,
        // and the journal could not tell.
        addStateTo(grandchild.get(), "", "Pressed");
    }

    Journal journal;
    RecordingRef parent = makeRecordingNode("P", &journal);
    std::vector<RecordingRef> children;
    RecordingRef grandchild;
};

TEST_F(SetStatesTest, ChildrenListIsSplitTrimmedAndFollowedInOrder)
{
    // The list splits into A, B, an empty piece and C; the empty piece is dropped and blanks are
    // trimmed. The second and third entries have no name to play and are left out whole, so one
    // setting remains.
    CSharedRef<State> state = addStateTo(parent.get(), "<StartAnimator Type=\"SetStates\">"
                                                       "<State Name=\"Pressed\" Children=\"A; B;;C \"/>"
                                                       "<State Children=\"A\"/><State Name=\"\" Children=\"B\"/>"
                                                       "</StartAnimator>");
    auto* setStates = static_cast<SetStates*>(state->getAnimator(0, ESAL_START));
    ASSERT_EQ(1u, setStates->getStateSettings().size());
    const core::array<CStringId>& names = setStates->getStateSettings()[0].children;
    ASSERT_EQ(3u, names.size());
    EXPECT_EQ(CStringId("A"), names[0]);
    EXPECT_EQ(CStringId("B"), names[1]);
    EXPECT_EQ(CStringId("C"), names[2]);

    journal.clear();
    // The animator is applied without starting S, so the journal holds no messages about S itself.
    setStates->setTime(0, true);
    // Direct children only: the grandchild named A stays out.
    EXPECT_EQ((Journal{"A 66 Pressed", "A 67 Pressed", "P 70 A:Pressed", "B 66 Pressed", "B 67 Pressed",
                       "P 70 B:Pressed", "C 66 Pressed", "C 67 Pressed", "P 70 C:Pressed"}),
              journal);
}

TEST_F(SetStatesTest, EmptyChildrenListPlaysTheStateOnAllChildren)
{
    CSharedRef<State> state = addStateTo(
        parent.get(), "<EndAnimator Type=\"SetStates\"><State Name=\"Pressed\" Children=\"\"/></EndAnimator>");
    journal.clear();
    state->getAnimator(0, ESAL_END)->setTime(0, true);
    // With no list to follow, the children play in the order they were added: C, B, A. The two
    // messages in which P names itself enclose all of theirs.
    EXPECT_EQ((Journal{"P 72 P:Pressed", "C 66 Pressed", "C 67 Pressed", "P 70 C:Pressed", "B 66 Pressed",
                       "B 67 Pressed", "P 70 B:Pressed", "A 66 Pressed", "A 67 Pressed", "P 70 A:Pressed",
                       "P 74 P:Pressed"}),
              journal);
}

TEST_F(SetStatesTest, NamesWithoutAChildAreSkipped)
{
    CSharedRef<State> state = addStateTo(
        parent.get(), "<Animator Type=\"SetStates\"><State Name=\"Pressed\" Children=\"Z;B\"/></Animator>");
    journal.clear();
    CSharedRef<CTimersManager> clock(new CTimersManager());
    // A run without a clock ends inside start, so S could not stay open for the check below.
    parent->setStateClock(clock.get());
    parent->setState(CStringId("S"), nullptr);
    // Z matches no child and leaves no trace, and B after it is still played. There is no end
    // message for S.
    EXPECT_EQ((Journal{"P 66 S", "B 66 Pressed", "B 67 Pressed", "P 70 B:Pressed"}), journal);
    // A main SetStates never reports: S stays open.
    clock->update(100);
    EXPECT_TRUE(state->isRunning());
}

TEST_F(SetStatesTest, WritesEveryEntryAndReadsItBack)
{
    CSharedRef<State> first = readState("<State Name=\"S\"><EndAnimator Type=\"SetStates\" Name=\"X\">"
                                        "<State Name=\"Pressed\" Children=\" A ;B\"/><State Name=\"Glow\"/>"
                                        "</EndAnimator></State>");
    ASSERT_TRUE(first);
    const std::string written = writeState(first.get());
    EXPECT_NE(std::string::npos, written.find("<State Name=\"Pressed\" Children=\"A;B\" />")) << written;
    // A missing Children attribute is written as an empty one; both stand for an empty list, which
    // plays on all children.
    EXPECT_NE(std::string::npos, written.find("<State Name=\"Glow\" Children=\"\" />")) << written;
    CSharedRef<State> second = readState(written);
    ASSERT_TRUE(second);
    EXPECT_EQ(written, writeState(second.get()));

    CSharedRef<Base> copy(second->getAnimator(0, ESAL_END)->clone(nullptr, nullptr));
    auto* cloned = static_cast<SetStates*>(copy.get());
    EXPECT_EQ(CStringId("X"), cloned->getName());
    EXPECT_EQ(2u, cloned->getStateSettings().size());
}

} // namespace
