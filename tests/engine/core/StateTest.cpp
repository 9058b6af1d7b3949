/*
 * Follows a State through its run: it tells its owner that it started, applies the start
 * animators, hands the main ones to a clock, and ends when the last of them has reported or when
 * stop is called. The end animators belong only to some endings, and several tests pin down which.
 * The fixture tests start a State directly and step the clock by hand, reading the outcome from
 * the journal and from the node's tint and visibility. The remaining tests cover reading and
 * writing XML and a State without an owner.
 */
#include "StateTestSupport.h"

#include "engine/core/CPropertyDataString.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/KeyFrame.h"
#include "engine/core/SetProps.h"

#include <gtest/gtest.h>

using namespace corvado;
using namespace corvado::fakes;

namespace {

// A KeyFrame element that runs ms milliseconds on TintColor and is named name.
std::string keyFrameOf(u32 ms, const char* name = "", const char* lastAttributes = "")
{
    // The tint goes from 00000000 at time 0 to 000000ff at ms, so its value tells which key frame
    // was shown. lastAttributes lands in the second KeyFrame element, where the looping test puts
    // its g attribute.
    return std::string("<Animator Type=\"KeyFrame\" Name=\"") + name +
           "\"><Properties><color Name=\"TintColor\" Value=\"0\"/></Properties>"
           "<KeyFrame t=\"0\" Value0=\"00000000\"/><KeyFrame t=\"" +
           std::to_string(ms) + "\" i=\"0\" Value0=\"000000ff\" " + lastAttributes + "/></Animator>";
}

// Start: hides the node. End: tints it.
const char* const startHides =
    "<StartAnimator Type=\"SetProps\"><bool Name=\"Visible\" Value=\"false\"/></StartAnimator>";
const char* const endTints =
    "<EndAnimator Type=\"SetProps\"><color Name=\"TintColor\" Value=\"80ffffff\"/></EndAnimator>";

// The State is run directly (not through the node's setState), so the node
// only watches: its onStateEnded ignores a State that is not its current one.
class StateTest : public ::testing::Test {
protected:
    // The ASSERT here leaves only this helper, not the calling test. Loading again replaces the
    // fixture's reference to the former State.
    void load(const std::string& content, const char* name = "Normal")
    {
        state = readState(std::string("<State Name=\"") + name + "\">" + content + "</State>");
        ASSERT_TRUE(state);
        // The owner receives the messages and is the target of the animators. The State is not
        // added to the node's own list.
        state->setOwner(node.get());
    }
    // One tick is 20 ms, so 5 ticks complete an animator of 100 ms.
    void tick(u32 times = 1)
    {
        for (u32 i = 0; i < times; ++i)
            clock->update(20);
    }
    // Only endTints produces this value: the key frames stay between 00000000 and 000000ff, and
    // the tests themselves set opaque colours.
    bool endApplied() const { return node->getTintColor().color == 0x80ffffffu; }

    Journal journal;
    CSharedRef<CTimersManager> clock{new CTimersManager()};
    RecordingRef node = makeRecordingNode("N", &journal);
    CSharedRef<State> state;
};

TEST_F(StateTest, WithoutMainAnimatorsTheRunEndsWithinStart)
{
    for (CTimersManager* used : {clock.get(), static_cast<CTimersManager*>(nullptr)}) {
        SCOPED_TRACE(used ? "with a clock" : "without a clock");
        journal.clear();
        // The first round has hidden the node, so it must be shown again for the second round to
        // prove anything.
        node->setVisible(true);
        load(std::string(startHides) + endTints);
        state->start(used);
        EXPECT_EQ((Journal{"N 66 Normal", "N 67 Normal"}), journal);
        EXPECT_FALSE(node->isVisible());
        // A run that ends within start leaves the end animators out, while the start animators
        // have been applied.
        EXPECT_FALSE(endApplied());
        EXPECT_FALSE(state->isRunning());
    }
}

TEST_F(StateTest, WithoutAClockAnimatorsStayAtTheirStart)
{
    load(keyFrameOf(100));
    // Starts from white so that the zero below can only come from the first key frame.
    node->setTintColor(video::SColor(0xffffffff));
    state->start(nullptr);
    EXPECT_EQ((Journal{"N 66 Normal", "N 67 Normal"}), journal);
    EXPECT_EQ(0u, node->getTintColor().color);
    EXPECT_EQ(nullptr, state->getAnimator(0)->getManager());
}

TEST_F(StateTest, EndsWhenTheLastMainAnimatorReports)
{
    load(keyFrameOf(100, "Short") + keyFrameOf(300, "Long") + endTints);
    state->start(clock.get());
    EXPECT_EQ(2u, state->getPendingAnimators());
    // 100 ms: Short is done and reports, and the pending count drops from 2 to 1. The run stays
    // open for Long.
    tick(5);
    EXPECT_EQ((Journal{"N 66 Normal", "N 65 end"}), journal);
    EXPECT_EQ(1u, state->getPendingAnimators());
    // 14 ticks in all make 280 ms, just short of Long's 300, so nothing new may arrive. The 15th
    // tick below completes it.
    tick(9);
    EXPECT_EQ(2u, journal.size());
    tick(1);
    EXPECT_EQ((Journal{"N 66 Normal", "N 65 end", "N 65 end", "N 67 Normal"}), journal);
    EXPECT_TRUE(endApplied());
}

TEST_F(StateTest, StopInterruptsOnceAndAppliesTheEndAnimatorsOnce)
{
    load(keyFrameOf(100) + endTints);
    state->start(clock.get());
    tick(2);
    state->stop(false);
    // The stopped animator sends no end message of its own. Only the State reports, and it marks
    // the run as interrupted.
    EXPECT_EQ((Journal{"N 66 Normal", "N 67 Normal interrupted"}), journal);
    EXPECT_TRUE(endApplied());
    EXPECT_EQ(nullptr, state->getAnimator(0)->getManager());

    // Overwrites the tint that the end animators set, so that applying them a second time would be
    // visible.
    node->setTintColor(video::SColor(0xff000000));
    state->stop(false);
    EXPECT_EQ(2u, journal.size());
    EXPECT_EQ(0xff000000u, node->getTintColor().color);
}

TEST_F(StateTest, StopWithJumpShowsTheLastKeyFrames)
{
    load(keyFrameOf(100));
    state->start(clock.get());
    tick(1);
    // Only 20 of the 100 ms have passed, so the final colour comes from the jump. The State has no
    // end animators that could cover it.
    state->stop(true);
    EXPECT_EQ(0xffu, node->getTintColor().color);
}

TEST_F(StateTest, MessagesCarryTheReportedId)
{
    load("");
    // The second argument takes the place of the State's name in both messages. The plain start
    // further down shows that it does not carry over to the next run.
    state->start(clock.get(), CStringId("Focus"));
    EXPECT_EQ((Journal{"N 66 Focus", "N 67 Focus"}), journal);
    EXPECT_EQ(CStringId("Focus"), state->getReportedId());
    journal.clear();
    state->start(clock.get());
    EXPECT_EQ((Journal{"N 66 Normal", "N 67 Normal"}), journal);
}

TEST_F(StateTest, LoopingAnimatorEndsTheRunWithoutTheEndAnimators)
{
    load(keyFrameOf(100, "Loop", "g=\"0\"") + endTints);
    state->start(clock.get());
    tick(5);
    // The first loop report counts as the animator's end and closes the run, but the animator
    // keeps its place on the clock and goes on.
    EXPECT_EQ((Journal{"N 66 Normal", "N 65 loop", "N 67 Normal"}), journal);
    EXPECT_FALSE(endApplied());
    EXPECT_EQ(clock.get(), state->getAnimator(0)->getManager());
    // Another 200 ms, two more passes, must add no message because the run is already closed.
    tick(10);
    EXPECT_EQ(3u, journal.size());
    // Stopping the finished run applies what the loop left out, with no report.
    state->stop(false);
    EXPECT_TRUE(endApplied());
    EXPECT_EQ(3u, journal.size());
}

TEST_F(StateTest, StateNeverStartedAppliesNothingWhenStopped)
{
    load(endTints);
    // Unlike a run finished by a loop, a State that never ran has no end animators outstanding, so
    // stop does nothing.
    state->stop(false);
    EXPECT_FALSE(endApplied());
    EXPECT_TRUE(journal.empty());
}

TEST_F(StateTest, StopFromTheStartedHandlerCancelsTheRestOfTheStart)
{
    load(std::string(startHides) + keyFrameOf(100));
    // The handler stops the State from inside its own start call. It returns false so that the
    // node still handles the message in the usual way.
    node->onMessage = [this](CEvent* msg) {
        if (msg->getType() == EET_STATE_STARTED)
            state->stop(false);
        return false;
    };
    state->start(clock.get());
    EXPECT_EQ((Journal{"N 66 Normal"}), journal);
    // Still visible, so the started message goes out before the start animators are applied, and
    // start must check after sending it whether the run still stands.
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(nullptr, state->getAnimator(0)->getManager());
    // 200 ms would be enough for the animator to finish and report if it had been left on the
    // clock.
    tick(10);
    EXPECT_EQ(1u, journal.size());
}

TEST_F(StateTest, AnimatorsAreFoundByNameAndIndex)
{
    load(keyFrameOf(100, "A") + keyFrameOf(100, "B") + startHides);
    EXPECT_EQ(2u, state->getAnimatorCount());
    EXPECT_EQ(1u, state->getAnimatorCount(ESAL_START));
    // Indices count within one list, so the start animator in the same document does not shift
    // those of the main list.
    EXPECT_EQ(state->getAnimator(1), state->findAnimator(CStringId("B")));
    EXPECT_EQ(nullptr, state->findAnimator(CStringId("Missing")));
    EXPECT_EQ(nullptr, state->getAnimator(2));
    EXPECT_EQ(nullptr, state->getAnimator(0, ESAL_END));
    EXPECT_TRUE(state->getAnimator(0, ESAL_START)->isKindOf(SetProps::typeId));
    // The State listens to its animators; this is how their reports reach it and lower the pending
    // count.
    EXPECT_EQ(state.get(), state->getAnimator(0)->getListener());
}

TEST_F(StateTest, UnknownAnimatorTypeIsSkippedWithItsWholeElement)
{
    LogCapture log;
    // The nested SetProps has a known type, so a reader that skipped only the opening tag of
    // Wobble would wrongly add it to the State.
    load("<Animator Type=\"Wobble\"><Animator Type=\"SetProps\"/><KeyFrame t=\"5\"/></Animator>" + keyFrameOf(100, "Kept"));
    EXPECT_TRUE(log.contains("unknown type | Wobble"));
    ASSERT_EQ(1u, state->getAnimatorCount());
    EXPECT_EQ(CStringId("Kept"), state->getAnimator(0)->getName());
    EXPECT_EQ(0u, state->getAnimatorCount(ESAL_START));
}

TEST_F(StateTest, ClonesHoldCopiesOfEveryListAndNoOwner)
{
    load(keyFrameOf(100, "A") + startHides + endTints);
    state->setNextState(CStringId("Next"));
    CSharedRef<State> copy(state->clone(nullptr, nullptr));
    EXPECT_EQ(CStringId("Normal"), copy->getName());
    EXPECT_EQ(CStringId("Next"), copy->getNextState());
    EXPECT_EQ(nullptr, copy->getOwner());
    for (EStateAnimatorList list : {ESAL_MAIN, ESAL_START, ESAL_END}) {
        ASSERT_EQ(1u, copy->getAnimatorCount(list));
        EXPECT_NE(state->getAnimator(0, list), copy->getAnimator(0, list));
        // Each copied animator must report to the copied State. Still tied to the original, it
        // would leave the copy's run open.
        EXPECT_EQ(copy.get(), copy->getAnimator(0, list)->getListener());
        EXPECT_EQ(state->getAnimator(0, list)->getType(), copy->getAnimator(0, list)->getType());
    }
    EXPECT_EQ(writeState(state.get()), writeState(copy.get()));
}

TEST_F(StateTest, NameIsAPropertyThatInterns)
{
    load("");
    EXPECT_EQ(core::stringc("Normal"), propertyToString(state->getProperty("Name")));
    EXPECT_TRUE(state->setProperty("Name", CPropertyDataString::create("Pressed")));
    EXPECT_EQ(CStringId("Pressed"), state->getName());
}

TEST(State, WithoutAnimatorsIsWrittenWithASeparateClosingTag)
{
    const CSharedRef<State> state(new State(CStringId("Idle")));
    const std::string text = writeState(state.get());
    EXPECT_NE(std::string::npos, text.find("<State Name=\"Idle\">")) << text;
    EXPECT_NE(std::string::npos, text.find("</State>")) << text;
    // An empty NextState is left out instead of being written as an empty attribute.
    EXPECT_EQ(std::string::npos, text.find("NextState")) << text;
}

TEST(State, RoundTripKeepsEveryAnimatorInItsListAndOrder)
{
    // Main, start and end animators are mixed here on purpose. What must survive is the order
    // within each list, so the check further down compares two written texts, not the source.
    const std::string xml = "<State Name=\"Press\" NextState=\"Normal\">" + keyFrameOf(100, "A") + startHides +
                            keyFrameOf(40, "B") + endTints +
                            "<EndAnimator Type=\"SetStates\" Name=\"S\"><State Name=\"Glow\" Children=\"a;b\"/>"
                            "</EndAnimator></State>";
    CSharedRef<State> first = readState(xml);
    ASSERT_TRUE(first);
    EXPECT_EQ(CStringId("Normal"), first->getNextState());
    ASSERT_EQ(2u, first->getAnimatorCount());
    EXPECT_EQ(CStringId("B"), first->getAnimator(1)->getName());
    EXPECT_EQ(2u, first->getAnimatorCount(ESAL_END));
    const std::string written = writeState(first.get());
    CSharedRef<State> second = readState(written);
    ASSERT_TRUE(second);
    EXPECT_EQ(written, writeState(second.get()));
    EXPECT_EQ(CStringId("S"), second->getAnimator(1, ESAL_END)->getName());
}

TEST(State, SelfClosingElementsAreEmptyAndLeaveTheirSiblings)
{
    CSharedRef<IXMLReader> reader = xmlReaderFor("<States><State Name=\"A\"/><State Name=\"B\">"
                                                 "<Animator Type=\"SetProps\"/><Animator Type=\"SetStates\"/>"
                                                 "</State></States>");
    ASSERT_TRUE(moveToElement(reader.get(), L"State"));
    const CSharedRef<State> first(new State(CStringId("A")));
    // A self-closing element has no closing tag to wait for. Reading on in search of one would
    // swallow the sibling B, which the next moveToElement has to find.
    ASSERT_TRUE(first->readXml(reader.get(), nullptr, nullptr, nullptr));
    EXPECT_EQ(0u, first->getAnimatorCount());
    ASSERT_TRUE(moveToElement(reader.get(), L"State"));
    EXPECT_EQ(core::stringw(L"B"), reader->getAttributeValue(core::stringw(L"Name")));
    const CSharedRef<State> second(new State(CStringId("B")));
    ASSERT_TRUE(second->readXml(reader.get(), nullptr, nullptr, nullptr));
    EXPECT_EQ(2u, second->getAnimatorCount());
    // The reader stands on the closing tag of B: next comes the end of States.
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(EXN_ELEMENT_END, reader->getNodeType());
    EXPECT_EQ(core::stringw(L"States"), reader->getNodeName());
}

TEST(State, TruncatedElementLeavesTheStateUnchanged)
{
    LogCapture log;
    CSharedRef<State> state = readState("<State Name=\"A\">" + keyFrameOf(100, "Old") + "</State>");
    ASSERT_TRUE(state);
    // Two complete animators come before the document breaks off. They must not replace the old
    // list, so the new one may take effect only once the whole element has been read.
    CSharedRef<IXMLReader> reader =
        xmlReaderFor("<State Name=\"A\"><Animator Type=\"SetProps\"/><Animator Type=\"SetStates\">");
    ASSERT_TRUE(moveToElement(reader.get(), L"State"));
    EXPECT_FALSE(state->readXml(reader.get(), nullptr, nullptr, nullptr));
    EXPECT_FALSE(log.lines.empty());
    ASSERT_EQ(1u, state->getAnimatorCount());
    EXPECT_EQ(CStringId("Old"), state->getAnimator(0)->getName());
}

TEST(State, WithoutAnOwnerRunsAndTellsNobody)
{
    CSharedRef<State> state = readState("<State Name=\"A\">" + keyFrameOf(40) + "</State>");
    ASSERT_TRUE(state);
    CSharedRef<CTimersManager> clock(new CTimersManager());
    state->start(clock.get());
    // Without a target the animator waits; the run stays open until stopped.
    clock->update(100);
    // 100 ms is well past the animator's 40, so the open run is not a matter of too little time.
    EXPECT_TRUE(state->isRunning());
    state->stop(false);
    EXPECT_FALSE(state->isRunning());
}

} // namespace
