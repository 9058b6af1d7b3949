/*
 * Tests the behaviour that a plain GBaseSceneNode gives a screen: counting focused time, closing
 * on keys, playing sounds and logging control messages. Screens are built from document text by
 * makeScreen, brought to focus by showScreen and then driven by ticks, key releases or messages
 * passed straight to the screen. Time is checked as differences between readings, since showing a
 * screen already uses up some ticks.
 */
#include "tests/game/screens/GameScenesTestSupport.h"

#include "engine/widgets/ListNode.h"
#include "game/screens/GBaseSceneNode.h"

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;
using testing::CueRecorder;
using testing::FakeServices;

using GameSceneRef = CSharedRef<GBaseSceneNode>;

// The message box template "Box" and the sound recorder are set up for every test here, although
// only some of them use these. The recorder counts plays by cue name.
class GBaseSceneNodeTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        CNodeFactory::Instance().registerNodeClass<GBaseSceneNode>();
        services.soundManager = sounds.manager.get();
        useTemplates(node("BaseNode", "Box", vectorProperty("Bounds", 300, 200),
                          node("TextNode", "TitleText") + node("TextNode", "BodyText") +
                              node("ButtonNode", "Button")));
    }

    // A screen of 1024 x 768 whose part "Part" plays NavFrom for leaveMs.
    GameSceneRef makeScreen(const char* name, u32 leaveMs = 0, const std::string& content = "")
    {
        // With leaveMs at 0 there is no "Part" and so no "NavFrom" state to wait for. A positive
        // value gives the screen a leaving animation of that length.
        const std::string part =
            leaveMs > 0 ? node("BaseNode", "Part", "", states(timedState("NavFrom", leaveMs))) : std::string();
        BaseNode* root = loadDocument(node("GBaseSceneNode", name, vectorProperty("Bounds", 1024, 768), part + content));
        return GameSceneRef(nodeCast<GBaseSceneNode>(root));
    }

    // The ASSERT lines end only this helper when they fail, not the test that called it. The ticks
    // after setScene give the screen time to receive focus.
    void showScreen(GBaseSceneNode* screen)
    {
        ASSERT_TRUE(manager->setScene(screen));
        step(3);
        ASSERT_TRUE(screen->isFocused());
    }

    void releaseKey(u32 key)
    {
        CSharedRef<CEvent> up(new CEventKeyUp(0, key, false, false));
        manager->dispatch(EDM_SELF_THEN_CHILDREN, up.get());
    }

    FakeServices services;
    CueRecorder sounds;
};

TEST_F(GBaseSceneNodeTest, IsAKindOfSceneAndControl)
{
    GameSceneRef screen = makeScreen("Screen");
    ASSERT_TRUE(screen);
    EXPECT_EQ(1100, screen->getType());
    for (s32 id : {1100, s32(ENT_SCENE_NODE), s32(ENT_CONTROL_NODE), s32(ENT_BASE_NODE)})
        EXPECT_TRUE(screen->isKindOf(id)) << id;
    EXPECT_FALSE(screen->isKindOf(ENT_MESSAGE_BOX_NODE));
    EXPECT_EQ(core::stringw(L"GBaseSceneNode"), core::stringw(screen->getClassName()));
    CSharedRef<BaseNode> copy(screen->clone(nullptr, nullptr));
    EXPECT_EQ(1100, copy->getType());
    // Seeded with a name of its own so that the test can show two things: the call returns false,
    // and it leaves the argument as it was.
    CStringId music("Unchanged");
    EXPECT_FALSE(screen->getOwnMusicCue(music)) << "a plain screen leaves the menu music playing";
    EXPECT_EQ(CStringId("Unchanged"), music);
}

TEST_F(GBaseSceneNodeTest, FocusedTimeCountsOnlyWhileFocusedAndRestartsOnEachEntry)
{
    GameSceneRef first = makeScreen("First");
    GameSceneRef second = makeScreen("Second");
    showScreen(first.get());
    // showScreen has already run some ticks, so the count is not 0 here and serves as the
    // baseline. 30 ticks then add 300, which makes one tick 10 ms.
    const u32 shown = first->focusedTimeMs;
    step(30);
    EXPECT_EQ(shown + 300u, first->focusedTimeMs);

    // A message box over the screen takes its focus: the count stands.
    core::array<core::stringw> texts;
    texts.push_back(L"Ok");
    ASSERT_NE(nullptr, first->showMessageBox(CStringId("Box"), texts, L"Title", L"Body"));
    step(3);
    ASSERT_FALSE(first->isFocused());
    const u32 underBox = first->focusedTimeMs;
    step(30);
    EXPECT_EQ(underBox, first->focusedTimeMs);
    // The current scene is the message box at this point, so goBack closes the box and uncovers
    // the screen.
    ASSERT_TRUE(manager->getCurrentScene()->goBack(0));
    step(3);
    ASSERT_EQ(first.get(), manager->getCurrentScene());

    // Away and back again: counting starts from 0.
    ASSERT_TRUE(first->switchTo(second.get(), false));
    step(3);
    // The screen has no timer manager while it is away, so ticks cannot reach its count. The check
    // further down finds it set again after the return.
    EXPECT_EQ(nullptr, first->getManager());
    ASSERT_TRUE(second->goBack(0));
    step(3);
    ASSERT_EQ(first.get(), manager->getCurrentScene());
    ASSERT_NE(nullptr, first->getManager());
    // The earlier count had passed 300 ms, so a value below 60 can only come from a restart. The
    // bound leaves room for the few ticks spent on the return.
    EXPECT_LT(first->focusedTimeMs, 60u);
    const u32 back = first->focusedTimeMs;
    step(6);
    EXPECT_EQ(back + 60u, first->focusedTimeMs);
}

TEST_F(GBaseSceneNodeTest, TimerLeavesAsSoonAsTheScreenStartsToBeLeft)
{
    GameSceneRef leaving = makeScreen("Leaving", 300);
    GameSceneRef next = makeScreen("Next");
    showScreen(leaving.get());
    ASSERT_EQ(leaving->getTimersManager(), leaving->getManager());

    ASSERT_TRUE(leaving->switchTo(next.get(), false));
    // Read before any tick: the timer is removed inside switchTo itself, not when the leaving
    // animation ends.
    EXPECT_EQ(nullptr, leaving->getManager());
    const u32 atStart = leaving->focusedTimeMs;
    // 15 ticks are 150 ms, half of the 300 ms leaving state, so the screen is still in transition
    // when its count is compared.
    step(15);
    ASSERT_TRUE(manager->isInTransition(leaving.get())) << "the leaving state is still playing";
    EXPECT_EQ(atStart, leaving->focusedTimeMs);
}

TEST_F(GBaseSceneNodeTest, EscapeOrEnterGoesBackOnlyWithCloseOnEscape)
{
    // 27 is Escape, 13 is Enter and 32 is the space bar. Space is tried with the flag on to show
    // that other keys do not close the screen, and both closing keys are tried with it off.
    const struct {
        bool closeOnEscape;
        u32 key;
        bool wentBack;
    } cases[] = {
        {true, 27, true}, {true, 13, true}, {true, 32, false}, {false, 27, false}, {false, 13, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "closeOnEscape " << c.closeOnEscape << " key " << c.key);
        GameSceneRef opener = makeScreen("Opener");
        GameSceneRef help = makeScreen("Help");
        help->closeOnEscape = c.closeOnEscape;
        showScreen(opener.get());
        ASSERT_TRUE(opener->switchTo(help.get(), false));
        step(3);
        ASSERT_EQ(help.get(), manager->getCurrentScene());
        releaseKey(c.key);
        step(3);
        EXPECT_EQ(c.wentBack ? opener.get() : help.get(), manager->getCurrentScene());
        // Takes the scene away from the manager before this round's references end, so that the
        // next round starts with nothing shown.
        manager->setScene(nullptr);
        step();
    }
}

TEST_F(GBaseSceneNodeTest, ButtonsClickAndHoverWithSoundsAndCheckBoxesStayQuiet)
{
    GameSceneRef screen = makeScreen("Screen", 0, node("ButtonNode", "Play") + node("CheckBoxNode", "Music"));
    showScreen(screen.get());
    auto* button = nodeCast<ButtonNode>(childNamed(screen.get(), "Play"));
    auto* check = nodeCast<CheckBoxNode>(childNamed(screen.get(), "Music"));
    ASSERT_NE(nullptr, button);
    ASSERT_NE(nullptr, check);

    // The check box comes first, while no sound has played yet, so a total of 0 covers every cue
    // and not just the button's.
    ASSERT_TRUE(check->click());
    step(3);
    EXPECT_EQ(0u, sounds.total()) << "a check box click plays nothing";

    ASSERT_TRUE(button->click());
    step(3);
    EXPECT_EQ(1u, sounds.plays("ButtonClick"));

    // Each hover sounds, even while the previous hover sound still plays.
    for (int i = 0; i < 2; ++i) {
        // Hover has to be switched off between the rounds, or the second call would not be a new
        // hover. The tick after each change lets it take effect.
        button->setHovered(true);
        step();
        button->setHovered(false);
        step();
    }
    EXPECT_EQ(2u, sounds.plays("ButtonOver"));
    check->setHovered(true);
    step();
    EXPECT_EQ(2u, sounds.plays("ButtonOver"));
}

TEST_F(GBaseSceneNodeTest, ControlMessagesAreLoggedWithTheControlsNameAndNotConsumed)
{
    GameSceneRef screen = makeScreen("Screen", 0, node("ButtonNode", "Play"));
    showScreen(screen.get());
    auto* button = nodeCast<ButtonNode>(childNamed(screen.get(), "Play"));
    ASSERT_NE(nullptr, button);
    std::vector<std::pair<std::string, std::string>> lines;
    // The sink writes into the local vector by reference and keeps information lines only, so
    // messages of other severities do not disturb the count of four. A null hint is stored as an
    // empty text.
    CEngineLog::Instance().setSink([&](s32 severity, const c8* text, const c8* hint) {
        if (severity == ELS_INFORMATION)
            lines.emplace_back(text, hint ? hint : "");
    });
    CSharedRef<CEventControlClickedNotify> clicked(new CEventControlClickedNotify(button));
    // False means that the message is not consumed, so it stays available to other handlers. The
    // screen is called directly here, without the manager.
    EXPECT_FALSE(screen->handleMessage(clicked.get()));
    CSharedRef<CEventMessageBoxResult> result(new CEventMessageBoxResult(2));
    EXPECT_FALSE(screen->handleMessage(result.get()));
    CSharedRef<ListNode> list(new ListNode(CContentKey(), nullptr, nullptr));
    // The log hint for list messages is the name of the list, so the list needs one that the test
    // can recognise.
    list->setName(CStringId("Players"));
    CSharedRef<CEventListItemPressed> pressed(new CEventListItemPressed(list.get(), 1));
    EXPECT_FALSE(screen->handleMessage(pressed.get()));
    CSharedRef<CEventListItemHovered> hovered(new CEventListItemHovered(list.get(), 1));
    EXPECT_FALSE(screen->handleMessage(hovered.get()));
    // The sink is removed before the assertions, because a failing ASSERT returns at once and the
    // sink would still refer to a vector that no longer exists.
    CEngineLog::Instance().setSink(CEngineLog::Sink());
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ(std::make_pair(std::string("Node was pressed"), std::string("Play")), lines[0]);
    EXPECT_EQ(std::make_pair(std::string("Message box result"), std::string("2")), lines[1]);
    EXPECT_EQ(std::make_pair(std::string("List item was pressed"), std::string("Players")), lines[2]);
    EXPECT_EQ(std::make_pair(std::string("List item was hovered"), std::string("Players")), lines[3]);
    EXPECT_EQ(1u, sounds.plays("ButtonClick")) << "list items sound";
    EXPECT_EQ(1u, sounds.plays("ButtonOver"));
}

} // namespace
} // namespace quorvane
