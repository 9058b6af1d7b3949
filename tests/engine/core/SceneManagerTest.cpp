/*
 * Drives a SceneManager through its message queue, scene changes, clocks, input, message boxes and
 * render order, and judges it mainly by the journals that scenes and nodes write. Time moves when
 * a test calls runFor, so a check straight after a call sees what the call did at once, and a
 * check after a step sees what was posted or put off. Many tests begin with a scene that has been
 * set, run until still and had its journal emptied, so the lines compared belong to the action
 * under test. The fixture's manager, device and clock are shared by the helpers, and some tests
 * must detach the manager from the others before letting it go. The last test runs the same
 * machinery on scenes loaded from XML text.
 */
#include "SceneTestSupport.h"

#include "engine/core/CNodeFactory.h"
#include "engine/core/SceneDocument.h"
#include "engine/core/TemplateCollectionNode.h"

#include <irrlicht/irrlicht.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace corvado;
using namespace corvado::fakes;

namespace {

// Collects the engine's log texts while it is in scope. It takes over the one sink of the log
// singleton, so two of these must not overlap: the later one would take the lines, and the first
// to end would silence both.
class LogLines {
public:
    LogLines()
    {
        // The lambda captures this, so the object has to stay where it was built for as long as
        // the sink is installed. A null text is stored as an empty string, because a std::string
        // cannot be made from a null pointer.
        CEngineLog::Instance().setSink(
            [this](s32, const c8* text, const c8*) { lines.push_back(text ? text : ""); });
    }
    // An empty sink replaces the lambda, which would otherwise keep pointing at a destroyed
    // object. A sink that was installed before the constructor ran is not put back.
    ~LogLines() { CEngineLog::Instance().setSink(CEngineLog::Sink()); }
    // Whole lines are compared, not parts of them, so an expected text has to match the logged one
    // to the last character.
    size_t count(const std::string& text) const { return std::count(lines.begin(), lines.end(), text); }

    std::vector<std::string> lines;
};

// These two must equal the engine's log lines exactly, since LogLines::count looks for whole
// lines. Rewording a message in the engine makes the counts drop to zero.
const char* const refusedSwitch = "Scene switch refused: the target is the scene left or one it was opened from";
const char* const cutDelivery = "Message queue delivery cut: handlers keep posting";

// A game message carrying a tag.
class TagMessage : public TEventClass<TagMessage, CEvent, EET_GAME + 5> {
public:
    static const wchar_t* staticClassName() { return L"TagMessage"; }
    // The category is what a receiver's event mask is tested against. With EEC_GAME a node whose
    // mask is just EEC_NODE refuses the message, which the posting test relies on.
    explicit TagMessage(const std::string& text) : tag(text) { category = EEC_GAME; }
    std::string tag;
};

// The caller gets the creating reference. In calls such as postMessage(node, EDM_SELF,
// tag("x").get()) it ends with the statement, so a message delivered in a later step lives on
// through the queue's own reference.
CSharedRef<CEvent> tag(const std::string& text)
{
    return CSharedRef<CEvent>(new TagMessage(text));
}

bool journalContains(const Journal& journal, const std::string& line)
{
    return std::find(journal.begin(), journal.end(), line) != journal.end();
}

// Keeps, in their order, the lines that start with one of the prefixes. From "36 A>B", "52 B" and
// "20 5,6" the prefix "3" leaves just "36 A>B", which lets a test check transition messages
// without listing focus and mouse lines.
Journal only(const Journal& journal, const std::vector<std::string>& prefixes)
{
    Journal kept;
    for (const std::string& line : journal)
        for (const std::string& prefix : prefixes)
            if (line.compare(0, prefix.size(), prefix) == 0) {
                kept.push_back(line);
                // Without the break a line matching two prefixes would be kept twice.
                break;
            }
    return kept;
}

class SceneManagerTest : public SceneManagerFixture {
protected:
    // Steps the clock until the manager reports no transition for the scene. The loop gives up
    // after 100 steps of 10 ms, so a transition longer than about a second fails here instead of
    // hanging. The ASSERT leaves this helper alone; the calling test goes on.
    void runUntilStill(SceneNode* scene)
    {
        for (u32 i = 0; i < 100 && manager->isInTransition(scene); ++i)
            runFor(10);
        ASSERT_FALSE(manager->isInTransition(scene));
    }
    // A scene set and settled, its journal emptied.
    SceneRef shown(const char* name, u32 transitionMs = 30)
    {
        SceneRef scene = makeScene(name, transitionMs);
        // EXPECT and not ASSERT, since ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(manager->setScene(scene.get()));
        runUntilStill(scene.get());
        // The message that ends a transition is posted, so it arrives one step after the scene is
        // still. Without this extra step it would land in the journal after the clear and spoil
        // the caller's comparison.
        runFor(10);
        scene->journal.clear();
        return scene;
    }
    // A recording node inside scene.
    RecordingRef receiverIn(SceneNode* scene, const char* name, Journal* journal)
    {
        // The journal may be null when a test listens through onMessage alone.
        return makeRecordingNode(name, journal, scene);
    }
};

// ---- Queue ----------------------------------------------------------------------

TEST_F(SceneManagerTest, QueueDeliversOldestFirstAndPostsOfAHandlerRightAfterIt)
{
    SceneRef scene = shown("S");
    Journal journal;
    RecordingRef sender = receiverIn(scene.get(), "Sender", nullptr);
    RecordingRef target = receiverIn(scene.get(), "Target", nullptr);
    // The handler returns false for other message types, so whatever else reaches the node stays
    // out of the journal and is not consumed.
    target->onMessage = [&](CEvent* msg) {
        if (msg->getType() != TagMessage::typeId)
            return false;
        const std::string text = static_cast<TagMessage*>(msg)->tag;
        journal.push_back(text);
        // Handling m1 posts x and y while m2 and m3 are already waiting. They are delivered ahead
        // of those two, which gives m1, x, y, m2, m3 and not m1, m2, m3, x, y.
        if (text == "m1") {
            target->postMessage(target.get(), EDM_SELF, tag("x").get());
            target->postMessage(target.get(), EDM_SELF, tag("y").get());
        }
        return true;
    };
    for (const char* text : {"m1", "m2", "m3"})
        sender->postMessage(target.get(), EDM_SELF, tag(text).get());
    EXPECT_TRUE(journal.empty()) << "nothing arrives before the next step";
    EXPECT_EQ(3u, manager->getQueuedMessageCount());

    runFor(10);
    EXPECT_EQ((Journal{"m1", "x", "y", "m2", "m3"}), journal);
    EXPECT_EQ(0u, manager->getQueuedMessageCount());
}

TEST_F(SceneManagerTest, EndlessRepostingIsCutAtEachStepAndLogged)
{
    LogLines log;
    SceneRef scene = shown("S");
    RecordingRef target = receiverIn(scene.get(), "Target", nullptr);
    u32 delivered = 0;
    bool repost = true;
    target->onMessage = [&](CEvent* msg) {
        if (msg->getType() != TagMessage::typeId)
            return false;
        ++delivered;
        if (repost)
            target->postMessage(target.get(), EDM_SELF, tag("again").get());
        return true;
    };
    target->postMessage(target.get(), EDM_SELF, tag("again").get());

    runFor(10);
    // The first message comes from outside the delivery, and the handler's reposts are what the
    // limit counts. So one plus maxPostsPerDelivery messages are handled, and the repost made by
    // the last of them stays in the queue.
    EXPECT_EQ(SceneManager::maxPostsPerDelivery + 1, delivered);
    EXPECT_EQ(1u, manager->getQueuedMessageCount()) << "the rest waits for the next step";
    EXPECT_EQ(1u, log.count(cutDelivery));

    repost = false;
    runFor(10);
    // The message left over from the first step is the one more delivery. With reposting off the
    // queue runs empty, and the count of cut lines stays at one because this step was not cut.
    EXPECT_EQ(SceneManager::maxPostsPerDelivery + 2, delivered);
    EXPECT_EQ(0u, manager->getQueuedMessageCount());
    EXPECT_EQ(1u, log.count(cutDelivery));
}

// Reports its destruction and the tag messages it gets through pointers to a test's local
// variables. Either pointer may be null, which turns that report off. The variables must outlive
// the node, since the destructor writes through one of them.
class CountedNode : public TNodeClass<CountedNode, BaseNode, ENT_GAME + 62> {
public:
    static const wchar_t* staticClassName() { return L"CountedNode"; }
    CountedNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }
    ~CountedNode() override
    {
        if (destroyed)
            *destroyed = true;
    }
    // Counting does not consume the message: the answer is still the one BaseNode gives.
    bool handleMessage(CEvent* msg) override
    {
        if (msg->getType() == TagMessage::typeId && received)
            ++*received;
        return BaseNode::handleMessage(msg);
    }

    bool* destroyed = nullptr;
    u32* received = nullptr;
};

TEST_F(SceneManagerTest, QueuedMessagesHoldTheirReceiverUntilDelivered)
{
    bool destroyed = false;
    u32 received = 0;
    CountedNode* node = new CountedNode(CContentKey(), nullptr, nullptr);
    node->destroyed = &destroyed;
    node->received = &received;
    manager->postMessage(node, EDM_SELF, tag("late").get());
    // This gives up the creating reference, so from here the queue alone keeps the node alive. The
    // node is held by a raw pointer for that reason: a CSharedRef in the test would hide whether
    // the queue holds it.
    node->drop();
    EXPECT_FALSE(destroyed);

    runFor(10);
    EXPECT_EQ(1u, received);
    EXPECT_TRUE(destroyed);
}

TEST_F(SceneManagerTest, NodesPostOnlyWithAManagerAndAnAcceptingReceiver)
{
    SceneRef scene = shown("S");
    RecordingRef inside = receiverIn(scene.get(), "Inside", nullptr);
    RecordingRef outside = makeRecordingNode("Outside", nullptr);
    RecordingRef deaf = makeRecordingNode("Deaf", nullptr);
    // The mask now accepts nothing but the node category, and a TagMessage belongs to the game
    // category.
    deaf->setEventMask(EEC_NODE);

    // This node was made without a parent, so it has no manager whose queue could take the
    // message. The next two posts do have a manager and are turned down because of the receiver:
    // null in one, unwilling in the other.
    outside->postMessage(inside.get(), EDM_SELF, tag("no manager").get());
    inside->postMessage(nullptr, EDM_SELF, tag("no receiver").get());
    inside->postMessage(deaf.get(), EDM_SELF, tag("category refused").get());
    EXPECT_EQ(0u, manager->getQueuedMessageCount());

    // The counterpart to the three refusals: the same sender succeeds as soon as the receiver is
    // there and accepts the category.
    inside->postToParent(EDM_SELF, tag("to the scene").get());
    EXPECT_EQ(1u, manager->getQueuedMessageCount());
}

TEST_F(SceneManagerTest, DestroyingTheManagerReleasesWhatIsQueued)
{
    bool destroyed = false;
    CountedNode* node = new CountedNode(CContentKey(), nullptr, nullptr);
    node->destroyed = &destroyed;
    manager->postMessage(node, EDM_SELF, tag("never").get());
    node->drop();
    // Off its clock, whose callback entry holds the manager too.
    manager->setTimersManager(nullptr);
    // The manager also has to leave the device's receiver list before the last reference goes.
    // Only then does reset() below end it and release the queued node with it.
    device->removeMessageReceiver(manager.get());
    manager.reset();
    EXPECT_TRUE(destroyed);
}

// A manager whose end is seen.
class CountedManager : public SceneManager {
public:
    // The flag must not be null: unlike CountedNode, the destructor writes to it without a check.
    explicit CountedManager(bool* destroyedFlag) : SceneManager(CContentKey()), destroyed(destroyedFlag) {}
    ~CountedManager() override { *destroyed = true; }

private:
    bool* destroyed;
};

TEST_F(SceneManagerTest, MessagesForTheManagerOrItsHolderDoNotKeepThemAlive)
{
    // A node holding a nested manager, as the play scene holds the level's;
    // both are posted to and then let go before the next step.
    bool managerGone = false;
    bool holderGone = false;
    CountedNode* holder = new CountedNode(CContentKey(), nullptr, nullptr);
    holder->destroyed = &holderGone;
    CountedManager* nested = new CountedManager(&managerGone);
    nested->setParent(holder);
    // The holder keeps the nested manager from here on, so dropping the holder is the one thing
    // that can end both.
    nested->drop();
    // Counted references in the queue would close two rings here: the manager to itself through
    // its queue, and the manager to its holder, which in turn holds the manager. Neither count
    // could then reach zero when the holder is dropped.
    nested->postMessage(nested, EDM_SELF, tag("to itself").get());
    nested->postMessage(holder, EDM_SELF, tag("to its holder").get());
    ASSERT_EQ(2u, nested->getQueuedMessageCount());

    holder->drop();
    EXPECT_TRUE(holderGone);
    EXPECT_TRUE(managerGone);
}

TEST_F(SceneManagerTest, AHolderLeftBeforeTheStepGetsNothing)
{
    u32 received = 0;
    CSharedRef<CountedNode> holder(new CountedNode(CContentKey(), nullptr, nullptr));
    holder->received = &received;
    CSharedRef<SceneManager> nested(new SceneManager(CContentKey(), holder.get(), nullptr));
    nested->setTimersManager(appClock.get());
    // This first round is the control: while the manager is the holder's child, a post to the
    // holder does arrive. The second round differs just in the removal before the step, so an
    // unchanged count shows that the leaving dropped the message.
    nested->postMessage(holder.get(), EDM_SELF, tag("before").get());
    runFor(10);
    EXPECT_EQ(1u, received);

    nested->postMessage(holder.get(), EDM_SELF, tag("after leaving").get());
    holder->removeChild(nested.get());
    runFor(10);
    EXPECT_EQ(1u, received);
    // The clock's callback entry holds the manager too, so it is taken off before the test's own
    // reference ends.
    nested->setTimersManager(nullptr);
}

// ---- setScene -------------------------------------------------------------------

TEST_F(SceneManagerTest, SetSceneSendsTheTransitionMessagesAndFocusesWhenNavToEnds)
{
    // When a scene gets the focus it is sent a mouse move with the cursor's position. Fixing the
    // cursor here makes that line predictable: "20 5,6" at the end of the journal.
    device->cursor->where.set(5, 6);
    SceneRef a = makeScene("A", 30);
    ASSERT_TRUE(manager->setScene(a.get()));
    // These three lines are there when setScene returns, without any step. "(null)" stands for the
    // scene that was left, as the manager had none.
    EXPECT_EQ((Journal{"33", "36 (null)>A", "38 (null)>A"}), a->journal);
    EXPECT_EQ(a.get(), manager->getCurrentScene());
    EXPECT_TRUE(manager->isInTransition(a.get()));
    EXPECT_NE(nullptr, a->getTimersManager());

    runUntilStill(a.get());
    EXPECT_TRUE(a->isFocused());
    EXPECT_FALSE(journalContains(a->journal, "37 (null)>A")) << "posted: it arrives at the next step";
    runFor(10);
    EXPECT_EQ((Journal{"33", "36 (null)>A", "38 (null)>A", "37 (null)>A", "52 A", "20 5,6"}), a->journal);
}

TEST_F(SceneManagerTest, SetSceneWithTheCurrentSceneChangesNothing)
{
    SceneRef a = shown("A");
    // Kept to compare pointers later: setting the current scene again must leave it the very same
    // clock, not an equal new one.
    CTimersManager* clock = a->getTimersManager();
    EXPECT_TRUE(manager->setScene(a.get()));
    runFor(20);
    // Still empty after two steps, so the call neither sent transition messages at once nor posted
    // any for later.
    EXPECT_TRUE(a->journal.empty());
    EXPECT_EQ(manager.get(), a->getParent());
    EXPECT_EQ(a.get(), manager->getCurrentScene());
    EXPECT_EQ(clock, a->getTimersManager());
    EXPECT_TRUE(a->isFocused());
}

TEST_F(SceneManagerTest, AManagerHungIntoASceneKeepsItsOwnScenes)
{
    SceneRef outer = shown("Outer");
    CSharedRef<SceneManager> inner(device->createSceneManager());
    SceneRef play = makeScene("Play");
    ASSERT_TRUE(inner->setScene(play.get()));

    ASSERT_TRUE(outer->addChild(inner.get()));
    // Hanging the inner manager into a scene changes what it answers about itself: its manager and
    // scene are now the outer ones. The question stops there, and the scene inside it still names
    // the inner manager and itself. Removing the inner manager must not disturb that either.
    EXPECT_EQ(manager.get(), inner->getSceneManager());
    EXPECT_EQ(outer.get(), inner->getScene());
    EXPECT_EQ(inner.get(), play->getSceneManager());
    EXPECT_EQ(play.get(), play->getScene());

    ASSERT_TRUE(outer->removeChild(inner.get()));
    EXPECT_EQ(inner.get(), play->getSceneManager());
    EXPECT_EQ(play.get(), play->getScene());
    inner->setScene(nullptr);
}

TEST_F(SceneManagerTest, SetSceneRemovesTheOldScenesAfterTheNextDelivery)
{
    SceneRef a = makeScene("A", 30);
    SceneRef b = makeScene("B", 30);
    ASSERT_TRUE(manager->setScene(a.get()));
    // No step runs between the two calls, so A is left in the middle of its NavTo and both of its
    // transitions show up in one journal.
    ASSERT_TRUE(manager->setScene(b.get()));
    // A never finished NavTo; its 36 and 38 came during the second call.
    EXPECT_EQ((Journal{"33", "36 (null)>A", "38 (null)>A", "36 A>(null)", "38 A>(null)"}), a->journal);
    EXPECT_EQ(manager.get(), a->getParent()) << "removed at the next delivery";
    // A scene queued for removal still gets what is posted in the same step.
    manager->postMessage(a.get(), EDM_SELF, CSharedRef<CEvent>(new CEventMessageBoxResult(7)).get());

    runFor(10);
    EXPECT_TRUE(journalContains(a->journal, "39 7"));
    EXPECT_EQ(nullptr, a->getParent());
    EXPECT_EQ(1u, manager->getChildCount());
    EXPECT_EQ(nullptr, a->getTimersManager()) << "its clock went with it";
    // The child and the clock that remain are B's.
    EXPECT_EQ(1u, manager->getSceneClockCount());
}

TEST_F(SceneManagerTest, SetSceneNullEmptiesTheManager)
{
    SceneRef a = shown("A");
    ASSERT_TRUE(manager->setScene(nullptr));
    // The manager has no current scene at once, but the old scene stays a child and keeps its
    // clock until the next step.
    EXPECT_EQ(nullptr, manager->getCurrentScene());
    runFor(10);
    EXPECT_EQ(0u, manager->getChildCount());
    EXPECT_EQ(0u, manager->getSceneClockCount());
}

// ---- switchScene ------------------------------------------------------------------

TEST_F(SceneManagerTest, SwitchSceneFreezesTheSceneLeftWhenItsStateEnds)
{
    device->cursor->where.set(5, 6);
    SceneRef a = shown("A");
    SceneRef b = makeScene("B", 30);
    ASSERT_TRUE(manager->switchScene(a.get(), b.get()));
    EXPECT_EQ(b.get(), manager->getCurrentScene());
    EXPECT_EQ(a.get(), b->getPreviousScene());
    // A is child 0, so B right behind it is child 1.
    EXPECT_EQ(b.get(), manager->getChild(1)) << "inserted right after the scene left";
    EXPECT_EQ((Journal{"36 A>B", "38 A>B"}), a->journal);
    EXPECT_EQ((Journal{"33", "36 A>B", "38 A>B"}), b->journal);
    EXPECT_FALSE(a->isFocused());

    // Input during the transition reaches no scene and is not consumed.
    EXPECT_FALSE(sendInput(new CEventMouseMove(1, 1)));
    EXPECT_FALSE(journalContains(b->journal, "20 1,1"));
    EXPECT_FALSE(journalContains(a->journal, "20 1,1"));

    // Each scene plays its own transition, so both are waited for. The step after that brings the
    // posted 37 to each and the focus to B.
    runUntilStill(b.get());
    runUntilStill(a.get());
    runFor(10);
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(a->getTimersManager()->isEnabled());
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(b->getTimersManager()->isEnabled());
    EXPECT_TRUE(b->isFocused());
    // A gets no mouse move and no focus line here, unlike B below, because the focus goes to the
    // scene entered.
    EXPECT_EQ((Journal{"36 A>B", "38 A>B", "37 A>B"}), a->journal);
    EXPECT_EQ((Journal{"33", "36 A>B", "38 A>B", "37 A>B", "52 B", "20 5,6"}), b->journal);
}

TEST_F(SceneManagerTest, KeepRunningLeavesTheSceneLeftVisibleWithItsClock)
{
    SceneRef a = shown("A");
    SceneRef b = makeScene("B", 30);
    // The last argument keeps the scene left running. Apart from it this is the switch of the
    // previous test, after which A is hidden and its clock disabled.
    ASSERT_TRUE(manager->switchScene(a.get(), b.get(), CStringId(), CStringId(), true));
    runUntilStill(a.get());
    runUntilStill(b.get());
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(a->getTimersManager()->isEnabled());
}

TEST_F(SceneManagerTest, SwitchToTheSceneItselfOrToItsBackChainIsRefusedAndLogged)
{
    SceneRef a = shown("A");
    SceneRef b = makeScene("B");
    ASSERT_TRUE(manager->switchScene(a.get(), b.get()));
    runFor(10);
    SceneRef c = makeScene("C");
    ASSERT_TRUE(manager->switchScene(b.get(), c.get()));
    runFor(10);

    // Opened after the chain has been built, so the count covers the refusals alone.
    LogLines log;
    // The chain runs from C back to B and from B back to A. The cases are C itself, the scene
    // before it and the one before that. Accepting the last would make C the previous scene of A
    // and close a ring, and a walk back along it would never end.
    const struct {
        SceneNode* from;
        SceneNode* to;
    } cases[] = {{c.get(), c.get()}, {c.get(), b.get()}, {c.get(), a.get()}};
    for (const auto& refused : cases) {
        SCOPED_TRACE(nodeText(refused.to));
        EXPECT_FALSE(manager->switchScene(refused.from, refused.to));
    }
    EXPECT_EQ(3u, log.count(refusedSwitch));
    EXPECT_EQ(c.get(), manager->getCurrentScene());
    EXPECT_EQ(b.get(), c->getPreviousScene());
    EXPECT_EQ(a.get(), b->getPreviousScene());
    // A refused switch must leave every link as it was. The walk below then goes from C to B to A
    // and runs out of scenes well before 5, which makes goBack answer false.
    EXPECT_EQ(nullptr, a->getPreviousScene());
    // The back walk from C still ends.
    EXPECT_FALSE(c->goBack(5));
}

TEST_F(SceneManagerTest, SwitchFromASceneStillEnteringCompletesItsStateFirst)
{
    // The long transition makes sure that A is still entering after 20 ms. If its 37 arrives 30 ms
    // in, it came from the switch and not from time running out.
    SceneRef a = makeScene("A", 1000);
    ASSERT_TRUE(manager->setScene(a.get()));
    runFor(20);
    ASSERT_TRUE(manager->isInTransition(a.get()));
    SceneRef b = makeScene("B");
    ASSERT_TRUE(manager->switchScene(a.get(), b.get()));
    runFor(10);
    EXPECT_TRUE(journalContains(a->journal, "37 (null)>A")) << "A's NavTo was completed at once";
    EXPECT_TRUE(manager->isInTransition(b.get())) << "B has entered, but A still plays NavFrom";
}

TEST_F(SceneManagerTest, SwitchWithoutASceneLeftAppendsWithoutMakingItCurrent)
{
    SceneRef b = makeScene("B");
    // Success means just that B was added as a child. With no scene left to take over from, the
    // current scene stays what it was, here null; setScene is the call that makes a scene current.
    ASSERT_TRUE(manager->switchScene(nullptr, b.get()));
    EXPECT_EQ(manager.get(), b->getParent());
    EXPECT_EQ(1u, manager->getChildCount());
    EXPECT_EQ(nullptr, manager->getCurrentScene());
}

// ---- goBack ---------------------------------------------------------------------------

TEST_F(SceneManagerTest, GoBackAcrossAChainRemovesTheScenesBetween)
{
    SceneRef a = shown("A");
    SceneRef b = makeScene("B", 30);
    SceneRef c = makeScene("C", 30);
    ASSERT_TRUE(manager->switchScene(a.get(), b.get()));
    runUntilStill(b.get());
    ASSERT_TRUE(manager->switchScene(b.get(), c.get()));
    runUntilStill(c.get());
    runFor(10);
    ASSERT_FALSE(a->isVisible());
    ASSERT_FALSE(b->isVisible());
    a->journal.clear();
    c->journal.clear();

    // The argument says how many scenes to skip: 0 would lead to B, the scene before C, and 1
    // leads past it to A.
    ASSERT_TRUE(c->goBack(1));
    EXPECT_EQ(a.get(), manager->getCurrentScene());
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(a->getTimersManager()->isEnabled());
    EXPECT_FALSE(b->isVisible());
    // C's link now skips B, so the pair in transition is C and A, and B can be removed without
    // waiting for C.
    EXPECT_EQ(a.get(), c->getPreviousScene());
    EXPECT_EQ((Journal{"36 C>A back", "38 C>A back"}), a->journal);

    runFor(10);
    EXPECT_EQ(nullptr, b->getParent()) << "the scene between leaves at the next delivery";
    EXPECT_EQ(manager.get(), c->getParent()) << "the scene left plays NavBackFrom first";

    runUntilStill(c.get());
    runFor(10);
    EXPECT_EQ(nullptr, c->getParent());
    EXPECT_TRUE(a->isFocused());
    // The prefix "3" leaves out the focus and mouse lines that A also gets when it is entered
    // again.
    EXPECT_EQ((Journal{"36 C>A back", "38 C>A back", "37 C>A back"}), only(a->journal, {"3"}));
    EXPECT_EQ((Journal{"36 C>A back", "38 C>A back", "37 C>A back"}), only(c->journal, {"3"}));
    EXPECT_EQ(1u, manager->getSceneClockCount());
}

TEST_F(SceneManagerTest, GoBackEndsTheReturnAfterTheSceneLeftHasGone)
{
    // A's transitions take ten times as long as B's, so on the way back B is finished and gone
    // while A still plays.
    SceneRef a = shown("A", 100);
    SceneRef b = makeScene("B", 10);
    ASSERT_TRUE(manager->switchScene(a.get(), b.get(), CStringId(), CStringId(), true));
    runUntilStill(a.get());
    a->journal.clear();

    ASSERT_TRUE(b->goBack(0));
    // B's short NavBackFrom ends first and B leaves; A's NavBackTo still runs.
    for (u32 i = 0; i < 100 && b->getParent(); ++i)
        runFor(10);
    ASSERT_EQ(nullptr, b->getParent());
    ASSERT_TRUE(manager->isInTransition(a.get()));
    runUntilStill(a.get());
    runFor(10);
    // The closing message still names B although B has left the tree, so the record of the
    // transition has to keep B until A is done.
    EXPECT_TRUE(journalContains(a->journal, "37 B>A back"));
    EXPECT_TRUE(a->isFocused());
    EXPECT_EQ(1u, manager->getSceneClockCount()) << "B's clock goes once no record needs B";
}

TEST_F(SceneManagerTest, GoBackRefusesTargetsOutsideTheChain)
{
    SceneRef a = shown("A");
    SceneRef b = makeScene("B");
    SceneRef stranger = makeScene("X");
    ASSERT_TRUE(manager->switchScene(a.get(), b.get()));
    runFor(10);
    // The three refusals differ: X is on no chain, B was opened from A and so does not lie behind
    // it, and null is no scene at all.
    EXPECT_FALSE(manager->goBack(b.get(), stranger.get()));
    EXPECT_FALSE(manager->goBack(a.get(), b.get()));
    EXPECT_FALSE(manager->goBack(b.get(), nullptr));
    EXPECT_EQ(b.get(), manager->getCurrentScene());
}

// ---- Clocks ---------------------------------------------------------------------------

TEST_F(SceneManagerTest, EachSceneKeepsOneClockThroughRepeatedActivations)
{
    SceneRef a = shown("A");
    CTimersManager* clockOfA = a->getTimersManager();
    SceneRef b = makeScene("B", 30);
    u32 receiversAfterFirstRound = 0;
    // Every round brings B in and takes it out again. A clock made anew for A or left behind by B
    // would show as a changed pointer, a second scene clock or one more device receiver per round.
    for (u32 round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(manager->switchScene(a.get(), b.get()));
        runUntilStill(b.get());
        ASSERT_TRUE(b->goBack(0));
        runUntilStill(b.get());
        runFor(10);
        EXPECT_EQ(nullptr, b->getParent());
        EXPECT_EQ(clockOfA, a->getTimersManager());
        EXPECT_EQ(1u, manager->getSceneClockCount());
        // The number of receivers is taken after one full round, so later rounds are compared with
        // a state that has already seen B come and go.
        if (round == 0)
            receiversAfterFirstRound = device->getReceiverCount();
        EXPECT_EQ(receiversAfterFirstRound, device->getReceiverCount());
    }
    // setScene of a scene the manager still holds reuses its clock too.
    ASSERT_TRUE(manager->setScene(b.get()));
    // No step separates the two calls, so A is still waiting for its removal when it is set again
    // and has not lost its clock.
    ASSERT_TRUE(manager->setScene(a.get()));
    EXPECT_EQ(clockOfA, a->getTimersManager());
}

TEST_F(SceneManagerTest, SceneClocksAreDeviceReceiversUntilTheManagerGoes)
{
    const u32 before = device->getReceiverCount();
    SceneRef a = shown("A");
    EXPECT_EQ(before + 1, device->getReceiverCount());
    // The scene's clock was added last and sits at the end of the receiver list.
    EXPECT_EQ(SceneManager::sceneClockPriority, device->getReceiverPriority(device->getReceiverCount() - 1));
    manager->setTimersManager(nullptr);
    device->removeMessageReceiver(manager.get());
    manager.reset();
    // The count was one above the start through A's clock. The line taking the manager off the
    // device lowers it by one, and the manager's end takes the clock off as well: before + 1 - 1 -
    // 1.
    EXPECT_EQ(before - 1, device->getReceiverCount());
    // The test's reference lets the scene outlive the manager, so its pointer to the clock must
    // have been cleared and not left dangling.
    EXPECT_EQ(nullptr, a->getTimersManager());
}

TEST_F(SceneManagerTest, ASceneTakenOutOfTheTreeByOthersIsLetGoAtTheNextDelivery)
{
    SceneRef a = makeScene("A", 1000);
    ASSERT_TRUE(manager->setScene(a.get()));
    ASSERT_TRUE(manager->isInTransition(a.get()));
    // This goes round setScene and goBack, so the manager is still holding A as its current scene,
    // in a transition and with a clock. It finds out at the next delivery and lets go of all
    // three.
    ASSERT_TRUE(manager->removeChild(a.get()));
    runFor(10);
    EXPECT_EQ(nullptr, manager->getCurrentScene());
    EXPECT_FALSE(manager->isInTransition(a.get()));
    EXPECT_EQ(0u, manager->getSceneClockCount());
    EXPECT_EQ(1, a->getReferenceCount()) << "only the test holds it now";
}

// ---- Input ------------------------------------------------------------------------------

TEST_F(SceneManagerTest, InputReachesOnlyTheCurrentSceneChildrenFirst)
{
    SceneRef a = shown("A");
    SceneRef b = makeScene("B");
    // A is kept running on purpose: it stays visible with a live clock, and still gets no input
    // because it is not the current scene.
    ASSERT_TRUE(manager->switchScene(a.get(), b.get(), CStringId(), CStringId(), true));
    runUntilStill(a.get());
    runFor(10);
    Journal order;
    RecordingRef child = receiverIn(b.get(), "Child", &order);
    // The mouse category is added to the mask, as a node is passed over for messages its mask does
    // not accept.
    child->setEventMask(child->getEventMask() | EEC_MOUSE);
    b->journal.clear();
    a->journal.clear();

    // False means that nobody consumed the event. Both the child and the scene noted it and let it
    // pass.
    EXPECT_FALSE(sendInput(new CEventMouseMove(3, 4)));
    EXPECT_EQ((Journal{"20 3,4"}), b->journal);
    EXPECT_EQ((Journal{"Child 20"}), order);
    EXPECT_TRUE(a->journal.empty());

    child->onMessage = [](CEvent* msg) { return msg->getType() == EET_MOUSE_MOVE; };
    EXPECT_TRUE(sendInput(new CEventMouseMove(3, 4)));
    EXPECT_EQ((Journal{"20 3,4"}), b->journal) << "consumed by the child before the scene";
}

// ---- Message boxes ------------------------------------------------------------------------

class SceneManagerMessageBox : public SceneManagerTest {
protected:
    void SetUp() override
    {
        SceneManagerTest::SetUp();
        collection = CSharedRef<TemplateCollectionNode>(new TemplateCollectionNode(CContentKey(), nullptr, nullptr));
        CSharedRef<BaseNode> dialog(new BaseNode(CContentKey(), nullptr, nullptr));
        dialog->setName(CStringId("Dialog"));
        dialog->setBounds(core::vector3df(200, 100, 0));
        ASSERT_TRUE(collection->addTemplate(dialog.get()));
        manager->setTemplateCollection(collection.get());
        manager->setMessageBoxBuilder(builder.get());
        over = shown("S");
        // These sizes give the centred position that is checked later. With a box of 200 by 100
        // the margins are (1000 - 200) / 2 = 400 and (800 - 100) / 2 = 350, and the scene's own
        // position of 10, 20 is added to them.
        over->setBounds(core::vector3df(1000, 800, 0));
        over->setPosition(core::vector3df(10, 20, 0));
    }

    // Returns the opened box, or null when nothing was opened. The caller gets no reference of its
    // own and must not drop it.
    SceneNode* open(const char* templateName = "Dialog")
    {
        return manager->openMessageBox(over.get(), CStringId(templateName), core::array<core::stringw>(),
                                       L"Title", L"Body");
    }

    CSharedRef<TemplateCollectionNode> collection;
    CSharedRef<TestMessageBoxBuilder> builder{new TestMessageBoxBuilder};
    SceneRef over;
};

TEST_F(SceneManagerMessageBox, ClosingTheBoxSendsItsResultToTheSceneUnderIt)
{
    SceneNode* box = open();
    ASSERT_NE(nullptr, box);
    ASSERT_EQ(1u, builder->made.size());
    // Gives the box something to play for 30 ms, so that closing it spans several steps and the
    // test can look at the scene below before the result is sent.
    addTransitionChild(box, 30);
    EXPECT_EQ(box, manager->getCurrentScene());
    EXPECT_EQ(over.get(), box->getPreviousScene());
    EXPECT_EQ(core::vector3df(10 + 400, 20 + 350, 1), box->getPosition()) << "centred over the scene, in front of it";
    EXPECT_EQ(core::stringw(L"Title"), builder->made[0]->title);
    runUntilStill(box);
    runFor(10);
    EXPECT_TRUE(over->isVisible());
    EXPECT_TRUE(over->getTimersManager()->isEnabled());
    EXPECT_TRUE(over->journal.empty()) << "the scene under the box plays nothing and gets no transition";

    // Stands for the button pressed in the box; the number comes back as the result in "39 2".
    builder->made[0]->pressed = 2;
    ASSERT_TRUE(box->goBack(0));
    EXPECT_EQ(over.get(), manager->getCurrentScene());
    runFor(10);
    EXPECT_TRUE(over->journal.empty()) << "39 comes when the box has finished closing";
    runUntilStill(box);
    runFor(10);
    EXPECT_EQ((Journal{"39 2"}), over->journal);
    EXPECT_FALSE(over->isFocused()) << "the manager does not refocus the scene under a box";
    EXPECT_EQ(1u, manager->getChildCount());
}

TEST_F(SceneManagerMessageBox, UnknownTemplateOrNoBuilderOpensNothing)
{
    EXPECT_EQ(nullptr, open("Missing"));
    manager->setMessageBoxBuilder(nullptr);
    // Created after the first refusal, so the single line it counts belongs to the missing
    // builder, whatever the unknown template may have logged.
    LogLines log;
    EXPECT_EQ(nullptr, open());
    EXPECT_EQ(1u, log.lines.size());
    EXPECT_EQ(over.get(), manager->getCurrentScene());
    EXPECT_EQ(1u, manager->getChildCount());
}

TEST_F(SceneManagerMessageBox, TemplateCollectionChangesGoDownTheTree)
{
    Journal journal;
    RecordingRef child = receiverIn(over.get(), "Child", &journal);
    // The manager already has this collection from SetUp. Setting it again still sends 34 down the
    // tree, so there is no shortcut for an unchanged value.
    manager->setTemplateCollection(collection.get());
    EXPECT_EQ((Journal{"Child 34"}), journal);
    manager->setTemplateCollection(nullptr);
    EXPECT_EQ(nullptr, manager->getTemplateCollection());
    EXPECT_EQ(1u, journal.size()) << "null sends nothing";
}

// ---- Rendering order --------------------------------------------------------------------

// Registers itself with its depth and a batch key, and notes when it is drawn.
class OrderNode : public TNodeClass<OrderNode, BaseNode, ENT_GAME + 63> {
public:
    static const wchar_t* staticClassName() { return L"OrderNode"; }
    OrderNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }
    void registerForRender(RenderList* list) override
    {
        // The depth is read in the next line, so the absolute values have to be refreshed first;
        // otherwise the node would be sorted by an outdated position.
        refreshAbsoluteValues();
        list->add(this, getAbsoluteDepth(), batchKey);
        BaseNode::registerForRender(list);
    }
    // The journal pointer is used without a check, so it must be set before a frame is rendered;
    // the fixture's add() does that.
    void render(video::IVideoDriver*, const core::recti*) override { drawn->push_back(nodeText(this)); }

    u32 batchKey = 0;
    Journal* drawn = nullptr;
};

// Answers true for Irrlicht's log texts, which tells the engine they are handled and keeps them
// off the console. Other events are left unhandled.
class QuietReceiver : public irr::IEventReceiver {
public:
    bool OnEvent(const irr::SEvent& event) override { return event.EventType == irr::EET_LOG_TEXT_EVENT; }
};

class SceneManagerRenderOrder : public SceneManagerTest {
protected:
    void SetUp() override
    {
        SceneManagerTest::SetUp();
        irr::SIrrlichtCreationParameters parameters;
        // The null driver needs no window and draws nothing. That is enough here, as the nodes
        // just note that they were asked to render.
        parameters.DriverType = video::EDT_NULL;
        // Passed with the creation parameters, so the messages logged while the device is being
        // created are caught too. The receiver is a member and outlives the device, which is
        // dropped in TearDown.
        parameters.EventReceiver = &quiet;
        nullDevice = irr::createDeviceEx(parameters);
        ASSERT_NE(nullptr, nullDevice);
        scene = shown("S");
    }
    void TearDown() override
    {
        scene.reset();
        SceneManagerTest::TearDown();
        // TearDown runs even when SetUp stopped at its ASSERT, and the device is null in that
        // case.
        if (nullDevice)
            nullDevice->drop();
    }
    void add(const char* name, f32 z, u32 key)
    {
        CSharedRef<OrderNode> node(new OrderNode(CContentKey(), scene.get(), nullptr));
        node->setName(CStringId(name));
        node->setPosition(core::vector3df(0, 0, z));
        node->batchKey = key;
        node->drawn = &drawn;
    }

    QuietReceiver quiet;
    irr::IrrlichtDevice* nullDevice = nullptr;
    SceneRef scene;
    Journal drawn;
};

TEST_F(SceneManagerRenderOrder, UnsortedListDrawsInTreeOrder)
{
    add("Later", 0, 0);
    // This node lies far behind the first one but is added after it. It is drawn second, because
    // the list keeps the order of the tree unless sortRenderList is set.
    add("Back", -4000, 0);
    manager->render(nullDevice->getVideoDriver());
    EXPECT_EQ((Journal{"Later", "Back"}), drawn);
    EXPECT_TRUE(manager->getRenderList().empty());
}

TEST_F(SceneManagerRenderOrder, SortedListOrdersByDepthThenBatchKeyAndKeepsEqualsInRegistrationOrder)
{
    manager->sortRenderList = true;
    Journal expected;
    // Enough equal entries that an unstable sort would reorder them.
    for (u32 i = 0; i < 24; ++i) {
        const std::string name = "Equal" + std::to_string(i);
        add(name.c_str(), 0, 7);
        expected.push_back(name);
    }
    // Depth is compared first and the key after it. KeyThree shares depth 0 with the equal nodes
    // and goes ahead of them as 3 is below 7. Back has the highest key, 9, but comes first because
    // of its depth of -4000.
    add("KeyThree", 0, 3);
    add("Back", -4000, 9);
    expected.insert(expected.begin(), {"Back", "KeyThree"});
    manager->render(nullDevice->getVideoDriver());
    EXPECT_EQ(expected, drawn);

    drawn.clear();
    manager->render(nullDevice->getVideoDriver());
    EXPECT_EQ(expected, drawn) << "the same order on the next frame";
}

TEST_F(SceneManagerRenderOrder, NothingIsDrawnWithoutADriverOrForAnInvisibleScene)
{
    add("Node", 0, 0);
    // The node and its scene are still visible at this point, so the null driver alone has to stop
    // the drawing. The second call has a driver and tests the invisible scene.
    manager->render(nullptr);
    scene->setVisible(false);
    manager->render(nullDevice->getVideoDriver());
    EXPECT_TRUE(drawn.empty());
}

// ---- A scripted session through scene documents -------------------------------------

// A template part that answers hits inside its bounds.
class HitBox : public TNodeClass<HitBox, BaseNode, ENT_GAME + 64> {
public:
    static const wchar_t* staticClassName() { return L"HitBox"; }
    HitBox(const CContentKey& key, BaseNode* parentNode, SceneManager* manager) : TNodeClass(key, parentNode, manager)
    {
    }
    bool isHit(const core::vector3df& point) const override { return isPointInside(point); }
};

// One template named ButtonLook whose hit area is 80 by 30. The menu's controls name it as their
// look, which is where their clickable size comes from.
const char* const templatesDocument = "<SceneNode Type=\"TemplateCollectionNode\">"
                                      " <SceneNode Type=\"BaseNode\">"
                                      "  <Properties><string Name=\"Name\" Value=\"ButtonLook\"/></Properties>"
                                      "  <SceneNode Type=\"HitBox\"><Properties>"
                                      "   <vector3d Name=\"Bounds\" Value=\"80;30;0\"/>"
                                      "  </Properties></SceneNode>"
                                      " </SceneNode>"
                                      "</SceneNode>";

// The buttons start at x 100 and x 300. With a hit area 80 wide, Play covers 100 to 180 and Quit
// 300 to 380, so one click cannot meet both.
const char* const managerMenuDocument = "<SceneNode Type=\"JournalScene\">"
                                 " <Properties><string Name=\"Name\" Value=\"Menu\"/></Properties>"
                                 " <SceneNode Type=\"ControlNode\"><Properties>"
                                 "  <string Name=\"Name\" Value=\"Play\"/>"
                                 "  <vector3d Name=\"Position\" Value=\"100;100;0\"/>"
                                 "  <string Name=\"TemplateName\" Value=\"ButtonLook\"/>"
                                 " </Properties></SceneNode>"
                                 " <SceneNode Type=\"ControlNode\"><Properties>"
                                 "  <string Name=\"Name\" Value=\"Quit\"/>"
                                 "  <vector3d Name=\"Position\" Value=\"300;100;0\"/>"
                                 "  <string Name=\"TemplateName\" Value=\"ButtonLook\"/>"
                                 " </Properties></SceneNode>"
                                 "</SceneNode>";

const char* const optionsDocument = "<SceneNode Type=\"JournalScene\">"
                                    " <Properties><string Name=\"Name\" Value=\"Options\"/></Properties>"
                                    " <SceneNode Type=\"BaseNode\"/>"
                                    "</SceneNode>";

// Builds the node tree of a document and returns its root as a T. The result is null, with a
// failed expectation, when the root is of another type or nothing was loaded, so callers check it
// before use.
template <class T>
CSharedRef<T> load(const char* text)
{
    CSharedRef<IXMLReader> reader = xmlReaderFor(text);
    BaseNode* root = loadSceneDocument(reader.get(), CContentKey());
    T* typed = nodeCast<T>(root);
    EXPECT_NE(nullptr, typed);
    // A root of the wrong type has no owner after the cast fails and is dropped here. A matching
    // root hands its creating reference to the CSharedRef.
    if (!typed && root)
        root->drop();
    return CSharedRef<T>(typed);
}

TEST_F(SceneManagerTest, ScriptedSessionClicksSwitchesFreezesAndGoesBack)
{
    // The loader finds classes by the Type names in the documents, so these have to be registered
    // before the first load().
    CNodeFactory::Instance().registerNodeClass<ControlNode>();
    CNodeFactory::Instance().registerNodeClass<SceneNode>();
    CNodeFactory::Instance().registerNodeClass<JournalScene>();
    CNodeFactory::Instance().registerNodeClass<HitBox>();
    CNodeFactory::Instance().registerNodeClass<TemplateCollectionNode>();
    CSharedRef<TemplateCollectionNode> templates = load<TemplateCollectionNode>(templatesDocument);
    CSharedRef<JournalScene> menu = load<JournalScene>(managerMenuDocument);
    CSharedRef<JournalScene> options = load<JournalScene>(optionsDocument);
    ASSERT_TRUE(templates && menu && options);
    // The collection is set before the menu, as both of the menu's controls name a template out of
    // it.
    manager->setTemplateCollection(templates.get());

    ASSERT_TRUE(manager->setScene(menu.get()));
    runFor(20);
    ASSERT_TRUE(menu->isFocused());
    // No frame is rendered in this test, so the absolute transforms used to find what lies under
    // the cursor are brought up to date by hand.
    menu->updateAbsoluteTransform();
    menu->journal.clear();

    // The last control took the focus with the scene; a click on Play moves it.
    // A click on the button by mouse messages through the device, in 10 ms steps.
    sendInput(new CEventLeftButtonDown(120, 110));
    runFor(10);
    sendInput(new CEventLeftButtonUp(120, 110));
    runFor(30);
    // The point 120, 110 is inside Play, which covers 100 to 180 across and 100 to 130 down. The
    // filter drops other lines, such as mouse moves, and keeps the order in which the four kinds
    // arrived.
    EXPECT_EQ((Journal{"44 Play", "52 Play", "56 Play", "58 Play"}),
              only(menu->journal, {"44 ", "52 ", "56 ", "58 "}));

    // On to the options scene; the menu freezes once its side has ended.
    menu->journal.clear();
    ASSERT_TRUE(menu->switchTo(options.get(), false));
    runFor(20);
    EXPECT_EQ((Journal{"36 Menu>Options", "38 Menu>Options", "37 Menu>Options"}), only(menu->journal, {"3"}));
    EXPECT_EQ((Journal{"33", "36 Menu>Options", "38 Menu>Options", "37 Menu>Options"}),
              only(options->journal, {"3"}));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(menu->getTimersManager()->isEnabled());

    // A click where the button was reaches nothing of the frozen menu.
    menu->journal.clear();
    sendInput(new CEventLeftButtonDown(120, 110));
    runFor(10);
    // The prefix "44 " is the first line that the earlier click on Play left, so its absence shows
    // that the press did not get to the button.
    EXPECT_TRUE(only(menu->journal, {"44 "}).empty());
    sendInput(new CEventLeftButtonUp(120, 110));

    // And back.
    ASSERT_TRUE(options->goBack(0));
    runFor(20);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->getTimersManager()->isEnabled());
    EXPECT_EQ(menu.get(), manager->getCurrentScene());
    EXPECT_EQ(nullptr, options->getParent());
    // The journal was last emptied before the click on the frozen menu, so these lines belong to
    // the return alone.
    EXPECT_EQ((Journal{"36 Options>Menu back", "38 Options>Menu back", "37 Options>Menu back"}),
              only(menu->journal, {"3"}));
}

} // namespace
