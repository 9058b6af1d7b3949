#pragma once
// The play screen's tests: the demo assets as the working directory, the real
// screens around a level registered, the screens' and the level's scene
// managers pumped on one 10 ms clock, the demo catalogues, scores and
// achievements in the services, an active player whose store is saved into a
// folder of the test (read back from disk), the cues the play screen plays
// recorded, and tutorials made as recording ones. Main thread only.
#include "engine/core/CEngineLog.h"
#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/platform/device/IDevice.h"
#include "engine/widgets/WidgetClasses.h"
#include "game/model/GAchievements.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GLevelScores.h"
#include "game/model/GResultsStore.h"
#include "game/model/GUpgradesConfiguration.h"
#include "game/nodes/GEllipseSectorNode.h"
#include "game/play/GGamePlayScene.h"
#include "game/screens/GAchievementUnlockedScene.h"
#include "game/screens/GCreditsScene.h"
#include "game/screens/GInGameMenuScene.h"
#include "game/screens/GLevelCompletedScene.h"
#include "game/screens/GLevelObjectivesScene.h"
#include "game/screens/GLoadingLevelScene.h"
#include "game/screens/GMainMenuScene.h"
#include "game/screens/GMapScene.h"
#include "tests/game/screens/GameScenesTestSupport.h"
#include "tests/game/screens/MapShopTestSupport.h"
#include "tests/support/ProfileStoreScope.h"

#include <functional>
#include <string>
#include <vector>

namespace quorvane {
namespace testing {

struct SLogLine {
    corvado::s32 level;
    std::string text;
    std::string hint;
};

// A recording tutorial that also notes its owner; made keeps a reference.
inline ITutorial* makeRecordingTutorial(std::vector<corvado::CSharedRef<RecordingTutorial>>& made,
                                        corvado::BaseNode* owner)
{
    RecordingTutorial* tutorial = new RecordingTutorial();
    tutorial->owner = owner;
    made.push_back(corvado::CSharedRef<RecordingTutorial>::share(tutorial));
    return tutorial;
}

class PlayScreenTest : public ScreenFilesTest {
protected:
    static constexpr const char* demoLevelFolder = "levels/level1/";

    void SetUp() override
    {
        ScreenFilesTest::SetUp();
        using namespace corvado;
        CNodeFactory& factory = CNodeFactory::Instance();
        registerWidgetClasses(factory);
        factory.registerNodeClass<GBaseSceneNode>();
        factory.registerNodeClass<GEllipseSectorNode>();
        factory.registerNodeClass<GGamePlayScene>();
        factory.registerNodeClass<GGameLevelScene>();
        factory.registerNodeClass<GBuildingNode>();
        factory.registerNodeClass<GLoadingLevelScene>();
        factory.registerNodeClass<GLevelObjectivesScene>();
        factory.registerNodeClass<GAchievementUnlockedScene>();
        factory.registerNodeClass<GLevelCompletedScene>();
        factory.registerNodeClass<GInGameMenuScene>();
        factory.registerNodeClass<GHelpScene>();
        factory.registerNodeClass<GMainMenuScene>();
        factory.registerNodeClass<GMapScene>();
        // The process device logs its own start before the test listens.
        IDevice::Instance();
        CEngineLog::Instance().setSink([this](s32 level, const c8* text, const c8* hint) {
            lines.push_back(SLogLine{level, text ? text : "", hint ? hint : ""});
        });
        ASSERT_TRUE(files->changeWorkingDirectoryTo(QUORVANE_SOURCE_ASSETS));

        screenTemplates = load<TemplateCollectionNode>("scenes/TemplateCollection.qscn");
        ASSERT_TRUE(screenTemplates);
        manager->setTemplateCollection(screenTemplates.get());
        levelTemplates = load<TemplateCollectionNode>("levels/common/TemplateCollection.qscn");
        ASSERT_TRUE(levelTemplates);
        levelManager->setTemplateCollection(levelTemplates.get());
        levelManager->setTimersManager(queueClock.get());
        services.screenSceneManager = manager.get();
        services.levelSceneManager = levelManager.get();

        ASSERT_TRUE(readInto(*catalogue, "levels/common/BuildingsConfiguration.xml"));
        ASSERT_TRUE(readInto(*upgrades, "levels/common/UpgradesConfiguration.xml"));
        ASSERT_TRUE(readInto(*scores, "levels/common/LevelScores.xml"));
        services.buildings = catalogue.get();
        services.upgrades = upgrades.get();
        services.levelScores = scores.get();
        services.achievements = achievements.get();
        services.results = results.get();
        services.makeTutorial = [this](corvado::BaseNode* owner, TemplateCollectionNode*, CContentManager*) {
            return makeRecordingTutorial(tutorials, owner);
        };

        for (const char* name : {"ObjectivesWindow", "AchievementUnlocked", "LevelCompleted", "AlmostEnd"})
            sounds.addCue(name);
        sounds.addCue("MenuMusic", 1);
        sounds.addCue("GameMusicSetting1", 1);
        sounds.addCue("GameMusicSetting2", 1);
        sounds.addCue("LevelAmbient", GGamePlayScene::levelSoundGroup);
        services.soundManager = sounds.manager.get();

        ASSERT_TRUE(profiles.addPlayer(L"Ann"));
        player = CProfileManager::Instance().activeProfile;
        player->setInt("MaxUnlockedLevelIndex", -1);
        player->setInt("LevelIndex", 0);
        player->setBool("ShowTutorialOn", false);
        player->setInt("ShowTutorialLevel", -1);
    }
    void TearDown() override
    {
        manager->setScene(nullptr);
        levelManager->setScene(nullptr);
        step(2);
        ScreenFilesTest::TearDown();
    }

    template <class Target>
    bool readInto(Target& target, const char* path)
    {
        corvado::CSharedRef<corvado::IXMLReader> reader(files->createXMLReader(path));
        return reader && target.load(reader.get());
    }

    // The demo play screen and the demo level, loaded.
    corvado::CSharedRef<GGamePlayScene> loadPlayScreen() { return load<GGamePlayScene>(GGamePlayScene::documentPath); }
    corvado::CSharedRef<GGameLevelScene> loadLevel() { return load<GGameLevelScene>("levels/level1/Level.qscn"); }

    // A fixture level folder of this test folder.
    static corvado::core::stringc fixture(const char* name)
    {
        return corvado::core::stringc(QUORVANE_PLAY_FIXTURES) + "/" + name + "/";
    }

    // The demo play screen with the demo level started from folder.
    corvado::CSharedRef<GGamePlayScene> startedPlayScreen(const corvado::core::stringc& folder = demoLevelFolder)
    {
        corvado::CSharedRef<GGamePlayScene> play = loadPlayScreen();
        level = loadLevel();
        EXPECT_TRUE(play && level);
        if (play && level)
            EXPECT_TRUE(play->startLevel(folder, level.get())) << folder.c_str();
        return play;
    }

    // The chain the loading screen leaves (a menu, a stand-in of the loading
    // screen) and its switch to the play screen; one step.
    void enter(GGamePlayScene* play)
    {
        using namespace corvado;
        menu = CSharedRef<GBaseSceneNode>(new GBaseSceneNode(CContentKey(content.get(), "Menu"), nullptr, nullptr));
        loading = CSharedRef<GBaseSceneNode>(
            new GBaseSceneNode(CContentKey(content.get(), "Loading"), nullptr, nullptr));
        ASSERT_TRUE(manager->setScene(menu.get()));
        step(3);
        ASSERT_TRUE(menu->switchTo(loading.get(), false));
        step(3);
        ASSERT_TRUE(loading->switchTo(play, false, SceneManager::stateNavFrom(), SceneManager::stateNavTo()));
        step();
    }

    // The named button under the current screen's "Scene".
    corvado::ControlNode* sceneButton(const char* name) const
    {
        using namespace corvado;
        const BaseNode* scene = manager->getCurrentScene()->findChild(CStringId("Scene"), 1);
        return scene ? nodeCast<ControlNode>(scene->findChild(CStringId(name), 1)) : nullptr;
    }
    // The named button of the current screen pressed once its transition is
    // over (a screen in transition takes no clicks).
    void pressOnceSettled(const char* name)
    {
        ASSERT_TRUE(runUntil([&] { return !manager->isInTransition(manager->getCurrentScene()); }));
        step();
        ASSERT_NO_FATAL_FAILURE(press(sceneButton(name)));
    }
    // The play screen entered, its objectives opened and closed again.
    void enterPastTheObjectives(GGamePlayScene* play)
    {
        ASSERT_NO_FATAL_FAILURE(enter(play));
        ASSERT_TRUE(runUntil([&] { return current<GLevelObjectivesScene>() != nullptr; }));
        ASSERT_NO_FATAL_FAILURE(pressOnceSettled("OkButton"));
        ASSERT_TRUE(runUntil([&] { return manager->getCurrentScene() == play; }));
        step(3);
    }

    // Both managers empty again before a table's next row.
    void clearScreens()
    {
        manager->setScene(nullptr);
        levelManager->setScene(nullptr);
        step(2);
    }
    // handler is in node's pre-handler list exactly once.
    static bool holdsOnce(const corvado::IEventHandler* node, const corvado::IEventHandler* handler)
    {
        const corvado::core::array<corvado::IEventHandler*>& list = node->getPreHandlers();
        corvado::u32 found = 0;
        for (corvado::u32 i = 0; i < list.size(); ++i)
            found += list[i] == handler ? 1 : 0;
        return found == 1;
    }

    // Steps until done answers true; false when it never did.
    bool runUntil(const std::function<bool()>& done, int maxSteps = 500)
    {
        for (int i = 0; i < maxSteps; ++i) {
            if (done())
                return true;
            step();
        }
        return done();
    }

    template <class Screen>
    Screen* current() const
    {
        return corvado::nodeCast<Screen>(manager->getCurrentScene());
    }

    // Lines of at least that level, but the pictures of the atlases and the
    // walkers' classes, which the fixture does not load or register.
    std::vector<std::string> logged(corvado::s32 atLeast) const
    {
        std::vector<std::string> out;
        for (const SLogLine& line : lines)
            if (line.level >= atLeast && line.text != "Missing content" &&
                line.text != "Unknown ClassOverride, the node is made as its Type")
                out.push_back(line.text + " [" + line.hint + "]");
        return out;
    }

    // The active player as the next start reads it from disk.
    corvado::CProfileProperties* saved()
    {
        store = profiles.readBack();
        return store ? store->getProfile(0) : nullptr;
    }

    CProfileStoreScope profiles;
    corvado::CSharedRef<corvado::SceneManager> levelManager{new corvado::SceneManager(corvado::CContentKey())};
    corvado::CSharedRef<corvado::TemplateCollectionNode> screenTemplates;
    corvado::CSharedRef<corvado::TemplateCollectionNode> levelTemplates;
    corvado::CSharedRef<GBuildingsConfiguration> catalogue{new GBuildingsConfiguration()};
    corvado::CSharedRef<GUpgradesConfiguration> upgrades{new GUpgradesConfiguration()};
    corvado::CSharedRef<GLevelScores> scores{new GLevelScores()};
    corvado::CSharedRef<GAchievements> achievements{new GAchievements()};
    corvado::CSharedRef<GResultsStore> results{new GResultsStore()};
    corvado::CSharedRef<GGameLevelScene> level;
    corvado::CSharedRef<GBaseSceneNode> menu;
    corvado::CSharedRef<GBaseSceneNode> loading;
    corvado::CSharedRef<corvado::CProfileManager> store;
    std::vector<corvado::CSharedRef<RecordingTutorial>> tutorials;
    CueRecorder sounds;
    corvado::CProfileProperties* player = nullptr;
    std::vector<SLogLine> lines;
};

} // namespace testing
} // namespace quorvane
