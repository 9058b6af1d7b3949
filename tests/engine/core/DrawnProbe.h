#pragma once
// A node for the frame tests: one entry over its Bounds, or over pieces of
// its own, that counts its drawings and tells the scene manager what the test
// sets of its drawing (a known rectangle, whole texels, opacity over all of
// it or but a hole, tracking); and a fixture drawing a screen of them on the
// NULL driver, whose target is its screen size.
#include "SceneTestSupport.h"

#include "engine/core/BaseNode.h"
#include "engine/core/RenderList.h"

#include <irrlicht/irrlicht.h>

#include <vector>

namespace corvado {
namespace fakes {

class DrawnProbe : public TNodeClass<DrawnProbe, BaseNode, ENT_GAME + 67> {
public:
    static const wchar_t* staticClassName() { return L"DrawnProbe"; }
    DrawnProbe(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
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
    // Opaque but over its hole, when it has one.
    bool paintsOpaquely(const core::rectf& pixels) const override
    {
        return hasHole && !pixels.isRectCollided(hole);
    }
    bool isDrawingTracked() const override { return tracked; }
    bool drawsTexelsOnePerPixel() const override { return wholeTexels; }
    // With scattered: the pieces, in the node's own units.
    bool getDrawnPieces(std::vector<core::rectf>& out) const override
    {
        ++pieceAsks;
        if (!scattered)
            return false;
        for (const core::rectf& piece : pieces)
            out.push_back(placedRect(getAbsoluteTransform(), piece));
        return true;
    }
    // New places for the pieces: drawn differently.
    void movePieces(const std::vector<core::rectf>& places)
    {
        pieces = places;
        markChanged();
    }

    bool knownRect = true;
    bool wholeTexels = false;
    bool opaque = false;
    bool hasHole = false;
    core::rectf hole;
    bool tracked = true;
    bool scattered = false;
    std::vector<core::rectf> pieces;
    u32 renders = 0;
    mutable u32 pieceAsks = 0;
};

class DrawnFrameFixture : public SceneManagerFixture {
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

    DrawnProbe* probe(BaseNode* parent, f32 x, f32 y, f32 z, f32 w, f32 h)
    {
        CSharedRef<DrawnProbe> node(new DrawnProbe(CContentKey(), parent, nullptr));
        node->setPosition(core::vector3df(x, y, z));
        node->setBounds(core::vector3df(w, h, 0.f));
        return node.get();
    }

    // A manager nested under the screen, as the play screen holds the level,
    // showing its own scene (levelScene).
    CSharedRef<SceneManager> nestLevel(SceneRef& levelScene)
    {
        CSharedRef<SceneManager> level(new SceneManager(CContentKey(), scene.get(), manager.get()));
        level->sortRenderList = true;
        levelScene = makeScene("Level");
        level->setScene(levelScene.get());
        return level;
    }

    irr::IrrlichtDevice* irrDevice = nullptr;
    video::IVideoDriver* driver = nullptr;
    SceneRef scene;
};

} // namespace fakes
} // namespace corvado
