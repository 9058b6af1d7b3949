/*
 * Runs named States on nodes and checks what each step reports, in which order and to whom.
 * Recording nodes write the messages they receive into one shared journal as receiver, message
 * number and subject, and the tests compare whole journals, so a report that is extra, missing or
 * out of order fails. Time moves only when a test steps the clock, while States without animators
 * start and end inside the call that enters them. The later tests turn to ownership: nodes
 * removed, destroyed, copied or cleared while their States run.
 */
#include "StateTestSupport.h"

#include "engine/core/CTimersManager.h"
#include "engine/core/KeyFrame.h"

#include "engine/core/SceneManager.h"

#include <gtest/gtest.h>

using namespace corvado;
using namespace corvado::fakes;

namespace {

// A KeyFrame on TintColor that runs ms milliseconds.
std::string nodeStatesKeyFrameOf(u32 ms, const char* extra = "")
{
    // The tint runs from 0 to 0xff over ms, so a run of 40 stands at 0x7f after one step of 20.
    // The text in extra lands inside the last KeyFrame tag and so has to be attributes.
    return "<Animator Type=\"KeyFrame\"><Properties><color Name=\"TintColor\" Value=\"0\"/></Properties>"
           "<KeyFrame t=\"0\" Value0=\"00000000\"/><KeyFrame t=\"" +
           std::to_string(ms) + "\" i=\"0\" Value0=\"000000ff\" " + extra + "/></Animator>";
}

// Builds the State from XML, as loaded content would be, and gives it to the node. The returned
// reference lets a test keep the State beyond its node. It is null after a failed read, since the
// EXPECT records the failure and goes on.
CSharedRef<State> addState(BaseNode* node, const char* name, const std::string& content = "",
                           const char* next = nullptr)
{
    std::string xml = std::string("<State Name=\"") + name + "\"";
    if (next)
        xml += std::string(" NextState=\"") + next + "\"";
    CSharedRef<State> state = readState(xml + ">" + content + "</State>");
    EXPECT_TRUE(state);
    if (state) {
        EXPECT_TRUE(node->addState(state.get()));
    }
    return state;
}

CStringId stateId(const char* name)
{
    return CStringId(name);
}

// A -> B, B -> C; nothing else.
CStringId chainResolver(CStringId state)
{
    if (state == stateId("A"))
        return stateId("B");
    if (state == stateId("B"))
        return stateId("C");
    // The empty id ends the chain: with no State found by then, the one first asked for counts as
    // missing.
    return CStringId();
}

// Never gets past the name asked for, so a lookup that trusted its resolver to reach an end would
// spin on it.
CStringId selfResolver(CStringId state)
{
    return state;
}

// A -> B -> A -> ...
CStringId cycleResolver(CStringId state)
{
    // Neither name maps to an empty id, and no two neighbours are equal, so only a limit on the
    // chain's length can end this one.
    return state == stateId("A") ? stateId("B") : stateId("A");
}

// A parent P with children A, B and C, all journaling; a clock on P.
class NodeStatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the parent gets the clock; the children find theirs through it.
        parent->setStateClock(clock.get());
        for (const char* name : {"A", "B", "C"})
            children.push_back(makeRecordingNode(name, &journal, parent.get()));
    }
    void tick(u32 times = 1)
    {
        // One step is 20 ms and the durations used here are multiples of it: a 40 ms run ends on
        // its second tick.
        for (u32 i = 0; i < times; ++i)
            clock->update(20);
    }
    // Compares whole entries, so "A 67 First" does not count "A 67 First interrupted".
    size_t count(const std::string& entry) const { return std::count(journal.begin(), journal.end(), entry); }

    // Declared first and so destroyed last, because the nodes below hold its address.
    Journal journal;
    CSharedRef<CTimersManager> clock{new CTimersManager()};
    RecordingRef parent = makeRecordingNode("P", &journal);
    // A, B and C at indices 0 to 2. These are references beside the parent's own, so a test that
    // wants a child destroyed has to drop both.
    std::vector<RecordingRef> children;
};

TEST_F(NodeStatesTest, ChildrenLackingTheStateAreCountedDownAtOnce)
{
    parent->setChildrenState(stateId("X"), nullptr);
    // Each child without the State gives the parent a 68 and then a 70, and that 70 counts it off.
    // The count falls from 3 to 0 within the call, so the 74 follows at once.
    EXPECT_EQ((Journal{"P 72 P:X", "P 68 A:X", "P 70 A:X", "P 68 B:X", "P 70 B:X", "P 68 C:X", "P 70 C:X",
                       "P 74 P:X"}),
              journal);
    EXPECT_EQ(0u, parent->pendingCount(stateId("X")));
    // A finished count stays on record at 0, which differs from a name never counted.
    EXPECT_TRUE(parent->hasPendingCount(stateId("X")));
}

TEST_F(NodeStatesTest, ChildrenStateReportsComeInOrderAndTheEndGoesUp)
{
    RecordingRef top = makeRecordingNode("T", &journal);
    top->addChild(parent.get());
    // Three lengths give three moments: C is empty and ends inside the call, B ends after one
    // tick, A after two. That leaves 2 pending before the clock moves.
    addState(children[0].get(), "Show", nodeStatesKeyFrameOf(40));
    addState(children[1].get(), "Show", nodeStatesKeyFrameOf(20));
    addState(children[2].get(), "Show");
    parent->setChildrenState(stateId("Show"), nullptr);
    EXPECT_EQ((Journal{"P 72 P:Show", "A 66 Show", "B 66 Show", "C 66 Show", "C 67 Show", "P 70 C:Show"}),
              journal);
    EXPECT_EQ(2u, parent->pendingCount(stateId("Show")));
    journal.clear();
    tick(2);
    EXPECT_EQ((Journal{"B 65 end", "B 67 Show", "P 70 B:Show", "A 65 end", "A 67 Show", "P 70 A:Show",
                       "P 74 P:Show", "T 74 P:Show"}),
              journal);
}

TEST_F(NodeStatesTest, ChildlessNodeCompletesAtOnceByItself)
{
    RecordingRef leaf = makeRecordingNode("L", &journal, children[0].get());
    journal.clear();
    leaf->setChildrenState(stateId("X"), nullptr);
    // The leaf has a parent, A, yet no 74 reaches it: with no child to wait for, the end stays
    // with the node itself.
    EXPECT_EQ((Journal{"L 72 L:X", "L 74 L:X"}), journal);
}

TEST_F(NodeStatesTest, FallbackChainReportsTheNameFirstAskedFor)
{
    // Only C exists, so the lookup goes A, B, C. The State that runs is C, but its reports carry
    // A, the name the caller knows.
    addState(children[0].get(), "C");
    children[0]->setState(stateId("A"), &chainResolver);
    EXPECT_EQ((Journal{"A 66 A", "A 67 A", "P 70 A:A"}), journal);
    EXPECT_EQ(children[0]->findState(stateId("C")), children[0]->getCurrentState());

    // Without the last fallback the state is missing under the first name.
    journal.clear();
    children[1]->setState(stateId("A"), &chainResolver);
    EXPECT_EQ((Journal{"P 68 B:A", "P 70 B:A"}), journal);
}

TEST_F(NodeStatesTest, ResolversThatLoopAreCutAndLogged)
{
    LogCapture log;
    children[0]->setState(stateId("A"), &selfResolver);
    // To the parent a cut chain looks just like a missing State: 68, then the 70 that lets a count
    // go on.
    EXPECT_EQ((Journal{"P 68 A:A", "P 70 A:A"}), journal);
    EXPECT_TRUE(log.contains("maps a state to itself"));

    journal.clear();
    children[0]->setState(stateId("A"), &cycleResolver);
    EXPECT_EQ((Journal{"P 68 A:A", "P 70 A:A"}), journal);
    EXPECT_TRUE(log.contains("resolver chain too long"));
}

TEST_F(NodeStatesTest, NextStateFollowsAnEndButNotAStop)
{
    addState(children[0].get(), "First", nodeStatesKeyFrameOf(20), "Second");
    addState(children[0].get(), "Second", nodeStatesKeyFrameOf(20));
    children[0]->setState(stateId("First"), nullptr);
    tick();
    // The end is reported to the node and then to its parent before Second is entered, so a
    // handler of either report still comes ahead of the next State.
    EXPECT_EQ((Journal{"A 66 First", "A 65 end", "A 67 First", "P 70 A:First", "A 66 Second"}), journal);
    EXPECT_EQ(children[0]->findState(stateId("Second")), children[0]->getCurrentState());

    journal.clear();
    // Second is still running here, so entering First interrupts it, and that report comes before
    // First's start.
    children[0]->setState(stateId("First"), nullptr);
    children[0]->stopState(stateId("First"), false);
    EXPECT_EQ((Journal{"A 67 Second interrupted", "P 70 A:Second", "A 66 First", "A 67 First interrupted",
                       "P 70 A:First"}),
              journal);
    // 60 ms would be enough for First and Second to run out; the journal staying at five entries
    // shows the stop left nothing running and entered nothing.
    tick(3);
    EXPECT_EQ(5u, journal.size());
}

TEST_F(NodeStatesTest, ReplacingTheCurrentStateReportsItsInterruptedRun)
{
    addState(children[0].get(), "Normal", nodeStatesKeyFrameOf(100), "Other");
    addState(children[0].get(), "Press");
    addState(children[0].get(), "Other");
    // The third argument is the name the run is reported under: Normal runs, but its end is told
    // as Focus.
    children[0]->setState(stateId("Normal"), nullptr, stateId("Focus"));
    journal.clear();
    children[0]->setState(stateId("Press"), nullptr);
    // No entry for Other: an interrupted run does not follow its NextState.
    EXPECT_EQ((Journal{"A 67 Focus interrupted", "P 70 A:Focus", "A 66 Press", "A 67 Press", "P 70 A:Press"}),
              journal);
}

TEST_F(NodeStatesTest, ParentThatConsumesTheReportStopsTheChain)
{
    parent->consumeChildReports = true;
    addState(children[0].get(), "First", "", "Second");
    addState(children[0].get(), "Second");
    children[0]->setState(stateId("First"), nullptr);
    // First ended by itself and names Second, but the parent consumed the 70, and that keeps
    // Second from being entered.
    EXPECT_EQ((Journal{"A 66 First", "A 67 First", "P 70 A:First"}), journal);
}

TEST_F(NodeStatesTest, EmptyStatesThatLoopStopAfterABoundedChain)
{
    LogCapture log;
    // With no animator the State ends while it is being entered, so each end enters it again
    // within the same setState call. Only the bound on the chain returns control.
    addState(children[0].get(), "Self", "", "Self");
    children[0]->setState(stateId("Self"), nullptr);
    EXPECT_TRUE(log.contains("NextState entered too often"));
    const size_t runs = count("A 66 Self");
    // The exact limit is left open: the chain has to repeat at least once and stay under 100 runs.
    EXPECT_GT(runs, 1u);
    EXPECT_LT(runs, 100u);
    EXPECT_EQ(runs, count("P 70 A:Self"));

    // Two states naming each other, without a clock at all.
    RecordingRef lone = makeRecordingNode("L", &journal);
    addState(lone.get(), "Ping", "", "Pong");
    addState(lone.get(), "Pong", "", "Ping");
    journal.clear();
    lone->setState(stateId("Ping"), nullptr);
    EXPECT_GT(count("L 66 Ping"), 1u);
    EXPECT_LT(journal.size(), 400u);
}

TEST_F(NodeStatesTest, LoopingAnimationThatRestartsItsStateKeepsRunning)
{
    CSharedRef<State> state = addState(children[0].get(), "Loop", nodeStatesKeyFrameOf(40), "Loop");
    children[0]->setState(stateId("Loop"), nullptr);
    Base* animator = state->getAnimator(0);
    for (u32 pass = 1; pass <= 5; ++pass) {
        SCOPED_TRACE(pass);
        tick(1);
        // 20 of 40 ms is half of 0xff, 127.5, cut to 0x7f.
        EXPECT_EQ(0x7fu, children[0]->getTintColor().color);
        tick(1);
        // Ended, restarted from its own end report, and back at its start.
        EXPECT_EQ(pass + 1, count("A 66 Loop"));
        // The restart happens inside the animator's own end report, so the clock must not drop the
        // animator afterwards as finished.
        EXPECT_EQ(clock.get(), animator->getManager());
        EXPECT_EQ(0u, children[0]->getTintColor().color);
    }
}

TEST_F(NodeStatesTest, NodeReleasedWhileReportingDoesNotEnterNextState)
{
    addState(children[0].get(), "First", nodeStatesKeyFrameOf(20), "Second");
    addState(children[0].get(), "Second");
    // A plain pointer, since the reference in children is reset before the handler uses it.
    BaseNode* child = children[0].get();
    parent->onMessage = [&](CEvent* msg) {
        if (msg->getType() == EET_NODE_CHILD_STATE_ENDED)
            parent->removeChild(child);
        return false;
    };
    children[0]->setState(stateId("First"), nullptr);
    // The test's own reference goes: the parent holds the last one.
    children[0].reset();
    tick();
    EXPECT_EQ(0u, count("A 66 Second"));
    EXPECT_EQ(1u, count("P 70 A:First"));
    EXPECT_EQ(2u, parent->getChildCount());
    tick(5);
}

TEST_F(NodeStatesTest, RemovedChildLeavesTheCountOpenAndIsIgnored)
{
    for (RecordingRef& child : children)
        addState(child.get(), "Show", nodeStatesKeyFrameOf(40));
    parent->setChildrenState(stateId("Show"), nullptr);
    // Keeps C alive outside the tree, so its run can still end.
    RecordingRef leaving = children[2];
    parent->removeChild(leaving.get());
    tick(2);
    // A and B bring the count from 3 to 1. C does end, but has no parent to tell, so the count
    // never reaches 0 and no 74 comes.
    EXPECT_EQ(1u, parent->pendingCount(stateId("Show")));
    EXPECT_EQ(0u, count("P 74 P:Show"));
    EXPECT_EQ(0u, count("P 70 C:Show"));
    EXPECT_EQ(1u, count("C 67 Show"));
}

TEST_F(NodeStatesTest, DefaultStateStartsWhenAttachedToAScene)
{
    // The scene link is only compared, never followed: any address stands for
    // one. The manager is told of changes, so it is a real one.
    const CSharedRef<SceneManager> realManager(new SceneManager(CContentKey()));
    int sceneToken = 0;
    SceneManager* const manager = realManager.get();
    SceneNode* const scene = reinterpret_cast<SceneNode*>(&sceneToken);

    RecordingRef node = makeRecordingNode("D", &journal);
    addState(node.get(), "Intro", nodeStatesKeyFrameOf(40));
    node->setDefaultState(stateId("Intro"));
    RecordingRef holder = makeRecordingNode("H", &journal);
    holder->addChild(node.get());
    // Joining a parent that has no scene does not start the default State.
    EXPECT_EQ(0u, count("D 66 Intro"));

    // A scene's own timers manager is the clock of its nodes.
    CSharedRef<CTimersManager> sceneClock(new CTimersManager());
    holder->ownClock = sceneClock.get();
    // Both clocks are set on purpose: the scene's wins while attached, and this one takes over
    // after the detach below.
    holder->setStateClock(clock.get());
    holder->attachToScene(manager, scene);
    EXPECT_EQ(1u, count("D 66 Intro"));
    EXPECT_EQ(sceneClock.get(), node->getStateClock());
    EXPECT_EQ(sceneClock.get(), node->findState(stateId("Intro"))->getAnimator(0)->getManager());
    sceneClock->update(40);
    EXPECT_EQ(1u, count("D 67 Intro"));

    // Without a scene the clock given on the way up serves, else none.
    holder->attachToScene(nullptr, nullptr);
    EXPECT_EQ(clock.get(), node->getStateClock());
    holder->setStateClock(nullptr);
    EXPECT_EQ(nullptr, node->getStateClock());
}

TEST_F(NodeStatesTest, StatesInDocumentOrderAndFirstOfANameStays)
{
    // Interned in the other order, so the map's order differs from the adding order.
    const CStringId later = stateId("ZetaInternedFirst");
    const CStringId earlier = stateId("AlphaInternedSecond");
    RecordingRef node = makeRecordingNode("O", &journal);
    CSharedRef<State> first(new State(earlier));
    CSharedRef<State> second(new State(later));
    CSharedRef<State> duplicate(new State(earlier));
    EXPECT_TRUE(node->addState(first.get()));
    EXPECT_TRUE(node->addState(second.get()));
    // The refused State gets no owner, and the first of that name keeps its place.
    EXPECT_FALSE(node->addState(duplicate.get()));
    EXPECT_FALSE(node->addState(nullptr));
    ASSERT_EQ(2u, node->getStateCount());
    EXPECT_EQ(first.get(), node->getStateAt(0));
    EXPECT_EQ(second.get(), node->getStateAt(1));
    EXPECT_EQ(nullptr, node->getStateAt(2));
    EXPECT_EQ(node.get(), first->getOwner());
    EXPECT_EQ(nullptr, duplicate->getOwner());
}

TEST_F(NodeStatesTest, CopiesCloneTheStatesAndEnterTheDefault)
{
    addState(children[0].get(), "Idle", nodeStatesKeyFrameOf(40));
    addState(children[0].get(), "Busy", "", "Idle");
    children[0]->setDefaultState(stateId("Idle"));
    CSharedRef<BaseNode> copy(children[0]->clone(nullptr, nullptr));
    ASSERT_EQ(2u, copy->getStateCount());
    EXPECT_EQ(stateId("Idle"), copy->getStateAt(0)->getName());
    EXPECT_EQ(stateId("Idle"), copy->getStateAt(1)->getNextState());
    EXPECT_EQ(copy.get(), copy->getStateAt(0)->getOwner());
    EXPECT_NE(children[0]->findState(stateId("Idle")), copy->findState(stateId("Idle")));
    // The copy stands in its default State at once, without being attached to a scene.
    EXPECT_EQ(copy->findState(stateId("Idle")), copy->getCurrentState());
    EXPECT_EQ(stateId("Idle"), copy->getDefaultState());
}

TEST_F(NodeStatesTest, StopAllStatesInterruptsTheRunningOne)
{
    addState(children[0].get(), "Run", nodeStatesKeyFrameOf(100));
    addState(children[0].get(), "Rest");
    children[0]->setState(stateId("Run"), nullptr);
    journal.clear();
    children[0]->stopAllStates(false);
    EXPECT_EQ((Journal{"A 67 Run interrupted", "P 70 A:Run"}), journal);
    // An empty name is not reported as missing: the journal keeps its two entries.
    children[0]->setState(CStringId(), nullptr);
    EXPECT_EQ(2u, journal.size());
}

TEST_F(NodeStatesTest, DyingNodeStopsAndDetachesItsStates)
{
    CSharedRef<State> held = addState(children[0].get(), "Run", nodeStatesKeyFrameOf(100));
    children[0]->setState(stateId("Run"), nullptr);
    // Stays usable after the node is gone because held keeps the State.
    Base* animator = held->getAnimator(0);
    EXPECT_EQ(clock.get(), animator->getManager());
    parent->removeChild(children[0].get());
    children[0].reset();
    // The State outlives its node without pointing at it.
    EXPECT_EQ(nullptr, held->getOwner());
    EXPECT_EQ(nullptr, animator->getManager());
    EXPECT_FALSE(held->isRunning());
    tick(10);
    // A State without an owner must still start, run on a clock and stop without reaching for a
    // node.
    held->start(clock.get());
    tick(10);
    held->stop(true);
}

TEST_F(NodeStatesTest, NodeDestroyedByItsOwnReportInsideAClockStep)
{
    CSharedRef<State> held = addState(children[1].get(), "Run", nodeStatesKeyFrameOf(20));
    addState(children[0].get(), "Run", nodeStatesKeyFrameOf(20));
    // Both runs end in the same clock step, so the first report destroys the other child while the
    // clock is still working through that step.
    children[1]->setState(stateId("Run"), nullptr);
    children[0]->setState(stateId("Run"), nullptr);
    parent->onMessage = [&](CEvent* msg) {
        if (msg->getType() == EET_NODE_CHILD_STATE_ENDED)
            parent->removeAllChildren();
        return false;
    };
    // Drops the test's references, so the parent's removal inside the report destroys the nodes.
    children.clear();
    tick(3);
    EXPECT_EQ(0u, parent->getChildCount());
    EXPECT_EQ(nullptr, held->getOwner());
}

TEST_F(NodeStatesTest, ClearedStatesNoLongerTouchTheNode)
{
    CSharedRef<State> held = addState(children[0].get(), "Run", nodeStatesKeyFrameOf(100));
    children[0]->setState(stateId("Run"), nullptr);
    children[0]->clearStates();
    EXPECT_EQ(nullptr, children[0]->getCurrentState());
    EXPECT_EQ(0u, children[0]->getStateCount());
    EXPECT_EQ(nullptr, held->getOwner());
    // Set after the clearing: 200 ms of ticks would let a still attached 100 ms animator overwrite
    // this colour.
    children[0]->setTintColor(video::SColor(0x12345678));
    tick(10);
    EXPECT_EQ(0x12345678u, children[0]->getTintColor().color);
}

} // namespace
