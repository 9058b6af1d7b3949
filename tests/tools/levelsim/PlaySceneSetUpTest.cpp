// The level's one set-up: the demo level started by the play screen (a
// player at "LevelIndex" 0) and loaded by the headless runner start alike.
#include "engine/core/CEngineLog.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/files/IFileSystem.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GLevelScores.h"
#include "game/model/GUpgradesConfiguration.h"
#include "game/play/GGamePlayScene.h"
#include "tests/game/screens/GameScenesTestSupport.h"
#include "tests/game/screens/LevelRoadTestSupport.h"
#include "tests/support/ScratchHome.h"
#include "tools/levelsim/GLevelRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

using namespace corvado;

// What a level holds after its set-up, in one comparable line per part.
std::vector<std::string> describe(const GGameLevelScene& level)
{
    const GLevelConfiguration* configuration = level.getLevelConfiguration();
    std::vector<std::string> parts = {
        "money " + std::to_string(level.money),
        "materials " + std::to_string(level.materials),
        "workers " + std::to_string(level.freeWorkers) + "/" + std::to_string(level.totalWorkers),
        "day " + std::to_string(configuration ? configuration->dayLength : -1),
        "level time " + std::to_string(configuration ? configuration->levelTime : -1),
        "scores " + std::to_string(configuration ? configuration->score : -1) + "/" +
            std::to_string(configuration ? configuration->expertScore : -1),
    };
    for (u32 i = 0; i < level.getBuildingCount(); ++i) {
        const GBuildingNode* building = level.getBuilding(i);
        const GBuildingType* type = building->getBuildingType();
        parts.push_back(std::string(building->getName().getString().c_str()) + " " +
                        (type ? type->name.getString().c_str() : "(no type)") +
                        (building->isOwnedByThePlayer() ? " player's" : " another's"));
    }
    return parts;
}

template <class Target>
bool readFile(Target& target, const char* path)
{
    CSharedRef<IXMLReader> reader(IDevice::Instance().getFileSystem()->createXMLReader(path));
    return reader && target.load(reader.get());
}

TEST(PlaySceneSetUp, ThePlayScreenSetsTheDemoLevelUpAsTheRunnerDoes)
{
    corvado::test::CScratchHome home;
    ASSERT_TRUE(home.make());
    // The screens' pictures are not loaded here: only errors count.
    std::vector<std::string> errors;
    CEngineLog::Instance().setSink([&errors](s32 level, const c8* text, const c8* hint) {
        if (level >= ELS_ERROR)
            errors.push_back(std::string(text) + " [" + (hint ? hint : "") + "]");
    });
    // The runner owns the process device: it goes first.
    GLevelRunner runner;
    SLevelRunOptions options;
    options.assetsFolder = QUORVANE_SOURCE_ASSETS;
    options.level = "level1";
    ASSERT_TRUE(runner.load(options));
    const std::vector<std::string> byRunner = describe(*runner.getLevel());

    CSharedRef<CContentManager> content(IDevice::Instance().createContentManager());
    CSharedRef<SceneManager> levels(IDevice::Instance().createSceneManager());
    CSharedRef<GBuildingsConfiguration> catalogue(new GBuildingsConfiguration());
    CSharedRef<GUpgradesConfiguration> upgrades(new GUpgradesConfiguration());
    CSharedRef<GLevelScores> scores(new GLevelScores());
    ASSERT_TRUE(readFile(*catalogue, "levels/common/BuildingsConfiguration.xml"));
    ASSERT_TRUE(readFile(*upgrades, "levels/common/UpgradesConfiguration.xml"));
    ASSERT_TRUE(readFile(*scores, "levels/common/LevelScores.xml"));
    testing::FakeServices services;
    services.contentManager = content.get();
    services.fileSystem = IDevice::Instance().getFileSystem();
    services.levelSceneManager = levels.get();
    services.buildings = catalogue.get();
    services.upgrades = upgrades.get();
    services.levelScores = scores.get();
    CProfileProperties* player = testing::activatePlayer(L"Ann");
    ASSERT_NE(nullptr, player);
    player->setInt("LevelIndex", 0);

    CSharedRef<BaseNode> playDocument(content->getSceneNode(GGamePlayScene::documentPath, false));
    CSharedRef<GGamePlayScene> play = CSharedRef<GGamePlayScene>::share(nodeCast<GGamePlayScene>(playDocument.get()));
    ASSERT_TRUE(play);
    CSharedRef<BaseNode> levelDocument(content->getSceneNode("levels/level1/Level.qscn", false));
    CSharedRef<GGameLevelScene> level = CSharedRef<GGameLevelScene>::share(nodeCast<GGameLevelScene>(levelDocument.get()));
    ASSERT_TRUE(level);
    ASSERT_NE(runner.getLevel(), level.get());
    ASSERT_TRUE(play->startLevel("levels/level1/", level.get()));
    EXPECT_EQ(level.get(), levels->getCurrentScene());
    EXPECT_EQ(byRunner, describe(*level));
    EXPECT_EQ("level time 150", describe(*level)[4]);

    EXPECT_EQ(std::vector<std::string>(), errors);

    levels->setScene(nullptr);
    play.reset();
    testing::emptyProfileStore();
    CEngineLog::Instance().setSink(nullptr);
}

} // namespace
} // namespace quorvane
