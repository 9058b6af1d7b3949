#include "GameScenesTestSupport.h"

#include "engine/core/TemplateCollectionNode.h"
#include "game/app/GComicsConfiguration.h"
#include "game/app/GIntroScene.h"
#include "game/model/GLevelScores.h"

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;

class GIntroSceneTest : public testing::ScreenFilesTest {
protected:
    void SetUp() override
    {
        ScreenFilesTest::SetUp();
        CNodeFactory& factory = CNodeFactory::Instance();
        factory.registerNodeClass<GIntroScene>();
        factory.registerNodeClass<BaseNode>();
        factory.registerNodeClass<TemplateCollectionNode>();
        services.levelSceneManager = levelManager.get();
        write(GIntroScene::documentPath,
              node("GIntroScene", "Intro", vectorProperty("Bounds", 1024, 768),
                   node("BaseNode", "Scene", "",
                        node("BaseNode", "ProgressBg", vectorProperty("Bounds", 400, 20)) +
                            node("BaseNode", "Progress", vectorProperty("Bounds", 0, 20)))));
    }
    void TearDown() override
    {
        intro.reset();
        levelManager->setTemplateCollection(nullptr);
        manager->setTemplateCollection(nullptr);
        ScreenFilesTest::TearDown();
    }

    void writeMenu() { write(GIntroScene::mainMenuPath, node("SceneNode", "Menu")); }

    // Loads and shows the intro; its timer is then driven by hand.
    void enter()
    {
        intro = load<GIntroScene>(GIntroScene::documentPath);
        ASSERT_TRUE(intro);
        ASSERT_TRUE(manager->setScene(intro.get()));
        step(2);
        ASSERT_TRUE(intro->isFocused());
        intro->setManager(nullptr);
    }
    void tick() { intro->onTimer(30); }
    bool menuShown() const
    {
        const SceneNode* current = manager->getCurrentScene();
        return current && current->getName() == CStringId("Menu");
    }
    // Ticks until the main menu is the current scene; the number of that tick (0: not within limit).
    u32 ticksUntilMenu(u32 limit = 200)
    {
        for (u32 i = 1; i <= limit; ++i) {
            tick();
            if (menuShown())
                return i;
        }
        return 0;
    }

    CSharedRef<SceneManager> levelManager{new SceneManager(CContentKey(nullptr, "level"))};
    CSharedRef<GIntroScene> intro;
};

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
        EXPECT_EQ(t / 2, intro->stepIndex);
        if (t >= 2) {
            EXPECT_NEAR(previous + 3.2f, intro->shownProgress, 1e-3f);
            EXPECT_NEAR(400.f * intro->shownProgress / 160.f, intro->progressBar->getBounds().X, 1e-3f);
        }
        previous = intro->shownProgress;
    }
    EXPECT_EQ(160.f, intro->targetProgress);
}

TEST_F(GIntroSceneTest, OpensTheMenuOnlyOnceTheBarIsFullEvenWithInstantLoads)
{
    writeMenu();
    enter();
    const u32 ticks = ticksUntilMenu();
    EXPECT_GE(ticks, 50u);
    EXPECT_LE(ticks, 56u);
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
    EXPECT_EQ(0u, ticksUntilMenu(80));
    EXPECT_EQ(intro.get(), manager->getCurrentScene());
    EXPECT_EQ(1u, services.startupsAbandoned);
    EXPECT_EQ(1u, log.count("The main menu did not load; the start-up ends"));
    EXPECT_EQ(nullptr, intro->getManager()) << "no further tick";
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
    write("levels/common/Fireworks/1/f.qscn", node("BaseNode", "Firework1"));
    write("levels/common/Fireworks/3/f.qscn", node("BaseNode", "Firework3"));
    enter();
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
    write("levels/common/TemplateCollection.qscn", node("SceneNode", "NotACollection"));
    write("levels/common/Fireworks/1/f.qscn", node("BaseNode", "Firework1"));
    corvado::testing::CLogCapture log;
    enter();
    for (int i = 0; i < 24; ++i)
        tick();
    EXPECT_EQ(nullptr, levelManager->getTemplateCollection());
    for (const corvado::testing::SLogLine& line : log.lines)
        EXPECT_EQ(std::string::npos, line.hint.find("Fireworks")) << line.text << ": " << line.hint;
}

TEST_F(GIntroSceneTest, ConfigurationsAreReadAndHeldCollectionsGoWithTheIntro)
{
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
    std::vector<CSharedRef<IContent>> watched = {intro->heldAtlases[0], intro->heldParticleCollections[0],
                                                 intro->heldParticleCollections[1]};
    for (const CSharedRef<IContent>& held : watched)
        EXPECT_EQ(2, held->getReferenceCount());
    manager->setScene(nullptr);
    step(2);
    intro.reset();
    for (const CSharedRef<IContent>& held : watched)
        EXPECT_EQ(1, held->getReferenceCount()) << "only the test's own reference is left";
}

TEST(GIntroSceneSteps, TwelveStepsWeighing160AndNoGameClassRowsYet)
{
    f32 total = 0.f;
    for (const GIntroScene::SLoadingStep& step : GIntroScene::loadingSteps)
        total += step.weight;
    EXPECT_EQ(160.f, total);
    EXPECT_EQ(10.f, GIntroScene::loadingSteps[0].weight);
    EXPECT_EQ(20.f, GIntroScene::loadingSteps[1].weight);
    EXPECT_EQ(30.f, GIntroScene::loadingSteps[8].weight);
    EXPECT_EQ(5.f, GIntroScene::loadingSteps[11].weight);
    EXPECT_TRUE(GIntroScene::getNodeClassRows().empty());
    const GNodeClassRow row = nodeClassRow<GIntroScene>();
    EXPECT_EQ(1102, row.typeId);
    CSharedRef<BaseNode> made(row.creator(CContentKey()));
    EXPECT_EQ(1102, made->getType());
}

} // namespace
} // namespace quorvane
