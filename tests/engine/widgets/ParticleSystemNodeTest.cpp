#include "engine/widgets/ParticleSystemNode.h"

#include "engine/core/CNodeFactory.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataAtlasTexture.h"
#include "engine/core/CPropertyDataBool.h"
#include "engine/core/CRandom.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/C2DMeshBuffer.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/platform/graphics/TextureContent.h"
#include "engine/platform/particles/PointEmitter.h"
#include "tests/support/FramebufferPixels.h"
#include "tests/support/OpenGLTestDevice.h"
#include "tests/support/XvfbServer.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <cmath>
#include <string>
#include <vector>

namespace corvado {
namespace {

// A driver texture that is never drawn: enough for the material's texture slot.
class CUndrawnTexture : public video::ITexture {
public:
    CUndrawnTexture() : video::ITexture("undrawn") {}
    void* lock(video::E_TEXTURE_LOCK_MODE, u32) override { return nullptr; }
    void unlock() override {}
    const core::dimension2du& getOriginalSize() const override { return size; }
    const core::dimension2du& getSize() const override { return size; }
    video::E_DRIVER_TYPE getDriverType() const override { return video::EDT_NULL; }
    video::ECOLOR_FORMAT getColorFormat() const override { return video::ECF_A8R8G8B8; }
    u32 getPitch() const override { return 0; }
    void regenerateMipMapLevels(void*) override {}

private:
    core::dimension2du size{128, 64};
};

// Irrlicht's log stays out of the test output.
class CQuietReceiver : public irr::IEventReceiver {
public:
    bool OnEvent(const irr::SEvent& event) override { return event.EventType == irr::EET_LOG_TEXT_EVENT; }
};

// A particle system node on a fixed-step clock, with a content manager whose
// cache holds the point emitter "Smoke" and a texture whose frame is the
// middle 64 x 32 of a 128 x 64 image.
class ParticleSystemNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CRandom::Instance().seed(4711);
        CSharedRef<PointEmitter> smoke(new PointEmitter(CContentKey(manager.get(), "")));
        smoke->setName("Smoke");
        ASSERT_TRUE(manager->addToCacheAs(CContentKey(manager.get(), "Smoke"), smoke.get()));
        prototype = smoke.get();

        CSharedRef<TextureContent> content(
            new TextureContent(CContentKey(manager.get(), "sheet.png"), "sheet.png", nullptr, {128, 64}));
        texture = CSharedRef<AtlasTexture>(new AtlasTexture(CContentKey(manager.get(), "sheet.png"), content.get(),
                                                            core::rectf(0.25f, 0.25f, 0.75f, 0.75f), {0, 0}, {0, 0}));
        node = makeNode();
    }

    CSharedRef<ParticleSystemNode> makeNode()
    {
        CSharedRef<ParticleSystemNode> made(new ParticleSystemNode(CContentKey(manager.get(), "ps"), nullptr, nullptr));
        made->setStateClock(clock.get());
        return made;
    }

    PointEmitter& emitterOf(ParticleSystemNode& system)
    {
        BaseEmitter* emitter = system.getEmitter();
        EXPECT_TRUE(emitter && emitter->isKindOf(PointEmitter::typeId));
        return *static_cast<PointEmitter*>(emitter);
    }

    // One drawing pass followed by one 30 ms step of the clock.
    RenderList frame(ParticleSystemNode& system)
    {
        RenderList list;
        system.registerForRender(&list);
        clock->update(30);
        return list;
    }

    // The emitter "Smoke" with a fixed rate and lifetime, its particles still
    // at the emit position.
    void runSmoke(f32 perSecond, f32 lifeTime)
    {
        node->setEmitterName("Smoke");
        ASSERT_NE(nullptr, node->getEmitter());
        emitterOf(*node).setPPSRange({perSecond, perSecond});
        emitterOf(*node).setLifeTimeRange({lifeTime, lifeTime});
    }

    CSharedRef<CContentManager> manager{new CContentManager(nullptr, nullptr, nullptr)};
    CSharedRef<CTimersManager> clock{new CTimersManager};
    BaseEmitter* prototype = nullptr;
    CSharedRef<AtlasTexture> texture;
    CSharedRef<ParticleSystemNode> node;
};

TEST_F(ParticleSystemNodeTest, RunsItsOwnCloneOfTheCachedEmitterFromTheFirstDrawingPass)
{
    node->setParticleTexture(texture.get());
    node->setEmitterName("Smoke");
    BaseEmitter* emitter = node->getEmitter();
    ASSERT_NE(nullptr, emitter);
    EXPECT_NE(prototype, emitter);
    EXPECT_EQ("Smoke", std::string(node->getEmitterName().c_str()));
    EXPECT_EQ(&node->getParticles(), emitter->getParticles());
    EXPECT_EQ(nullptr, prototype->getParticles());
    EXPECT_EQ(nullptr, emitter->getManager()); // not started by the name

    // The game writes the rate of the node's emitter directly.
    emitter->setPPSRange({100.f, 100.f});
    frame(*node); // the update finds no particle yet and drops out
    EXPECT_EQ(clock.get(), emitter->getManager());
    EXPECT_EQ(nullptr, node->getManager());
    EXPECT_EQ(3u, node->getParticles().size());
    frame(*node); // back on the clock, behind the emitter: it stays
    EXPECT_EQ(clock.get(), node->getManager());
    EXPECT_EQ(6u, node->getParticles().size());
    EXPECT_EQ(30u, node->getParticles()[0].age);
    EXPECT_EQ(10.f, prototype->getPPSRange().X); // the prototype never runs

    node->setEmitterName("NoSuchEmitter");
    EXPECT_EQ(nullptr, node->getEmitter());
    EXPECT_EQ("", std::string(node->getEmitterName().c_str()));
}

// 10 particles that live 1000 ms, then 290 that live 40 ms: the short ones
// are updated once (age 30) and removed at their second update (age 60),
// while the mesh keeps its 300 quads.
TEST_F(ParticleSystemNodeTest, ThreeHundredParticlesThatFallToTenKeepTheMeshCapacity)
{
    node->setParticleTexture(texture.get());
    runSmoke(334.f, 1000.f); // 30 ms / 2.994 ms: 10 particles
    frame(*node);
    ASSERT_EQ(10u, node->getParticles().size());

    emitterOf(*node).setPPSRange({9680.f, 9680.f}); // 290 in 30 ms
    emitterOf(*node).setLifeTimeRange({40.f, 40.f});
    frame(*node);
    ASSERT_EQ(300u, node->getParticles().size());
    for (u32 i = 10; i < 300; ++i)
        ASSERT_EQ(30u, node->getParticles()[i].age) << i;
    const C2DMeshBuffer& mesh = node->getMesh();
    EXPECT_EQ(1200u, mesh.getVertexCount());
    EXPECT_EQ(1800u, mesh.getIndexCount());
    EXPECT_EQ(600u, mesh.getPrimitiveCount());

    emitterOf(*node).setPPSRange({0.f, 0.f});
    frame(*node);
    EXPECT_EQ(10u, node->getParticles().size());
    EXPECT_EQ(1200u, mesh.getVertexCount());
    EXPECT_EQ(1800u, mesh.getIndexCount());
    EXPECT_EQ(20u, mesh.getPrimitiveCount());
    EXPECT_TRUE(mesh.isDrawable());
    // Quad k uses its own four vertices.
    const u16 expected[] = {36, 37, 38, 36, 38, 39};
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], mesh.getIndices()[54 + i]);
}

TEST_F(ParticleSystemNodeTest, ParticleWithoutLifetimeIsRemovedBeforeItIsEverDrawn)
{
    node->setParticleTexture(texture.get());
    runSmoke(40.f, 0.f);
    frame(*node);
    ASSERT_EQ(1u, node->getParticles().size());
    emitterOf(*node).setPPSRange({0.f, 0.f});
    frame(*node);
    EXPECT_EQ(0u, node->getParticles().size());
    EXPECT_EQ(0u, node->getMesh().getPrimitiveCount());
    EXPECT_EQ(0u, frame(*node).size());
}

TEST_F(ParticleSystemNodeTest, QuadIsTheScaledFrameTurnedByWholeDegreesAndTintedByTheNode)
{
    const struct {
        f32 angle;
        s32 drawn;
    } cases[] = {{0.f, 0}, {-0.5f, 0}, {359.9f, 359}, {90.7f, 90}, {-45.2f, -45}, {std::nanf(""), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        CSharedRef<ParticleSystemNode> system = makeNode();
        system->setParticleTexture(texture.get());
        system->setTintColor(video::SColor(0x80FFFF40));
        system->setEmitterName("Smoke");
        PointEmitter& emitter = emitterOf(*system);
        emitter.setPPSRange({40.f, 40.f});
        emitter.setAngleRange({c.angle, c.angle});
        emitter.setScaleRange({2.f, 2.f});
        emitter.setColorStart(video::SColor(0xFF336699));
        emitter.setColorEnd(video::SColor(0xFF336699));
        emitter.setLifeTimeRange({5000.f, 5000.f});
        frame(*system); // emits one at age 0
        emitter.setPPSRange({0.f, 0.f});
        frame(*system); // updated: drawn
        ASSERT_EQ(1u, system->getParticles().size());

        // The frame is 64 x 32 pixels, twice that at scale 2.
        core::vector2df c0(-64.f, -32.f);
        core::vector2df c1(64.f, -32.f);
        rotateByDegrees(c0, c.drawn);
        rotateByDegrees(c1, c.drawn);
        const core::vector2df corners[4] = {c0, c1, -c0, -c1};
        const core::vector2df uv[4] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}};
        const video::SColor colour =
            modulateColor(particleColor(system->getParticles()[0]), system->getAbsoluteColor());
        EXPECT_EQ(0x80u, colour.getAlpha());
        const core::array<video::S3DVertex>& vertices = system->getMesh().getVertices();
        for (u32 v = 0; v < 4; ++v) {
            EXPECT_NEAR(corners[v].X, vertices[v].Pos.X, 1e-3f) << v;
            EXPECT_NEAR(corners[v].Y, vertices[v].Pos.Y, 1e-3f) << v;
            EXPECT_EQ(0.f, vertices[v].Pos.Z);
            EXPECT_EQ(uv[v], vertices[v].TCoords);
            EXPECT_EQ(colour.color, vertices[v].Color.color);
        }
        system->setEnabled(false);
        system->setEmitterEnabled(false);
    }
}

TEST_F(ParticleSystemNodeTest, GlobalParticlesStayWhereTheyWereBornOthersMoveWithTheNode)
{
    for (bool global : {true, false}) {
        SCOPED_TRACE(global);
        CSharedRef<ParticleSystemNode> system = makeNode();
        system->setParticleTexture(texture.get());
        system->setPosition({100.f, 50.f, 0.f});
        system->updateAbsoluteTransform();
        system->setGlobal(global);
        system->setEmitterName("Smoke");
        emitterOf(*system).setPPSRange({40.f, 40.f});
        frame(*system);
        ASSERT_EQ(1u, system->getParticles().size());

        system->setPosition({300.f, 50.f, 0.f});
        frame(*system); // the node moves; the next particle is born
        ASSERT_EQ(2u, system->getParticles().size());
        const f32 firstX = system->getParticles()[0].x;
        const f32 secondX = system->getParticles()[1].x;
        if (global) {
            EXPECT_EQ(100.f, firstX);  // screen space: where it was born
            EXPECT_EQ(300.f, secondX); // born at the node's new place
        } else {
            EXPECT_EQ(0.f, firstX); // node space: both at the node's origin
            EXPECT_EQ(0.f, secondX);
        }
        system->setEnabled(false);
        system->setEmitterEnabled(false);
    }
}

// Without a texture the update does not run: the emitter fills all 500 places
// and keeps running on a full array, the particles do not age and nothing is
// drawn. A texture starts the update at the next drawing pass.
TEST_F(ParticleSystemNodeTest, WithoutTextureTheEmitterFillsTheArrayAndNothingAgesOrDraws)
{
    runSmoke(10000.f, 100.f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0u, frame(*node).size());
    EXPECT_EQ(ParticleSystemNode::particleCapacity, node->getParticles().size());
    EXPECT_EQ(clock.get(), node->getEmitter()->getManager());
    EXPECT_EQ(nullptr, node->getManager());
    EXPECT_EQ(0u, node->getParticles()[0].age);
    EXPECT_EQ(0u, node->getMesh().getPrimitiveCount());

    node->setPosition({0.f, 0.f, 7.f});
    node->setParticleTexture(texture.get());
    const RenderList drawn = frame(*node);
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(node.get(), drawn[0].node);
    EXPECT_EQ(7.f, drawn[0].depth);
    EXPECT_EQ(0u, drawn[0].batchKey);
    EXPECT_EQ(30u, node->getParticles()[0].age);
    EXPECT_EQ(1000u, node->getMesh().getPrimitiveCount());
}

TEST_F(ParticleSystemNodeTest, NullTextureClearsTheMaterialTexture)
{
    CUndrawnTexture* driverTexture = new CUndrawnTexture;
    CSharedRef<TextureContent> content(
        new TextureContent(CContentKey(manager.get(), "real.png"), "real.png", driverTexture, {128, 64}));
    driverTexture->drop(); // the content holds it now
    CSharedRef<AtlasTexture> real(new AtlasTexture(CContentKey(manager.get(), "real.png"), content.get(),
                                                   core::rectf(0, 0, 1, 1), {0, 0}, {0, 0}));
    node->setParticleTexture(real.get());
    EXPECT_EQ(driverTexture, node->getMesh().getMaterial().getTexture(0));
    EXPECT_EQ(2, real->getReferenceCount());

    node->setParticleTexture(nullptr);
    EXPECT_EQ(nullptr, node->getMesh().getMaterial().getTexture(0));
    EXPECT_EQ(nullptr, node->getParticleTexture());
    EXPECT_EQ(1, real->getReferenceCount());
}

// Irrlicht's NULL driver counts the primitives it is given in a frame.
TEST_F(ParticleSystemNodeTest, DrawsAllItsParticlesAsOneMeshAfterTheQueuedQuads)
{
    CQuietReceiver quiet;
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = video::EDT_NULL;
    parameters.EventReceiver = &quiet;
    irr::IrrlichtDevice* device = irr::createDeviceEx(parameters);
    ASSERT_NE(nullptr, device);
    video::IVideoDriver* driver = device->getVideoDriver();
    {
        CSharedRef<CQuadBatch> batch(new CQuadBatch(driver));
        node->setParticleTexture(texture.get());
        node->setPosition({40.f, 20.f, 3.f});
        runSmoke(1000.f, 5000.f);
        frame(*node);
        frame(*node);
        ASSERT_EQ(60u, node->getParticles().size());

        driver->beginScene(true, true, video::SColor(0));
        batch->begin();
        const video::SMaterial& alpha = C2DMaterials::alphaBlended();
        batch->addQuad(&alpha, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, 0.f,
                       video::SColor(255, 255, 255, 255));
        node->renderWith(driver, batch.get());
        // The queued quad went first, in a draw of its own; the batch is empty.
        EXPECT_EQ(1u, batch->getStatistics().drawCalls);
        EXPECT_EQ(0u, batch->getPrimitiveCount());
        EXPECT_EQ(core::IdentityMatrix, driver->getTransform(video::ETS_WORLD));
        batch->end();
        driver->endScene();
        EXPECT_EQ(2u + 120u, driver->getPrimitiveCountDrawn(0));
        node->setEnabled(false);
        node->setEmitterEnabled(false);
    }
    device->drop();
}

TEST_F(ParticleSystemNodeTest, PropertiesGoThroughABagAndTheDescriptorTable)
{
    node->setParticleTexture(texture.get());
    node->setGlobal(true);
    node->setEmitterName("Smoke");
    node->setEnabled(false);
    node->setEmitterEnabled(false);

    CSharedRef<CProperties> bag(new CProperties(manager.get()));
    node->getProperties(bag.get());
    std::vector<std::string> keys;
    for (u32 i = 0; i < bag->getCount(); ++i)
        keys.push_back(bag->getNameAt(i).c_str());
    EXPECT_EQ((std::vector<std::string>{"EmitterName", "ParticleTexture", "Enabled", "EmitterEnabled", "Global"}),
              keys);

    CSharedRef<ParticleSystemNode> readBack = makeNode();
    readBack->setProperties(bag.get());
    EXPECT_EQ(texture.get(), readBack->getParticleTexture());
    EXPECT_TRUE(readBack->isGlobal());
    EXPECT_FALSE(readBack->isEnabled());
    EXPECT_FALSE(readBack->isEmitterEnabled());
    ASSERT_NE(nullptr, readBack->getEmitter());
    EXPECT_EQ("Smoke", std::string(readBack->getEmitterName().c_str()));

    CSharedRef<CProperties> defaults(new CProperties(manager.get()));
    makeNode()->getProperties(defaults.get());
    EXPECT_EQ(0u, defaults->getCount());

    // The descriptor of the texture is "AtlasTexture"; a value of another type clears it.
    const CPropertyRef value = readBack->getProperty("AtlasTexture");
    ASSERT_NE(nullptr, propertyCast<CPropertyDataAtlasTexture>(value));
    EXPECT_EQ(texture.get(), propertyCast<CPropertyDataAtlasTexture>(value)->getTexture());
    EXPECT_TRUE(readBack->setProperty("AtlasTexture", CPropertyDataBool::create(true)));
    EXPECT_EQ(nullptr, readBack->getParticleTexture());
    EXPECT_FALSE(readBack->setProperty("ParticleTexture", value));
}

TEST_F(ParticleSystemNodeTest, CopyRunsItsOwnEmitterCloneIntoAnEmptyArray)
{
    node->setParticleTexture(texture.get());
    runSmoke(100.f, 5000.f);
    emitterOf(*node).setRadiusRange({3.f, 3.f});
    frame(*node);
    ASSERT_EQ(3u, node->getParticles().size());

    CSharedRef<BaseNode> made(node->clone(nullptr, nullptr));
    ParticleSystemNode* copy = nodeCast<ParticleSystemNode>(made.get());
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(nullptr, copy->getEmitter());
    EXPECT_NE(node->getEmitter(), copy->getEmitter());
    EXPECT_EQ(&copy->getParticles(), copy->getEmitter()->getParticles());
    EXPECT_EQ(3.f, emitterOf(*copy).getRadiusRange().X);
    EXPECT_EQ(0u, copy->getParticles().size());
    EXPECT_EQ(texture.get(), copy->getParticleTexture());
    EXPECT_EQ(nullptr, copy->getEmitter()->getManager());
    node->setEnabled(false);
    node->setEmitterEnabled(false);
}

TEST_F(ParticleSystemNodeTest, DestroyedNodeLeavesNoEmitterRunningOnItsArray)
{
    runSmoke(100.f, 5000.f);
    frame(*node);
    CSharedRef<BaseEmitter> emitter = CSharedRef<BaseEmitter>::share(node->getEmitter());
    ASSERT_EQ(clock.get(), emitter->getManager());
    node = CSharedRef<ParticleSystemNode>(); // no texture: the clock holds nothing of it

    EXPECT_EQ(nullptr, emitter->getManager());
    EXPECT_EQ(nullptr, emitter->getParticles());
    clock->update(300);
}

TEST_F(ParticleSystemNodeTest, NodeFactoryMakesItByClassName)
{
    CNodeFactory::Instance().registerNodeClass<ParticleSystemNode>();
    CSharedRef<BaseNode> made(
        CNodeFactory::Instance().createNode(L"ParticleSystemNode", CContentKey(manager.get(), "x")));
    ASSERT_NE(nullptr, made.get());
    EXPECT_EQ(ENT_PARTICLE_SYSTEM_NODE, made->getType());
    EXPECT_TRUE(made->isKindOf(ENT_BASE_NODE));
    EXPECT_FALSE(made->isHit({0.f, 0.f, 0.f}));
}

// Integration: particles drawn by a real OpenGL driver on a private Xvfb, read
// back with glReadPixels before the buffers are swapped. The emitter puts
// every particle at the node's origin, an 8 x 8 opaque white frame tinted by
// the particle colour.
class ParticleSystemNodeUnderXvfb : public ParticleSystemNodeTest {
protected:
    static constexpr u32 frameWidth = 256;
    static constexpr u32 frameHeight = 128;

    void SetUp() override
    {
        if (!test::XvfbServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        ParticleSystemNodeTest::SetUp();
        const std::string failure = window.open(frameWidth, frameHeight);
        ASSERT_TRUE(failure.empty()) << failure;
        driver = window.driver;

        video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(8, 8));
        image->fill(video::SColor(255, 255, 255, 255));
        video::ITexture* made = driver->addTexture("spark", image);
        image->drop();
        ASSERT_NE(nullptr, made);
        CSharedRef<TextureContent> content(
            new TextureContent(CContentKey(manager.get(), "spark.png"), "spark.png", made, {8, 8}));
        spark = CSharedRef<AtlasTexture>(new AtlasTexture(CContentKey(manager.get(), "spark.png"), content.get(),
                                                          core::rectf(0.f, 0.f, 1.f, 1.f), {0, 0}, {0, 0}));
    }

    void TearDown() override
    {
        // Everything that holds a texture of the driver goes before the driver.
        if (node) {
            node->setEnabled(false);
            node->setEmitterEnabled(false);
        }
        node = CSharedRef<ParticleSystemNode>();
        spark = CSharedRef<AtlasTexture>();
        window.close();
    }

    // A node at position whose particles live long, do not move and have colour.
    CSharedRef<ParticleSystemNode> makeSystem(const core::vector3df& position, bool global, video::SColor colour)
    {
        CSharedRef<ParticleSystemNode> made = makeNode();
        made->setPosition(position);
        made->setGlobal(global);
        made->setParticleTexture(spark.get());
        made->setEmitterName("Smoke");
        PointEmitter& emitter = emitterOf(*made);
        emitter.setPPSRange({200.f, 200.f});
        emitter.setLifeTimeRange({5000.f, 5000.f});
        emitter.setRadiusRange({0.f, 0.f});
        emitter.setColorStart(colour);
        emitter.setColorEnd(colour);
        emitter.setScaleRange({1.f, 1.f});
        return made;
    }

    void expectPixel(s32 x, s32 y, u32 red, u32 green, u32 blue) const
    {
        test::expectFramebufferPixel(x, y, s32(frameHeight), red, green, blue);
    }

    test::OpenGLTestWindow window;
    video::IVideoDriver* driver = nullptr;
    CSharedRef<AtlasTexture> spark;
};

// The batch's run before the particles is drawn through Irrlicht's 2D path
// (alpha-blended) or as 3D geometry under the screen projection (additive);
// without a batch the driver's transforms are whatever other drawing left.
// Every way the particles land on their node, on top of what came before.
TEST_F(ParticleSystemNodeUnderXvfb, ParticlesShowAtTheirNodeInNodeAndScreenSpace)
{
    const struct {
        const char* name;
        bool batched;
        const video::SMaterial* before;
    } cases[] = {
        {"nothing queued before", true, nullptr},
        {"alpha-blended quad queued before", true, &C2DMaterials::alphaBlended()},
        {"additive quad queued before", true, &C2DMaterials::additive()},
        {"no batch, transforms of other drawing", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One system in node space at (60, 40), a global one at (160, 40).
        node = makeSystem({60.f, 40.f, 5.f}, false, video::SColor(255, 255, 128, 0));
        CSharedRef<ParticleSystemNode> global = makeSystem({160.f, 40.f, 5.f}, true, video::SColor(255, 0, 255, 0));
        for (int i = 0; i < 2; ++i) {
            frame(*node);
            frame(*global);
        }
        ASSERT_FALSE(node->getParticles().empty());
        ASSERT_FALSE(global->getParticles().empty());

        CQuadBatch batch(driver);
        ASSERT_TRUE(driver->beginScene(true, true, video::SColor(255, 0, 0, 100)));
        batch.begin();
        if (!c.batched) {
            core::matrix4 perspective;
            perspective.buildProjectionMatrixPerspectiveFovLH(1.f, 2.f, 1.f, 100.f);
            driver->setTransform(video::ETS_PROJECTION, perspective);
            driver->setTransform(video::ETS_VIEW, core::IdentityMatrix);
        }
        if (c.before)
            batch.addQuad(c.before, {100, 80}, {120, 80}, {120, 100}, {100, 100}, {0, 0}, {1, 0}, {1, 1}, {0, 1},
                          0.f, video::SColor(255, 200, 0, 0));
        node->renderWith(driver, c.batched ? &batch : nullptr);
        global->renderWith(driver, c.batched ? &batch : nullptr);
        batch.end();
        glFinish();

        expectPixel(60, 40, 255, 128, 0); // the node's particles, 8 x 8 round its origin
        expectPixel(57, 37, 255, 128, 0);
        expectPixel(62, 42, 255, 128, 0);
        expectPixel(66, 40, 0, 0, 100); // beside them
        expectPixel(160, 40, 0, 255, 0); // the global particles where they were born
        expectPixel(170, 40, 0, 0, 100);
        if (c.before) // drawn before the particles, not lost or covered
            expectPixel(110, 90, 200, 0, c.before == &C2DMaterials::additive() ? 100 : 0);
        driver->endScene();
        global->setEnabled(false);
        global->setEmitterEnabled(false);
    }
}

} // namespace
} // namespace corvado
