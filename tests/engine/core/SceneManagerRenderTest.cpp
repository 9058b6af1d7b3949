// Integration: a scene of coloured quads drawn by the SceneManager through the
// quad batch on a real OpenGL driver on a private Xvfb, read back with
// glReadPixels before the buffers are swapped.
#include "SceneTestSupport.h"

#include "engine/platform/graphics/C2DMaterials.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "tests/support/FramebufferPixels.h"
#include "tests/support/OpenGLTestDevice.h"
#include "tests/support/XvfbServer.h"

#include <irrlicht/irrlicht.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

using namespace corvado;
using namespace corvado::fakes;

namespace {

// A flat rectangle of its Bounds in one colour, drawn through its manager's batch.
class QuadNode : public TNodeClass<QuadNode, BaseNode, ENT_GAME + 65> {
public:
    static const wchar_t* staticClassName() { return L"QuadNode"; }
    QuadNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }
    void registerForRender(RenderList* list) override
    {
        if (!isVisible())
            return;
        refreshAbsoluteValues();
        list->add(this, getAbsoluteDepth(), 0);
    }
    void render(video::IVideoDriver* driver, const core::recti*) override
    {
        CQuadBatch* batch = getSceneManager() ? dynamic_cast<CQuadBatch*>(getSceneManager()->getRenderBatch(driver)) : nullptr;
        if (!batch)
            return;
        const core::matrix4& m = getAbsoluteTransform();
        const f32 x = m[12];
        const f32 y = m[13];
        const f32 w = getBounds().X;
        const f32 h = getBounds().Y;
        batch->addQuad(&C2DMaterials::alphaBlended(), {x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {0, 0}, {1, 0},
                       {1, 1}, {0, 1}, 0.f, colour);
    }

    video::SColor colour;
};

class SceneManagerRenderUnderXvfb : public SceneManagerFixture {
protected:
    static constexpr u32 frameWidth = 256;
    static constexpr u32 frameHeight = 128;

    void SetUp() override
    {
        SceneManagerFixture::SetUp();
        if (!test::XvfbServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        const std::string failure = window.open(frameWidth, frameHeight);
        ASSERT_TRUE(failure.empty()) << failure;
        driver = window.driver;
        batch = CSharedRef<CQuadBatch>(new CQuadBatch(driver));
        manager->setRenderBatch(batch.get());
        manager->sortRenderList = true;
    }
    void TearDown() override
    {
        scene.reset();
        SceneManagerFixture::TearDown();
        batch.reset();
        window.close();
    }

    void quad(f32 x, f32 y, f32 z, f32 side, video::SColor colour)
    {
        CSharedRef<QuadNode> node(new QuadNode(CContentKey(), scene.get(), nullptr));
        node->setPosition(core::vector3df(x, y, z));
        node->setBounds(core::vector3df(side, side, 0));
        node->colour = colour;
    }

    void expectPixel(s32 x, s32 y, u32 red, u32 green, u32 blue) const
    {
        test::expectFramebufferPixel(x, y, s32(frameHeight), red, green, blue);
    }

    test::OpenGLTestWindow window;
    video::IVideoDriver* driver = nullptr;
    CSharedRef<CQuadBatch> batch;
    SceneRef scene;
};

TEST_F(SceneManagerRenderUnderXvfb, ColouredQuadsOfTheCurrentSceneLandWhereTheyShould)
{
    scene = makeScene("Screen");
    // The scene's position moves every quad; depth orders them, not the tree.
    scene->setPosition(core::vector3df(20, 10, 0));
    quad(0, 0, 0, 40, video::SColor(255, 200, 0, 0));      // red, over blue where they meet
    quad(60, 0, 0, 40, video::SColor(255, 0, 200, 0));     // green
    quad(20, 20, -10, 40, video::SColor(255, 0, 0, 200));  // blue, behind: drawn first
    ASSERT_TRUE(manager->setScene(scene.get()));

    ASSERT_TRUE(driver->beginScene(true, true, video::SColor(255, 0, 0, 0)));
    batch->resetStatistics();
    manager->render(driver);
    glFinish();

    expectPixel(30, 20, 200, 0, 0);   // red alone
    expectPixel(50, 40, 200, 0, 0);   // red over blue
    expectPixel(70, 60, 0, 0, 200);   // blue alone
    expectPixel(100, 20, 0, 200, 0);  // green
    expectPixel(19, 20, 0, 0, 0);     // left of the scene's first quad
    expectPixel(200, 100, 0, 0, 0);   // background
    // One material: every quad of the frame in one draw.
    EXPECT_EQ(1u, batch->getStatistics().drawCalls);
    driver->endScene();
}

// A clipped node cuts its children at its edges; its siblings, drawn before
// and after it through the same batch, are not cut.
TEST_F(SceneManagerRenderUnderXvfb, AClippedNodeCutsItsChildrenButNotItsSiblings)
{
    scene = makeScene("Screen");
    CSharedRef<BaseNode> clipper(new BaseNode(CContentKey(), scene.get(), nullptr));
    clipper->setChildrenClipped(true);
    clipper->setPosition(core::vector3df(100, 20, 0));
    clipper->setBounds(core::vector3df(60, 60, 0));
    CSharedRef<QuadNode> child(new QuadNode(CContentKey(), clipper.get(), nullptr));
    child->setPosition(core::vector3df(30, 10, 0)); // 130,30 to 190,90: beyond the right and bottom edges
    child->setBounds(core::vector3df(60, 60, 0));
    child->colour = video::SColor(255, 200, 0, 0);
    quad(20, 20, -5, 40, video::SColor(255, 0, 200, 0));  // green, drawn before, left of the clip
    quad(200, 20, 5, 40, video::SColor(255, 0, 0, 200));  // blue, drawn after, right of the clip
    ASSERT_TRUE(manager->setScene(scene.get()));

    ASSERT_TRUE(driver->beginScene(true, true, video::SColor(255, 0, 0, 0)));
    manager->render(driver);
    glFinish();

    expectPixel(140, 40, 200, 0, 0);  // the child inside the clip
    expectPixel(155, 75, 200, 0, 0);
    expectPixel(170, 40, 0, 0, 0);    // right of the clip
    expectPixel(140, 85, 0, 0, 0);    // below it
    expectPixel(40, 40, 0, 200, 0);   // the sibling before
    expectPixel(220, 40, 0, 0, 200);  // the sibling after
    core::recti left;
    EXPECT_FALSE(batch->getClip(left));
    driver->endScene();
}

TEST_F(SceneManagerRenderUnderXvfb, FrozenScenesAreNotDrawn)
{
    scene = makeScene("Left");
    quad(0, 0, 0, 40, video::SColor(255, 200, 0, 0));
    ASSERT_TRUE(manager->setScene(scene.get()));
    SceneRef next = makeScene("Next");
    CSharedRef<QuadNode> green(new QuadNode(CContentKey(), next.get(), nullptr));
    green->setPosition(core::vector3df(100, 0, 0));
    green->setBounds(core::vector3df(40, 40, 0));
    green->colour = video::SColor(255, 0, 200, 0);
    ASSERT_TRUE(manager->switchScene(scene.get(), next.get()));
    runFor(10);
    ASSERT_FALSE(scene->isVisible());

    ASSERT_TRUE(driver->beginScene(true, true, video::SColor(255, 0, 0, 0)));
    manager->render(driver);
    glFinish();
    expectPixel(20, 20, 0, 0, 0);
    expectPixel(120, 20, 0, 200, 0);
    driver->endScene();
}

} // namespace
