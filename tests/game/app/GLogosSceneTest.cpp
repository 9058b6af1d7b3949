/*
 * Drives the logos scene with hand-made pictures and a hand-driven timer, and checks which picture
 * shows, for how long, and what follows the last one. The fixture writes a small scene document,
 * puts three frames into the content cache and hands the scene a logo list that tests fill before
 * enter(), because loading and showing the scene takes the first logo at once. After enter() time
 * moves only through tick(), 30 ms a call. Two tests load the scene themselves and leave its
 * manager attached.
 */
#include "tests/game/screens/GameScenesTestSupport.h"

#include "engine/platform/content/CDictionary.h"
#include "game/app/GIntroScene.h"
#include "game/app/GLogosList.h"
#include "game/app/GLogosScene.h"
#include "tests/engine/widgets/SpriteTestSupport.h"

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;

// Records the id of every message offered to the handler it watches.
class MessageProbe : public IEventHandler {
public:
    bool handleMessage(CEvent* msg) override
    {
        // Only the type is kept, so the probe does not depend on how long the message object
        // lives.
        seen.push_back(msg->getType());
        // False reports the message as not handled, so the probe watches without taking input away
        // from the nodes.
        return false;
    }
    bool saw(s32 type) const { return std::find(seen.begin(), seen.end(), type) != seen.end(); }

    std::vector<s32> seen;
};

class GLogosSceneTest : public testing::ScreenFilesTest {
protected:
    void SetUp() override
    {
        ScreenFilesTest::SetUp();
        // The documents written below name these classes, so both must be registered before a test
        // loads one.
        CNodeFactory::Instance().registerNodeClass<GLogosScene>();
        CNodeFactory::Instance().registerNodeClass<GIntroScene>();
        // The scene removes entries from this very list, which lets a test see the consumption in
        // logos.logos.
        services.logos = &logos;
        const std::string swap = timedState("Swap", 500);
        // Logo2 takes the arriving picture and Logo1 the leaving one. Swap0 exists on Logo2 alone,
        // as only the first logo arrives with no picture to swap out.
        write(GLogosScene::documentPath,
              node("GLogosScene", "Logos", vectorProperty("Bounds", 1024, 768),
                   node("BaseNode", "Scene", "",
                        node("SpriteNode", "Logo1", vectorProperty("Bounds", 1024, 768), states(swap)) +
                            node("SpriteNode", "Logo2", vectorProperty("Bounds", 1024, 768),
                                 states(swap + timedState("Swap0", 500))))));
        for (const char* name : {"a.png", "b.png", "c.png"})
            frames.push_back(makeFrame(name));
    }
    void TearDown() override
    {
        // The scene goes first, then the frames, and the base fixture last, since the frames' keys
        // were built from its content object.
        scene.reset();
        frames.clear();
        ScreenFilesTest::TearDown();
    }

    // Builds an 8x8 picture in memory and caches a frame of it under the given name. A logo entry
    // with the same name then shows exactly this object, so tests can compare pointers.
    CSharedRef<AtlasTexture> makeFrame(const char* name)
    {
        CSharedRef<video::ITexture> texture(nullptr);
        corvado::testing::CPixelTexture* pixels = new corvado::testing::CPixelTexture(core::dimension2du(8, 8));
        CSharedRef<TextureContent> picture(
            new TextureContent(CContentKey(content.get(), name), name, pixels, core::dimension2du(8, 8)));
        // Gives back the reference that came with new; from here the picture's own reference keeps
        // the pixels alive.
        pixels->drop();
        CSharedRef<AtlasTexture> frame(new AtlasTexture(CContentKey(content.get(), name), picture.get(),
                                                        core::rectf(0, 0, 1, 1), core::vector2df(0, 0),
                                                        core::vector2df(0, 0)));
        EXPECT_TRUE(content->addToCache(frame.get()));
        return frame;
    }

    void addLogo(const char* image, s32 timeMs, bool skippable)
    {
        logos.logos.push_back(GLogoEntry{image, timeMs, skippable});
    }

    // Loads and shows the logos screen; its timer is then driven by hand.
    void enter()
    {
        scene = load<GLogosScene>(GLogosScene::documentPath);
        ASSERT_TRUE(scene);
        ASSERT_TRUE(manager->setScene(scene.get()));
        step(2);
        ASSERT_TRUE(scene->isFocused());
        // Detached from the manager, the scene gets no timer calls but those of tick(), so tick
        // counts are exact. It stays the manager's current scene, so dispatched clicks still
        // arrive.
        scene->setManager(nullptr);
    }
    void tick() { scene->onTimer(30); }
    AtlasTexture* shown() const { return scene->logo2 ? scene->logo2->getAtlasTexture() : nullptr; }
    // Ticks until Logo2 shows another picture; the number of that tick.
    u32 ticksUntilNextLogo(u32 limit = 200)
    {
        AtlasTexture* before = shown();
        for (u32 i = 1; i <= limit; ++i) {
            tick();
            // The end of the list counts as a change too, so the last logo can be timed even where
            // no Logo2 picture tells it. Two logos in a row with the same picture would not be
            // told apart.
            if (shown() != before || scene->logosDone)
                return i;
        }
        // Zero means that nothing changed within the limit; real results start at 1.
        return 0;
    }
    void pressLeftButton()
    {
        CSharedRef<CEvent> down(new CEventLeftButtonDown(500, 400));
        manager->dispatch(EDM_SELF_THEN_CHILDREN, down.get());
        CSharedRef<CEvent> up(new CEventLeftButtonUp(500, 400));
        manager->dispatch(EDM_SELF_THEN_CHILDREN, up.get());
    }

    GLogosList logos;
    std::vector<CSharedRef<AtlasTexture>> frames;
    CSharedRef<GLogosScene> scene;
};

TEST_F(GLogosSceneTest, FirstLogoArrivesWithSwap0WhileLogo1StaysEmpty)
{
    addLogo("a.png", 1500, false);
    enter();
    ASSERT_TRUE(scene->logo1);
    ASSERT_TRUE(scene->logo2);
    EXPECT_EQ(frames[0].get(), shown());
    EXPECT_EQ(nullptr, scene->logo1->getAtlasTexture());
    EXPECT_EQ("Swap0", stateName(scene->logo2.get()));
    EXPECT_EQ(1500, scene->remainingMs);
    EXPECT_TRUE(logos.logos.empty()) << "the list is consumed from the front";

    // A logo leaves on the tick that would take its time below zero: 50 ticks of 30 ms bring 1500
    // to exactly 0, and the 51st swaps.
    ASSERT_EQ(51u, ticksUntilNextLogo());
    EXPECT_TRUE(scene->logosDone);
    EXPECT_EQ(frames[0].get(), scene->logo1->getAtlasTexture()) << "the last logo is swapped out";
    EXPECT_EQ(nullptr, shown());
    EXPECT_EQ("Swap", stateName(scene->logo1.get()));
}

// The three times cover the edges of the countdown: 0 goes below zero on the first tick, 1500
// lands on 0 and needs one tick more, and 45 goes to 15 and then below zero on the second.
TEST_F(GLogosSceneTest, NextLogoComesOnTheTickAfterItsTimeRunsOut)
{
    addLogo("a.png", 0, false);
    addLogo("b.png", 1500, false);
    addLogo("c.png", 45, false);
    enter();
    EXPECT_EQ(1u, ticksUntilNextLogo()) << "Time 0 stays one tick";
    EXPECT_EQ(frames[1].get(), shown());
    EXPECT_EQ("Swap", stateName(scene->logo2.get()));
    EXPECT_EQ(frames[0].get(), scene->logo1->getAtlasTexture());
    EXPECT_EQ(51u, ticksUntilNextLogo());
    EXPECT_EQ(frames[2].get(), shown());
    EXPECT_EQ(2u, ticksUntilNextLogo()) << "45 ms round up to two ticks";
}

TEST_F(GLogosSceneTest, ClickEndsOnlySkippableLogosAndNeverReachesTheChildren)
{
    addLogo("a.png", 3000, true);
    addLogo("b.png", 3000, false);
    enter();
    MessageProbe probe;
    for (BaseNode* child : {childNamed(scene.get(), "Scene"), static_cast<BaseNode*>(scene->logo1.get()),
                            static_cast<BaseNode*>(scene->logo2.get())}) {
        // Mouse messages reach them, so a press passed down would be seen.
        child->setEventMask(child->getEventMask() | EEC_MOUSE);
        child->addPreHandler(&probe);
    }

    tick();
    pressLeftButton();
    EXPECT_EQ(1u, ticksUntilNextLogo()) << "a skippable logo ends on the next tick";
    EXPECT_EQ(frames[1].get(), shown());

    pressLeftButton();
    tick();
    tick();
    EXPECT_EQ(frames[1].get(), shown()) << "a logo that is not skippable stays";
    // The tick that brought the second logo in took nothing from its time, and the press did not
    // shorten it: 3000 less two ticks is 2940.
    EXPECT_EQ(3000 - 2 * 30, scene->remainingMs);

    // The probe is a local, while the nodes live on until TearDown, so it must be unhooked before
    // the test returns.
    for (BaseNode* child : {childNamed(scene.get(), "Scene"), static_cast<BaseNode*>(scene->logo1.get()),
                            static_cast<BaseNode*>(scene->logo2.get())})
        child->removePreHandler(&probe);
    // Covers both presses, the one that skipped and the one that had no effect. The release seen
    // below proves that the probes could receive mouse messages at all.
    EXPECT_FALSE(probe.saw(EET_LEFT_BUTTON_DOWN));
    EXPECT_TRUE(probe.saw(EET_LEFT_BUTTON_UP)) << "other input still goes down";
}

TEST_F(GLogosSceneTest, ClickInTheFinalPauseEndsItWhenTheLastLogoWasSkippableAndNotSkipped)
{
    write(GLogosScene::introPath, node("GIntroScene", "Intro"));
    addLogo("a.png", 0, true);
    enter();
    // With a time of 0 this single tick ends the only logo and begins the pause.
    tick();
    ASSERT_TRUE(scene->logosDone);
    pressLeftButton();
    tick();
    EXPECT_EQ(CStringId("Intro"), manager->getCurrentScene()->getName());
}

TEST_F(GLogosSceneTest, EmptyListPausesOneSecondThenOpensTheIntro)
{
    write(GLogosScene::introPath, node("GIntroScene", "Intro"));
    enter();
    EXPECT_TRUE(scene->logosDone);
    EXPECT_EQ(1000, scene->remainingMs);
    // 33 ticks use 990 of the 1000 ms and leave 10, so the scene is still current; the 34th goes
    // below zero and opens the intro.
    for (int i = 0; i < 33; ++i)
        tick();
    EXPECT_EQ(scene.get(), manager->getCurrentScene());
    tick();
    SceneNode* current = manager->getCurrentScene();
    ASSERT_NE(nullptr, current);
    EXPECT_EQ(CStringId("Intro"), current->getName());
}

// Only the intro leads on: without one the player would stay here for good,
// so the start-up ends, once, with the reason in the log.
TEST_F(GLogosSceneTest, WithoutAnIntroTheStartUpEndsAndTheTimerStops)
{
    const struct {
        const char* what;
        std::string document;
        const char* line;
    } cases[] = {
        {"no document", "", "The intro did not load; the start-up ends"},
        {"a ClassOverride spelt wrong", "<SceneNode Type=\"SceneNode\" ClassOverride=\"GIntroScen\"/>",
         "The intro document holds no intro scene; the start-up ends"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.document.empty())
            write(GLogosScene::introPath, c.document);
        // Both cases share the services object, so the count starts again for each.
        services.startupsAbandoned = 0;
        corvado::testing::CLogCapture log;
        scene = load<GLogosScene>(GLogosScene::documentPath);
        ASSERT_TRUE(scene);
        ASSERT_TRUE(manager->setScene(scene.get()));
        // The manager drives the timer here. Many more steps than the pause needs would show a
        // second report if the scene did not detach itself.
        step(150);
        EXPECT_EQ(scene.get(), manager->getCurrentScene());
        EXPECT_EQ(nullptr, scene->getManager());
        EXPECT_EQ(1u, services.startupsAbandoned);
        EXPECT_EQ(1u, log.count(c.line));
        scene.reset();
        // The second case writes a different intro under the same path, so nothing cached by the
        // first may remain.
        content->clearCache();
    }
}

TEST_F(GLogosSceneTest, EnteringLoadsTheDictionary)
{
    write(GLogosScene::dictionaryPath, "<Dictionary><s n=\"Title\">Quorvane</s></Dictionary>");
    CSharedRef<CDictionary> dictionary(new CDictionary(files.get()));
    services.dictionary = dictionary.get();
    scene = load<GLogosScene>(GLogosScene::documentPath);
    ASSERT_TRUE(scene);
    // No step follows: showing the scene is enough to fill the dictionary.
    ASSERT_TRUE(manager->setScene(scene.get()));
    EXPECT_EQ(core::stringw(L"Quorvane"), dictionary->lookup("Title"));
}

TEST_F(GLogosSceneTest, MissingSpritesShowNothingButKeepTheTiming)
{
    // Logo1 is absent and Logo2 is a text node, so neither sprite can be used.
    write(GLogosScene::documentPath, node("GLogosScene", "Logos", vectorProperty("Bounds", 1024, 768),
                                          node("BaseNode", "Scene", "", node("TextNode", "Logo2"))));
    addLogo("a.png", 60, false);
    enter();
    EXPECT_FALSE(scene->logo1);
    EXPECT_FALSE(scene->logo2) << "a node of another kind counts as missing";
    EXPECT_EQ(60, scene->remainingMs);
    // 60 ms go to 30 and then 0, which still counts as running; the third tick ends the logo, just
    // as it would with sprites.
    tick();
    tick();
    EXPECT_FALSE(scene->logosDone);
    tick();
    EXPECT_TRUE(scene->logosDone);
}

} // namespace
} // namespace quorvane
