/*
 * Drives the start-up scene through its loading by hand and checks what it loads, where the
 * results go, how its bar moves and when it opens the main menu or gives up. A test writes small
 * documents, calls enter() to load and show the intro, then calls tick() and looks at the intro,
 * the two scene managers and the shared services. Documents have to be written before the ticks
 * that load them. The second half needs no fixture: classRowProblems() compares the class tables
 * of the application and the intro with literal rows, and is itself tested on tables that are
 * wrong on purpose.
 */
#include "tests/game/screens/GameScenesTestSupport.h"

#include "engine/core/TemplateCollectionNode.h"
#include "game/app/GGameApplication.h"
#include "game/app/GIntroScene.h"
#include "game/app/GLogosScene.h"
#include "game/model/GComicsConfiguration.h"
#include "game/model/GLevelScores.h"
#include "game/nodes/GRectangleNode.h"
#include "game/screens/GSelectPlayerScene.h"
#include "tests/engine/widgets/ListTestSupport.h"
#include "tests/support/ProfileStoreScope.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;

class GIntroSceneTest : public testing::ScreenFilesTest {
protected:
    // The base set-up runs first, since the lines after it use what it provides, such as services
    // and write(). The classes are registered before a test loads a document, because the
    // documents name their node types as text.
    void SetUp() override
    {
        ScreenFilesTest::SetUp();
        CNodeFactory& factory = CNodeFactory::Instance();
        factory.registerNodeClass<GIntroScene>();
        factory.registerNodeClass<BaseNode>();
        factory.registerNodeClass<TemplateCollectionNode>();
        factory.registerNodeClass<testing::FakeMenuScene>();
        // The fixture keeps the owning reference in levelManager and gives the services a plain
        // pointer. The intro hands level templates to this manager and screen templates to the
        // base fixture's manager, so a test can tell the two apart.
        services.levelSceneManager = levelManager.get();
        // With a player active the menu opens without the player screens
        // (a first start's are tested below).
        ASSERT_TRUE(profiles.addPlayer(L"Ann"));
        // The widths matter to the tests: the background is 400 wide and the bar starts at 0, so a
        // full bar is 400 wide. Both sit under the node named Scene.
        write(GIntroScene::documentPath,
              node("GIntroScene", "Intro", vectorProperty("Bounds", 1024, 768),
                   node("BaseNode", "Scene", "",
                        node("BaseNode", "ProgressBg", vectorProperty("Bounds", 400, 20)) +
                            node("BaseNode", "Progress", vectorProperty("Bounds", 0, 20)))));
    }
    // Undoes the set-up in reverse: the intro and the template collections are let go before the
    // base fixture takes down its own part.
    void TearDown() override
    {
        intro.reset();
        levelManager->setTemplateCollection(nullptr);
        manager->setTemplateCollection(nullptr);
        ScreenFilesTest::TearDown();
    }

    // A screen of the main menu's class: the intro opens no other.
    void writeMenu() { write(GIntroScene::mainMenuPath, node("FakeMenuScene", "Menu")); }

    // Loads and shows the intro; its timer is then driven by hand.
    void enter()
    {
        intro = load<GIntroScene>(GIntroScene::documentPath);
        ASSERT_TRUE(intro);
        ASSERT_TRUE(manager->setScene(intro.get()));
        step(2);
        ASSERT_TRUE(intro->isFocused());
        // This comes after the focus check because the scene needs its manager to be shown. From
        // here on the tests count ticks exactly, which a timer firing by itself would upset.
        intro->setManager(nullptr);
    }
    // Calls the timer handler directly with 30, so a test's result depends on the number of calls
    // and not on elapsed time.
    void tick() { intro->onTimer(30); }
    bool menuShown() const
    {
        // There may be no current scene, hence the null check before the name is read. The name is
        // the one writeMenu() gives its node, so the two have to change together.
        const SceneNode* current = manager->getCurrentScene();
        return current && current->getName() == CStringId("Menu");
    }
    // Ticks until the main menu is the current scene; the number of that tick (0: not within limit).
    u32 ticksUntilMenu(u32 limit = 200)
    {
        // Counts from 1 so that 0 stays free to mean that the menu never came. The default of 200
        // leaves ample room, as a successful start takes 50 to 56 ticks.
        for (u32 i = 1; i <= limit; ++i) {
            tick();
            if (menuShown())
                return i;
        }
        return 0;
    }

    testing::CProfileStoreScope profiles;
    CSharedRef<SceneManager> levelManager{new SceneManager(CContentKey(nullptr, "level"))};
    CSharedRef<GIntroScene> intro;
};

// A first start (no player active) opens the name entry over the player
// list at once: both must load with what makes and chooses a player, or the
// start-up ends as without the menu.
TEST_F(GIntroSceneTest, AFirstStartNeedsBothPlayerScreensWithTheirNodes)
{
    registerListClasses();
    CNodeFactory& factory = CNodeFactory::Instance();
    factory.registerNodeClass<GSelectPlayerScene>();
    factory.registerNodeClass<GSelectPlayerInputNameScene>();
    auto button = [](const char* name) { return node("ButtonNode", name, vectorProperty("Bounds", 100, 40)); };
    const std::string list =
        node("GSelectPlayerScene", "Players", "",
             node("BaseNode", "Scene", "",
                  node("ListNode", "PlayersList", "") + button("OkButton") + button("NewPlayerButton")));
    const std::string entry = node("GSelectPlayerInputNameScene", "NameEntry", "",
                                   node("BaseNode", "Scene", "", node("EditNode", "NameEdit", "") + button("OkButton")));
    // Loads as a valid screen but lacks the EditNode, so this case shows that the intro looks at
    // the nodes inside the screen and not just at whether the document loaded.
    const std::string entryWithoutField =
        node("GSelectPlayerInputNameScene", "NameEntry", "", node("BaseNode", "Scene", "", button("OkButton")));
    const struct {
        const char* what;
        std::string list;
        std::string entry;
        bool opens;
    } cases[] = {
        {"both", list, entry, true},
        {"no name entry", list, "", false},
        {"a name entry without its field", list, entryWithoutField, false},
        {"no list", "", entry, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp() made Ann the active player, and with her active the intro would pass over the
        // player screens. The rounds share one fixture, so this is set again in each.
        profiles.store().activeProfile = nullptr;
        // Without this, a screen loaded in an earlier round could stand in for a file that this
        // round removes or rewrites.
        content->clearCache();
        for (const auto& document : {std::make_pair(GSelectPlayerScene::documentPath, c.list),
                                     std::make_pair(GSelectPlayerScene::inputNamePath, c.entry)}) {
            // A case without a text for a document needs the file gone, not merely unwritten,
            // because the round before may have left one in the folder.
            if (document.second.empty())
                std::filesystem::remove(folder.at(document.first).c_str());
            else
                write(document.first, document.second);
        }
        // The menu itself can load in all four cases, so a start that ends early can be put down
        // to the player screens.
        writeMenu();
        // The services outlive a round, so the count starts again here. The log capture below is a
        // new object in each round and needs no reset.
        services.startupsAbandoned = 0;
        corvado::testing::CLogCapture log;
        enter();
        // This call does the ticking, so it has to come before the two checks below. In a failing
        // case it runs all 200 ticks, which also shows that the start-up is abandoned and reported
        // once, not repeatedly.
        EXPECT_EQ(c.opens, ticksUntilMenu() != 0);
        EXPECT_EQ(c.opens ? 0u : 1u, services.startupsAbandoned);
        EXPECT_EQ(c.opens ? 0u : 1u, log.count("The player screens did not load; the start-up ends"));
        intro.reset();
    }
}

// Follows the first 24 ticks, enough for all twelve steps at one step per two ticks. The bar moves
// at its own pace of 3.2 a tick, which is 160 / 50, and so lags behind the loading.
TEST_F(GIntroSceneTest, RunsAStepOnEverySecondTickUnderABarThatMoves3Point2PerTick)
{
    enter();
    ASSERT_TRUE(intro->progressBg);
    ASSERT_TRUE(intro->progressBar);
    EXPECT_EQ(160.f, intro->totalWeight);
    f32 previous = 0.f;
    for (u32 t = 1; t <= 24; ++t) {
        tick();
        SCOPED_TRACE(t);
        // Integer division gives the rhythm: 0 steps after tick 1, 1 after ticks 2 and 3, and 12
        // after tick 24.
        EXPECT_EQ(t / 2, intro->stepIndex);
        // The first tick is left out of the movement checks; it only supplies the previous value
        // for the second.
        if (t >= 2) {
            EXPECT_NEAR(previous + 3.2f, intro->shownProgress, 1e-3f);
            // Turns progress into width: one tick's 3.2 of 160 is 8 of the 400 units of the
            // background.
            EXPECT_NEAR(400.f * intro->shownProgress / 160.f, intro->progressBar->getBounds().X, 1e-3f);
        }
        previous = intro->shownProgress;
    }
    // All steps are done, so the target is the full weight, while the shown value has gained just
    // 23 * 3.2 = 73.6 since the first tick. The steps set the target and the ticks bring the bar
    // up to it.
    EXPECT_EQ(160.f, intro->targetProgress);
}

TEST_F(GIntroSceneTest, OpensTheMenuOnlyOnceTheBarIsFullEvenWithInstantLoads)
{
    writeMenu();
    enter();
    const u32 ticks = ticksUntilMenu();
    // A full bar takes 160 / 3.2 = 50 ticks, so a smaller number would mean the menu did not wait
    // for it. The upper bound allows six more ticks for the last movement and the opening.
    EXPECT_GE(ticks, 50u);
    EXPECT_LE(ticks, 56u);
    // Compared exactly and not with a tolerance: the bar has to end on the target itself, which
    // repeated float additions of 3.2 need not hit.
    EXPECT_EQ(intro->targetProgress, intro->shownProgress);
    EXPECT_EQ(nullptr, intro->getManager()) << "no further tick";
    EXPECT_EQ(nullptr, manager->getTemplateCollection()) << "the menu opens without screen templates";
}

// A menu that does not load is no reason to wait: it is reported once and
// the start-up ends, instead of asking again every 60 ms for good.
TEST_F(GIntroSceneTest, AMenuDocumentThatDoesNotLoadIsReportedOnceAndEndsTheStartUp)
{
    corvado::testing::CLogCapture log;
    enter();
    // 80 ticks is well past the 56 by which a menu that loads must be open, so the failed attempt
    // lies within this run.
    EXPECT_EQ(0u, ticksUntilMenu(80));
    EXPECT_EQ(intro.get(), manager->getCurrentScene());
    EXPECT_EQ(1u, services.startupsAbandoned);
    EXPECT_EQ(1u, log.count("The main menu did not load; the start-up ends"));
    EXPECT_EQ(nullptr, intro->getManager()) << "no further tick";
    // Remembers the log's length after the failure. The menu document is then written, so an intro
    // that still asked for it could now succeed, and ten more ticks are five step intervals in
    // which to do so.
    const size_t lines = log.lines.size();
    writeMenu();
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_FALSE(menuShown());
    EXPECT_EQ(1u, services.startupsAbandoned);
    EXPECT_EQ(lines, log.lines.size());
}

TEST_F(GIntroSceneTest, TemplateCollectionsGoToTheirSceneManagersWithTheFireworksThatExist)
{
    write("scenes/TemplateCollection.qscn",
          "<SceneNode Type=\"TemplateCollectionNode\">" + node("BaseNode", "MenuButton") + "</SceneNode>");
    write("levels/common/TemplateCollection.qscn",
          "<SceneNode Type=\"TemplateCollectionNode\">" + node("BaseNode", "Hint") + "</SceneNode>");
    // Folders 1 and 3 exist and 2 does not, so the search must go on past a gap. With Hint from
    // the collection itself that makes the three templates counted below.
    write("levels/common/Fireworks/1/f.qscn", node("BaseNode", "Firework1"));
    write("levels/common/Fireworks/3/f.qscn", node("BaseNode", "Firework3"));
    enter();
    // Two ticks a step for twelve steps: 24 ticks finish the loading while the bar is still short
    // of full, so no menu document is needed.
    for (int i = 0; i < 24; ++i)
        tick();
    TemplateCollectionNode* screen = manager->getTemplateCollection();
    ASSERT_NE(nullptr, screen);
    EXPECT_NE(nullptr, screen->findTemplate(CStringId("MenuButton")));
    TemplateCollectionNode* level = levelManager->getTemplateCollection();
    ASSERT_NE(nullptr, level);
    EXPECT_EQ(3u, level->getTemplateCount()) << "a missing firework is skipped";
    EXPECT_NE(nullptr, level->findTemplate(CStringId("Firework1")));
    EXPECT_NE(nullptr, level->findTemplate(CStringId("Firework3")));
}

TEST_F(GIntroSceneTest, ACollectionOfAnotherKindIsDroppedAndTheFireworksAreSkipped)
{
    // A document that loads but whose root is a plain SceneNode, so it is the kind of the root
    // that fails here and not the reading of the file.
    write("levels/common/TemplateCollection.qscn", node("SceneNode", "NotACollection"));
    write("levels/common/Fireworks/1/f.qscn", node("BaseNode", "Firework1"));
    corvado::testing::CLogCapture log;
    enter();
    for (int i = 0; i < 24; ++i)
        tick();
    EXPECT_EQ(nullptr, levelManager->getTemplateCollection());
    // A log line whose hint names a Fireworks path would mean the intro had tried to load one
    // although there was no collection to put it in.
    for (const corvado::testing::SLogLine& line : log.lines)
        EXPECT_EQ(std::string::npos, line.hint.find("Fireworks")) << line.text << ": " << line.hint;
}

TEST_F(GIntroSceneTest, ConfigurationsAreReadAndHeldCollectionsGoWithTheIntro)
{
    // This is the one atlas written here, which is why one is held below. The particle collections
    // come from two places, the screens' and the levels', and both are held.
    write("atlases/MainMenu.xml", "<AtlasTextureCollection/>");
    write("scenes/ParticleCollection.xml", "<ParticleCollection/>");
    write("levels/common/ParticleCollection.xml", "<ParticleCollection></ParticleCollection>");
    write("levels/common/LevelScores.xml",
          "<LevelScores><Level Name=\"level1\" ExpertScore=\"5000\" ExpertTime=\"300\"/></LevelScores>");
    write("scenes/ComicsConfiguration.xml",
          "<ComicsConfiguration><Comics><Level Value=\"3\"/><ScenePath Value=\"comics/c3.qscn\"/></Comics>"
          "</ComicsConfiguration>");
    GLevelScores scores;
    GComicsConfiguration comics;
    // The intro fills the objects the services point to, so they are set before enter() and read
    // directly after the ticks.
    services.levelScores = &scores;
    services.comics = &comics;
    enter();
    for (int i = 0; i < 24; ++i)
        tick();
    EXPECT_EQ(12u, intro->stepIndex);
    EXPECT_EQ(1u, scores.getCount());
    ASSERT_NE(nullptr, comics.findByLevel(3));
    EXPECT_EQ(core::stringc("comics/c3.qscn"), comics.findByLevel(3)->scenePath);

    ASSERT_EQ(1u, intro->heldAtlases.size()) << "atlases that do not load are not held";
    ASSERT_EQ(2u, intro->heldParticleCollections.size());
    // Takes a second reference to each held object, so they outlive the intro and their counts can
    // still be read afterwards. The expected 2 is one reference in the intro's lists and one here.
    std::vector<CSharedRef<IContent>> watched = {intro->heldAtlases[0], intro->heldParticleCollections[0],
                                                 intro->heldParticleCollections[1]};
    for (const CSharedRef<IContent>& held : watched)
        EXPECT_EQ(2, held->getReferenceCount());
    // The scene is taken from the manager first, with two steps to complete the change, and then
    // the fixture's reference goes. If the intro stayed alive, its lists would keep the counts at
    // 2.
    manager->setScene(nullptr);
    step(2);
    intro.reset();
    for (const CSharedRef<IContent>& held : watched)
        EXPECT_EQ(1, held->getReferenceCount()) << "only the test's own reference is left";
}

// The sum is what the bar is scaled by, so a changed weight alters the bar's pace in ticks. The
// four weights named make 65, which leaves 95 for the other steps.
TEST(GIntroSceneSteps, TwelveStepsWeighing160)
{
    f32 total = 0.f;
    for (const GIntroScene::SLoadingStep& step : GIntroScene::loadingSteps)
        total += step.weight;
    EXPECT_EQ(160.f, total);
    EXPECT_EQ(10.f, GIntroScene::loadingSteps[0].weight);
    EXPECT_EQ(20.f, GIntroScene::loadingSteps[1].weight);
    EXPECT_EQ(30.f, GIntroScene::loadingSteps[8].weight);
    EXPECT_EQ(5.f, GIntroScene::loadingSteps[11].weight);
}

// ---- Class rows -------------------------------------------------------------

struct SExpectedRow {
    std::wstring className;
    // Written as a number and not as the enum constant, so that a shifted enum value shows up as a
    // wrong row.
    s32 typeId;
};

// The classes the application registers before the intro, then those of the
// intro's first step, each in registration order. A game class that joins
// adds its expected row here with its row in the table it belongs to.
const std::vector<SExpectedRow> expectedApplicationRows = {
    {L"GDebugStatsScene", 1000},
    {L"GLogosScene", 1101},
    {L"GIntroScene", 1102},
    {L"GQuitConfirmationScene", 1126},
    {L"GRectangleNode", 1135},
};
// Rows are compared by position and the ids do not ascend, so sorting this list would break the
// test. GRectangleNode is also in the application's rows; that is allowed across tables as long as
// the id is the same.
const std::vector<SExpectedRow> expectedIntroRows = {
    {L"GComicsScene", 1127},
    {L"GLoadingLevelScene", 1119},
    {L"GGamePlayScene", 1120},
    {L"GLevelObjectivesScene", 1121},
    {L"GEllipseSectorNode", 1133},
    {L"GRectangleNode", 1135},
    {L"GLevelCompletedScene", 1123},
    {L"GMiniCompletedScene", 1124},
    {L"GMiniGameHiddenScene", 1129},
    {L"GMiniGameHidden2Scene", 1130},
    {L"GMiniGameAuctionScene", 1132},
    {L"GBuildingNode", 1139},
    {L"GGameLevelScene", 1138},
    {L"GPathMovableNode", 1140},
    {L"GSpiralMovableNode", 1142},
    {L"GBaloonNode", 1143},
    {L"GPicEffectNode", 1144},
    {L"GShieldStarNode", 1145},
    {L"GShieldEffectNode", 1146},
    {L"GLakeWaveNode", 1151},
    {L"GBirdNode", 1152},
    {L"GCircularBirdNode", 1153},
    {L"GCarNode", 1154},
    {L"GPedestrianNode", 1155},
    {L"GTextTrailNode", 1156},
    {L"GFireworkNode", 1157},
    {L"OnceSpawnerNode", 1158},
    {L"GHOHintParticlesNode", 1147},
    {L"GWeatherParticlesNode", 1149},
    {L"GSelectGridNode", 1134},
    {L"GMainMenuScene", 1103},
    {L"GMainMenuPedestrianNode", 1104},
    {L"GMainMenuCarNode", 1105},
    {L"GMainMenuBikeNode", 1107},
    {L"GMainMenuCloudNode", 1106},
    {L"GSelectPlayerScene", 1108},
    {L"GSelectPlayerInputNameScene", 1109},
    {L"GShopButton", 1137},
    {L"GShopScene", 1117},
    {L"GMapLocationButton", 1136},
    {L"GMapScene", 1116},
    {L"GAchievementUnlockedScene", 1122},
    {L"GAchievementsScene", 1113},
    {L"GHelpScene", 1115},
    {L"GCreditsScene", 1114},
    {L"GInGameMenuScene", 1125},
    {L"GOptionsScene", 1110},
};

// Cuts each wide character down to one char, which keeps the text intact for ASCII names such as
// the class names here.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// What is wrong with the tables: a row other than expected at its place, a
// class listed twice in a table, a class whose creator makes another class
// or type, and a type id or class name that two classes share across the
// tables (a class both tables register keeps one id).
std::vector<std::string> classRowProblems(const std::vector<std::vector<GNodeClassRow>>& tables,
                                          const std::vector<std::vector<SExpectedRow>>& expected)
{
    std::vector<std::string> problems;
    // These two maps live across all tables, whereas the set below starts anew for each one. That
    // is why a class may appear in two tables but not twice in one.
    std::map<std::wstring, s32> idOfName;
    std::map<s32, std::wstring> nameOfId;
    for (size_t t = 0; t < tables.size(); ++t) {
        std::set<std::wstring> inTable;
        const std::vector<GNodeClassRow>& rows = tables[t];
        // Needs an expected list for every table, in the same order; the index is not checked.
        const std::vector<SExpectedRow>& wanted = expected[t];
        // Runs to the longer of the two lists, so both missing and surplus rows are seen. A row
        // that is missing has nothing more to check and is left at once.
        for (size_t i = 0; i < std::max(rows.size(), wanted.size()); ++i) {
            const std::string place = "table " + std::to_string(t) + " row " + std::to_string(i) + ": ";
            if (i >= rows.size()) {
                problems.push_back(place + "missing " + narrow(wanted[i].className));
                continue;
            }
            const GNodeClassRow& row = rows[i];
            const std::wstring name = row.className;
            // The size test comes first, since for a surplus row there is no wanted entry to read.
            if (i >= wanted.size() || wanted[i].className != name || wanted[i].typeId != row.typeId)
                problems.push_back(place + narrow(name) + " " + std::to_string(row.typeId) + " is not the expected row");
            if (!inTable.insert(name).second)
                problems.push_back(place + narrow(name) + " is registered twice");
            // Makes a real node, because a row's name and id say nothing about what its creator
            // builds. The node's own type and class name must both agree with the row.
            CSharedRef<BaseNode> made(row.creator(CContentKey()));
            if (!made || made->getType() != row.typeId || core::stringw(made->getClassName()) != name.c_str())
                problems.push_back(place + "the creator of " + narrow(name) + " makes another class");
            // emplace() keeps an entry that is already there and returns it, so a new name
            // compares with itself and a repeated one with its first id. The map by id works
            // likewise: after GLogosScene with 1101, another class with 1101 finds GLogosScene
            // there.
            const auto named = idOfName.emplace(name, row.typeId);
            if (named.first->second != row.typeId)
                problems.push_back(place + narrow(name) + " has two ids");
            const auto numbered = nameOfId.emplace(row.typeId, name);
            if (numbered.first->second != name)
                problems.push_back(place + narrow(name) + " takes the id " + std::to_string(row.typeId) + " of " +
                                   narrow(numbered.first->second));
        }
    }
    return problems;
}

TEST(GIntroSceneClassRows, TheApplicationAndTheIntroRegisterTheExpectedClassesInOrder)
{
    // Compares with an empty list instead of checking a flag, so a failure prints each problem
    // with its table and row.
    EXPECT_EQ(std::vector<std::string>(),
              classRowProblems({GGameApplication::getNodeClassRows(), GIntroScene::getNodeClassRows()},
                               {expectedApplicationRows, expectedIntroRows}));
}

// The application registers the rectangle before the intro does again: the
// second registration leaves the one creator there is.
TEST(GIntroSceneClassRows, TheRectangleRegisteredTwiceKeepsOneCreator)
{
    CNodeFactory factory;
    registerNodeClassRows(factory, GGameApplication::getNodeClassRows());
    // Between the two tables, a direct attempt shows that the name is taken: registering returns
    // false and does not replace the creator.
    EXPECT_FALSE(factory.registerNodeCreator(L"GRectangleNode", &CNodeFactory::createNodeOf<GRectangleNode>));
    registerNodeClassRows(factory, GIntroScene::getNodeClassRows());
    CSharedRef<BaseNode> made(factory.createNode(L"GRectangleNode", CContentKey()));
    ASSERT_TRUE(made);
    EXPECT_EQ(EGT_RECTANGLE_NODE, made->getType());
}

// A test class under the logos scene's id.
class FakeIdThief : public TNodeClass<FakeIdThief, GBaseSceneNode, EGT_LOGOS_SCENE> {
public:
    // The name is its own and the creator does make this class, so the name and creator checks
    // pass and the shared id is the one thing reported.
    static const wchar_t* staticClassName() { return L"FakeIdThief"; }
    FakeIdThief(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }
};

TEST(GIntroSceneClassRows, ARowTwiceOrAClassUnderAnothersIdIsShown)
{
    const GNodeClassRow logos = nodeClassRow<GLogosScene>();
    const GNodeClassRow intro = nodeClassRow<GIntroScene>();
    // The expected rows mostly repeat the mistake in the tables, so that just the check under test
    // speaks up. The case with a missing row differs: one absent row shifts the next, giving two
    // problems, a wrong row 0 and a missing row 1.
    const struct {
        const char* what;
        std::vector<std::vector<GNodeClassRow>> tables;
        std::vector<std::vector<SExpectedRow>> expected;
        std::vector<std::string> problems;
    } cases[] = {
        {"a row twice in a table",
         {{logos, intro, logos}},
         {{{L"GLogosScene", 1101}, {L"GIntroScene", 1102}, {L"GLogosScene", 1101}}},
         {"table 0 row 2: GLogosScene is registered twice"}},
        {"a class under another's id",
         {{logos}, {nodeClassRow<FakeIdThief>()}},
         {{{L"GLogosScene", 1101}}, {{L"FakeIdThief", 1101}}},
         {"table 1 row 0: FakeIdThief takes the id 1101 of GLogosScene"}},
        {"a creator of another class",
         {{{L"GIntroScene", &CNodeFactory::createNodeOf<GLogosScene>, 1102}}},
         {{{L"GIntroScene", 1102}}},
         {"table 0 row 0: the creator of GIntroScene makes another class"}},
        {"a row missing, another in its place",
         {{intro}},
         {{{L"GLogosScene", 1101}, {L"GIntroScene", 1102}}},
         {"table 0 row 0: GIntroScene 1102 is not the expected row", "table 0 row 1: missing GIntroScene"}},
        {"a class in both tables with one id",
         {{logos}, {logos}},
         {{{L"GLogosScene", 1101}}, {{L"GLogosScene", 1101}}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Texts and order must match in full, so rewording a message in classRowProblems() means
        // changing it in the cases too.
        EXPECT_EQ(c.problems, classRowProblems(c.tables, c.expected));
    }
}

TEST(GIntroSceneClassRows, ARowMakesItsClassWithNoParent)
{
    const GNodeClassRow row = nodeClassRow<GIntroScene>();
    EXPECT_EQ(1102, row.typeId);
    // A creator takes a key and nothing else, so the node starts without a parent.
    CSharedRef<BaseNode> made(row.creator(CContentKey()));
    EXPECT_EQ(1102, made->getType());
    EXPECT_EQ(nullptr, made->getParent());
}

} // namespace
} // namespace quorvane
