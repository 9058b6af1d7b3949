/*
 * Tests how a tutorial script is read into hints and how a running tutorial works through them.
 * The first tests load XML texts into a GTutorialHintList and read back values, defaults and what
 * is left of broken scripts. The others build a tutorial under an owner node, with a fake device
 * and a recording level, and drive it by start, messages, updates and finish. A message or a time
 * step makes an action done, but the move to the next hint happens in update. After finish one
 * more update is needed before the window and the arrow layer are let go.
 */
#include "game/play/GTutorial.h"

#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/widgets/ButtonNode.h"
#include "engine/widgets/ListNode.h"
#include "game/play/GTutorialHintList.h"
#include "tests/game/play/TutorialTestSupport.h"
#include "tests/game/screens/GameScenesTestSupport.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <climits>

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;

// The second argument is the result expected from load. The list is returned even when false is
// expected, so that a test can look at the hints kept from a broken script.
CSharedRef<GTutorialHintList> hintsOf(const std::string& script, bool whole = true)
{
    CSharedRef<GTutorialHintList> list(new GTutorialHintList());
    EXPECT_EQ(whole, list->load(testing::scriptReader(script).get())) << script;
    return list;
}

TEST(GTutorialHintList, ReadsFlagsOnlyFromTheExactTextTrue)
{
    const struct {
        const char* attribute;
        bool set;
    } cases[] = {{"=\"true\"", true}, {"=\"TRUE\"", false}, {"=\"1\"", false}, {"=\" true\"", false}, {"", false}};
    // The last case leaves the attribute out, and that reads as false as well. A hint loaded
    // without Linnet therefore does not keep the true that a newly made hint starts with.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        const std::string value = c.attribute[0] ? c.attribute : "";
        const std::string box = value.empty() ? "" : " MessageBox" + value;
        const std::string linnet = value.empty() ? "" : " Linnet" + value;
        // The two flags sit on separate hints, so one being read into the other's field would
        // show.
        CSharedRef<GTutorialHintList> list = hintsOf("<Tutorial><Hint" + box + "/><Hint" + linnet + "/></Tutorial>");
        ASSERT_EQ(2u, list->getHintCount());
        EXPECT_EQ(c.set, list->getHint(0)->messageBox);
        EXPECT_EQ(c.set, list->getHint(1)->linnet) << "Linnet's default of true is overwritten";
    }
}

TEST(GTutorialHintList, ReadsAHintsValuesAndKeepsTheDefaultsOfTheMissingOnes)
{
    // Has to exist before the script is loaded, since the warnings are written during the load.
    fixtures::LogCapture log;
    CSharedRef<GTutorialHintList> list = hintsOf(
        "<Tutorial><Hint><Position Value=\"300;200\"/><TextBgType Value=\"99999999999\"/>"
        "<TextPosition Value=\"5 6 7\"/><Text Value=\"%Hint_1%\"/><ImageFilename Value=\"a/b.png\"/>"
        "<Arrows><Arrow Position=\"10;20;30\" Rotation=\"90\"/><Other/><Arrow Position=\"1;2\"/></Arrows>"
        "<Actions><Action Type=\"Bogus\"/><Action Type=\"Timed\" Time=\"10\"/><Action/></Actions>"
        "</Hint><Hint/></Tutorial>");
    ASSERT_EQ(2u, list->getHintCount());
    const GTutorialHint& read = *list->getHint(0);
    // The Position here has two numbers and TextPosition three, in both cases with different
    // separators: semicolons in one, blanks in the other.
    EXPECT_EQ(core::vector3df(300, 200, 0), read.position) << "two numbers: z is 0";
    EXPECT_EQ(INT_MAX, read.textBgType) << "saturated";
    EXPECT_EQ(core::vector3df(5, 6, 7), read.textPosition);
    EXPECT_EQ(core::stringw(L"%Hint_1%"), read.text);
    EXPECT_EQ(core::stringc("a/b.png"), read.imageFilename);
    // The foreign element between the two arrows is passed over and does not end the list, so the
    // second arrow is still found.
    ASSERT_EQ(2u, read.arrows.size());
    EXPECT_EQ(core::vector3df(10, 20, 30), read.arrows[0].position);
    // Rotation is a single number and becomes the turn about z; x and y stay 0.
    EXPECT_EQ(core::vector3df(0, 0, 90), read.arrows[0].rotation);
    EXPECT_EQ(core::vector3df(0, 0, 0), read.arrows[1].rotation) << "Rotation defaults to 0";
    EXPECT_EQ(1u, read.actions.size()) << "unknown and missing Types are skipped";
    const std::vector<std::string> warned = {"1|Unknown tutorial action type, skipped|Bogus",
                                             "1|Unknown tutorial action type, skipped|(none)"};
    // The complete log is compared, so the foreign element inside Arrows and the empty second hint
    // must not have caused a line of their own.
    EXPECT_EQ(warned, log.lines);

    const GTutorialHint& plain = *list->getHint(1);
    EXPECT_EQ(core::vector3df(570, 516, 0), plain.position);
    EXPECT_EQ(core::vector3df(-35, -11, 1), plain.textPosition);
    EXPECT_EQ(0, plain.textBgType);
    EXPECT_TRUE(plain.text.empty());
    EXPECT_TRUE(plain.actions.empty());
}

TEST(GTutorialHintList, SelfClosingElementsAreReadAsEmpty)
{
    // A self-closing element has no end tag. A loop waiting for one after <Actions/> or <Arrows/>
    // would run on through the siblings and lose the Text that follows, or even the next hint.
    CSharedRef<GTutorialHintList> list = hintsOf(
        "<Tutorial><Hint MessageBox=\"true\"><Actions/><Arrows/><Text Value=\"A\"/></Hint>"
        "<Hint><Actions><Action Type=\"Timed\"/></Actions><Position Value=\"1;2;3\"/></Hint><Hint/></Tutorial>");
    ASSERT_EQ(3u, list->getHintCount());
    EXPECT_EQ(core::stringw(L"A"), list->getHint(0)->text);
    EXPECT_TRUE(list->getHint(0)->messageBox);
    EXPECT_EQ(1u, list->getHint(1)->actions.size());
    EXPECT_EQ(core::vector3df(1, 2, 3), list->getHint(1)->position);
}

TEST(GTutorialHintList, AScriptCutShortKeepsItsHintsAndAReloadDropsThem)
{
    // The closing Tutorial tag is missing, so load reports failure, yet both hints were complete
    // by then and stay usable.
    CSharedRef<GTutorialHintList> list =
        hintsOf("<Tutorial><Hint><Text Value=\"A\"/></Hint><Hint><Text Value=\"B\"/></Hint>", false);
    ASSERT_EQ(2u, list->getHintCount());
    EXPECT_EQ(core::stringw(L"B"), list->getHint(1)->text);

    // The same list is loaded again: the new hint replaces the old two and is not appended to
    // them.
    EXPECT_TRUE(list->load(testing::scriptReader("<Tutorial><Hint><Text Value=\"C\"/></Hint></Tutorial>").get()));
    ASSERT_EQ(1u, list->getHintCount());
    EXPECT_EQ(core::stringw(L"C"), list->getHint(0)->text);

    // A failed load does not bring back the previous script. The hint "C" is gone, and the Hint
    // under the wrong root is not taken over either.
    EXPECT_FALSE(list->load(testing::scriptReader("<Script><Hint/></Script>").get()));
    EXPECT_EQ(0u, list->getHintCount()) << "another root";
}

TEST(GTutorialHintList, ContentNestedTooDeepIsRefused)
{
    // The 300 levels are opened and closed properly, so it is the depth that makes load fail and
    // not a syntax error.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    for (int i = 0; i < 300; ++i)
        deep += "</a>";
    // Reading stops inside the first hint. That hint is kept with what it had so far, and the one
    // after the deep part is not reached, hence the count of 1.
    CSharedRef<GTutorialHintList> list =
        hintsOf("<Tutorial><Hint><Text Value=\"A\"/><Actions>" + deep + "</Actions></Hint><Hint/></Tutorial>", false);
    EXPECT_EQ(1u, list->getHintCount()) << "the hint read so far stays";
}

// An action whose calls a test counts and whose done flag it sets.
class CountingAction : public GTutorialAction {
public:
    explicit CountingAction(bool isDone = false) : done(isDone) {}
    void update(u32) override { ++updates; }
    bool isDone() const override { return done; }
    void stop() override { ++stops; }
    void load(IXMLReader*) override {}
    bool handleMessage(CEvent*) override
    {
        ++messages;
        return consumes;
    }

    // Being done and swallowing messages are set separately, so a test can tell which of the two
    // the tutorial reacted to.
    bool done;
    bool consumes = false;
    int updates = 0;
    int stops = 0;
    int messages = 0;
};

class GTutorialTest : public ControlsTest {
protected:
    // The base fixture comes first because the templates and the scene are built on it. The scene
    // is loaded and shown before any tutorial exists, since the owner has to be there to hang the
    // window under.
    void SetUp() override
    {
        ControlsTest::SetUp();
        services.soundManager = cues.manager.get();
        services.device = &device;
        cues.addCue("TutorialWindow");
        useTemplates(testing::tutorialTemplates());
        screen = loadScene(node("BaseNode", "Owner"));
        owner = childNamed(screen.get(), "Owner");
        show(screen.get());
        // Taken before a tutorial can join, so later checks compare with this number and do not
        // depend on how many receivers the scene itself brought.
        receiversBefore = device.getReceiverCount();
    }
    void TearDown() override
    {
        // The tutorial leaves the device and the owner while both still exist. Many tests have
        // finished it already, and a second finish changes nothing.
        if (tutorial)
            tutorial->finish();
        ControlsTest::TearDown();
    }

    // A started tutorial over script, its level the recording one.
    void run(const std::string& script, bool begin = true)
    {
        // This replaces the fixture's reference to an earlier tutorial but does not finish it. A
        // test that calls run in a loop has to call finish first, or the old window stays under
        // the owner.
        tutorial = CSharedRef<GTutorial>(new GTutorial(owner, collection.get(), nullptr));
        EXPECT_TRUE(tutorial->load(testing::scriptReader("<Tutorial>" + script + "</Tutorial>").get(), level.get()));
        if (begin)
            tutorial->start();
    }
    // Searches below the window, so it works only while there is one: after finish and the update
    // following it, getWindow returns null.
    BaseNode* part(const char* name) const { return childNamed(tutorial->getWindow(), name); }
    bool offer(CEvent* made)
    {
        // Takes over the event and keeps it alive for the delivery. The result is true when the
        // tutorial swallowed the message and false when the host gets it too.
        CSharedRef<CEvent> msg(made);
        return tutorial->handleMessage(msg.get());
    }
    bool clickOn(const char* name)
    {
        // Sends the click notice directly instead of a mouse press, so even a button in a hidden
        // window can be clicked, which some tests depend on.
        return offer(new CEventControlClickedNotify(nodeCast<ControlNode>(part(name))));
    }

    // Whether the tutorial is one of the device's receivers, at priority 0.
    bool joined() const
    {
        // Searches by address. A tutorial that is registered with another priority also gives
        // false, so a failure can mean either thing.
        for (u32 i = 0; i < device.getReceiverCount(); ++i)
            if (device.getReceiver(i) == tutorial.get())
                return device.getReceiverPriority(i) == 0;
        return false;
    }

    testing::FakeServices services;
    testing::FakeDevice device;
    u32 receiversBefore = 0;
    testing::CueRecorder cues;
    CSharedRef<testing::RecordingRequestTarget> level{new testing::RecordingRequestTarget()};
    SceneRef screen;
    // A plain pointer into the scene, valid for as long as screen holds it.
    BaseNode* owner = nullptr;
    // Declared last and so destroyed first, before the screen, the level and the device it works
    // with.
    CSharedRef<GTutorial> tutorial;
};

TEST_F(GTutorialTest, ConstructionHangsAHiddenWindowAndTheArrowLayerUnderTheOwner)
{
    run("", false);
    BaseNode* window = tutorial->getWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(owner, window->getParent());
    EXPECT_FALSE(window->isVisible());
    // One reference more would keep the window alive after both had let go of it; one less would
    // free it while one of them still used it.
    EXPECT_EQ(2, window->getReferenceCount()) << "the owner's reference and the tutorial's";
    ASSERT_NE(nullptr, tutorial->getArrowLayer());
    EXPECT_EQ(owner, tutorial->getArrowLayer()->getParent());
    // The layer's z of 2000 is one more than the 1999 given to the window, which keeps the arrows
    // and the window on different depths.
    EXPECT_EQ(core::vector3df(0, 0, 2000), tutorial->getArrowLayer()->getPosition());

    // Without templates the constructor has nothing to build a window from. The object must stay
    // usable all the same: load refuses the script, and start does nothing instead of reaching for
    // the missing window.
    GTutorial bare(owner, nullptr, nullptr);
    EXPECT_EQ(nullptr, bare.getWindow());
    EXPECT_FALSE(bare.load(testing::scriptReader("<Tutorial><Hint/></Tutorial>").get(), nullptr))
        << "without templates there is no script";
    bare.start();
    EXPECT_FALSE(bare.isStarted());
}

TEST_F(GTutorialTest, TheWindowShowsMovesAndHidesAsTheHintsSay)
{
    // A 10 ms timer shared by the first four hints, so that one update(10) below moves on by
    // exactly one hint.
    const std::string next = "<Actions><Action Type=\"Timed\" Time=\"10\"/></Actions>";
    run("<Hint><Position Value=\"100;200;5\"/><TextPosition Value=\"10;20\"/><Text Value=\"A\"/>" + next + "</Hint>"
        "<Hint><Position Value=\"300;400\"/><TextBgType Value=\"2\"/><Text Value=\"B\"/>" + next + "</Hint>"
        "<Hint Linnet=\"false\">" + next + "</Hint>"
        "<Hint Linnet=\"true\">" + next + "</Hint>"
        "<Hint><Text Value=\"C\"/></Hint>");
    BaseNode* window = tutorial->getWindow();
    BaseNode* text = part("Text");
    BaseNode* back = childNamed(text, "Back");
    BaseNode* skip = part("SkipTutorialButton");
    EXPECT_TRUE(window->isVisible());
    // x and y come from the script, but its z of 5 is replaced by 1999.
    EXPECT_EQ(core::vector3df(100, 200, 1999), window->getPosition());
    EXPECT_EQ(1u, cues.plays("TutorialWindow"));
    EXPECT_EQ("NavTo", stateName(window));
    EXPECT_EQ(core::vector3df(10, 20, 1), text->getPosition());
    EXPECT_EQ("Type1", stateName(back));
    EXPECT_EQ(core::vector3df(250, 105, 0), skip->getPosition()) << "TextPosition.y + 85, its own x and z";

    // The state is changed by hand so that a second NavTo would be noticed: if the next hint
    // played the entrance again, the state would no longer be Idle.
    window->setState(CStringId("Idle"), nullptr);
    EXPECT_TRUE(tutorial->update(10));
    EXPECT_EQ(1u, tutorial->getCurrentHintIndex());
    EXPECT_EQ(core::vector3df(300, 400, 1999), window->getPosition());
    EXPECT_EQ(1u, cues.plays("TutorialWindow")) << "a window that stays shown plays nothing";
    EXPECT_EQ("Idle", stateName(window));
    EXPECT_EQ("Type2", stateName(back));
    // This hint has no TextPosition, so the default y of -11 counts and the button lands at 74.
    // The offset is taken from the hint's own text place and not added to the previous 105.
    EXPECT_EQ(core::vector3df(250, -11 + 85, 0), skip->getPosition());

    // The third hint has neither text nor Linnet, and one of the two is needed for the window to
    // show.
    tutorial->update(10);
    EXPECT_FALSE(window->isVisible()) << "empty text, Linnet false: hidden at once";
    EXPECT_EQ("Idle", stateName(window)) << "no NavFrom";

    tutorial->update(10);
    EXPECT_TRUE(window->isVisible()) << "Linnet keeps a window without text";
    EXPECT_FALSE(text->isVisible());
    EXPECT_FALSE(skip->isVisible());
    // The window was hidden in between, so showing it again counts as a new entrance, with the cue
    // and NavTo played a second time.
    EXPECT_EQ(2u, cues.plays("TutorialWindow"));
    EXPECT_EQ("NavTo", stateName(window));

    // The text and the skip button were switched off by the hint without text and have to come
    // back with this one.
    tutorial->update(10);
    EXPECT_TRUE(text->isVisible());
    EXPECT_TRUE(skip->isVisible());
    EXPECT_EQ(core::stringw(L"C"), nodeCast<TextNode>(text)->getText());
}

TEST_F(GTutorialTest, EachHintClonesItsArrowsIntoTheLayer)
{
    run("<Hint><Text Value=\"A\"/><Arrows><Arrow Position=\"10;20;3\" Rotation=\"45\"/>"
        "<Arrow Position=\"30;40\" Rotation=\"-90\"/></Arrows><Actions><Action Type=\"Timed\"/></Actions></Hint>"
        "<Hint><Text Value=\"B\"/></Hint>");
    BaseNode* layer = tutorial->getArrowLayer();
    // There is one clone per Arrow, in script order, which is why the loop below can compare by
    // index.
    ASSERT_EQ(2u, layer->getChildCount());
    const struct {
        core::vector3df position;
        f32 turn;
    } expected[] = {{{10, 20, 3}, 45}, {{30, 40, 0}, -90}};
    for (u32 i = 0; i < 2; ++i) {
        EXPECT_TRUE(layer->getChild(i)->isVisible());
        EXPECT_EQ(expected[i].position, layer->getChild(i)->getPosition());
        EXPECT_EQ(core::vector3df(0, 0, expected[i].turn), layer->getChild(i)->getRotation());
    }
    // Timed without a Time is done at once, so this single update reaches the second hint, which
    // has no arrows and must leave the layer empty.
    tutorial->update(10);
    EXPECT_EQ(0u, layer->getChildCount()) << "the next hint's arrows replace them";
}

// A hint without a Position of its own keeps its window off the points its
// arrows show: the default place when it covers none, else the first corner
// that does (the window here spans 350 x 190 from its origin). A Position of
// the script's own is kept whatever it covers.
TEST_F(GTutorialTest, AWindowWithoutItsOwnPositionStandsOffWhatItsArrowsShow)
{
    // At the default place the window covers x 570 to 920 and y 516 to 706. An arrow at 200;600 is
    // outside that, while 700;600 is inside and sends the window to 8;516. With both arrows that
    // place covers 200;600, so it moves on to 570;72. The last case states the default's own
    // numbers: what counts is that a Position was given, not its value.
    const struct {
        const char* hint;
        core::vector3df at;
    } cases[] = {
        {"<Arrows><Arrow Position=\"200;600\"/></Arrows>", {570, 516, 1999}},
        {"<Arrows><Arrow Position=\"700;600\"/></Arrows>", {8, 516, 1999}},
        {"<Arrows><Arrow Position=\"700;600\"/><Arrow Position=\"200;600\"/></Arrows>", {570, 72, 1999}},
        {"<Position Value=\"570;516\"/><Arrows><Arrow Position=\"700;600\"/></Arrows>", {570, 516, 1999}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        run(std::string("<Hint><Text Value=\"A\"/>") + c.hint + "</Hint>");
        ASSERT_NE(nullptr, tutorial->getWindow());
        EXPECT_EQ(c.at, tutorial->getWindow()->getPosition());
        // Takes this window away from the owner before the next case hangs up its own.
        tutorial->finish();
    }
}

TEST_F(GTutorialTest, AnyDoneActionEndsTheHintAfterEveryActionWasUpdatedAndStopped)
{
    run("<Hint><Text Value=\"A\"/></Hint><Hint><Text Value=\"B\"/></Hint>");
    // The hint is already showing, so actions appended to its list are not started by the tutorial
    // but do take part in the messages and updates that follow.
    GTutorialHint* first = tutorial->getHint(0);
    CSharedRef<CountingAction> waiting(new CountingAction());
    CSharedRef<CountingAction> done(new CountingAction(true));
    CSharedRef<CountingAction> last(new CountingAction());
    // share adds a reference instead of taking over the existing one, so the test can go on
    // reading the counters after the hint is over.
    for (CountingAction* action : {waiting.get(), done.get(), last.get()})
        first->actions.push_back(CSharedRef<GTutorialAction>::share(action));
    // The swallowing action stands in the middle, so a delivery that broke off at the first taker
    // would leave the last one without the message.
    done->consumes = true;
    EXPECT_TRUE(offer(new CEventListItemHovered(nullptr, 0))) << "one consumes";
    EXPECT_EQ(1, last->messages) << "every action sees the message";
    // The done action has one neighbour before it and one after it, and both must still be updated
    // once and stopped once. Leaving the loop early would lose, for example, a request that the
    // last action sends on its first update.
    EXPECT_TRUE(tutorial->update(20));
    EXPECT_EQ(1u, tutorial->getCurrentHintIndex());
    for (CountingAction* action : {waiting.get(), done.get(), last.get()}) {
        EXPECT_EQ(1, action->updates);
        EXPECT_EQ(1, action->stops);
    }
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(tutorial->update(20));
    EXPECT_EQ(1u, tutorial->getCurrentHintIndex()) << "a hint without actions or message box never ends";
    // Finishing sets the index to 2, the number of hints and so one past the last, and update then
    // returns false to tell the caller to drop the tutorial.
    tutorial->finish();
    EXPECT_FALSE(tutorial->update(20));
    EXPECT_EQ(2u, tutorial->getCurrentHintIndex());
}

TEST_F(GTutorialTest, AConfirmedMessageBoxEndsOnTheNextUpdateAndTheNextOneWaitsAgain)
{
    run("<Hint MessageBox=\"true\"><Text Value=\"A\"/><Actions><Action Type=\"GeneratePauseRequest\"/></Actions>"
        "</Hint><Hint MessageBox=\"true\"><Text Value=\"B\"/></Hint><Hint><Text Value=\"C\"/></Hint>");
    EXPECT_EQ(std::vector<bool>{true}, level->modes);
    // The click only marks the box as confirmed and passes through. The index changes in the next
    // update, not inside the delivery.
    EXPECT_FALSE(clickOn("Button")) << "the click goes on to the host";
    // The repeated click must not send the mode message again, so the confirmation is remembered
    // until the hint ends.
    EXPECT_FALSE(clickOn("Button")) << "the same click again, by a second pre-handler place";
    EXPECT_EQ((std::vector<bool>{true, false}), level->modes) << "one 4116 off for the confirmation";
    EXPECT_EQ(0u, tutorial->getCurrentHintIndex());
    // Ending the hint stops its pause action, which sends a false of its own. Two in a row are
    // therefore expected, and a level has to put up with the repeat.
    tutorial->update(20);
    EXPECT_EQ(1u, tutorial->getCurrentHintIndex());
    EXPECT_EQ((std::vector<bool>{true, false, false}), level->modes) << "and the pause's own at its stop";
    // If the confirmation were not cleared with the first box, the second would end during these
    // updates without a click.
    for (int i = 0; i < 10; ++i)
        tutorial->update(20);
    EXPECT_EQ(1u, tutorial->getCurrentHintIndex()) << "the next message box waits for its own click";
    clickOn("Button");
    tutorial->update(20);
    EXPECT_EQ(2u, tutorial->getCurrentHintIndex());
    // The second box has no pause action, so it adds just the one false of its confirmation: 3 + 1
    // = 4.
    EXPECT_EQ(4u, level->modes.size());
    EXPECT_FALSE(clickOn("Button"));
    EXPECT_EQ(4u, level->modes.size()) << "no confirmation outside a message box";
}

TEST_F(GTutorialTest, OkShowsOnlyOnTheHintsThatWaitForIt)
{
    run("<Hint MessageBox=\"true\"><Text Value=\"A\"/></Hint>"
        "<Hint><Text Value=\"B\"/><Actions><Action Type=\"Timed\" Time=\"20\"/></Actions></Hint>"
        "<Hint MessageBox=\"true\"><Text Value=\"C\"/></Hint>");
    const struct {
        u32 hint;
        bool ok;
    } rows[] = {{0, true}, {1, false}, {2, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.hint);
        ASSERT_EQ(row.hint, tutorial->getCurrentHintIndex());
        ASSERT_NE(nullptr, part("Button"));
        EXPECT_EQ(row.ok, part("Button")->isVisible());
        // The boxes need the click to move on; the hint in the middle ends by its 20 ms alone.
        // Each pass therefore finishes its hint with the one update below.
        if (row.ok)
            clickOn("Button");
        tutorial->update(20);
    }
}

TEST_F(GTutorialTest, APauseHintHoldsTheLevelInTutorialModeUntilItsTimeIsUp)
{
    run("<Hint><Text Value=\"A\"/><Actions><Action Type=\"GeneratePauseRequest\"/>"
        "<Action Type=\"Timed\" Time=\"100\"/></Actions></Hint><Hint><Text Value=\"B\"/></Hint>");
    EXPECT_EQ(std::vector<bool>{true}, level->modes) << "on as the hint shows";
    // Four updates make 80 of the 100 ms, so the hint and the mode must hold. The fifth reaches
    // 100 and ends both.
    for (int i = 0; i < 4; ++i)
        tutorial->update(20);
    EXPECT_EQ(0u, tutorial->getCurrentHintIndex());
    EXPECT_EQ(std::vector<bool>{true}, level->modes);
    tutorial->update(20);
    EXPECT_EQ(1u, tutorial->getCurrentHintIndex());
    EXPECT_EQ((std::vector<bool>{true, false}), level->modes) << "off as it stops";
}

TEST_F(GTutorialTest, BeforeStartItIsInert)
{
    run("<Hint MessageBox=\"true\"><Text Value=\"A\"/><Actions><Action Type=\"ControlPress\" Controls=\"Other\"/>"
        "<Action Type=\"Timed\" Time=\"20\"/></Actions></Hint><Hint/>",
        false);
    // After start a click on the box's button would send a mode message and the skip click would
    // be swallowed by a hidden window. Before it, neither may happen.
    EXPECT_FALSE(clickOn("Button"));
    EXPECT_FALSE(clickOn("SkipTutorialButton")) << "not swallowed though the window is hidden";
    EXPECT_FALSE(offer(new CEventControlClickedNotify(nodeCast<ControlNode>(owner)))) << "the ControlPress saw nothing";
    EXPECT_TRUE(level->modes.empty());
    // update returns true although nothing is running yet, so a caller that drops the tutorial on
    // false keeps it. The two steps add up to 40 ms, twice what the Timed action needs, and must
    // not be counted.
    EXPECT_TRUE(tutorial->update(20));
    EXPECT_TRUE(tutorial->update(20));
    EXPECT_EQ(0u, tutorial->getCurrentHintIndex());
    EXPECT_FALSE(tutorial->getWindow()->isVisible());
    EXPECT_FALSE(joined());

    tutorial->start();
    EXPECT_TRUE(tutorial->getWindow()->isVisible());
    EXPECT_EQ(0u, tutorial->getCurrentHintIndex()) << "the Timed action counts from the start";
    EXPECT_TRUE(joined());
}

TEST_F(GTutorialTest, FinishBeforeStartTakesTheWindowAndTheLayerDownOnce)
{
    run("<Hint><Text Value=\"A\"/></Hint>", false);
    // With references of their own the two nodes can still be examined after the tutorial has let
    // go of them, and the counts show who else holds them.
    const CSharedRef<BaseNode> window = CSharedRef<BaseNode>::share(tutorial->getWindow());
    const CSharedRef<BaseNode> layer = CSharedRef<BaseNode>::share(tutorial->getArrowLayer());
    tutorial->finish();
    EXPECT_EQ(nullptr, window->getParent());
    EXPECT_EQ(nullptr, layer->getParent());
    EXPECT_EQ(0u, owner->getChildCount());
    // The owner's reference is gone, the test's and the tutorial's remain. Holding on until the
    // next update means that a finish called from a handler of the window's own button does not
    // free the node in the middle of that call.
    EXPECT_EQ(2, window->getReferenceCount()) << "kept until the next update";
    EXPECT_FALSE(tutorial->update(0));
    EXPECT_EQ(nullptr, tutorial->getWindow());
    EXPECT_EQ(1, window->getReferenceCount()) << "the test's own, nothing released twice";
    EXPECT_EQ(1, layer->getReferenceCount());
    EXPECT_FALSE(tutorial->update(0));
    // Another finish after the release finds nothing to take down. A second release here would
    // free the nodes while the test still holds them.
    tutorial->finish();
    EXPECT_EQ(1, window->getReferenceCount());
}

TEST_F(GTutorialTest, TheSkipClickIsSwallowedOnlyWhileTheWindowIsHidden)
{
    run("<Hint Linnet=\"false\"><Actions><Action Type=\"Timed\" Time=\"10\"/></Actions></Hint>"
        "<Hint><Text Value=\"A\"/></Hint>");
    // The hint has no text and Linnet is false, so the window is hidden. The notice reaches the
    // tutorial all the same and must not get to the host as a request to skip.
    EXPECT_TRUE(clickOn("SkipTutorialButton"));
    tutorial->update(10);
    EXPECT_FALSE(clickOn("SkipTutorialButton"));
    tutorial->finish();
    EXPECT_FALSE(clickOn("SkipTutorialButton")) << "nothing once ended";
}

TEST_F(GTutorialTest, TheMouseOverTheSkipButtonShowsItsHighlight)
{
    run("<Hint><Position Value=\"100;100\"/><TextPosition Value=\"0;0\"/><Text Value=\"A\"/></Hint>");
    // The absolute transforms are not current until this call, and the matrix read below would
    // give an outdated place for the button.
    screen->updateAbsoluteTransform();
    BaseNode* bg = childNamed(part("SkipTutorialButton"), "bg");
    // Elements 12 and 13 of the matrix hold the x and y translation. Five units further the
    // pointer is inside the button, while 1;1 is far outside it. Neither move is swallowed, so
    // other nodes can react to the mouse too.
    const core::matrix4& at = part("SkipTutorialButton")->getAbsoluteTransform();
    EXPECT_FALSE(offer(new CEventMouseMove(static_cast<s32>(at[12]) + 5, static_cast<s32>(at[13]) + 5)));
    EXPECT_TRUE(bg->isVisible());
    EXPECT_FALSE(offer(new CEventMouseMove(1, 1)));
    EXPECT_FALSE(bg->isVisible());
}

// The first level's script in short: a message box, a timed hint, then the
// place, the Hotels tab and the list's first item to click, then the
// construction. Clicks made while the box or the timed hint shows reach the
// host; the hints that wait for them count them when, in order, they are
// what those hints wait for, the latest click among them.
TEST_F(GTutorialTest, ClicksMadeBeforeAHintWaitsForThemAreCountedInOrder)
{
    CSharedRef<GBuildingNode> place = testing::buildingOf("BuildingPlace");
    CSharedRef<GBuildingNode> camping = testing::buildingOf("Camping1");
    CSharedRef<ControlNode> hotelsButton(new ButtonNode(CContentKey(), nullptr, nullptr));
    hotelsButton->setName(CStringId("HotelsButton"));
    CSharedRef<ControlNode> otherButton(new ButtonNode(CContentKey(), nullptr, nullptr));
    otherButton->setName(CStringId("MenuButton"));
    CSharedRef<ListNode> hotels(new ListNode(CContentKey(), nullptr, nullptr));
    hotels->setName(CStringId("HotelsBuildList"));
    const std::string script =
        "<Hint MessageBox=\"true\"><Text Value=\"Welcome\"/></Hint>"
        "<Hint><Text Value=\"Clock\"/><Actions><Action Type=\"Timed\" Time=\"100\"/></Actions></Hint>"
        "<Hint><Text Value=\"Place\"/><Actions><Action Type=\"BuildingPress\" BuildingTypes=\"BuildingPlace\"/>"
        "</Actions></Hint>"
        "<Hint><Text Value=\"Hotels\"/><Actions><Action Type=\"ControlPress\" Controls=\"HotelsButton\"/></Actions>"
        "</Hint>"
        "<Hint><Text Value=\"Camping\"/><Actions><Action Type=\"ListItemPress\" List=\"HotelsBuildList\" "
        "Indices=\"0\"/></Actions></Hint>"
        "<Hint><Text Value=\"Building\"/><Actions><Action Type=\"BuildingCompleted\" Buildings=\"Camping1\"/>"
        "</Actions></Hint>"
        "<Hint MessageBox=\"true\"><Text Value=\"Done\"/></Hint>";
    // Clicks: p the place, c the camping, h the Hotels tab, o another
    // control, l the list's item 0, L its item 3; H the last click again,
    // as a second watched node passes it on.
    const struct {
        // The hints are numbered 0 box, 1 clock, 2 place, 3 Hotels tab, 4 list item, 5
        // construction. "phl" during the clock thus ends 2, 3 and 4 and stops at 5. A stray click
        // in front, as in "cp", is dropped, but one that comes last, as in "po", leaves the
        // tutorial at 2 with nothing kept. In "phlo" the extra click stays as the single kept one.
        const char* inBox;
        const char* inClock;
        u32 hint;
        u32 kept;
    } rows[] = {
        {"", "", 2, 0},
        {"", "p", 3, 0},
        {"p", "", 3, 0},
        {"", "pp", 3, 0},
        {"", "ph", 4, 0},
        {"p", "h", 4, 0},
        {"", "phH", 4, 0},
        {"", "phl", 5, 0},
        {"", "phlo", 5, 1},
        {"", "cp", 3, 0},
        {"", "op", 3, 0},
        {"", "po", 2, 0},
        {"", "pc", 2, 0},
        {"", "pL", 2, 0},
        {"", "h", 2, 0},
        {"", "l", 2, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.inBox) + "|" + row.inClock);
        run(script);
        // Lives outside the lambda so that 'H' can deliver the very same event object again, which
        // has to count as one click. "phH" must end where "ph" does, whereas the two events of
        // "pp" are separate clicks.
        CSharedRef<CEvent> last;
        const auto clickEach = [&](const char* clicks) {
            for (const char* at = clicks; *at; ++at) {
                CEvent* made = nullptr;
                switch (*at) {
                case 'p': made = new CEventControlClickedNotify(place.get()); break;
                case 'c': made = new CEventControlClickedNotify(camping.get()); break;
                case 'h': made = new CEventControlClickedNotify(hotelsButton.get()); break;
                case 'o': made = new CEventControlClickedNotify(otherButton.get()); break;
                case 'l': made = new CEventListItemPressed(hotels.get(), 0); break;
                case 'L': made = new CEventListItemPressed(hotels.get(), 3); break;
                }
                // 'H' has no case in the switch, so made stays null and the previous event is sent
                // once more. It therefore cannot be the first letter of a row.
                if (made)
                    last = CSharedRef<CEvent>(made);
                // None of these clicks may be swallowed, even those remembered for later: the host
                // has to carry out the action in the game right away.
                EXPECT_FALSE(tutorial->handleMessage(last.get())) << *at << ": the host has it";
            }
        };
        clickEach(row.inBox);
        // Confirms the box only after its clicks were made, so those in the first column have to
        // survive the change from hint 0 to hint 1.
        clickOn("Button");
        tutorial->update(20);
        ASSERT_EQ(1u, tutorial->getCurrentHintIndex());
        clickEach(row.inClock);
        // The first five updates use up the 100 ms of the clock; the other five leave time for the
        // remembered clicks to end the hints behind it.
        for (int i = 0; i < 10; ++i)
            tutorial->update(20);
        EXPECT_EQ(row.hint, tutorial->getCurrentHintIndex());
        EXPECT_EQ(row.kept, tutorial->getEarlierClickCount());
        // finish takes the window down and the update after it drops the references, so the next
        // row starts with an empty owner.
        tutorial->finish();
        tutorial->update(0);
    }
}

TEST_F(GTutorialTest, AClickAHintWaitsForIsNotKeptForTheNextOne)
{
    CSharedRef<ControlNode> hotelsButton(new ButtonNode(CContentKey(), nullptr, nullptr));
    hotelsButton->setName(CStringId("HotelsButton"));
    run("<Hint><Text Value=\"A\"/><Actions><Action Type=\"ControlPress\" Controls=\"HotelsButton\"/></Actions>"
        "</Hint><Hint><Text Value=\"B\"/><Actions><Action Type=\"ControlPress\" Controls=\"HotelsButton\"/>"
        "</Actions></Hint><Hint><Text Value=\"C\"/></Hint>");
    // One event object is delivered twice. The first delivery already makes the hint's action
    // done, so the second must not be put aside as an early click for the next hint, which waits
    // for the same button.
    CSharedRef<CEvent> click(new CEventControlClickedNotify(hotelsButton.get()));
    EXPECT_FALSE(tutorial->handleMessage(click.get()));
    EXPECT_FALSE(tutorial->handleMessage(click.get())) << "passed on by a second watched node";
    // The first update ends hint 0. If the click had been kept, hint 1 would be over after the
    // second.
    tutorial->update(20);
    tutorial->update(20);
    EXPECT_EQ(1u, tutorial->getCurrentHintIndex()) << "the second hint waits for a click of its own";
    EXPECT_EQ(0u, tutorial->getEarlierClickCount());
}

// Ends the tutorial from inside a device delivery, as the skip button's
// handler does.
class FinishingReceiver : public IEventHandler {
public:
    explicit FinishingReceiver(GTutorial* running) : tutorial(running) {}
    bool handleMessage(CEvent*) override
    {
        tutorial->finish();
        return false;
    }
    // A plain pointer without a reference, so the tutorial has to outlive the receiver's last
    // delivery; in the test the fixture holds it.
    GTutorial* tutorial;
};

TEST_F(GTutorialTest, FinishInsideADeviceDeliveryLeavesTheReceiversAfterIt)
{
    run("<Hint><Text Value=\"A\"/></Hint>");
    CSharedRef<FinishingReceiver> finisher(new FinishingReceiver(tutorial.get()));
    // The mask has to include mouse events for the move below to reach this receiver.
    finisher->setEventMask(EEC_MOUSE);
    ASSERT_TRUE(device.addMessageReceiver(finisher.get(), 1));
    ASSERT_TRUE(joined());
    // The number is taken while the device holds its reference, so the later check needs only the
    // difference and not an exact count.
    const s32 held = tutorial->getReferenceCount();
    CSharedRef<CEvent> move(new CEventMouseMove(1, 1));
    // The tutorial leaves the device's list while the device is still walking through it. The walk
    // has to cope with the missing entry, and the finishing receiver must not be removed in its
    // place.
    device.sendToChildren(EDM_SELF_THEN_CHILDREN, move.get());
    EXPECT_FALSE(joined());
    EXPECT_EQ(receiversBefore + 1, device.getReceiverCount()) << "the finishing receiver stays";
    // Exactly one less: two would mean a double release, and no change that the device still holds
    // on to a tutorial it no longer lists.
    EXPECT_EQ(held - 1, tutorial->getReferenceCount()) << "the device let go once";
    EXPECT_FALSE(tutorial->update(20));
    // The receiver was added by the test and not by the tutorial, so finish does not take it off
    // the device.
    device.removeMessageReceiver(finisher.get());
}

} // namespace
} // namespace quorvane
