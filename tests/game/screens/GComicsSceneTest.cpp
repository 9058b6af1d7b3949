/*
 * Plays comics through GComicsScene: parts come up one after another, each shows its bubbles, and
 * the last part gives way to the back button. Small helpers compose the comic documents, and open
 * enters the result forward from an opener scene, which is what starts the first part. Tests then
 * alternate clicks and ticks and read currentPart, currentText, partEnding and the nodes' states.
 * State lengths matter throughout, because each tick count is chosen to land during or after a
 * certain animation.
 */
#include "tests/game/screens/GameScenesTestSupport.h"
#include "tests/game/screens/LevelRoadTestSupport.h"

#include "game/screens/GComicsScene.h"
#include "game/screens/GLoadingLevelScene.h"

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;
using testing::CueRecorder;
using testing::screenDocument;

// A node of the comic whose OnAppear and OnDisappear take ms each.
std::string animated(const std::string& name, u32 ms, const std::string& content = "")
{
    // "Unhide" lasts 200 ms, much longer than the other states, so that it can still be seen
    // playing some ticks after the comic has ended.
    return node("BaseNode", name, vectorProperty("Bounds", 100, 100),
        states(timedState("OnAppear", ms) + timedState("OnDisappear", ms) + timedState("Unhide", 200)) + content);
}

// The name of a bubble is also its kind, and names may repeat, so tests reach bubbles by index.
// "TextBg" waits for a click. "TextBgNoWait" and "TextBgNoDisappear" go on by themselves, and the
// latter also stays visible when its part goes.
std::string bubbles(std::initializer_list<const char*> kinds)
{
    std::string text;
    for (const char* kind : kinds)
        text += animated(kind, 30);
    return text;
}

// A part: its picture and, unless bg is null, its "Bg" holding the bubbles.
std::string part(const std::string& name, const char* bg, const std::string& bubbleNodes, const std::string& extra = "")
{
    // extra is placed directly under the part, beside "Picture" and "Bg", and not among the
    // bubbles.
    return node("BaseNode", name, "", animated("Picture", 50) + (bg ? animated(bg, 50, bubbleNodes) : "") + extra);
}

std::string comicDocument(const std::string& parts, bool darkBg = true)
{
    return screenDocument("GComicsScene",
        node("BaseNode", "Scene", "",
            (darkBg ? animated("DarkBg", 40) : std::string()) + node("BaseNode", "Parts", "", parts) +
                node(
                    "ButtonNode", "BackButton", vectorProperty("Bounds", 100, 40), states(timedState("OnAppear", 30)))),
        "Comic");
}

// A picture that the pointer hits wherever it covers.
class HitPicture : public TNodeClass<HitPicture, BaseNode, ENT_GAME + 420> {
public:
    // Has to be the same text as the class name used in the document, where the node is created by
    // that name.
    static const wchar_t* staticClassName() { return L"HitPicture"; }
    HitPicture(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }
    // An invisible picture is not hit, so a part that is not shown takes no clicks.
    bool isHit(const core::vector3df& point) const override { return isVisible() && isPointInside(point); }
};

// Adds the comic's cues and two plain scenes to the file-based fixture. "Opener" is the scene that
// each comic returns to, and "Other" is one to visit from within a comic.
class GComicsSceneTest : public testing::ScreenFilesTest {
protected:
    void SetUp() override
    {
        ScreenFilesTest::SetUp();
        CNodeFactory& factory = CNodeFactory::Instance();
        factory.registerNodeClass<GBaseSceneNode>();
        factory.registerNodeClass<GComicsScene>();
        factory.registerNodeClass<GLoadingLevelScene>();
        factory.registerNodeClass<HitPicture>();
        for (const char* cue : {"ComicsMusic", "ComicsText", "ObjectivesWindow"})
            sounds.addCue(cue);
        services.soundManager = sounds.manager.get();
        write("scenes/Opener.qscn", screenDocument("GBaseSceneNode", "", "Opener"));
        write("scenes/Other.qscn", screenDocument("GBaseSceneNode", "", "Other"));
    }

    // The comic of document, opened forward over a shown opener.
    CSharedRef<GComicsScene> open(const std::string& text)
    {
        // A document written again is read again.
        content->clearCache();
        write("scenes/ComicsTestScene.qscn", text);
        opener = load<GBaseSceneNode>("scenes/Opener.qscn");
        // The opener has to be shown first, since the comic is entered from it and goes back to
        // it. Failures are reported with EXPECT because the function returns a value; the tests
        // then assert on the result.
        EXPECT_TRUE(opener && manager->setScene(opener.get()));
        step(3);
        CSharedRef<GComicsScene> scene = load<GComicsScene>("scenes/ComicsTestScene.qscn");
        EXPECT_TRUE(scene && opener->switchTo(scene.get(), false));
        // A single tick, so that the tests still find the first part coming up and can choose
        // themselves how far to advance.
        step();
        return scene;
    }

    // Passes the click notification straight to the comic, without pointer or hit test. Without a
    // control the scene itself counts as clicked, which moves the comic on; with the back button
    // given, the comic is left.
    void clickScene(GComicsScene* scene, BaseNode* control = nullptr)
    {
        CSharedRef<CEventControlClickedNotify> clicked(
            new CEventControlClickedNotify(nodeCast<ControlNode>(control ? control : scene)));
        scene->handleMessage(clicked.get());
    }

    static BaseNode* find(const BaseNode* from, const std::string& path)
    {
        const BaseNode* at = from;
        for (size_t start = 0; at && start <= path.size();) {
            // find returns npos after the last slash, and min turns that into the end of the path.
            // For "Scene/DarkBg", of 12 characters, the pieces are 0 to 5 and 6 to 12; start then
            // becomes 13 and the loop ends. A name that is not found makes at null and ends it as
            // well.
            const size_t end = std::min(path.find('/', start), path.size());
            at = at->findChild(CStringId(path.substr(start, end - start).c_str()), 1);
            start = end + 1;
        }
        return const_cast<BaseNode*>(at);
    }

    CueRecorder sounds;
    CSharedRef<GBaseSceneNode> opener;
};

// Which bubbles of the current part are shown, as a text of 0 and 1.
std::string shownBubbles(const GComicsScene* comic)
{
    // Character n stands for texts[n], so "0010" means that only the third bubble is visible. A
    // part without bubbles gives an empty text.
    std::string shown;
    for (const CSharedRef<BaseNode>& text : comic->texts)
        shown += text->isVisible() ? '1' : '0';
    return shown;
}

TEST_F(GComicsSceneTest, ATwoPartComicRunsThroughItsBubblesAndEndsWithTheBackButton)
{
    CSharedRef<GComicsScene> comic =
        open(comicDocument(part("First", "Bg", bubbles({"TextBg", "TextBgNoWait", "TextBgNoDisappear", "TextBg"})) +
            part("Second", "Bg", bubbles({"TextBg"}))));
    ASSERT_TRUE(comic);
    ASSERT_EQ(2u, comic->parts.size());
    // Kept from the start, because the picture is checked again later, when the comic has moved on
    // from its part.
    BaseNode* firstPicture = find(comic->parts[0].get(), "Picture");
    EXPECT_EQ(1u, sounds.plays("ComicsMusic"));

    // The first part comes up; its first bubble once the part is up.
    EXPECT_EQ(0, comic->currentPart);
    EXPECT_TRUE(comic->parts[0]->isVisible());
    EXPECT_FALSE(comic->parts[1]->isVisible());
    EXPECT_EQ("0000", shownBubbles(comic.get()));
    EXPECT_EQ(1u, sounds.plays("ObjectivesWindow"));
    // The picture and "Bg" need 50 ms each and run together, so after these ticks the part is up
    // and its first bubble has begun.
    step(6);
    EXPECT_EQ(0, comic->currentText);
    EXPECT_EQ("1000", shownBubbles(comic.get()));
    EXPECT_EQ(1u, sounds.plays("ComicsText"));

    // A click: the waiting bubble goes, the next comes; the two after it go
    // on by themselves.
    clickScene(comic.get());
    EXPECT_EQ("OnDisappear", stateName(comic->texts[0].get()));
    // The index moves within the click, while the old bubble is still playing "OnDisappear"; the
    // next bubble does not wait for it to finish.
    EXPECT_EQ(1, comic->currentText);
    step(8);
    EXPECT_EQ(3, comic->currentText);
    // The first bubble still counts as visible although its "OnDisappear" was started by the
    // click. The flags have dropped by the time the part goes, as the later "0010" shows.
    EXPECT_EQ("1111", shownBubbles(comic.get()));
    EXPECT_EQ(4u, sounds.plays("ComicsText"));

    // A click after the last bubble: it goes, then the part, with only the
    // staying bubble left; "DarkBg" comes up after the first part.
    clickScene(comic.get());
    // Index 4 is one past the last of the four bubbles. The part itself does not go yet: it waits
    // for the last bubble's 30 ms "OnDisappear", which the ticks below cover.
    EXPECT_EQ(4, comic->currentText);
    step(4);
    EXPECT_TRUE(comic->partEnding);
    EXPECT_EQ("0010", shownBubbles(comic.get()));
    EXPECT_EQ("OnDisappear", stateName(firstPicture));
    EXPECT_EQ("OnAppear", stateName(find(comic.get(), "Scene/DarkBg")));
    clickScene(comic.get());
    EXPECT_EQ(4, comic->currentText) << "clicks while the part goes change nothing";
    EXPECT_EQ(4u, sounds.plays("ComicsText"));

    // The second part, its bubble, and after it the end of the comic:
    // "DarkBg" goes and the earlier parts unhide.
    step(6);
    EXPECT_EQ(1, comic->currentPart);
    // The flag has to be cleared for the new part, since clicks are ignored while it is set.
    EXPECT_FALSE(comic->partEnding);
    EXPECT_EQ(2u, sounds.plays("ObjectivesWindow"));
    step(6);
    EXPECT_EQ("1", shownBubbles(comic.get()));
    EXPECT_FALSE(comic->backButton->isVisible());
    clickScene(comic.get());
    step(4);
    EXPECT_EQ("OnDisappear", stateName(find(comic.get(), "Scene/DarkBg")));
    EXPECT_EQ("Unhide", stateName(firstPicture));
    EXPECT_EQ("Unhide", stateName(find(comic->parts[0].get(), "Bg")));
    step(6);
    // An index equal to the number of parts marks the end of the comic, and the back button
    // appears then and not before.
    EXPECT_EQ(2, comic->currentPart);
    EXPECT_TRUE(comic->backButton->isVisible());
    EXPECT_EQ("OnAppear", stateName(comic->backButton.get()));

    clickScene(comic.get(), comic->backButton.get());
    step(3);
    EXPECT_EQ(opener.get(), manager->getCurrentScene());
}

TEST_F(GComicsSceneTest, AComicWithoutPartsShowsTheBackButtonAtOnce)
{
    // This comic is loaded but never shown, so the visible back button is the result of loading
    // alone.
    write("scenes/Empty.qscn", comicDocument(""));
    CSharedRef<GComicsScene> empty = load<GComicsScene>("scenes/Empty.qscn");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->parts.empty());
    EXPECT_TRUE(empty->backButton->isVisible());

    CSharedRef<GComicsScene> withParts = load<GComicsScene>("scenes/Empty.qscn");
    write("scenes/One.qscn", comicDocument(part("Only", "Bg", bubbles({"TextBg"}))));
    withParts = load<GComicsScene>("scenes/One.qscn");
    ASSERT_TRUE(withParts);
    // With at least one part, loading hides both the button and the part; it takes a forward entry
    // to bring the first part up.
    EXPECT_FALSE(withParts->backButton->isVisible());
    EXPECT_FALSE(withParts->parts[0]->isVisible());
}

TEST_F(GComicsSceneTest, APartWithoutBubblesEndsRightAfterItComesUp)
{
    // In the first two cases the picture still has to play, so part 0 can be observed. In the last
    // case the part is already over after the single tick in open, and the index is expected to be
    // 1 at once.
    const struct {
        const char* what;
        std::string first;
        bool shown; // the part is up, waiting for its children's "OnAppear"
    } cases[] = {
        {"no Bg", part("First", nullptr, ""), true},
        {"a Bg without bubbles", part("First", "Bg", node("BaseNode", "NotABubble")), true},
        // Nothing to wait for: its children's states end before any tick.
        {"no children at all", node("BaseNode", "First"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSharedRef<GComicsScene> scene = open(comicDocument(c.first + part("Second", "Bg", bubbles({"TextBg"}))));
        ASSERT_TRUE(scene);
        if (c.shown) {
            EXPECT_EQ(0, scene->currentPart);
            EXPECT_TRUE(scene->texts.empty());
            // Enough for the picture to come up and go again, at 50 ms each, with no click in
            // between.
            step(12);
        }
        EXPECT_EQ(1, scene->currentPart) << "the next part follows";
        step(6);
        EXPECT_EQ(0, scene->currentText);
        // The comic is taken from the manager before its reference ends with this round.
        manager->setScene(nullptr);
        step();
    }
}

TEST_F(GComicsSceneTest, BubblesWithoutStatesStillEndTheirPart)
{
    // Each state a bubble lacks ends at once, inside the call that starts it.
    CSharedRef<GComicsScene> scene = open(
        comicDocument(part("First", "Bg",
                          node("BaseNode", "TextBg") + node("BaseNode", "TextBgNoWait") + node("BaseNode", "TextBg")) +
            part("Second", "Bg", bubbles({"TextBg"}))));
    ASSERT_TRUE(scene);
    step(6);
    EXPECT_EQ(0, scene->currentText);
    clickScene(scene.get());
    // No tick lies between the click and this check. One call hides bubble 0, shows bubble 1,
    // finds its states over and goes on to bubble 2, so the index rises from 0 to 2.
    EXPECT_EQ(2, scene->currentText) << "the bubble that goes on by itself did so at once";
    clickScene(scene.get());
    EXPECT_TRUE(scene->partEnding) << "the last bubble has gone, and the part goes";
    // The bubbles end at once, but the picture still needs its 50 ms to go before the second part
    // can follow.
    step(6);
    EXPECT_EQ(1, scene->currentPart);
}

TEST_F(GComicsSceneTest, APartWhoseLastBubbleGoesOnByItselfNeverEndsAndOnlyEscapeLeaves)
{
    // Either kind goes on by itself once it has appeared, which moves the index to 2, the number
    // of bubbles. The part ends only through a click on a waiting last bubble, so here it stays
    // up.
    for (const char* last : {"TextBgNoWait", "TextBgNoDisappear"}) {
        SCOPED_TRACE(last);
        CSharedRef<GComicsScene> scene = open(
            comicDocument(part("First", "Bg", bubbles({"TextBg", last})) + part("Second", "Bg", bubbles({"TextBg"}))));
        ASSERT_TRUE(scene);
        step(6);
        clickScene(scene.get());
        step(10);
        EXPECT_EQ(2, scene->currentText) << "one past the last bubble";
        for (int i = 0; i < 3; ++i) {
            clickScene(scene.get());
            step(10);
        }
        EXPECT_EQ(2, scene->currentText) << "clicks move the index no further";
        EXPECT_EQ(0, scene->currentPart);
        EXPECT_FALSE(scene->partEnding);
        CSharedRef<CEvent> up(new CEventKeyUp(0, keyEscape, false, false));
        // True means that the comic consumed the key. Leaving works although the part can no
        // longer end.
        EXPECT_TRUE(scene->handleMessage(up.get()));
        step(3);
        EXPECT_EQ(opener.get(), manager->getCurrentScene());
        manager->setScene(nullptr);
        step();
    }
}

TEST_F(GComicsSceneTest, EscapeLeavesAtAnyPoint)
{
    // The tick counts sample different moments, from right after the entry, with the part still
    // coming up, to long after the last bubble. Both bubbles go on by themselves, so no clicks are
    // needed to get there.
    for (u32 stepsBefore : {0u, 3u, 6u, 20u, 40u}) {
        SCOPED_TRACE(stepsBefore);
        CSharedRef<GComicsScene> scene =
            open(comicDocument(part("First", "Bg", bubbles({"TextBgNoWait", "TextBgNoWait"}))));
        ASSERT_TRUE(scene);
        step(stepsBefore);
        CSharedRef<CEvent> up(new CEventKeyUp(0, keyEscape, false, false));
        EXPECT_TRUE(scene->handleMessage(up.get()));
        step(3);
        EXPECT_EQ(opener.get(), manager->getCurrentScene());
        manager->setScene(nullptr);
        step();
    }
}

TEST_F(GComicsSceneTest, AForwardEntryRestartsTheComicAndGoingBackToItContinuesIt)
{
    // Three parts, so that the part reached on the return is not the last one and the comic is
    // clearly still running.
    CSharedRef<GComicsScene> scene = open(comicDocument(part("First", "Bg", bubbles({"TextBg"})) +
        part("Second", "Bg", bubbles({"TextBg"})) + part("Third", "Bg", bubbles({"TextBg"}))));
    ASSERT_TRUE(scene);
    step(6);
    ASSERT_EQ(0, scene->currentPart);

    // Away and back: the comic goes on with the next part.
    CSharedRef<GBaseSceneNode> other = load<GBaseSceneNode>("scenes/Other.qscn");
    ASSERT_TRUE(scene->switchTo(other.get(), false));
    step(3);
    ASSERT_TRUE(other->goBack(0));
    step(3);
    // The bubble of the first part was never clicked away. Coming back does not resume that part
    // but starts the one after it.
    EXPECT_EQ(1, scene->currentPart);

    // Opened forward again: from the first part.
    ASSERT_TRUE(manager->setScene(opener.get()));
    step(3);
    // switchTo enters the comic forward, and this resets the index from 1 to 0, unlike the return
    // through goBack above.
    ASSERT_TRUE(opener->switchTo(scene.get(), false));
    step(3);
    EXPECT_EQ(0, scene->currentPart);
}

TEST_F(GComicsSceneTest, AClickOnThePictureShowsOneBubble)
{
    // As large as the whole screen, so the point 500, 400 lies on it. The other comics use plain
    // nodes and are clicked through clickScene.
    const std::string picture = node("HitPicture", "Picture", vectorProperty("Bounds", 1024, 768));
    CSharedRef<GComicsScene> scene = open(comicDocument(
        node("BaseNode", "First", "", picture + animated("Bg", 0, bubbles({"TextBg", "TextBg", "TextBg"})))));
    ASSERT_TRUE(scene);
    // Brings the node positions up to date before the pointer click is tested against them.
    scene->updateAbsoluteTransform();
    step(3);
    ASSERT_EQ(0, scene->currentText);
    // Goes through the pointer input and its hit test, so the scene can be reached by two routes.
    // If each counted, a single click would move the index by 2.
    click(500, 400);
    step(5);
    EXPECT_EQ(1, scene->currentText) << "the scene is hit as a pre-handler of its parts and as itself, and clicks once";
    click(500, 400);
    step(5);
    EXPECT_EQ(2, scene->currentText);
}

TEST_F(GComicsSceneTest, TheAuctionMarkerWithoutALoadingScreenShowsTheMarkedPart)
{
    CSharedRef<GComicsScene> scene = open(
        comicDocument(part("First", "Bg", bubbles({"TextBg"}), node("BaseNode", GComicsScene::auctionMarkerName))));
    ASSERT_TRUE(scene);
    // The flag is set even though no loading screen opens. The comic then stays the current scene
    // and shows the marked part like any other.
    EXPECT_TRUE(scene->auctionHandedOver);
    EXPECT_EQ(scene.get(), manager->getCurrentScene());
    EXPECT_EQ(0, scene->currentPart);
    EXPECT_TRUE(scene->parts[0]->isVisible());
}

TEST_F(GComicsSceneTest, TheComicLeavesTheListsOfItsPartsAndBackgroundWhenItGoes)
{
    CSharedRef<GComicsScene> scene = open(comicDocument(part("First", "Bg", bubbles({"TextBg"}))));
    ASSERT_TRUE(scene);
    // Shared references keep these two nodes alive after the comic is gone, so that their handler
    // lists can still be read.
    CSharedRef<BaseNode> parts = CSharedRef<BaseNode>::share(find(scene.get(), "Scene/Parts"));
    CSharedRef<BaseNode> bg = CSharedRef<BaseNode>::share(find(scene->parts[0].get(), "Bg"));
    ASSERT_TRUE(parts && bg);
    // The comic has entered itself once in each list. It has to take itself out again, or a node
    // that outlives it would keep an entry for a destroyed scene.
    EXPECT_EQ(1u, parts->getPreHandlers().size());
    EXPECT_EQ(1u, bg->getPreHandlers().size());
    // The manager, the opener and the local reference let go in turn, so that the comic is
    // destroyed before the lists are read.
    manager->setScene(nullptr);
    step();
    opener.reset();
    scene.reset();
    EXPECT_EQ(0u, parts->getPreHandlers().size());
    EXPECT_EQ(0u, bg->getPreHandlers().size());
}

} // namespace
} // namespace quorvane
