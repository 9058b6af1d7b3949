#pragma once
// Shared pieces of the hidden-object games' tests: their documents (objects
// given by position and size, two of them overlapping), configurations and
// hint paths, the star template, and a fixture that opens either game from
// the map as the loading screen does. Main thread only.
#include "tests/game/minigames/MiniGameTestSupport.h"

#include "engine/core/CEventInput.h"
#include "engine/platform/particles/PointEmitter.h"
#include "engine/widgets/ParticleSystemNode.h"
#include "engine/widgets/SpawnerNode.h"
#include "game/minigames/GMiniGameHidden2Scene.h"
#include "game/minigames/GMiniGameHiddenScene.h"
#include "game/nodes/GPathMovableNode.h"
#include "game/nodes/GShieldEffectNode.h"

#include <string>
#include <vector>

namespace quorvane {
namespace testing {

constexpr const char* hiddenFolder = "levels/minigame_hidden/";
constexpr const char* hidden2Folder = "levels/minigame_hidden2/";
constexpr const char* hintPathsFile = "levels/hints/HintPaths.xml";

struct SHiddenObject {
    const char* name;
    corvado::f32 x;
    corvado::f32 y;
    corvado::f32 width;
    corvado::f32 height;
};

// Five objects; "Vase" and "Lamp" overlap at (230, 230).
inline const std::vector<SHiddenObject>& hiddenObjectsOfTests()
{
    static const std::vector<SHiddenObject> objects = {
        {"Key", 50, 50, 20, 40},     {"Vase", 200, 200, 60, 60}, {"Lamp", 220, 220, 40, 80},
        {"Clock", 600, 100, 50, 50}, {"Book", 800, 500, 70, 30},
    };
    return objects;
}

// "Scene" > "Game" > "BgObjects" (the trail, with particles when asked, and
// the star spawner) and "HitObjects"; "UI" with the texts, the guide and the
// preview; "MenuButton" and "HintButton".
inline std::string hiddenSceneDocument(const char* className, const std::vector<SHiddenObject>& objects)
{
    using corvado::controls::node;
    using corvado::controls::vectorProperty;
    // Text nodes answer hits by their bounds.
    std::string hits;
    for (const SHiddenObject& o : objects)
        hits += node("TextNode", o.name,
                     vectorProperty("Position", o.x, o.y) + vectorProperty("Bounds", o.width, o.height));
    const std::string background =
        node("BaseNode", "BgObjects", "",
             node("GPathMovableNode", "HintTrailNode", "", node("ParticleSystemNode", "Particles")) +
                 node("SpawnerNode", "FoundNode", "", "<States>" + fadeState("On", 0) + "</States>"));
    const std::string game = node("BaseNode", "Game", "", background + node("BaseNode", "HitObjects", "", hits));
    const std::string ui = node("TextNode", "TimeTarg") + node("TextNode", "TimeCurr") + node("TextNode", "ObjCount") +
                           node("SpriteNode", "PrevewImage") +
                           node("SpriteNode", "Zuvor", "", "<States>" + fadeState("Disappear") + "</States>") +
                           node("SpriteNode", "ZuvorText", "",
                                "<States>" + fadeState("Appear") + fadeState("Disappear") + "</States>");
    const std::string scene =
        node("ControlNode", "Scene", vectorProperty("Bounds", 1024, 768),
             game + node("BaseNode", "UI", "", ui) +
                 node("ButtonNode", "MenuButton",
                      vectorProperty("Position", 900, 20) + vectorProperty("Bounds", 100, 40)) +
                 node("ButtonNode", "HintButton",
                      vectorProperty("Position", 900, 700) + vectorProperty("Bounds", 100, 40)));
    return screenDocument(className, scene, className);
}

// "Key" has two paths, "Clock" one of a single point, "Vase" one of three.
inline std::string hintPathsDocument()
{
    return "<?xml version=\"1.0\"?><LevelPaths><CarPaths>"
           "<Path ID=\"Key\"><p p=\"500,600\"/><p p=\"60,70\"/></Path>"
           "<Path ID=\"Key\"><p p=\"100,700\"/><p p=\"60,70\"/></Path>"
           "<Path ID=\"Clock\"><p p=\"625,125\"/></Path>"
           "<Path ID=\"Vase\"><p p=\"0,0\"/><p p=\"100,0\"/><p p=\"100,100\"/></Path>"
           "</CarPaths></LevelPaths>";
}

// The found star of the screens' templates.
inline std::string foundStarTemplate()
{
    return corvado::controls::node("GShieldStarNode", "HOFoundStarNode");
}

class HiddenGameTest : public MiniGameTest {
protected:
    void SetUp() override
    {
        MiniGameTest::SetUp();
        corvado::CNodeFactory& factory = corvado::CNodeFactory::Instance();
        factory.registerNodeClass<GMiniGameHiddenScene>();
        factory.registerNodeClass<GMiniGameHidden2Scene>();
        factory.registerNodeClass<GPathMovableNode>();
        factory.registerNodeClass<GShieldStarNode>();
        factory.registerNodeClass<corvado::SpawnerNode>();
        factory.registerNodeClass<corvado::ParticleSystemNode>();
        sounds.addCue("HOHint");
        write(hintPathsFile, hintPathsDocument());
        useDocuments(hiddenObjectsOfTests());
        useConfiguration("");
    }
    void TearDown() override
    {
        game.reset();
        MiniGameTest::TearDown();
    }

    // Both games' documents with objects.
    void useDocuments(const std::vector<SHiddenObject>& objects)
    {
        write(std::string(hiddenFolder) + "Level.qscn", hiddenSceneDocument("GMiniGameHiddenScene", objects));
        write(std::string(hidden2Folder) + "Level.qscn", hiddenSceneDocument("GMiniGameHidden2Scene", objects));
    }
    // Both games' configurations: a time, a score, the hint paths, then more.
    void useConfiguration(const std::string& more)
    {
        const std::string content = configurationDocument("<MaxLevelTime Value=\"90000\"/><ExpertScore Value=\"250\"/>"
                                                          "<HintPaths Value=\"" +
                                                          std::string(hintPathsFile) + "\"/>" + more);
        write(std::string(hiddenFolder) + configurationFileNameOf(), content);
        write(std::string(hidden2Folder) + configurationFileNameOf(), content);
    }
    static std::string configurationFileNameOf() { return GMiniGameScene::configurationFileName; }

    // The map's way into the game of folder, stepped until it is entered.
    template <class Game>
    corvado::CSharedRef<Game> openGame(const char* folder)
    {
        openers.clear();
        for (const char* name : {"Menu", "Map", "Loading"}) {
            const std::string path = std::string("scenes/") + name + ".qscn";
            corvado::CSharedRef<GBaseSceneNode> screen = load<GBaseSceneNode>(path.c_str());
            EXPECT_TRUE(screen) << path;
            if (openers.empty())
                manager->setScene(screen.get());
            else
                manager->getCurrentScene()->switchTo(screen.get(), true);
            step(3);
            openers.push_back(screen);
        }
        const std::string document = std::string(folder) + "Level.qscn";
        corvado::CSharedRef<Game> opened = load<Game>(document.c_str());
        EXPECT_TRUE(opened) << document;
        if (!opened)
            return opened;
        game = opened;
        opened->loadConfiguration(folder);
        EXPECT_TRUE(manager->getCurrentScene()->switchTo(opened.get(), true));
        step(3);
        frame();
        return opened;
    }
    // Steps until the bubble is up, then one press anywhere starts the game.
    void startPlaying()
    {
        ASSERT_TRUE(runUntil([&] { return game->state == GMiniGameScene::EGS_INSTRUCTIONS; }));
        click(5, 760);
        ASSERT_EQ(GMiniGameScene::EGS_PLAYING, game->state);
    }
    // A drawing pass of the game (fresh transformations), then a step.
    void frame(corvado::u32 times = 1)
    {
        for (corvado::u32 i = 0; i < times; ++i) {
            corvado::RenderList list;
            game->registerForRender(&list);
            step();
        }
    }
    // A press and release at the centre of node.
    void clickCentreOf(const corvado::BaseNode* target)
    {
        const corvado::core::vector3df& p = target->getPosition();
        const corvado::core::vector3df& b = target->getBounds();
        click(static_cast<corvado::s32>(p.X + b.X / 2), static_cast<corvado::s32>(p.Y + b.Y / 2));
    }
    void moveTo(corvado::s32 x, corvado::s32 y)
    {
        corvado::CSharedRef<corvado::CEvent> move(new corvado::CEventMouseMove(x, y));
        manager->dispatch(corvado::EDM_SELF_THEN_CHILDREN, move.get());
    }
    void clickButton(const char* name) { clickControl(game->getSceneNode()->findChild(corvado::CStringId(name), 1)); }

    corvado::CSharedRef<GMiniGameScene> game;
};

} // namespace testing
} // namespace quorvane
