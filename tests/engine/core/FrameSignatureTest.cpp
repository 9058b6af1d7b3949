// The frame a scene manager builds: entries wholly off the target or under an
// opaque rectangle drawn after them are not drawn, and a frame is found to
// look like the last one drawn only while nothing it draws changed. On the
// NULL driver, whose target is its screen size.
#include "SceneTestSupport.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace corvado;
using namespace corvado::fakes;

namespace {

// One entry over its Bounds; counts its drawings.
class ProbeNode : public TNodeClass<ProbeNode, BaseNode, ENT_GAME + 67> {
public:
    static const wchar_t* staticClassName() { return L"ProbeNode"; }
    ProbeNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }
    void registerForRender(RenderList* list) override
    {
        if (!isVisible())
            return;
        refreshAbsoluteValues();
        list->add(this, getAbsoluteDepth(), 0);
        BaseNode::registerForRender(list);
    }
    void render(video::IVideoDriver*, const core::recti*) override { ++renders; }
    bool getDrawnRect(core::rectf& rect) const override
    {
        rect = placedRect(getAbsoluteTransform(), core::rectf(0.f, 0.f, getBounds().X, getBounds().Y));
        return knownRect;
    }
    bool getOpaqueRect(core::rectf& rect) const override { return opaque && getDrawnRect(rect); }
    bool isDrawingTracked() const override { return tracked; }

    bool knownRect = true;
    bool opaque = false;
    bool tracked = true;
    u32 renders = 0;
};

class FrameSignatureTest : public SceneManagerFixture {
protected:
    static constexpr u32 width = 200;
    static constexpr u32 height = 100;

    void SetUp() override
    {
        SceneManagerFixture::SetUp();
        irrDevice = irr::createDevice(video::EDT_NULL, core::dimension2du(width, height));
        ASSERT_NE(nullptr, irrDevice);
        driver = irrDevice->getVideoDriver();
        manager->sortRenderList = true;
        scene = makeScene("Screen");
        ASSERT_TRUE(manager->setScene(scene.get()));
    }
    void TearDown() override
    {
        scene.reset();
        SceneManagerFixture::TearDown();
        if (irrDevice)
            irrDevice->drop();
    }

    ProbeNode* probe(BaseNode* parent, f32 x, f32 y, f32 z, f32 w, f32 h)
    {
        CSharedRef<ProbeNode> node(new ProbeNode(CContentKey(), parent, nullptr));
        node->setPosition(core::vector3df(x, y, z));
        node->setBounds(core::vector3df(w, h, 0.f));
        return node.get();
    }

    irr::IrrlichtDevice* irrDevice = nullptr;
    video::IVideoDriver* driver = nullptr;
    SceneRef scene;
};

TEST_F(FrameSignatureTest, EntriesWhollyOffTheTargetAreNotDrawn)
{
    const struct {
        const char* what;
        f32 x, y, w, h;
        bool knownRect;
        bool drawn;
    } cases[] = {
        {"inside", 10, 10, 40, 40, true, true},
        {"left of it", -50, 10, 40, 40, true, false},
        {"right of it", 210, 10, 40, 40, true, false},
        {"above it", 10, -60, 40, 40, true, false},
        {"below it", 10, 110, 40, 40, true, false},
        {"partly on its left edge", -30, 10, 40, 40, true, true},
        {"partly on its bottom edge", 10, 80, 40, 40, true, true},
        {"larger than the target", -10, -10, 300, 300, true, true},
        {"off it with an unknown rectangle", -500, -500, 40, 40, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeNode* node = probe(scene.get(), c.x, c.y, 0, c.w, c.h);
        node->knownRect = c.knownRect;
        manager->render(driver);
        EXPECT_EQ(c.drawn ? 1u : 0u, node->renders);
        scene->removeChild(node);
    }
}

TEST_F(FrameSignatureTest, EntriesUnderAnOpaqueRectangleDrawnAfterThemAreNotDrawn)
{
    // A cover short of the target's edges hides what lies a unit inside it.
    ProbeNode* cover = probe(scene.get(), 50, 20, 10, 100, 60);
    cover->opaque = true;
    ProbeNode* inside = probe(scene.get(), 60, 30, 0, 20, 20);
    ProbeNode* onItsEdge = probe(scene.get(), 50.5f, 30, 0, 20, 20);
    ProbeNode* across = probe(scene.get(), 140, 30, 0, 20, 20);
    ProbeNode* over = probe(scene.get(), 60, 30, 20, 20, 20);
    ProbeNode* unknown = probe(scene.get(), 60, 30, 0, 20, 20);
    unknown->knownRect = false;
    manager->render(driver);
    EXPECT_EQ(1u, cover->renders);
    EXPECT_EQ(0u, inside->renders);
    EXPECT_EQ(1u, onItsEdge->renders) << "within a unit of the cover's edge";
    EXPECT_EQ(1u, across->renders);
    EXPECT_EQ(1u, over->renders) << "drawn after the cover";
    EXPECT_EQ(1u, unknown->renders);

    // Reaching the target's edges, it hides also what crosses them.
    cover->setPosition(core::vector3df(0, 0, 10));
    cover->setBounds(core::vector3df(f32(width), f32(height), 0));
    ProbeNode* crossing = probe(scene.get(), -10, -10, 0, 30, 30);
    manager->render(driver);
    EXPECT_EQ(0u, crossing->renders);
    EXPECT_EQ(1u, onItsEdge->renders);

    // Not opaque, or hidden, it hides nothing.
    cover->opaque = false;
    manager->render(driver);
    EXPECT_EQ(1u, inside->renders);
    EXPECT_EQ(1u, crossing->renders);
    cover->opaque = true;
    cover->setVisible(false);
    manager->render(driver);
    EXPECT_EQ(2u, inside->renders);
}

// After a frame drawn, one change at a time: does the next frame look the same?
TEST_F(FrameSignatureTest, AFrameLooksTheSameUntilSomethingItDrawsChanges)
{
    CSharedRef<BaseNode> group(new BaseNode(CContentKey(), scene.get(), nullptr));
    ProbeNode* shown = probe(group.get(), 10, 10, 0, 40, 40);
    ProbeNode* offTarget = probe(scene.get(), -100, 10, 0, 40, 40);
    ProbeNode* cover = probe(scene.get(), 100, 0, 10, 100, 100);
    cover->opaque = true;
    ProbeNode* covered = probe(scene.get(), 120, 20, 0, 40, 40);
    ProbeNode* hidden = probe(scene.get(), 10, 60, 0, 10, 10);

    const struct {
        const char* what;
        std::function<void()> change;
        bool same;
    } cases[] = {
        {"nothing", [] {}, true},
        {"a move", [&] { shown->setPosition(core::vector3df(11, 10, 0)); }, false},
        {"a sub-unit move", [&] { shown->setPosition(core::vector3df(10.25f, 10, 0)); }, false},
        {"a tint", [&] { shown->setTintColor(video::SColor(128, 255, 255, 255)); }, false},
        {"a hidden node", [&] { hidden->setVisible(false); }, false},
        {"a move of a hidden node", [&] { hidden->setPosition(core::vector3df(10, 70, 0)); }, true},
        {"an ancestor's move", [&] { group->setPosition(core::vector3df(0, 1, 0)); }, false},
        {"an ancestor's tint", [&] { group->setTintColor(video::SColor(255, 0, 255, 255)); }, false},
        {"the node's own mark", [&] { shown->markChanged(); }, false},
        {"a new node", [&] { probe(scene.get(), 10, 60, 0, 10, 10); }, false},
        {"a move off the target", [&] { offTarget->setPosition(core::vector3df(-120, 30, 0)); }, true},
        {"a move under the cover", [&] { covered->setPosition(core::vector3df(130, 30, 0)); }, true},
        {"a move onto the target", [&] { offTarget->setPosition(core::vector3df(-20, 30, 0)); }, false},
        {"a move out from under the cover", [&] { covered->setPosition(core::vector3df(90, 30, 0)); }, false},
        {"a new target size", [&] { driver->OnResize(core::dimension2du(width, height + 1)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        manager->render(driver);
        c.change();
        EXPECT_EQ(c.same, manager->prepareFrame(driver));
        manager->discardFrame();
        // Found unchanged or not, the frame drawn now becomes the last one.
        manager->render(driver);
        EXPECT_TRUE(manager->prepareFrame(driver));
        manager->discardFrame();
    }
}

TEST_F(FrameSignatureTest, AFrameWithAnUntrackedEntryNeverLooksTheSame)
{
    ProbeNode* node = probe(scene.get(), 10, 10, 0, 40, 40);
    node->tracked = false;
    manager->render(driver);
    EXPECT_FALSE(manager->prepareFrame(driver));
    manager->discardFrame();
    // Out of sight it no longer counts.
    node->setPosition(core::vector3df(-100, 10, 0));
    manager->render(driver);
    EXPECT_TRUE(manager->prepareFrame(driver));
    manager->discardFrame();

    // A node that draws its children itself (clipped) is not followed.
    CSharedRef<BaseNode> clipper(new BaseNode(CContentKey(), scene.get(), nullptr));
    clipper->setBounds(core::vector3df(20, 20, 0));
    clipper->setChildrenClipped(true);
    ProbeNode* clipped = probe(clipper.get(), 0, 0, 0, 10, 10);
    manager->render(driver);
    EXPECT_EQ(1u, clipped->renders);
    EXPECT_FALSE(manager->prepareFrame(driver));
    manager->discardFrame();
}

TEST_F(FrameSignatureTest, AMarkGivesTheNodeAndItsAncestorsANewDrawnVersion)
{
    CSharedRef<BaseNode> group(new BaseNode(CContentKey(), scene.get(), nullptr));
    ProbeNode* node = probe(group.get(), 0, 0, 0, 10, 10);
    ProbeNode* sibling = probe(group.get(), 0, 0, 0, 10, 10);
    const u64 nodeBefore = node->getDrawnVersion(), groupBefore = group->getDrawnVersion();
    const u64 siblingBefore = sibling->getDrawnVersion();
    EXPECT_NE(nodeBefore, siblingBefore) << "every node starts with a version of its own";
    node->markChanged();
    EXPECT_NE(nodeBefore, node->getDrawnVersion());
    EXPECT_NE(groupBefore, group->getDrawnVersion());
    EXPECT_EQ(siblingBefore, sibling->getDrawnVersion());
    // Versions never come back, so a node made where an old one was cannot pass for it.
    EXPECT_GT(node->getDrawnVersion(), std::max(nodeBefore, siblingBefore));
}

TEST_F(FrameSignatureTest, APreparedFrameIsTheOneDrawnOrDropped)
{
    ProbeNode* node = probe(scene.get(), 10, 10, 0, 40, 40);
    EXPECT_FALSE(manager->prepareFrame(driver)) << "no frame drawn yet";
    EXPECT_FALSE(manager->isChangeMarkRaised());
    EXPECT_EQ(1u, manager->getRenderList().size());
    manager->render(driver);
    EXPECT_EQ(1u, node->renders);
    EXPECT_EQ(0u, manager->getRenderList().size());
    EXPECT_TRUE(manager->prepareFrame(driver));
    manager->discardFrame();
    EXPECT_EQ(0u, manager->getRenderList().size());
    EXPECT_EQ(1u, node->renders);
}

} // namespace
