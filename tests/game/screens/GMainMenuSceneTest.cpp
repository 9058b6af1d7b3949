/*
 * Runs the real main menu scene over small documents written to a test folder and checks what it
 * shows, plays and opens. The fixture registers the node classes, points the shared services at
 * its own doubles and writes a document for the menu and for the screens it leads to. A test then
 * adds a player, enters the menu from a scene below it, presses buttons and lets some steps pass
 * before it looks. Screens are told apart by the node names their documents give them. The player
 * has to exist before the menu is entered, or the player list and the name entry open over it.
 */
#include "tests/game/screens/GameScenesTestSupport.h"

#include "engine/core/CEngineLog.h"
#include "engine/widgets/ListNode.h"
#include "engine/widgets/TextNode.h"
#include "game/screens/GLevelOpening.h"
#include "game/screens/GLoadingLevelScene.h"
#include "game/screens/GMainMenuScene.h"
#include "game/screens/GSelectPlayerScene.h"
#include "tests/engine/widgets/ListTestSupport.h"
#include "tests/support/ProfileStoreScope.h"

#include <cstdio>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;

// Screens of the kinds the menu looks at, until the game has them.
class FakeMapScene : public TNodeClass<FakeMapScene, GBaseSceneNode, EGT_MAP_SCENE> {
public:
    // The map's document names its root class by this string, so the two have to stay the same.
    static const wchar_t* staticClassName() { return L"FakeMapScene"; }
    using TNodeClass::TNodeClass;
};
// The kind given here is what counts: a menu entered from a scene of this kind starts with the
// scrolling panel, while one entered from a plain GBaseSceneNode shows its buttons at once.
class FakeLevelCompletedScene : public TNodeClass<FakeLevelCompletedScene, GBaseSceneNode, EGT_LEVEL_COMPLETED_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"FakeLevelCompletedScene"; }
    using TNodeClass::TNodeClass;
};

// The extra text goes in after the bounds as further properties of the same node, such as the
// hidden and disabled flags of the back button.
std::string button(const char* name, f32 x, f32 y, const std::string& more = "")
{
    return node("ButtonNode", name, vectorProperty("Position", x, y) + vectorProperty("Bounds", 100, 40) + more);
}

// The class decides whether a caller accepts the screen, and the name is what currentName()
// reports once it is open.
std::string plainScreen(const char* className, const char* name)
{
    return node(className, name, vectorProperty("Bounds", 1024, 768));
}

// A content manager that counts how often its cache is emptied.
class CountingContentManager : public CContentManager {
public:
    using CContentManager::CContentManager;
    // Counts first and then really empties the cache, so that the screens are tested against trees
    // the cache no longer holds.
    void clearCache() override
    {
        ++clears;
        CContentManager::clearCache();
    }
    // Starts from zero in each test, because the fixture makes a new content manager for each.
    int clears = 0;
};

// The main menu as the demo lays it out, with short states, over the screens
// it leads to as plain scenes.
class GMainMenuSceneTest : public testing::ScreenFilesTest {
protected:
    // The node classes must be registered and the documents written before a test enters the menu,
    // since entering loads both the scene below and the menu from these files.
    void SetUp() override
    {
        ScreenFilesTest::SetUp();
        registerListClasses();
        CNodeFactory& factory = CNodeFactory::Instance();
        factory.registerNodeClass<GBaseSceneNode>();
        factory.registerNodeClass<GMainMenuScene>();
        factory.registerNodeClass<GLoadingLevelScene>();
        factory.registerNodeClass<FakeMapScene>();
        factory.registerNodeClass<FakeLevelCompletedScene>();
        factory.registerNodeClass<testing::FakeOptionsScene>();
        factory.registerNodeClass<testing::FakeSelectPlayerScene>();
        factory.registerNodeClass<testing::FakeNameEntryScene>();
        factory.registerNodeClass<testing::FakeQuitScene>();
        // These are the menu's own music and ambience and the two cues of its cars. They are added
        // up front so that a test can ask whether one of them plays.
        for (const char* cue : {"MenuMusic", "MainMenuAmbient", "MainMenuCarOut", "MainMenuCarTo"})
            sounds.addCue(cue, 2);
        // The services get plain pointers to members of the fixture, which keeps the objects alive
        // for the length of the test.
        services.soundManager = sounds.manager.get();
        services.device = &device;
        services.contentManager = content.get();
        // Shared by the clip node and the back button. Both begin hidden, so a test that finds
        // them visible knows that the menu turned them on.
        const std::string hidden = "<bool Name=\"Visible\" Value=\"false\"/>";
        // The nesting has to match the paths the tests pass to part(), such as
        // BgScene/ActiveBg/ClipNode/ScrollPanel. Scrolling is given far more time than the two
        // slides, so the three steps of enterMenu() leave it running while the sixty steps of a
        // later test bring it to its end.
        write(GMainMenuScene::documentPath,
              node("GMainMenuScene", "MainMenu", vectorProperty("Bounds", 1024, 768),
                   node("BaseNode", "BgScene", vectorProperty("Bounds", 1024, 768),
                        button("Baloon", 10, 10) + button("Baloon2", 900, 10) +
                            node("BaseNode", "ActiveBg", vectorProperty("Bounds", 1024, 768),
                                 node("BaseNode", "ClipNode", vectorProperty("Bounds", 1024, 768) + hidden,
                                      node("BaseNode", "ScrollPanel", vectorProperty("Bounds", 100, 100),
                                           states(timedState("Scrolling", 500)))) +
                                     button("BackButton", 40, 690,
                                            hidden + "<bool Name=\"Enabled\" Value=\"false\"/>"))) +
                       node("BaseNode", "Scene", vectorProperty("Bounds", 1024, 768),
                            node("TextNode", "WelcomeText", vectorProperty("Bounds", 400, 30)) +
                                button("NewGameButton", 400, 200) + button("ChangePlayerButton", 400, 260) +
                                button("OptionsButton", 400, 320) + button("QuitButton", 400, 380) +
                                states(timedState("NavBackToSlide", 100) + timedState("NavFromSlide", 50)))));
        // From here on the files stand at the paths the menu asks for, except completed.qscn and
        // below.qscn, which are starting points that only the tests name.
        write(loadingLevelScenePath, plainScreen("GLoadingLevelScene", "Loading"));
        write(GMainMenuScene::mapScenePath, plainScreen("FakeMapScene", "Map"));
        write("scenes/OptionsScene.qscn", plainScreen("FakeOptionsScene", "Options"));
        write(GSelectPlayerScene::documentPath, plainScreen("FakeSelectPlayerScene", "PlayerList"));
        write(GSelectPlayerScene::inputNamePath, plainScreen("FakeNameEntryScene", "NameEntry"));
        write("completed.qscn", plainScreen("FakeLevelCompletedScene", "Completed"));
        write("below.qscn", plainScreen("GBaseSceneNode", "Below"));
        write("scenes/QuitConfirmationScene.qscn", plainScreen("FakeQuitScene", "Quit"));
    }

    // The menu entered from a plain scene (or the one given).
    GMainMenuScene* enterMenu(const char* fromPath = "below.qscn")
    {
        // This reference lasts until the end of the function, so the scene needs a second one in
        // the member below to outlive it.
        CSharedRef<BaseNode> root(content->getSceneNode(fromPath, false));
        below = CSharedRef<GBaseSceneNode>::share(nodeCast<GBaseSceneNode>(root.get()));
        // Setting the scene makes it the current one again, so a test can call enterMenu() several
        // times and begin each round from a fresh pair of screens.
        EXPECT_TRUE(manager->setScene(below.get()));
        step(3);
        // The step to the menu is taken from the scene below, which is why that scene is the
        // menu's previous one. The cast gives null for a root of another class, and the tests
        // assert on that.
        auto* menu = nodeCast<GMainMenuScene>(below->gotoScene(GMainMenuScene::documentPath, true));
        // The menu needs a few steps to finish entering before its visibility, states and cues can
        // be checked.
        step(3);
        return menu;
    }
    // Walks down the tree one name at a time. For Scene/NewGameButton the first round looks up
    // Scene and keeps NewGameButton as the rest, and the second finds no slash, looks up the whole
    // rest and ends. A missing name, or a null menu, gives null, and an empty path gives the menu
    // itself.
    BaseNode* part(GMainMenuScene* menu, const char* path)
    {
        BaseNode* at = menu;
        std::string rest = path;
        while (at && !rest.empty()) {
            const size_t slash = rest.find('/');
            // Without a slash the position is npos, and substr then takes everything that is left,
            // so the last name needs no case of its own.
            at = at->findChild(CStringId(rest.substr(0, slash).c_str()), 1);
            rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
        }
        return at;
    }
    // After a step of the sound manager, which lets go of stopped cues.
    bool playing(const char* cue)
    {
        // Asking moves the sound manager's time on by one step, so two questions in a row are not
        // about the same moment.
        CSharedRef<CEvent> elapsed(new CEventTimeElapsed(stepMs));
        sounds.manager->handleMessage(elapsed.get());
        return sounds.manager->isCuePlaying(CStringId(cue));
    }
    // Gives a wide string so that it compares directly with the wide literals of the tests. The
    // text for no scene differs from the node names used here, so a lost screen shows up as a
    // plain mismatch.
    static core::stringw currentName(const SceneManager& screens)
    {
        const SceneNode* scene = screens.getCurrentScene();
        return scene ? core::stringw(scene->getName().getString().c_str()) : core::stringw(L"(none)");
    }

    // Built before SetUp() runs, from files and processors that the base class has already
    // constructed.
    CSharedRef<CountingContentManager> content{new CountingContentManager(nullptr, files.get(), processors.get())};
    testing::CProfileStoreScope profiles;
    testing::CueRecorder sounds;
    testing::FakeDevice device;
    // Keeps the starting scene alive and lets a test compare it with the menu's previous scene.
    CSharedRef<GBaseSceneNode> below;
};

// Covers the usual way in, from a plain scene with a player present: no scrolling panel, no back
// button and no list over the menu.
TEST_F(GMainMenuSceneTest, EnteringGreetsThePlayerShowsTheCursorAndPlaysTheMenuCues)
{
    ASSERT_TRUE(profiles.addPlayer(L"Ann"));
    GMainMenuScene* menu = enterMenu();
    ASSERT_NE(nullptr, menu);
    ASSERT_TRUE(menu->welcomeText && menu->sceneRoot && menu->backButton && menu->clipNode);
    // With no dictionary the label shows the key itself between percent signs.
    EXPECT_EQ(core::stringw(L"%MainMenu_WelcomeTxt%"), menu->welcomeText->getText()) << "no dictionary here";
    EXPECT_TRUE(device.cursor->visible);
    EXPECT_TRUE(playing("MenuMusic"));
    EXPECT_TRUE(playing("MainMenuAmbient"));
    EXPECT_FALSE(menu->clipNode->isVisible());
    EXPECT_FALSE(menu->backButton->isVisible());
    EXPECT_EQ(core::stringw(L"MainMenu"), currentName(*manager)) << "a player is active: no player list";
}

// The player's name contains a format sequence on purpose. The expected text keeps it as it is, so
// the name has to be put in the place of #p as plain text and must not pass through a formatting
// call.
TEST_F(GMainMenuSceneTest, TheWelcomeTextNamesThePlayerThroughTheDictionary)
{
    CSharedRef<CDictionary> dictionary(new CDictionary(files.get()));
    write("strings/Dictionary.xml", "<Dictionary><s n=\"MainMenu_WelcomeTxt\">Welcome, #p!</s></Dictionary>");
    ASSERT_TRUE(dictionary->load("strings/Dictionary.xml"));
    // Set before the menu is entered, because the greeting is already expected to be in place when
    // enterMenu() returns.
    services.dictionary = dictionary.get();
    ASSERT_TRUE(profiles.addPlayer(L"Jo %s"));
    GMainMenuScene* menu = enterMenu();
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(core::stringw(L"Welcome, Jo %s!"), menu->welcomeText->getText());
}

TEST_F(GMainMenuSceneTest, WithoutAPlayerTheListAndTheNameEntryOverItOpen)
{
    GMainMenuScene* menu = enterMenu();
    ASSERT_NE(nullptr, menu);
    // Two screens open one after the other here, so this takes more steps than entering the menu
    // alone.
    step(10);
    const SceneNode* current = manager->getCurrentScene();
    ASSERT_NE(nullptr, current);
    EXPECT_EQ(core::stringw(L"NameEntry"), currentName(*manager));
    // Going back from the top, the order has to be name entry, player list, menu. Closing the name
    // entry therefore leads to the list and not straight to the menu.
    ASSERT_NE(nullptr, current->getPreviousScene());
    EXPECT_EQ(CStringId("PlayerList"), current->getPreviousScene()->getName());
    EXPECT_EQ(menu, current->getPreviousScene()->getPreviousScene());
}

// The choice hangs on the highest unlocked level: -1 leads to the loading screen with the first
// level, and 0 already leads to the map.
TEST_F(GMainMenuSceneTest, NewGameLoadsTheFirstLevelForANewPlayerAndTheMapAfterOneLevel)
{
    GMainMenuScene* menu = enterMenu();
    ASSERT_NE(nullptr, menu);
    step(10);
    // Without a player nothing happens (the name entry stays current).
    menu->startNewGame();
    step(5);
    EXPECT_EQ(core::stringw(L"NameEntry"), currentName(*manager));

    menu = enterMenu();
    ASSERT_NE(nullptr, menu);
    ASSERT_TRUE(profiles.addPlayer(L"Ann"));
    // Read after addPlayer(), which makes the new profile the active one. The same profile serves
    // both halves of the test.
    CProfileProperties* player = profiles.store().activeProfile;
    player->setInt("MaxUnlockedLevelIndex", -1);
    // A value other than zero, so that the check further down proves that a new game resets it.
    player->setInt("LevelIndex", 5);
    press(part(menu, "Scene/NewGameButton"));
    step(10);
    EXPECT_EQ(core::stringw(L"Loading"), currentName(*manager));
    // The name of the current screen does not tell which level it will load, so the scene itself
    // is looked at as well.
    const GLoadingLevelScene* loading = GLoadingLevelScene::cast(manager->getCurrentScene());
    ASSERT_NE(nullptr, loading);
    EXPECT_EQ(core::stringc(GMainMenuScene::firstLevelName), loading->levelName);
    EXPECT_EQ(0, player->getInt("LevelIndex"));

    GMainMenuScene* again = enterMenu();
    ASSERT_NE(nullptr, again);
    // The smallest value that counts as having unlocked a level, one above the -1 used before.
    player->setInt("MaxUnlockedLevelIndex", 0);
    press(part(again, "Scene/NewGameButton"));
    step(10);
    EXPECT_EQ(core::stringw(L"Map"), currentName(*manager));
}

// Checks both ends of the scrolling: the menu waits out of sight while the panel runs, and the end
// of the panel's state brings it in without a press.
TEST_F(GMainMenuSceneTest, AfterACompletedLevelThePanelScrollsAndTheMenuSlidesInAtItsEnd)
{
    ASSERT_TRUE(profiles.addPlayer(L"Ann"));
    GMainMenuScene* menu = enterMenu("completed.qscn");
    ASSERT_NE(nullptr, menu);
    EXPECT_FALSE(menu->sceneRoot->isVisible());
    // The buttons wait one screen width of 1024 to the right, which is where the slide in begins.
    EXPECT_EQ(core::vector3df(1024.f, 0.f, 0.f), menu->sceneRoot->getPosition());
    EXPECT_TRUE(menu->clipNode->isVisible());
    EXPECT_EQ("Scrolling", stateName(part(menu, "BgScene/ActiveBg/ClipNode/ScrollPanel")));
    EXPECT_TRUE(menu->backButton->isVisible());
    EXPECT_TRUE(menu->backButton->isEnabled());

    step(60);
    EXPECT_TRUE(menu->sceneRoot->isVisible()) << "the end of the scrolling brings the menu in";
    EXPECT_FALSE(menu->clipNode->isVisible());
    EXPECT_FALSE(menu->backButton->isEnabled());
    // The menu watches the clip node to learn of the end of the scrolling. A handler left behind
    // would make it react to that node again later.
    EXPECT_EQ(0u, menu->clipNode->getPreHandlers().size()) << "the menu stopped listening";
}

// Two ways out of the scrolling are tried, each from a menu entered anew, as the first already
// uses up the scrolling of its menu.
TEST_F(GMainMenuSceneTest, BackButtonOrOptionsEndTheScrollingEarly)
{
    ASSERT_TRUE(profiles.addPlayer(L"Ann"));
    GMainMenuScene* menu = enterMenu("completed.qscn");
    ASSERT_NE(nullptr, menu);
    press(menu->backButton.get());
    step(3);
    EXPECT_TRUE(menu->sceneRoot->isVisible());
    EXPECT_FALSE(menu->clipNode->isVisible());
    // After three steps the menu is still in its slide, so the early end starts the same slide in
    // and does not just make the buttons appear.
    EXPECT_EQ("NavBackToSlide", stateName(menu->sceneRoot.get()));

    menu = enterMenu("completed.qscn");
    ASSERT_NE(nullptr, menu);
    // The button is pressed while the root that holds it is still hidden.
    press(part(menu, "Scene/OptionsButton"));
    // One step is enough for the scrolling to be over, whereas the options themselves need the
    // further ten steps below.
    step(1);
    EXPECT_TRUE(menu->sceneRoot->isVisible());
    EXPECT_FALSE(menu->clipNode->isVisible());
    EXPECT_EQ(0u, menu->clipNode->getPreHandlers().size());
    step(10);
    EXPECT_EQ(core::stringw(L"Options"), currentName(*manager));
}

// A state of the node's own that moves it over the time, from one place to
// another.
std::string movingState(const char* name, const char* from, const char* to)
{
    // The property and the first key frame hold the same start value, and the second key frame
    // holds the end at time 300. From 1024;0;0 to 0;0;0 is thus a slide in from one screen width
    // to the right.
    return std::string("<State Name=\"") + name +
           "\"><Animator Type=\"KeyFrame\"><Properties><vector3d Name=\"Position\" Value=\"" + from +
           "\"/></Properties><KeyFrame t=\"0\" Value0=\"" + from + "\"/><KeyFrame t=\"300\" i=\"0\" Value0=\"" +
           to + "\"/></Animator></State>";
}
// Built like movingState() but for the tint. The first two hex digits are the alpha, so 00ffffff
// is fully transparent and ffffffff fully opaque.
std::string tintState(const char* name, const char* from, const char* to)
{
    return std::string("<State Name=\"") + name +
           "\"><Animator Type=\"KeyFrame\"><Properties><color Name=\"TintColor\" Value=\"" + from +
           "\"/></Properties><KeyFrame t=\"0\" Value0=\"" + from + "\"/><KeyFrame t=\"300\" i=\"0\" Value0=\"" +
           to + "\"/></Animator></State>";
}

// Leaving the menu ends its slide at once: the panel stands where the slide
// ends, and the states that never ran (the slide out, the fade out) leave it
// alone, so the question opened over it and closed again finds it as it was.
TEST_F(GMainMenuSceneTest, LeavingAtOnceEndsOnlyTheSlideInAndTheIdleStatesMoveNothing)
{
    ASSERT_TRUE(profiles.addPlayer(L"Ann"));
    // Replaces the document from SetUp() and so has to come before enterMenu(). Several states
    // here animate the same property of one node, which is what makes a wrongly ended state
    // visible. The clip node and the welcome text are left out, so the menu must come up without
    // them.
    write(GMainMenuScene::documentPath,
          node("GMainMenuScene", "MainMenu", vectorProperty("Bounds", 1024, 768),
               node("BaseNode", "BgScene", vectorProperty("Bounds", 1024, 768),
                    node("BaseNode", "ActiveBg", vectorProperty("Bounds", 1024, 768),
                         node("ButtonNode", "BackButton", vectorProperty("Bounds", 100, 40),
                              states(tintState("Appear", "00ffffff", "ffffffff") +
                                     tintState("Disappear", "ffffffff", "00ffffff"))))) +
                   node("BaseNode", "Scene", vectorProperty("Bounds", 1024, 768),
                        button("QuitButton", 400, 380) +
                            states(movingState("NavBackToSlide", "1024;0;0", "0;0;0") +
                                   movingState("NavFromSlide", "0;0;0", "-1024;0;0") +
                                   tintState("NavFrom", "ffffffff", "00ffffff")))));
    GMainMenuScene* menu = enterMenu();
    ASSERT_NE(nullptr, menu);
    step(40);
    ASSERT_EQ(core::stringw(L"MainMenu"), currentName(*manager));

    press(part(menu, "Scene/QuitButton"));
    step(40);
    ASSERT_EQ(core::stringw(L"Quit"), currentName(*manager));
    EXPECT_TRUE(menu->sceneRoot->isVisible());
    // Ending NavFromSlide as well would have left the root at -1024, and ending NavFrom would have
    // left its tint transparent.
    EXPECT_EQ(core::vector3df(0.f, 0.f, 0.f), menu->sceneRoot->getPosition());
    EXPECT_EQ(video::SColor(0xffffffff), menu->sceneRoot->getTintColor());
    // The back button's fade out ended; its fade in, which never ran, did
    // not undo it.
    EXPECT_EQ(0u, menu->backButton->getTintColor().getAlpha());
}

TEST_F(GMainMenuSceneTest, TheMapStopsTheTownsCuesAndOptionsKeepThem)
{
    ASSERT_TRUE(profiles.addPlayer(L"Ann"));
    // With a level unlocked, the new game button further down leads to the map and not to the
    // loading screen.
    profiles.store().activeProfile->setInt("MaxUnlockedLevelIndex", 3);
    GMainMenuScene* menu = enterMenu();
    ASSERT_NE(nullptr, menu);
    // Started by hand, since this menu's document has no cars that would play it.
    sounds.manager->playCue(CStringId("MainMenuCarTo"), false, 0);
    press(part(menu, "Scene/OptionsButton"));
    step(10);
    EXPECT_EQ(core::stringw(L"Options"), currentName(*manager));
    EXPECT_TRUE(playing("MainMenuAmbient"));
    EXPECT_TRUE(playing("MainMenuCarTo"));

    menu = enterMenu();
    ASSERT_NE(nullptr, menu);
    press(part(menu, "Scene/NewGameButton"));
    step(10);
    EXPECT_EQ(core::stringw(L"Map"), currentName(*manager));
    EXPECT_FALSE(playing("MainMenuAmbient"));
    EXPECT_FALSE(playing("MainMenuCarTo"));
    // The music goes on under the map, so what stops is the town's sounds and not everything the
    // menu started.
    EXPECT_TRUE(playing("MenuMusic"));
}

// A screen opens only from a document whose root is of the class asked for;
// else one error names the file and the class, and the menu stays current.
TEST_F(GMainMenuSceneTest, OptionsOpenOnlyAsTheirClassElseTheMenuStaysWithOneError)
{
    // An empty document stands for a file that is not there. The errors are compared as a whole
    // list, so a second message for the same failure would fail the case too.
    struct SCase {
        const char* what;
        std::string document;
        const wchar_t* current;
        std::vector<std::string> errors;
    };
    // The message names the class the menu asks for, GOptionsScene, although the document that
    // passes has the fake of that kind as its root.
    const std::string refused = "scenes/OptionsScene.qscn as GOptionsScene";
    const SCase cases[] = {
        {"a screen of the class", plainScreen("FakeOptionsScene", "Options"), L"Options", {}},
        {"a misspelt class", plainScreen("GBaseSceneNode", "Options"), L"MainMenu",
         {"The screen's document holds another class; the screen stays: " + refused}},
        {"no document", "", L"MainMenu", {"The screen's document did not load; the screen stays: " + refused}},
    };
    ASSERT_TRUE(profiles.addPlayer(L"Ann"));
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is changed before the menu is entered. Entering empties the content cache, so
        // the options tree of the case before cannot be used again in this one.
        if (c.document.empty())
            std::remove((folder.path() + "/scenes/OptionsScene.qscn").c_str());
        else
            write("scenes/OptionsScene.qscn", c.document);
        GMainMenuScene* menu = enterMenu();
        ASSERT_NE(nullptr, menu);
        std::vector<std::string> errors;
        // Installed only after the menu has been entered, so that just the messages caused by the
        // press are collected. Those below the error level are left out.
        CEngineLog::Instance().setSink([&errors](s32 level, const c8* text, const c8* hint) {
            if (level >= ELS_ERROR)
                errors.push_back(std::string(text) + ": " + hint);
        });
        press(part(menu, "Scene/OptionsButton"));
        step(10);
        // The sink refers to the local list of errors, so it has to be taken out before the list
        // goes away at the end of this round. For the same reason nothing between the two calls
        // may leave the loop early.
        CEngineLog::Instance().setSink(CEngineLog::Sink());
        EXPECT_EQ(core::stringw(c.current), currentName(*manager));
        EXPECT_EQ(c.errors, errors);
    }
}

TEST_F(GMainMenuSceneTest, EnteringEmptiesTheCacheAndTheScreensKeepTheirTrees)
{
    ASSERT_TRUE(profiles.addPlayer(L"Ann"));
    GMainMenuScene* menu = enterMenu();
    ASSERT_NE(nullptr, menu);
    // The count covers the loading of the scene below as well, so neither that nor the steps after
    // it may empty the cache again.
    EXPECT_EQ(1, content->clears) << "entering the menu empties the cache once";
    // The screens hold their trees: the menu and the scene below are intact.
    EXPECT_EQ(below.get(), menu->getPreviousScene());
    // The lookup walks the live tree and would fail if emptying the cache had taken nodes away
    // from the open screen.
    EXPECT_NE(nullptr, part(menu, "Scene/NewGameButton"));
    EXPECT_TRUE(menu->sceneRoot->isVisible());
}

TEST_F(GMainMenuSceneTest, TheSecondBalloonOpensTheSetAddressOnly)
{
    ASSERT_TRUE(profiles.addPlayer(L"Ann"));
    GMainMenuScene* menu = enterMenu();
    ASSERT_NE(nullptr, menu);
    // Emptied by hand, so that the check does not depend on the address a menu starts with.
    menu->publisherUrl.clear();
    press(part(menu, "BgScene/Baloon2"));
    step(3);
    EXPECT_TRUE(device.openedUrls.empty());

    menu->publisherUrl = "https://publisher.example/games";
    press(part(menu, "BgScene/Baloon2"));
    step(3);
    EXPECT_EQ(std::vector<std::string>{"https://publisher.example/games"}, device.openedUrls);
    // Opening an address hands it to the device and changes no screen.
    EXPECT_EQ(menu, manager->getCurrentScene());

    // The number of opened addresses stays at the one from before, so the scheme is checked at the
    // moment of the press and not just when the address is set.
    menu->publisherUrl = "file:///etc/passwd";
    press(part(menu, "BgScene/Baloon2"));
    step(3);
    EXPECT_EQ(1u, device.openedUrls.size()) << "only http and https";
}

TEST(GMainMenuPublisherUrl, OnlyHttpAndHttpsAddressesWithoutSpacesPass)
{
    for (const char* good : {"http://a.example", "https://a.example/x?y=1"})
        EXPECT_TRUE(isPublisherUrl(good)) << good;
    // The last entries show that a good scheme alone is not enough: a space in the middle or a
    // line break at the end refuses the whole address.
    for (const char* bad : {"", "ftp://a.example", "https://a b", "javascript:alert(1)", "https://a\n"})
        EXPECT_FALSE(isPublisherUrl(bad)) << bad;
}

} // namespace
} // namespace quorvane
