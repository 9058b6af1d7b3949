/*
 * Tests how a control turns mouse and key messages into press, hover, focus and click, and which
 * looks its parts are asked to play. Input is dispatched through a root control over two buttons;
 * the resulting notifications are queued in a scene manager and reach the root's journal only when
 * that manager's timer runs. State reports and look requests, by contrast, are journalled during
 * the call that causes them. A hand-stepped clock drives the timed states, so a test decides when
 * a "Press" ends and with it the click. Later fixtures add a template collection, to cover parts
 * that a control builds, swaps, clones and carries between trees. The last test adds a second
 * clock and a null video device, because taking a press also depends on how long the control has
 * been drawn.
 */
#include "StateTestSupport.h"

#include "engine/core/CEventInput.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataBool.h"
#include "engine/core/CPropertyDataString.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/ControlNode.h"
#include "engine/core/RenderList.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/TemplateCollectionNode.h"

#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <algorithm>

using namespace corvado;
using namespace corvado::fakes;

namespace {

CStringId id(const char* name)
{
    return CStringId(name);
}

// A plain node that the pointer hits inside its Bounds, as a sprite is.
class HitNode : public TNodeClass<HitNode, BaseNode, ENT_GAME + 81> {
public:
    static const wchar_t* staticClassName() { return L"HitNode"; }
    HitNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager) : TNodeClass(key, parentNode, manager)
    {
    }
    // Without this hit test the pointer would find no part of a button, as the buttons themselves
    // are given no Bounds.
    bool isHit(const core::vector3df& point) const override { return isPointInside(point); }

    // Journals the states asked for from outside (not the replacements a resolver picks).
    void setState(CStringId state, StateResolver resolver, CStringId reported) override
    {
        // A replacement arrives with the name first asked for in reported, so an empty reported
        // marks the original request. The base class gets the call either way, so journalling
        // changes nothing.
        if (reported.isEmpty() && journal)
            journal->push_back(nameText(getName()) + " " + nameText(state));
        BaseNode::setState(state, resolver, reported);
    }
    Journal* journal = nullptr;
};

// "44 A" for a control notification, "68 Look:FocusHover" for a state report.
std::string describeControlMessage(CEvent* msg)
{
    // All types in the first range are read as CEventControlPressOn, so they must share its from
    // and to fields. The control named is the one gaining the condition or, where to is null, the
    // one losing it: "54 B" names B as it loses the focus.
    const s32 type = msg->getType();
    if (type >= EET_CONTROL_PRESS_ON && type <= EET_CONTROL_FOCUS_OFF_NOTIFY) {
        auto* change = static_cast<CEventControlPressOn*>(msg);
        const ControlNode* subject = change->to ? change->to : change->from;
        return std::to_string(type) + " " + nodeText(subject);
    }
    if (type >= EET_CONTROL_CLICK && type <= EET_CONTROL_CLICKED_NOTIFY)
        return std::to_string(type) + " " + nodeText(static_cast<CEventControlClick*>(msg)->control);
    return describe(msg);
}

// A control that journals the messages with the listed ids offered to it.
class ProbeControl : public TNodeClass<ProbeControl, ControlNode, ENT_GAME + 82> {
public:
    static const wchar_t* staticClassName() { return L"ProbeControl"; }
    ProbeControl(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }
    bool handleMessage(CEvent* msg) override
    {
        // Journalled before the base class handles it, so an entry stands ahead of whatever the
        // handling itself causes. The base's result is returned unchanged, which keeps the probe
        // from altering how messages are consumed.
        if (journal && std::find(watched.begin(), watched.end(), msg->getType()) != watched.end())
            journal->push_back(describeControlMessage(msg));
        return ControlNode::handleMessage(msg);
    }
    Journal* journal = nullptr;
    std::vector<s32> watched;
};

// The notifications that rise to a scene.
const std::vector<s32> notificationIds = {44, 46, 48, 50, 52, 54, 56, 58};

// A KeyFrame on TintColor that runs ms milliseconds.
std::string controlKeyFrameOf(u32 ms)
{
    // The second key at t = ms gives the animator its length, and so sets when a state that holds
    // only this animator ends.
    return "<Animator Type=\"KeyFrame\"><Properties><color Name=\"TintColor\" Value=\"0\"/></Properties>"
           "<KeyFrame t=\"0\" Value0=\"00000000\"/><KeyFrame t=\"" +
           std::to_string(ms) + "\" i=\"0\" Value0=\"000000ff\"/></Animator>";
}

// The state ends once its clock has advanced ms. A failed ASSERT returns from this helper only;
// the calling test is marked as failed but runs on.
void addTimedState(BaseNode* node, const char* name, u32 ms)
{
    CSharedRef<State> state = readState(std::string("<State Name=\"") + name + "\">" + controlKeyFrameOf(ms) + "</State>");
    ASSERT_TRUE(state);
    ASSERT_TRUE(node->addState(state.get()));
}

// With no animator there is nothing to wait for, so the state ends as soon as it is played.
void addInstantState(BaseNode* node, const char* name)
{
    CSharedRef<State> state = readState(std::string("<State Name=\"") + name + "\"/>");
    ASSERT_TRUE(state);
    ASSERT_TRUE(node->addState(state.get()));
}

// A scene-like root control "Root" over two buttons "A" (at 0,0) and "B" (at
// 200,0), each 100 x 50 through a HitNode child "AreaA" / "AreaB". The root
// journals the notifications that rise to it; the queue is delivered by
// deliver(), the states' clock is stepped by tick().
class ControlNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The name is what entries such as "52 Root" show; without it the root's own notifications
        // could not be told apart.
        root->setName(id("Root"));
        root->setBounds(core::vector3df(1000.f, 1000.f, 0.f));
        root->journal = &journal;
        root->watched = notificationIds;
        // States added to parts further down are stepped by this clock too, so the tests need to
        // set it only at the root.
        root->setStateClock(clock.get());
        // The order matters: B, added last, is the child that gets the focus when the root has to
        // choose one.
        a = addButton("A", 0.f);
        b = addButton("B", 200.f);
    }

    // The constructor links the node to its parent, and the parent's child list then owns it. The
    // pointer returned is therefore not counted and stays valid only while the button is in the
    // tree or held elsewhere.
    ControlNode* addButton(const char* name, f32 x)
    {
        CSharedRef<ControlNode> button(new ControlNode(CContentKey(), root.get(), nullptr));
        button->setName(id(name));
        button->setPosition(core::vector3df(x, 0.f, 0.f));
        CSharedRef<HitNode> area(new HitNode(CContentKey(), button.get(), nullptr));
        area->setName(id((std::string("Area") + name).c_str()));
        area->setBounds(core::vector3df(100.f, 50.f, 0.f));
        // Part requests go to looks, apart from the notifications in journal, so each can be
        // compared alone.
        area->journal = &looks;
        return button.get();
    }

    // The input path of a scene: its subtree (children before parents), then itself.
    bool input(CEvent* msg)
    {
        // Hit tests use absolute positions, so a setPosition made since the last input must be
        // worked in first.
        root->updateAbsoluteTransform();
        return root->dispatch(EDM_CHILDREN_THEN_SELF, msg);
    }
    // The temporary reference lives to the end of the full expression, so the event outlasts its
    // dispatch. The result tells whether the message was consumed, not whether a control became
    // pressed.
    bool press(s32 x, s32 y) { return input(CSharedRef<CEventLeftButtonDown>(new CEventLeftButtonDown(x, y)).get()); }
    bool release(s32 x, s32 y) { return input(CSharedRef<CEventLeftButtonUp>(new CEventLeftButtonUp(x, y)).get()); }
    bool move(s32 x, s32 y) { return input(CSharedRef<CEventMouseMove>(new CEventMouseMove(x, y)).get()); }
    bool key(u32 virtualKey)
    {
        // Keys take the same route as the mouse, so they too pass the children before the root.
        return input(CSharedRef<CEventKeyDown>(new CEventKeyDown(0, virtualKey, false, false)).get());
    }

    void deliver() { manager->onTimer(0); }
    void tick(u32 ms)
    {
        // Advances in whole steps of 10 and so rounds up: tick(40) runs four steps, while tick(15)
        // would run two and advance 20 ms.
        for (u32 t = 0; t < ms; t += 10)
            clock->update(10);
    }
    // What reached the root by the last delivery; the journal starts afresh.
    Journal delivered()
    {
        // Queued notifications must be delivered before the journal is taken, or they would turn
        // up in the next call's result.
        deliver();
        Journal out;
        out.swap(journal);
        return out;
    }

    // Declared ahead of root because root's initializer uses manager.get(). Members are destroyed
    // in reverse order, so the root also goes before the clock and the manager.
    CSharedRef<SceneManager> manager{new SceneManager(CContentKey())};
    CSharedRef<CTimersManager> clock{new CTimersManager()};
    CSharedRef<ProbeControl> root{new ProbeControl(CContentKey(), nullptr, manager.get())};
    // Not owned here: the root's child list keeps both buttons alive, so a test that removes one
    // must hold its own reference to go on using it.
    ControlNode* a = nullptr;
    ControlNode* b = nullptr;
    Journal journal;
    Journal looks;
};

// Covers the whole path of a click on a part without a "Press" state, where nothing delays the end
// of the click.
TEST_F(ControlNodeTest, ClickGivesPressFocusClickAndClickedInOrder)
{
    // The root takes the focus first and hands it to its last child, B.
    root->setFocused(true);
    EXPECT_TRUE(b->isFocused());
    // Drops what the initial focus queued, so that the list below holds the click alone.
    delivered();

    EXPECT_TRUE(press(50, 25));
    EXPECT_TRUE(a->isPressed());
    EXPECT_FALSE(release(50, 25)) << "a release is never consumed";

    // Press comes first, then B loses the focus before A gains it, then the click and its
    // completion. There is no "52 Root", because the root had the focus already.
    const Journal expected = {"44 A", "54 B", "52 A", "56 A", "58 A"};
    EXPECT_EQ(expected, delivered());
    EXPECT_TRUE(a->isFocused());
    EXPECT_FALSE(b->isFocused());
    EXPECT_FALSE(a->isPressed());
    EXPECT_FALSE(a->isClickPending());
    EXPECT_EQ(a, root->getFocusedChild());
}

TEST_F(ControlNodeTest, ClickedWaitsForThePressStateAndRefusesASecondClick)
{
    // The 50 ms state on the part is what keeps the click pending after the release.
    addTimedState(a->findChild(id("AreaA")), "Press", 50);
    press(50, 25);
    release(50, 25);
    EXPECT_TRUE(a->isClickPending());
    // click() reports the refusal by returning false and adds no second "56 A" below.
    EXPECT_FALSE(a->click());

    // A second press while the click is pending focuses but does not press;
    // its release clicks nothing.
    press(50, 25);
    EXPECT_FALSE(a->isPressed());
    release(50, 25);

    // "58 A" is still absent. "52 Root" precedes "52 A" because here the root had no focus before
    // and gains it along with its child.
    const Journal beforeEnd = {"44 A", "52 Root", "52 A", "56 A"};
    EXPECT_EQ(beforeEnd, delivered());

    // 40 of the 50 ms have run, so nothing may arrive yet; the next 20 bring the total to 60 and
    // pass the end.
    tick(40);
    EXPECT_TRUE(delivered().empty());
    tick(20);
    EXPECT_FALSE(a->isClickPending());
    EXPECT_EQ(Journal{"58 A"}, delivered());
}

TEST_F(ControlNodeTest, ControlWithoutChildrenCompletesItsClickAtOnce)
{
    // No part means no look to wait for, so click() goes through to completion in the same call,
    // without any tick.
    CSharedRef<ControlNode> bare(new ControlNode(CContentKey(), root.get(), nullptr));
    bare->setName(id("Bare"));
    EXPECT_TRUE(bare->click());
    EXPECT_FALSE(bare->isClickPending());
    const Journal expected = {"56 Bare", "58 Bare"};
    EXPECT_EQ(expected, delivered());
}

TEST_F(ControlNodeTest, ReleaseElsewhereGivesPressOffAndNoClick)
{
    press(50, 25);
    // x = 250 lies on B, which covers 200 to 300. A loses its press without a click, and B gives
    // none because it was never pressed.
    release(250, 25);
    EXPECT_FALSE(a->isPressed());
    EXPECT_FALSE(a->isClickPending());
    const Journal expected = {"44 A", "52 Root", "52 A", "46 A"};
    EXPECT_EQ(expected, delivered());
}

TEST_F(ControlNodeTest, DisabledControlNeitherPressesNorPassesInputToItsChildren)
{
    // Inner and its area fill the same 100 x 50 as A, so the pointer would reach Inner if A let
    // the message through.
    CSharedRef<ControlNode> inner(new ControlNode(CContentKey(), a, nullptr));
    inner->setName(id("Inner"));
    CSharedRef<HitNode> innerArea(new HitNode(CContentKey(), inner.get(), nullptr));
    innerArea->setBounds(core::vector3df(100.f, 50.f, 0.f));

    // Set by hand before disabling, so that a press is left over for the release to clear.
    a->setPressed(true);
    a->setEnabled(false);
    // Removes the "44 A" of the press set by hand, which would otherwise defeat the search below.
    delivered();

    press(50, 25);
    move(50, 25);
    EXPECT_FALSE(inner->isHovered()) << "the disabled control's children get no mouse messages";
    EXPECT_FALSE(inner->isPressed());
    const Journal afterPress = delivered();
    EXPECT_EQ(afterPress.end(), std::find(afterPress.begin(), afterPress.end(), "44 A"));
    EXPECT_EQ(afterPress.end(), std::find(afterPress.begin(), afterPress.end(), "44 Inner"));

    release(50, 25);
    EXPECT_FALSE(a->isPressed()) << "a release over a disabled control clears a stale press";
    EXPECT_FALSE(a->isClickPending());
    const Journal afterRelease = delivered();
    // The stale press ends with a press-off notification but must not turn into a click.
    EXPECT_NE(afterRelease.end(), std::find(afterRelease.begin(), afterRelease.end(), "46 A"));
    EXPECT_EQ(afterRelease.end(), std::find(afterRelease.begin(), afterRelease.end(), "56 A"));
}

TEST_F(ControlNodeTest, HoverMovesBetweenSiblingsThroughTheirParent)
{
    EXPECT_TRUE(move(50, 25));
    EXPECT_TRUE(a->isHovered());
    EXPECT_TRUE(root->isHovered());
    // The parent's hover is announced before the child's, the same order as for focus.
    EXPECT_EQ((Journal{"48 Root", "48 A"}), delivered());

    EXPECT_TRUE(move(250, 25));
    EXPECT_TRUE(b->isHovered());
    EXPECT_FALSE(a->isHovered()) << "B's hover reaches A as 49 through the parent";
    // A's loss is announced before B's gain. The root stays hovered throughout and so gives no
    // entry of its own.
    EXPECT_EQ((Journal{"50 A", "48 B"}), delivered());

    // The root's own Bounds of 1000 x 1000 contain this point. It still loses its hover, because
    // hover follows hits on the parts and not the root's Bounds.
    EXPECT_FALSE(move(600, 600));
    EXPECT_FALSE(b->isHovered());
    EXPECT_FALSE(root->isHovered());
}

TEST_F(ControlNodeTest, AControlOverOthersTakesTheHoverFromTheControlsInsideItsSiblings)
{
    // A level-like container at 0, 100 holding "Inner" (under a plain node),
    // and a nested manager whose scene holds "Deep"; A lies over them all.
    CSharedRef<ControlNode> container(new ControlNode(CContentKey(), root.get(), nullptr));
    container->setName(id("Container"));
    container->setPosition(core::vector3df(0.f, 100.f, 0.f));
    CSharedRef<ControlNode> inner(new ControlNode(CContentKey(), container.get(), nullptr));
    inner->setName(id("Inner"));
    CSharedRef<HitNode> area(new HitNode(CContentKey(), inner.get(), nullptr));
    area->setBounds(core::vector3df(100.f, 50.f, 0.f));
    CSharedRef<SceneManager> nested(new SceneManager(CContentKey()));
    // The nested manager stands among the container's children as a node, but its scene has no
    // parent node and hangs on it through setScene. Clearing the hover must cross that link as
    // well.
    container->addChild(nested.get());
    CSharedRef<SceneNode> scene(new SceneNode(CContentKey(), nullptr, nullptr));
    ASSERT_TRUE(nested->setScene(scene.get()));
    CSharedRef<ControlNode> deep(new ControlNode(CContentKey(), scene.get(), nullptr));
    deep->setName(id("Deep"));
    // A, the topmost child, now lies over the container.
    const CSharedRef<ControlNode> heldA = CSharedRef<ControlNode>::share(a);
    root->removeChild(a);
    root->addChild(a);

    // Inner's area covers y 100 to 150 through the container's offset. A is still at y = 0 to 50
    // and out of the way.
    move(50, 125);
    ASSERT_TRUE(inner->isHovered());
    ASSERT_TRUE(container->isHovered());
    // Deep has no hit area, so its hover and its scene's are set directly rather than by a move.
    deep->setHovered(true);
    scene->setHovered(true);

    // A takes the move: the container and what it holds never see it.
    a->setPosition(core::vector3df(0.f, 100.f, 0.f));
    move(60, 125);
    EXPECT_TRUE(a->isHovered());
    EXPECT_FALSE(container->isHovered());
    EXPECT_FALSE(inner->isHovered()) << "a control inside keeps no hover look";
    EXPECT_FALSE(deep->isHovered()) << "nor one in a nested manager's scene";
    EXPECT_FALSE(b->isHovered());
}

TEST_F(ControlNodeTest, FocusOnHoverTakesTheFocusAndHoverTrackOffIgnoresMoves)
{
    a->setFocusOnHover(true);
    move(50, 25);
    EXPECT_TRUE(a->isFocused());

    b->setHoverTrack(false);
    // The move does land on B, yet with tracking off B ignores it.
    move(250, 25);
    EXPECT_FALSE(b->isHovered());
}

TEST_F(ControlNodeTest, ArrowKeysMoveTheFocusToTheNamedSibling)
{
    // These two give the arrows targets that exist but cannot take the focus: one refuses it, the
    // other is no control.
    CSharedRef<ControlNode> refusing(new ControlNode(CContentKey(), root.get(), nullptr));
    refusing->setName(id("Refusing"));
    refusing->setWantFocus(false);
    CSharedRef<HitNode> label(new HitNode(CContentKey(), root.get(), nullptr));
    label->setName(id("Label"));

    a->setNavRightObjectName(id("B"));
    a->setNavDownObjectName(id("Refusing"));
    a->setNavUpObjectName(id("Missing"));
    a->setNavLeftObjectName(id("Label"));
    b->setNavLeftObjectName(id("A"));
    // Set after the extra children are added and directly on A, so the steps start from a known
    // focus and not from the root's choice.
    a->setFocused(true);

    const struct {
        u32 key;
        bool consumed;
        const char* focusedAfter;
    } steps[] = {
        {39, true, "B"},  // Right from A
        {38, false, "B"}, // Up: B names nothing
        {37, true, "A"},  // Left from B
        {40, false, "A"}, // Down: a control that takes no focus
        {38, false, "A"}, // Up: no such child
        {37, false, "A"}, // Left: not a control
        {13, false, "A"}, // not an arrow
    };
    // The steps build on each other: each key starts from the focus the one before it left.
    // Reordering rows changes what they test.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        // A key that moves no focus is left unconsumed, so other nodes may still use it.
        EXPECT_EQ(step.consumed, key(step.key));
        // The next line goes through this pointer, so a lost link must end the test here.
        ASSERT_NE(nullptr, root->getFocusedChild());
        EXPECT_EQ(id(step.focusedAfter), root->getFocusedChild()->getName());
        EXPECT_EQ(step.focusedAfter == std::string("A"), a->isFocused());
        EXPECT_EQ(step.focusedAfter == std::string("B"), b->isFocused());
    }
    EXPECT_FALSE(refusing->isFocused());
}

TEST_F(ControlNodeTest, OnlyTheFocusedControlTakesKeyboardMessages)
{
    // The mask decides which messages a node is offered, so a control without the focus is not
    // even asked about keys.
    EXPECT_EQ(0u, a->getEventMask() & EEC_KEYBOARD);
    a->setFocused(true);
    EXPECT_NE(0u, a->getEventMask() & EEC_KEYBOARD);
    // The tests never clear A's focus directly: the root learns of B's and takes it from A, which
    // also clears the keyboard bits.
    b->setFocused(true);
    EXPECT_EQ(0u, a->getEventMask() & EEC_KEYBOARD) << "A lost the focus to B";
}

TEST_F(ControlNodeTest, FocusedChildIsHeldAndForgottenWhenItLeaves)
{
    a->setFocused(true);
    ASSERT_EQ(a, root->getFocusedChild());
    a->setNavRightObjectName(id("B"));
    // Empties the queue first, as a waiting event could hold references to A and upset the counts
    // below.
    delivered();

    // The child list, the root's focused-child link and the test hold A; once
    // it has left, only the test does.
    const CSharedRef<ControlNode> keptA = CSharedRef<ControlNode>::share(a);
    EXPECT_EQ(3, a->getReferenceCount());
    root->removeChild(a);
    // Both the child list and the focus link must let go; a link left behind would keep A alive
    // outside the tree.
    EXPECT_EQ(1, a->getReferenceCount());
    EXPECT_EQ(nullptr, root->getFocusedChild());

    // An arrow key finds no focused child.
    EXPECT_FALSE(key(39));
    EXPECT_FALSE(b->isFocused());

    // The root gets the focus again: the child that left is not reused.
    root->setFocused(false);
    root->setFocused(true);
    EXPECT_TRUE(b->isFocused());
    EXPECT_EQ(b, root->getFocusedChild());
}

TEST_F(ControlNodeTest, AContainerLeavingTakesTheLinksIntoItWithIt)
{
    // Root > Box (WantFocus false) > Inner, Inner focused; Box leaves, alone
    // or with all the root's children.
    for (const bool allAtOnce : {false, true}) {
        SCOPED_TRACE(allAtOnce ? "removeAllChildren" : "removeChild");
        CSharedRef<ControlNode> box(new ControlNode(CContentKey(), root.get(), nullptr));
        box->setWantFocus(false);
        CSharedRef<ControlNode> inner(new ControlNode(CContentKey(), box.get(), nullptr));
        inner->setFocused(true);
        ASSERT_EQ(inner.get(), root->getFocusedChild());
        // Taken while both the root and the box link to Inner, so the comparison below isolates
        // the root's link.
        const s32 held = inner->getReferenceCount();

        if (allAtOnce)
            root->removeAllChildren();
        else
            root->removeChild(box.get());
        // Only one reference goes: the box leaves with its subtree intact and still remembers its
        // focused control.
        EXPECT_EQ(held - 1, inner->getReferenceCount()) << "the root's link went";
        EXPECT_EQ(inner.get(), box->getFocusedChild()) << "the box keeps its own";
    }
}

TEST_F(ControlNodeTest, RefusedFocusIsNotConsumedSoTheNextChildTakesIt)
{
    // The children stand in the order A, B, Preferred. The named default and B both refuse, which
    // leaves A, the first child, as the only taker.
    b->setWantFocus(false);
    CSharedRef<ControlNode> preferred(new ControlNode(CContentKey(), root.get(), nullptr));
    preferred->setName(id("Preferred"));
    preferred->setWantFocus(false);
    root->setDefaultFocusObjectName(id("Preferred"));

    root->setFocused(true);
    EXPECT_FALSE(preferred->isFocused());
    EXPECT_FALSE(b->isFocused());
    EXPECT_TRUE(a->isFocused());
    EXPECT_EQ(a, root->getFocusedChild());
}

TEST_F(ControlNodeTest, FocusThroughAContainerThatTakesNoFocusStillReachesTheTop)
{
    // Root > Box (WantFocus false) > Inner; B has the focus first.
    CSharedRef<ControlNode> box(new ControlNode(CContentKey(), root.get(), nullptr));
    box->setName(id("Box"));
    box->setWantFocus(false);
    CSharedRef<ControlNode> inner(new ControlNode(CContentKey(), box.get(), nullptr));
    inner->setName(id("Inner"));
    b->setFocused(true);
    ASSERT_TRUE(b->isFocused());

    // The news has to pass through the box, although the box itself will not take the focus. If it
    // stopped there, B and Inner would both be focused.
    inner->setFocused(true);
    EXPECT_TRUE(inner->isFocused());
    EXPECT_FALSE(box->isFocused());
    EXPECT_FALSE(b->isFocused()) << "the root learnt of the new focus and took it from B";
    EXPECT_EQ(inner.get(), root->getFocusedChild());
    // Both levels link to Inner itself and not to the box between them, so the root can hand arrow
    // keys straight to the control that has the focus.
    EXPECT_EQ(inner.get(), box->getFocusedChild());
}

TEST_F(ControlNodeTest, DefaultFocusChildIsPreferred)
{
    // Without the name the last child, B, would take the focus, so A being focused shows the
    // preference at work.
    root->setDefaultFocusObjectName(id("A"));
    root->setFocused(true);
    EXPECT_TRUE(a->isFocused());
    EXPECT_FALSE(b->isFocused());
}

// Each lookup gives one replacement, and an empty name means there is none. A caller follows the
// chain by looking up each result again, for example Press, then Focus, then Normal, then stop.
TEST(ControlNode, FallbackTableAndItsChains)
{
    const struct {
        const char* state;
        const char* replacement;
    } cases[] = {
        {"Focus", "Normal"},           {"KillFocus", "Normal"},   {"NormalDisable", "Normal"},
        {"FocusDisable", "NormalDisable"}, {"Pressed", "Focus"},  {"KillPressed", "Focus"},
        {"Press", "Focus"},            {"NormalKillHover", "Normal"}, {"FocusHover", "NormalHover"},
        {"FocusKillHover", "Focus"},   {"Normal", ""},            {"NormalHover", ""},
        {"NavTo", ""},                 {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(id(c.replacement), ControlNode::resolveFallbackState(id(c.state)));
    }

    const struct {
        const char* start;
        std::vector<std::string> chain;
    } chains[] = {
        {"FocusDisable", {"NormalDisable", "Normal"}},
        {"Press", {"Focus", "Normal"}},
        {"FocusHover", {"NormalHover"}},
    };
    for (const auto& c : chains) {
        SCOPED_TRACE(c.start);
        std::vector<std::string> walked;
        // Ends only when a lookup gives the empty name, so a cycle in the table, such as Normal
        // leading back to Focus, would hang this test.
        for (CStringId s = ControlNode::resolveFallbackState(id(c.start)); !s.isEmpty();
             s = ControlNode::resolveFallbackState(s))
            walked.push_back(s.getString().c_str());
        EXPECT_EQ(c.chain, walked);
    }
}

// The conditions add up from step to step, so each row depends on those above it: "press" finds A
// focused and hovered already.
TEST_F(ControlNodeTest, LooksFollowTheConditions)
{
    // Each step and the state asked of A's part afterwards.
    const struct {
        const char* step;
        // Each action changes one condition through its setter, so no pointer position or queued
        // message takes part.
        std::function<void()> apply;
        const char* look;
    } steps[] = {
        {"focus", [&] { a->setFocused(true); }, "AreaA Focus"},
        {"hover", [&] { a->setHovered(true); }, "AreaA FocusHover"},
        {"press", [&] { a->setPressed(true); }, "AreaA Pressed"},
        {"unhover while pressed", [&] { a->setHovered(false); }, "AreaA KillPressed"},
        {"release", [&] { a->setPressed(false); }, ""},
        {"unfocus", [&] { a->setFocused(false); }, "AreaA KillFocus"},
        {"hover unfocused", [&] { a->setHovered(true); }, "AreaA NormalHover"},
        {"unhover unfocused", [&] { a->setHovered(false); }, "AreaA NormalKillHover"},
        {"disable", [&] { a->setEnabled(false); }, "AreaA NormalDisable"},
        {"focus while disabled", [&] { a->setFocused(true); }, "AreaA FocusDisable"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        // Cleared before each action so that an action that asks for nothing shows as an empty
        // string. That is the case for "release", which follows a KillPressed already asked for.
        looks.clear();
        s.apply();
        // Only the last request counts, as that is the look the part is left with.
        EXPECT_EQ(s.look, looks.empty() ? std::string() : looks.back());
    }
}

TEST_F(ControlNodeTest, MissingLookFallsBackAndIsReportedUnderTheNameAskedFor)
{
    ProbeControl* probe = new ProbeControl(CContentKey(), root.get(), nullptr);
    // The parent's child list keeps the node, so the reference that came with new is given up
    // here; root must outlive each use of probe.
    probe->drop();
    Journal reports;
    probe->journal = &reports;
    probe->watched = {EET_NODE_STATE_MISSING, EET_NODE_CHILD_STATE_ENDED};
    CSharedRef<HitNode> onlyNormal(new HitNode(CContentKey(), probe, nullptr));
    onlyNormal->setName(id("OnlyNormal"));
    // Normal lies on the chain of FocusDisable but not on that of FocusHover, so this one child
    // can show both outcomes.
    addInstantState(onlyNormal.get(), "Normal");
    CSharedRef<HitNode> none(new HitNode(CContentKey(), probe, nullptr));
    none->setName(id("None"));
    probe->setFocused(true);

    // FocusHover, then NormalHover, then nothing: both children miss it.
    reports.clear();
    probe->setHovered(true);
    // A look that is missing altogether is still reported as ended, straight after the missing
    // report. Otherwise a control waiting for it, as a click waits for "Press", would never go on.
    const Journal hovered = {"68 OnlyNormal:FocusHover", "70 OnlyNormal:FocusHover", "68 None:FocusHover",
                             "70 None:FocusHover"};
    EXPECT_EQ(hovered, reports);

    // FocusDisable, NormalDisable, Normal: the first child has Normal and plays
    // it under the name first asked for.
    reports.clear();
    probe->setEnabled(false);
    // OnlyNormal gives no missing report because a replacement was found, and its Normal has no
    // animator, so it ends within the call. Both carry FocusDisable, not the name of the state
    // played.
    const Journal disabled = {"70 OnlyNormal:FocusDisable", "68 None:FocusDisable", "70 None:FocusDisable"};
    EXPECT_EQ(disabled, reports);
}

TEST(ControlNode, PropertiesWriteOnlyWhatDiffersExceptFocusOnHover)
{
    CSharedRef<ControlNode> fresh(new ControlNode(CContentKey(), nullptr, nullptr));
    CProperties written;
    fresh->getProperties(&written);
    // A new control has its default values, so the other properties are left out; IsFocusOnHover
    // is written even when it is false.
    ASSERT_EQ(1u, written.getCount());
    EXPECT_EQ(core::stringc("IsFocusOnHover"), written.getNameAt(0));
    EXPECT_FALSE(written.getBool("IsFocusOnHover"));

    // Each value here differs from its default, so all nine names must come back when the control
    // is written again.
    CProperties bag;
    bag.addString("DefaultFocusObjectName", "OkButton");
    bag.addString("NavLeftObjectName", "L");
    bag.addString("NavRightObjectName", "R");
    bag.addString("NavDownObjectName", "D");
    bag.addString("NavUpObjectName", "U");
    bag.addBool("Enabled", false);
    bag.addBool("WantFocus", false);
    bag.addBool("IsFocusOnHover", true);
    bag.addBool("HoverTrack", false);
    CSharedRef<ControlNode> loaded(new ControlNode(CContentKey(), nullptr, nullptr));
    loaded->setProperties(&bag);
    EXPECT_EQ(id("OkButton"), loaded->getDefaultFocusObjectName());
    EXPECT_EQ(id("D"), loaded->getNavDownObjectName());
    EXPECT_FALSE(loaded->isEnabled());
    EXPECT_FALSE(loaded->getWantFocus());
    EXPECT_TRUE(loaded->isFocusOnHover());
    EXPECT_FALSE(loaded->getHoverTrack());

    CProperties again;
    loaded->getProperties(&again);
    const char* keys[] = {"DefaultFocusObjectName", "NavLeftObjectName", "NavRightObjectName", "NavDownObjectName",
                          "NavUpObjectName", "Enabled", "WantFocus", "IsFocusOnHover", "HoverTrack"};
    // Checked before the loop, whose bound is the written count: a larger count would read past
    // the end of keys.
    ASSERT_EQ(sizeof(keys) / sizeof(keys[0]), again.getCount());
    // Compares by index, so the order in which properties are written is fixed as well as their
    // names.
    for (u32 i = 0; i < again.getCount(); ++i)
        EXPECT_EQ(core::stringc(keys[i]), again.getNameAt(i));

    // A value of another kind reads as false; the descriptor of the first name
    // has its own spelling.
    CProperties wrongKind;
    // The string "true" is not converted. As WantFocus is on by default, a value of the wrong kind
    // turns it off instead of leaving it alone.
    wrongKind.addString("WantFocus", "true");
    fresh->setProperties(&wrongKind);
    EXPECT_FALSE(fresh->getWantFocus());
    fresh->setProperty("DefaultFocusObject", CPropertyDataString::create("Cancel"));
    EXPECT_EQ(id("Cancel"), fresh->getDefaultFocusObjectName());
    fresh->setProperty("Enabled", CPropertyDataBool::create(false));
    EXPECT_FALSE(fresh->isEnabled());
}

// A template collection holding "Btn": one hit area "Face" with a 30 ms "Press".
class ControlNodeTemplateTest : public ControlNodeTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first: the tests here use its root and buttons along with the
        // templates.
        ControlNodeTest::SetUp();
        CSharedRef<BaseNode> button(new BaseNode(CContentKey(), collection.get(), nullptr));
        button->setName(id("Btn"));
        CSharedRef<HitNode> face(new HitNode(CContentKey(), button.get(), nullptr));
        face->setName(id("Face"));
        face->setBounds(core::vector3df(40.f, 40.f, 0.f));
        // The state sits on the part inside the template, so a control shows this 30 ms delay only
        // through its own copy of Face.
        addTimedState(face.get(), "Press", 30);
        collection->onLoaded();
        // A control finds its template through its manager, so this must come before the first
        // setTemplateName of a test.
        manager->setTemplateCollection(collection.get());
    }

    CSharedRef<TemplateCollectionNode> collection{new TemplateCollectionNode(CContentKey(), nullptr, nullptr)};
};

TEST_F(ControlNodeTemplateTest, TemplateBuildsAnInternalRootThatIsHitAndPlaysTheLooks)
{
    CSharedRef<ControlNode> templated(new ControlNode(CContentKey(), root.get(), nullptr));
    templated->setName(id("T"));
    templated->setPosition(core::vector3df(500.f, 500.f, 0.f));
    // Builds at once: the template root exists as soon as this returns, without a message or a
    // frame.
    templated->setTemplateName(id("Btn"));

    ControlNode* templateRoot = templated->getTemplateRoot();
    ASSERT_NE(nullptr, templateRoot);
    // The internal root has the control as its parent, yet the control does not count it among its
    // children. Code that goes through getChild() alone will miss the template's parts.
    EXPECT_TRUE(templateRoot->isInternal());
    EXPECT_EQ(templated.get(), templateRoot->getParent());
    EXPECT_EQ(0u, templated->getChildCount()) << "the root is not listed";
    ASSERT_EQ(1u, templateRoot->getChildCount());
    EXPECT_EQ(id("Face"), templateRoot->getChild(0)->getName());

    // Rendering registers the parts of the template; the pointer hits them.
    RenderList list;
    templated->registerForRender(&list);
    // Face covers 500 to 540 on both axes, so (520, 520) falls inside it. The press goes to the
    // control T and not to its internal root.
    press(520, 520);
    EXPECT_TRUE(templated->isPressed());
    release(520, 520);
    EXPECT_TRUE(templated->isClickPending()) << "the template's Press runs 30 ms";
    // Four steps of 10 ms pass the 30 ms of "Press", which shows that the root's clock reaches
    // parts built from a template.
    tick(40);
    EXPECT_FALSE(templated->isClickPending());
    const Journal all = delivered();
    EXPECT_NE(all.end(), std::find(all.begin(), all.end(), "58 T"));

    // Building again replaces the parts, keeping the same root.
    templated->instantiateTemplate();
    EXPECT_EQ(templateRoot, templated->getTemplateRoot());
    EXPECT_EQ(1u, templateRoot->getChildCount());
}

TEST_F(ControlNodeTemplateTest, ControlWhoseTemplateRootLagsBehindTakesEveryWalkedMessage)
{
    CSharedRef<ControlNode> templated(new ControlNode(CContentKey(), root.get(), nullptr));
    templated->setTemplateName(id("Btn"));
    ControlNode* templateRoot = templated->getTemplateRoot();
    ASSERT_NE(nullptr, templateRoot);
    // A time step suits this test because a control does not ask for it, so a true answer below
    // can only come from the lagging root.
    CSharedRef<CEventTimeElapsed> step(new CEventTimeElapsed(10));
    EXPECT_FALSE(templated->takesWalkedMessage(step.get())) << "no control handles a step";

    // The root catches up with its control on the control's next message,
    // whichever it is: a walk must not pass the control over meanwhile.
    CSharedRef<SceneManager> other(new SceneManager(CContentKey()));
    // Moves only the internal root to another manager, which creates the mismatch without touching
    // the control.
    templateRoot->attachToScene(other.get(), nullptr);
    EXPECT_TRUE(templated->takesWalkedMessage(step.get()));
    // The ancestor has to answer true as well, or the walk would stop at the root and never reach
    // the control.
    EXPECT_TRUE(root->takesWalkedMessage(step.get()));
    root->dispatch(EDM_SELF_THEN_CHILDREN, step.get());
    // Handling the message brought the root back to its control's manager, so the control can be
    // passed over again.
    EXPECT_EQ(templated->getSceneManager(), templateRoot->getSceneManager());
    EXPECT_FALSE(templated->takesWalkedMessage(step.get()));
}

TEST_F(ControlNodeTemplateTest, TemplateRootGoesWithItsControl)
{
    // Has no parent, so the reference held here is the only one and reset() below really destroys
    // the control.
    CSharedRef<ControlNode> templated(new ControlNode(CContentKey(), nullptr, manager.get()));
    templated->setTemplateName(id("Btn"));
    CSharedRef<ControlNode> heldRoot = CSharedRef<ControlNode>::share(templated->getTemplateRoot());
    ASSERT_TRUE(heldRoot);
    // One reference is the control's and one is the test's.
    EXPECT_EQ(2, heldRoot->getReferenceCount());

    templated.reset();
    EXPECT_EQ(1, heldRoot->getReferenceCount()) << "only this test holds the root now";
    // The parent link has to be cleared on destruction, since a root that is still held elsewhere
    // would otherwise point at a control that is gone.
    EXPECT_EQ(nullptr, heldRoot->getParent());
}

TEST_F(ControlNodeTemplateTest, CloneCopiesConditionsFlagsAndTheTemplateParts)
{
    CSharedRef<ControlNode> original(new ControlNode(CContentKey(), nullptr, manager.get()));
    original->setTemplateName(id("Btn"));
    original->setWantFocus(false);
    original->setNavLeftObjectName(id("Left"));
    // Set before cloning, so that the copy's false below means the condition was dropped, not that
    // it was never there.
    original->setHovered(true);

    // The clone comes with a reference of its own, which the shared reference takes over as it
    // does for new.
    CSharedRef<ControlNode> copy(static_cast<ControlNode*>(original->clone(nullptr, nullptr)));
    EXPECT_FALSE(copy->getWantFocus());
    EXPECT_EQ(id("Left"), copy->getNavLeftObjectName());
    EXPECT_EQ(id("Btn"), copy->getTemplateName());
    EXPECT_FALSE(copy->isHovered()) << "conditions are not copied";
    ASSERT_NE(nullptr, copy->getTemplateRoot());
    EXPECT_NE(original->getTemplateRoot(), copy->getTemplateRoot());
    ASSERT_EQ(1u, copy->getTemplateRoot()->getChildCount());
    // The parts must be separate nodes: shared ones would play the looks of two controls at once.
    EXPECT_NE(original->getTemplateRoot()->getChild(0), copy->getTemplateRoot()->getChild(0));
}

TEST_F(ControlNodeTemplateTest, UnknownTemplateLeavesAnEmptyRoot)
{
    CSharedRef<ControlNode> templated(new ControlNode(CContentKey(), nullptr, manager.get()));
    templated->setTemplateName(id("NoSuchTemplate"));
    ASSERT_NE(nullptr, templated->getTemplateRoot());
    // A name that is not found still gives a root, so callers must check its child count and not
    // just the pointer.
    EXPECT_EQ(0u, templated->getTemplateRoot()->getChildCount());

    // Without a manager nothing is built.
    CSharedRef<ControlNode> alone(new ControlNode(CContentKey(), nullptr, nullptr));
    alone->setTemplateName(id("Btn"));
    // The collection is reached through the manager; with none, the name alone is kept and there
    // is no root at all.
    EXPECT_EQ(nullptr, alone->getTemplateRoot());
}

TEST_F(ControlNodeTemplateTest, TemplateThatContainsItselfIsBuiltOnceAndLogged)
{
    CSharedRef<BaseNode> loop(new BaseNode(CContentKey(), nullptr, nullptr));
    loop->setName(id("Loop"));
    CSharedRef<ControlNode> nested(new ControlNode(CContentKey(), loop.get(), nullptr));
    // This control has no manager, so setting the name records it without building anything, and
    // the loop stays latent until a copy is made.
    nested->setTemplateName(id("Loop"));
    ASSERT_TRUE(collection->addTemplate(loop.get()));

    // Has to exist before setTemplateName, which is where the message is logged.
    LogCapture log;
    CSharedRef<ControlNode> templated(new ControlNode(CContentKey(), nullptr, manager.get()));
    templated->setTemplateName(id("Loop"));
    ASSERT_NE(nullptr, templated->getTemplateRoot());
    ASSERT_EQ(1u, templated->getTemplateRoot()->getChildCount());
    const ControlNode* copy = nodeCast<ControlNode>(templated->getTemplateRoot()->getChild(0));
    ASSERT_NE(nullptr, copy);
    // The copy inside names the template it is being built from. Leaving it without a root is what
    // ends the recursion, after one level.
    EXPECT_EQ(nullptr, copy->getTemplateRoot());
    EXPECT_TRUE(log.contains("Template contains a control of its own template"));
}

TEST_F(ControlNodeTemplateTest, TemplatePartsFollowTheControlIntoAndOutOfATree)
{
    CSharedRef<ControlNode> templated(new ControlNode(CContentKey(), root.get(), nullptr));
    templated->setTemplateName(id("Btn"));
    ASSERT_NE(nullptr, templated->getTemplateRoot());
    // Stays valid through the moves below, because the control is held by the test and keeps its
    // template root and parts.
    BaseNode* face = templated->getTemplateRoot()->getChild(0);
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(manager.get(), face->getSceneManager());

    // Out of the tree: the parts must not keep posting to the old manager.
    root->removeChild(templated.get());
    RenderList list;
    templated->registerForRender(&list);
    EXPECT_EQ(nullptr, face->getSceneManager());

    // Into another tree: a message to the control brings the parts along.
    CSharedRef<SceneManager> other(new SceneManager(CContentKey()));
    CSharedRef<BaseNode> holder(new BaseNode(CContentKey(), nullptr, other.get()));
    holder->addChild(templated.get());
    // The point (-1, -1) misses every part, so the message has no effect of its own and only makes
    // the control bring its parts along.
    CSharedRef<CEventLeftButtonUp> up(new CEventLeftButtonUp(-1, -1));
    templated->handleMessage(up.get());
    EXPECT_EQ(other.get(), face->getSceneManager());
}


// A control "T" at (500, 500) whose template the game swaps while the pointer rests on it.
class ControlNodeTemplateSwapTest : public ControlNodeTemplateTest {
protected:
    void SetUp() override
    {
        // Supplies the collection with "Btn" and the manager that setTemplateName below relies on.
        ControlNodeTemplateTest::SetUp();
        CSharedRef<BaseNode> other(new BaseNode(CContentKey(), nullptr, nullptr));
        other->setName(id("Other"));
        CSharedRef<HitNode> face(new HitNode(CContentKey(), other.get(), nullptr));
        face->setName(id("OtherFace"));
        face->setBounds(core::vector3df(40.f, 40.f, 0.f));
        // The same length as in "Btn", so a tick(40) ends the "Press" of either template.
        addTimedState(face.get(), "Press", 30);
        ASSERT_TRUE(collection->addTemplate(other.get()));
        templated = CSharedRef<ControlNode>(new ControlNode(CContentKey(), root.get(), nullptr));
        templated->setName(id("T"));
        templated->setPosition(core::vector3df(500.f, 500.f, 0.f));
        // Comes last because the build copies the template; the position and name are in place
        // before any part is.
        templated->setTemplateName(id("Btn"));
    }
    // The number of clicks completed (58) since the last call.
    size_t completedClicks()
    {
        // Takes and empties the journal, so each call counts afresh and the other notifications
        // since the last call are discarded.
        const Journal all = delivered();
        return static_cast<size_t>(std::count(all.begin(), all.end(), "58 T"));
    }
    CSharedRef<ControlNode> templated;
};

TEST_F(ControlNodeTemplateSwapTest, ClickWhoseTemplateIsSwappedDuringItsPressStillCompletes)
{
    // The pointer rests on the control: one move, then two clicks with no move between.
    move(520, 520);
    press(520, 520);
    release(520, 520);
    ASSERT_TRUE(templated->isClickPending());
    // The click's handler swaps the look while "Press" plays.
    templated->setTemplateName(id("Other"));
    tick(40);
    EXPECT_FALSE(templated->isClickPending()) << "the old parts' Press can no longer end the click";
    EXPECT_EQ(1u, completedClicks());

    // No move has come since the swap, so the press must find the new parts without a hover update
    // first. A click left pending would refuse it too.
    press(520, 520);
    EXPECT_TRUE(templated->isPressed());
    release(520, 520);
    tick(40);
    EXPECT_EQ(1u, completedClicks()) << "the second click with the pointer at rest";
}

TEST_F(ControlNodeTemplateSwapTest, TemplateSwappedUnderTheRestingPointerTakesTheNextClick)
{
    move(520, 520);
    press(520, 520);
    release(520, 520);
    tick(40);
    // The first click is over before the swap, unlike in the test above, so this case is about
    // hitting the new parts alone.
    EXPECT_EQ(1u, completedClicks());
    templated->setTemplateName(id("Other"));
    // New parts under a pointer at rest must not cost the control its hover, as no move will come
    // to restore it.
    EXPECT_TRUE(templated->isHovered());

    press(520, 520);
    EXPECT_TRUE(templated->isPressed());
    release(520, 520);
    tick(40);
    EXPECT_EQ(1u, completedClicks());
}

} // namespace

namespace {

// A control that is drawn takes a press only once it has stood where it is
// for pressSettleMs of its manager's clock: one that appeared there, or moved
// there, a moment ago does not, and the press ends at it unused.
TEST_F(ControlNodeTest, APressIsTakenOnlyByAControlThatHasStoodThereForHalfASecond)
{
    irr::IrrlichtDevice* null = irr::createDevice(video::EDT_NULL, core::dimension2du(64, 64));
    ASSERT_NE(nullptr, null);
    // The manager's clock measures how long a control has stood; it is separate from the fixture's
    // clock, which steps the states.
    CSharedRef<CTimersManager> managerClock(new CTimersManager());
    manager->setTimersManager(managerClock.get());
    RenderList list;
    // ms of the clock, then one frame, in which the button is drawn or not.
    const auto frame = [&](u32 ms, bool drawn) {
        managerClock->update(ms);
        manager->prepareWholeFrame(null->getVideoDriver());
        manager->discardFrame();
        if (drawn) {
            root->updateAbsoluteTransform();
            a->registerForRender(&list);
            list.clear();
        }
    };
    const auto frames = [&](u32 ms) {
        for (u32 t = 0; t < ms; t += 10)
            frame(10, true);
    };
    // Always releases and delivers, so one probe leaves no press or queued notification for the
    // next. AreaA has no "Press" state, so no click stays pending either.
    const auto pressTaken = [&](s32 x, s32 y) {
        press(x, y);
        const bool taken = a->isPressed();
        release(x, y);
        deliver();
        return taken;
    };

    // The largest value stands for "unknown" and passes any minimum, so controls that are never
    // drawn, as in the other tests, take presses at once.
    EXPECT_EQ(~0u, a->getStandingMs()) << "never drawn: nothing is known against a press";
    EXPECT_TRUE(pressTaken(10, 10));

    // Starts the count: A is drawn for the first time with no time passed, so the frames after it
    // add up exactly.
    frame(0, true);
    // 500 - 100 = 400 ms in forty frames, which is still 100 short.
    frames(ControlNode::pressSettleMs - 100);
    EXPECT_FALSE(pressTaken(10, 10)) << "drawn 400 ms";
    // The press is consumed even though A refuses it, so a click meant for what stood there before
    // does not fall through to something below.
    EXPECT_TRUE(press(10, 10)) << "nothing under it takes the press either";
    release(10, 10);
    frames(100);
    EXPECT_TRUE(pressTaken(10, 10)) << "drawn 500 ms";

    // A jiggle within the tolerance keeps it standing; a move starts again.
    a->setPosition(core::vector3df(ControlNode::placeToleranceUnits, 0.f, 0.f));
    frames(10);
    EXPECT_TRUE(pressTaken(10, 10));
    // A now covers x 60 to 160, hence the presses at x = 70 from here on.
    a->setPosition(core::vector3df(60.f, 0.f, 0.f));
    frames(100);
    EXPECT_FALSE(pressTaken(70, 10)) << "moved there 100 ms ago";
    frames(ControlNode::pressSettleMs);
    EXPECT_TRUE(pressTaken(70, 10));

    // Hidden for one frame and shown again: it appeared anew.
    frame(10, false);
    frame(10, true);
    frames(100);
    EXPECT_FALSE(pressTaken(70, 10));

    // Left out of the frame last built (shown since, not yet drawn): it is
    // not standing, however long it stood before.
    frames(ControlNode::pressSettleMs);
    EXPECT_TRUE(pressTaken(70, 10));
    frame(10, false);
    // Falls to 0 with the first frame that leaves A out, before it is shown again. It does not go
    // back to the "unknown" value of a control never drawn.
    EXPECT_EQ(0u, a->getStandingMs());
    EXPECT_FALSE(pressTaken(70, 10));

    // Hovered, hidden for a frame, shown again: the next move onto it hovers
    // it anew (what tells of it hears so); a move while it stands does not.
    frame(10, true);
    move(70, 10);
    // Removes the first "48 A", so that a match below can only come from the second move.
    delivered();
    ASSERT_TRUE(a->isHovered());
    frame(10, false);
    frame(10, true);
    // One unit further, still on A. A kept its hover flag while hidden, so without the new
    // appearance this move would announce nothing.
    move(71, 10);
    const Journal again = delivered();
    EXPECT_NE(again.end(), std::find(again.begin(), again.end(), "48 A"));
    frames(100);
    move(72, 10);
    const Journal still = delivered();
    EXPECT_EQ(still.end(), std::find(still.begin(), still.end(), "48 A"));

    // The fixture's manager outlives this test body, while managerClock ends with it, so the
    // manager must let go of the clock first.
    manager->setTimersManager(nullptr);
    // createDevice hands over a reference, which is given back once nothing uses the video driver
    // any more.
    null->drop();
}

} // namespace
