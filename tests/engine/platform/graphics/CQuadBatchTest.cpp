/*
 * Tests how quads and mesh buffers are gathered into draws, and what those draws put on the
 * screen. One fixture runs the batch on Irrlicht's NULL driver, where statistics, vertices and
 * indices show when the batch flushes; the other draws through OpenGL and reads pixels back.
 * Content is added between begin and end, and a draw happens when the material, mode or primitive
 * type changes, when a capacity would be reached, or at end. The global operator new is replaced
 * for the whole program, so that the last test can count the allocations of a frame.
 */
#include "engine/platform/graphics/CQuadBatch.h"

#include "engine/core/CSharedRef.h"
#include "engine/platform/graphics/C2DMeshBuffer.h"
#include "tests/engine/platform/files/TestFiles.h"
#include "tests/support/FramebufferPixels.h"
#include "tests/support/OpenGLTestDevice.h"
#include "tests/support/XvfbServer.h"

#include <irrlicht/irrlicht.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Every operator new of the program is counted while armed (any thread).
namespace {
// Both atomics are constant-initialised, so allocations made by static constructors before main
// find them ready.
std::atomic<bool> countingAllocations{false};
std::atomic<unsigned> allocationsCounted{0};

// Shared by all the replaced forms of new. It reports failure as null, and the callers decide
// whether to throw.
void* allocateOrNull(std::size_t size) noexcept
{
    // Relaxed order is enough: only the number matters, and no other data is published through
    // these atomics.
    if (countingAllocations.load(std::memory_order_relaxed))
        allocationsCounted.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, while operator new owes a valid
    // pointer even for size 0.
    return std::malloc(size ? size : 1);
}

void* allocate(std::size_t size)
{
    if (void* memory = allocateOrNull(size))
        return memory;
    // The throwing forms may not return null, so a failed malloc has to become an exception.
    throw std::bad_alloc();
}
} // namespace

// Every form that frees through the replaced deletes is replaced: the aligned
// forms keep their own pair.
void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size);
}
void operator delete(void* memory) noexcept
{
    // Memory from the replaced new comes from malloc, so each replaced delete must end in free,
    // which also accepts null.
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    // free finds the block's size itself, so the size argument is not needed. The sized forms must
    // still exist, as the compiler may call them in place of the plain ones.
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    // The language calls this form when a constructor throws after a nothrow new.
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

namespace corvado {
namespace {

using testing::CLogCapture;

// Irrlicht's log stays out of the test output.
class CQuietReceiver : public irr::IEventReceiver {
public:
    // Returning true tells Irrlicht that the log line was handled, so it is not printed; other
    // events are passed on.
    bool OnEvent(const irr::SEvent& event) override { return event.EventType == irr::EET_LOG_TEXT_EVENT; }
};

// A batch on Irrlicht's NULL driver, which counts the primitives it is given.
class CQuadBatchOnNullDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        irr::SIrrlichtCreationParameters parameters;
        parameters.DriverType = video::EDT_NULL;
        parameters.EventReceiver = &quiet;
        device = irr::createDeviceEx(parameters);
        ASSERT_NE(nullptr, device);
        driver = device->getVideoDriver();
        batch = CSharedRef<CQuadBatch>(new CQuadBatch(driver));
        additive = C2DMaterials::additive();
    }
    void TearDown() override
    {
        // The batch goes before the device, because it was made on that device's driver. The
        // device can be null here: gtest runs TearDown even after the assertion in SetUp has
        // failed.
        batch = CSharedRef<CQuadBatch>();
        if (device)
            device->drop();
    }

    void addQuad(const video::SMaterial& material, f32 x = 0.f)
    {
        // Hands on the address of the caller's material, so a test can change that object between
        // two quads and see what the batch does. The quad is a unit square starting at x.
        batch->addQuad(&material, {x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, 0.f,
                       video::SColor(255, 255, 255, 255));
    }

    // Primitives the driver drew between beginScene and endScene.
    u32 driverPrimitivesOf(void (*draw)(CQuadBatch&))
    {
        // draw is a plain function pointer, so only lambdas without captures fit; that is why the
        // batch is passed in.
        driver->beginScene(true, true, video::SColor(0));
        draw(*batch);
        driver->endScene();
        // Irrlicht takes over the frame's count in endScene, so it has to be read after that call.
        return driver->getPrimitiveCountDrawn(0);
    }

    // The device keeps a pointer to this receiver; as a member it outlives the device, which
    // TearDown drops.
    CQuietReceiver quiet;
    irr::IrrlichtDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
    CSharedRef<CQuadBatch> batch;
    video::SMaterial alpha = C2DMaterials::alphaBlended();
    video::SMaterial additive;
};

// A mesh of `quads` squares with its own corner indices and colour.
C2DMeshBuffer* makeMesh(u32 quads, video::SColor colour, f32 x)
{
    // The new buffer is returned with its first reference, which the callers put into a
    // CSharedRef.
    C2DMeshBuffer* mesh = new C2DMeshBuffer;
    for (u32 q = 0; q < quads; ++q) {
        // Squares are 8 wide and 10 apart, which leaves a gap of 2 between neighbours.
        const f32 left = x + 10.f * q;
        mesh->getVertices().push_back(video::S3DVertex(left, 0, 0, 0, 0, -1, colour, 0, 0));
        mesh->getVertices().push_back(video::S3DVertex(left + 8, 0, 0, 0, 0, -1, colour, 1, 0));
        mesh->getVertices().push_back(video::S3DVertex(left + 8, 8, 0, 0, 0, -1, colour, 1, 1));
        mesh->getVertices().push_back(video::S3DVertex(left, 8, 0, 0, 0, -1, colour, 0, 1));
        // Square q owns the vertices 4q to 4q + 3: for q = 1 the indices are 4, 5, 6, 4, 6, 7. The
        // largest mesh made here, 1500 squares, ends at vertex 5999, well within u16.
        const u16 base = u16(4 * q);
        const u16 corners[] = {0, 1, 2, 0, 2, 3};
        for (u16 corner : corners)
            mesh->getIndices().push_back(u16(base + corner));
    }
    // The primitive count is kept apart from the index list, and some tests below set it lower or
    // higher than the indices allow.
    mesh->setPrimitiveCount(2 * quads);
    return mesh;
}

TEST_F(CQuadBatchOnNullDriver, ThousandAndTwentyFourQuadsOfOneMaterialMakeTwoDraws)
{
    batch->begin();
    // 1023 quads take 4092 vertices and still wait in the batch without a draw.
    for (u32 i = 0; i < 1023; ++i)
        addQuad(alpha, f32(i));
    EXPECT_EQ(0u, batch->getStatistics().drawCalls);
    EXPECT_EQ(4092u, batch->getVertexCount());

    // With this quad the batch would hold 4096 vertices, so the 1023 before it are drawn first and
    // it remains alone with its 2 triangles.
    addQuad(alpha);
    EXPECT_EQ(1u, batch->getStatistics().drawCalls);
    EXPECT_EQ(2046u, batch->getStatistics().primitives); // the first draw: 1023 quads
    EXPECT_EQ(2u, batch->getPrimitiveCount());

    batch->end();
    EXPECT_EQ(2u, batch->getStatistics().drawCalls);
    EXPECT_EQ(2048u, batch->getStatistics().primitives);
    EXPECT_EQ(0u, batch->getVertexCount());
}

TEST_F(CQuadBatchOnNullDriver, TheDriverReceivesEveryPrimitive)
{
    // 3 * 1024 quads of two triangles are 6144 primitives, the same as 2048 * 3. The driver's own
    // count is checked, not the batch's, so a lost or doubled flush shows.
    EXPECT_EQ(2048u * 3, driverPrimitivesOf([](CQuadBatch& b) {
                  const video::SMaterial& material = C2DMaterials::alphaBlended();
                  b.begin();
                  for (u32 i = 0; i < 3 * 1024; ++i)
                      b.addQuad(&material, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, 0.f,
                                video::SColor(255, 255, 255, 255));
                  b.end();
              }));
    // ceil(3072 / 1023) draws.
    EXPECT_EQ(4u, batch->getStatistics().drawCalls);
}

TEST_F(CQuadBatchOnNullDriver, AFrameOfNQuadsMakesCeilNOver1023Draws)
{
    // The sizes sit on and beside the multiples of 1023, where a boundary mistake would show, and
    // 10000 needs many flushes.
    for (u32 quads : {1u, 1022u, 1023u, 1024u, 2046u, 2047u, 10000u}) {
        SCOPED_TRACE(quads);
        // Statistics add up over several draws, so each size starts from zero.
        batch->resetStatistics();
        driver->beginScene(true, true, video::SColor(0));
        batch->begin();
        for (u32 i = 0; i < quads; ++i)
            addQuad(alpha, f32(i % 100));
        batch->end();
        driver->endScene();
        // Rounds up in whole numbers: 1023 gives 2045 / 1023 = 1, 1024 gives 2046 / 1023 = 2, and
        // 10000 gives 11022 / 1023 = 10.
        EXPECT_EQ((quads + 1022) / 1023, batch->getStatistics().drawCalls);
        EXPECT_EQ(2 * quads, driver->getPrimitiveCountDrawn(0));
    }
}

TEST_F(CQuadBatchOnNullDriver, AlternatingMaterialsMakeOneDrawPerQuad)
{
    batch->begin();
    for (u32 i = 0; i < 10; ++i)
        addQuad(i % 2 ? additive : alpha);
    batch->end();
    // Ten draws, not two: quads are drawn in the order they came, and equal materials are not
    // gathered across a different one between them.
    EXPECT_EQ(10u, batch->getStatistics().drawCalls);
    EXPECT_EQ(20u, batch->getStatistics().primitives);
}

TEST_F(CQuadBatchOnNullDriver, EqualMaterialsShareADrawWhereverTheyLive)
{
    // Ten equal materials at ten addresses; a comparison of pointers would make ten draws of them.
    std::vector<video::SMaterial> copies(10, C2DMaterials::alphaBlended());
    batch->begin();
    for (const video::SMaterial& material : copies)
        addQuad(material);
    batch->end();
    EXPECT_EQ(1u, batch->getStatistics().drawCalls);
}

// The batch compares by value, not by address: a sprite that changes its
// material in place between two quads gets two draws, whichever field moved.
TEST_F(CQuadBatchOnNullDriver, AMaterialChangedInPlaceSplitsTheDraw)
{
    using Change = void (*)(video::SMaterial&);
    // Each change touches one field of a different kind: texture, type parameter, a texture
    // matrix, a layer's filter and a depth flag. The pointer made from 64 names no texture object;
    // it is there to be compared, not followed.
    const Change changes[] = {
        [](video::SMaterial& m) { m.setTexture(0, reinterpret_cast<video::ITexture*>(64)); },
        [](video::SMaterial& m) { m.MaterialTypeParam = C2DMaterials::additive().MaterialTypeParam; },
        [](video::SMaterial& m) { m.getTextureMatrix(2)[13] = 0.5f; },
        [](video::SMaterial& m) { m.TextureLayer[1].BilinearFilter = false; },
        [](video::SMaterial& m) { m.ZWriteEnable = true; },
    };
    for (u32 c = 0; c < sizeof changes / sizeof changes[0]; ++c) {
        SCOPED_TRACE(c);
        video::SMaterial material = C2DMaterials::alphaBlended();
        SQuad quad;
        // The vertex block points at the same material object as the corner form, so both see the
        // change made in place.
        quad.material = &material;
        batch->resetStatistics();
        batch->begin();
        addQuad(material);
        batch->addQuad(quad);
        changes[c](material);
        // The two quads before the change are drawn now. This works only if the batch holds its
        // own copy of the material: with just the pointer it would compare the changed object with
        // itself and find no difference.
        addQuad(material, 1);
        EXPECT_EQ(1u, batch->getStatistics().drawCalls);
        batch->addQuad(quad); // the vertex-block form sees the change too
        // After the flush the batch must have taken over the new values, or the quad just added
        // would have split the draw again.
        EXPECT_FALSE(C2DMaterials::differ(batch->getMaterial(), material));
        batch->end();
        // Two quads before the change and two after it: 2 draws of 4 triangles each, 8 in all.
        EXPECT_EQ(2u, batch->getStatistics().drawCalls);
        EXPECT_EQ(8u, batch->getStatistics().primitives);
    }
}

// A draw binds another texture only where its first texture is another than
// the draw's before: a new blend over the same texture switches none.
TEST_F(CQuadBatchOnNullDriver, TextureSwitchesCountTheDrawsWhoseTextureDiffersFromTheDrawBefore)
{
    video::SMaterial first = C2DMaterials::alphaBlended();
    first.setTexture(0, reinterpret_cast<video::ITexture*>(64));
    // Shares its texture with first and differs only in the blend, so it forces a new draw without
    // a texture switch.
    video::SMaterial firstAdded = first;
    firstAdded.MaterialTypeParam = C2DMaterials::additive().MaterialTypeParam;
    video::SMaterial second = C2DMaterials::alphaBlended();
    second.setTexture(0, reinterpret_cast<video::ITexture*>(128));
    batch->begin();
    // The draws are first, firstAdded, both quads of second, and first again. The first draw
    // counts as a switch, firstAdded does not, second does and the return to first does: 3
    // switches in 4 draws.
    for (const video::SMaterial* material : {&first, &firstAdded, &second, &second, &first})
        addQuad(*material);
    batch->end();
    EXPECT_EQ(4u, batch->getStatistics().drawCalls) << "the two quads of the second texture are one draw";
    EXPECT_EQ(3u, batch->getStatistics().textureSwitches);
    // Clears the counters but not the memory of the last texture, so the next draw with that
    // texture counts no switch.
    batch->resetStatistics();
    batch->begin();
    addQuad(first);
    batch->end();
    EXPECT_EQ(0u, batch->getStatistics().textureSwitches) << "the texture of the draw before, across frames";
}

TEST_F(CQuadBatchOnNullDriver, VertexBlockKeepsItsCornersAndNullMaterialIsIgnored)
{
    SQuad quad;
    quad.material = &additive;
    // Position, colour and texture coordinate differ from corner to corner, so a swapped or
    // rebuilt vertex fails the comparison below.
    for (u32 i = 0; i < 4; ++i)
        quad.vertices[i] = video::S3DVertex(f32(i), f32(10 + i), 0.5f, 0, 0, -1, video::SColor(i), 0.1f * i, 0.2f);
    batch->begin();
    batch->addQuad(quad);
    ASSERT_EQ(4u, batch->getVertexCount());
    EXPECT_TRUE(batch->isQuadMode());
    EXPECT_EQ(E2DMT_ADDITIVE, C2DMaterials::typeOf(batch->getMaterial()));
    for (u32 i = 0; i < 4; ++i)
        EXPECT_TRUE(batch->getVertices()[i] == quad.vertices[i]);

    quad.material = nullptr;
    // A quad without a material is dropped in both forms, and it neither flushes nor disturbs the
    // four vertices already waiting.
    batch->addQuad(quad);
    batch->addQuad(nullptr, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, 0.f, video::SColor(0));
    EXPECT_EQ(4u, batch->getVertexCount());
    EXPECT_EQ(0u, batch->getStatistics().drawCalls);
}

TEST_F(CQuadBatchOnNullDriver, CornerFormBuildsTheVertices)
{
    // Every coordinate is different, and so are the four colour channels (alpha 0x80, red 0x40,
    // green 0x20, blue 0x10), so mixed-up arguments cannot pass. The depth 0.25 is given once for
    // all four corners.
    batch->addQuad(&alpha, {1, 2}, {3, 4}, {5, 6}, {7, 8}, {0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.8f},
                   0.25f, video::SColor(0x80402010));
    ASSERT_EQ(4u, batch->getVertexCount());
    const video::S3DVertex& third = batch->getVertices()[2];
    EXPECT_EQ(core::vector3df(5, 6, 0.25f), third.Pos);
    EXPECT_EQ(core::vector2df(0.5f, 0.6f), third.TCoords);
    EXPECT_EQ(video::SColor(0x80402010), third.Color);
}

TEST_F(CQuadBatchOnNullDriver, BeginEmptiesWithoutDrawingAndEmptyFlushDrawsNothing)
{
    // Added before begin on purpose: begin discards what is waiting and does not draw it.
    addQuad(alpha);
    batch->begin();
    EXPECT_EQ(0u, batch->getVertexCount());
    // Both flush and end meet an empty batch here, and neither may count a draw.
    batch->flush();
    batch->end();
    EXPECT_EQ(0u, batch->getStatistics().drawCalls);
}

TEST_F(CQuadBatchOnNullDriver, TwoMeshBuffersInARowShareOneDrawWithRebasedIndices)
{
    // The first mesh is red and the second has no red at all, which lets the check of the red
    // channel tell whose vertices a triangle uses.
    CSharedRef<C2DMeshBuffer> first(makeMesh(1, video::SColor(255, 255, 0, 0), 0));
    CSharedRef<C2DMeshBuffer> second(makeMesh(2, video::SColor(255, 0, 255, 0), 100));
    batch->begin();
    batch->addMeshBuffer(first.get());
    batch->addMeshBuffer(second.get());
    EXPECT_FALSE(batch->isQuadMode());
    ASSERT_EQ(12u, batch->getVertexCount());
    ASSERT_EQ(18u, batch->getIndexCount());
    EXPECT_EQ(6u, batch->getPrimitiveCount());
    // The first mesh has 4 vertices, so 4 is added to every index of the second: its 0, 1, 2
    // become 4, 5, 6, and its last index 7 becomes 11.
    const u16 expected[] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11};
    for (u32 i = 0; i < 18; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i], batch->getIndices()[i]);
    }
    // Each triangle takes its own buffer's vertices: the colours tell.
    for (u32 t = 0; t < 6; ++t)
        for (u32 k = 0; k < 3; ++k)
            EXPECT_EQ(t < 2 ? 255u : 0u, batch->getVertices()[batch->getIndices()[3 * t + k]].Color.getRed());
    batch->end();
    EXPECT_EQ(1u, batch->getStatistics().drawCalls);
    EXPECT_EQ(6u, batch->getStatistics().primitives);
}

TEST_F(CQuadBatchOnNullDriver, MeshBufferTakesOnlyTheIndicesItsPrimitivesUse)
{
    // A mesh that shrank keeps its old indices past the used ones.
    CSharedRef<C2DMeshBuffer> shrunk(makeMesh(3, video::SColor(255, 255, 0, 0), 0));
    // Two triangles use 6 of the 18 indices; the other 12 must not reach the batch.
    shrunk->setPrimitiveCount(2);
    CSharedRef<C2DMeshBuffer> next(makeMesh(1, video::SColor(255, 0, 255, 0), 100));
    batch->addMeshBuffer(shrunk.get());
    batch->addMeshBuffer(next.get());
    ASSERT_EQ(12u, batch->getIndexCount());
    EXPECT_EQ(4u, batch->getPrimitiveCount());
    // The offset is 12, not 4: all vertices of the shrunk mesh are copied, although its used
    // indices reach only the first four.
    EXPECT_EQ(12u, batch->getIndices()[6]); // the second mesh's first vertex
}

TEST_F(CQuadBatchOnNullDriver, ModeMaterialAndTypeChangesSeparateDraws)
{
    CSharedRef<C2DMeshBuffer> mesh(makeMesh(1, video::SColor(255, 255, 255, 255), 0));
    CSharedRef<C2DMeshBuffer> other(makeMesh(1, video::SColor(255, 255, 255, 255), 0));
    // Only the material differs from the mesh before, so the flush between the two has no other
    // cause.
    other->getMaterial() = additive;
    CSharedRef<C2DMeshBuffer> lines(makeMesh(1, video::SColor(255, 255, 255, 255), 0));
    lines->setPrimitiveType(irr::scene::EPT_LINES);
    // The 6 indices of one square make 3 lines of two indices each.
    lines->setPrimitiveCount(3);

    batch->begin();
    addQuad(alpha);
    batch->addMeshBuffer(mesh.get());  // quads -> mesh: flush
    batch->addMeshBuffer(other.get()); // material: flush
    batch->addMeshBuffer(lines.get()); // primitive type: flush
    addQuad(alpha);                    // mesh -> quads: flush
    batch->end();
    EXPECT_EQ(5u, batch->getStatistics().drawCalls);
    EXPECT_EQ(2u + 2 + 2 + 3 + 2, batch->getStatistics().primitives);
}

TEST_F(CQuadBatchOnNullDriver, StripsAndFansAreDrawnOnTheirOwn)
{
    C2DMeshBuffer fan;
    // A fan of 5 indices makes 3 triangles, as each one after the first needs just one more index.
    for (u16 i = 0; i < 5; ++i) {
        fan.getVertices().push_back(video::S3DVertex());
        fan.getIndices().push_back(i);
    }
    fan.setPrimitiveType(irr::scene::EPT_TRIANGLE_FAN);
    fan.setPrimitiveCount(3);
    batch->begin();
    addQuad(alpha);
    batch->addMeshBuffer(&fan);
    // The same fan twice still makes two draws. Joining the index lists would connect the second
    // fan to the first one's centre, so fans cannot be appended as triangle lists can.
    batch->addMeshBuffer(&fan);
    // The waiting quad is drawn first, then each fan by itself, which keeps the order of the
    // calls.
    EXPECT_EQ(3u, batch->getStatistics().drawCalls);
    EXPECT_EQ(0u, batch->getVertexCount());
    batch->end();
    EXPECT_EQ(3u, batch->getStatistics().drawCalls);
}

TEST_F(CQuadBatchOnNullDriver, MeshBuffersFlushAtTheCapacities)
{
    // 1000 quads: 4000 vertices, 6000 indices. A second one fits neither.
    CSharedRef<C2DMeshBuffer> big(makeMesh(1000, video::SColor(255, 255, 255, 255), 0));
    // 24 squares are 96 vertices, and 4000 + 96 is exactly 4096. Reaching the capacity already
    // flushes, just as the 1024th quad does.
    CSharedRef<C2DMeshBuffer> small(makeMesh(24, video::SColor(255, 255, 255, 255), 0));
    batch->begin();
    batch->addMeshBuffer(big.get());
    batch->addMeshBuffer(small.get()); // 4096 vertices would reach the capacity
    EXPECT_EQ(1u, batch->getStatistics().drawCalls);
    EXPECT_EQ(96u, batch->getVertexCount());
    batch->end();
    EXPECT_EQ(2u, batch->getStatistics().drawCalls);

    // Few vertices, many indices: the index capacity decides.
    C2DMeshBuffer dense;
    for (u16 i = 0; i < 3; ++i)
        dense.getVertices().push_back(video::S3DVertex());
    // The indices repeat the same three vertices, so two such buffers hold only 6 vertices between
    // them and the vertex capacity plays no part.
    for (u32 i = 0; i < 3 * 1100; ++i)
        dense.getIndices().push_back(u16(i % 3));
    dense.setPrimitiveCount(1100);
    batch->resetStatistics();
    batch->addMeshBuffer(&dense);
    EXPECT_EQ(3300u, batch->getIndexCount());
    batch->addMeshBuffer(&dense); // 6600 indices
    EXPECT_EQ(1u, batch->getStatistics().drawCalls);
    // The second buffer starts a fresh draw, so its 3300 indices are waiting while the first 3300
    // have been drawn.
    EXPECT_EQ(3300u, batch->getIndexCount());
}

TEST_F(CQuadBatchOnNullDriver, MeshBufferLargerThanTheBatchIsDrawnDirectly)
{
    CSharedRef<C2DMeshBuffer> huge(makeMesh(1500, video::SColor(255, 255, 255, 255), 0)); // 6000 vertices
    CSharedRef<C2DMeshBuffer> small(makeMesh(1, video::SColor(255, 255, 255, 255), 0));
    batch->begin();
    batch->addMeshBuffer(small.get());
    batch->addMeshBuffer(huge.get());
    // What the batch held is drawn first, then the huge buffer by itself.
    EXPECT_EQ(2u, batch->getStatistics().drawCalls);
    // The small mesh has 2 triangles and the huge one 2 * 1500.
    EXPECT_EQ(2u + 3000, batch->getStatistics().primitives);
    EXPECT_EQ(0u, batch->getVertexCount());
    // The batch takes content again after the direct draw, and this mesh makes the third draw at
    // end.
    batch->addMeshBuffer(small.get());
    batch->end();
    EXPECT_EQ(3u, batch->getStatistics().drawCalls);
}

TEST_F(CQuadBatchOnNullDriver, UndrawableOrEmptyMeshBuffersAreRefused)
{
    CSharedRef<C2DMeshBuffer> badIndex(makeMesh(2, video::SColor(255, 255, 255, 255), 0));
    // Valid indices run from 0 to 7, so 8 is the first one out of range.
    badIndex->getIndices()[4] = 8; // past its 8 vertices
    CSharedRef<C2DMeshBuffer> tooManyPrimitives(makeMesh(2, video::SColor(255, 255, 255, 255), 0));
    // 5 triangles need 15 indices, but two squares have 12.
    tooManyPrimitives->setPrimitiveCount(5);
    CSharedRef<C2DMeshBuffer> empty(makeMesh(2, video::SColor(255, 255, 255, 255), 0));
    empty->setPrimitiveCount(0);

    CLogCapture log;
    batch->begin();
    addQuad(alpha);
    batch->addMeshBuffer(nullptr);
    batch->addMeshBuffer(empty.get());
    // A null or empty buffer is nothing to draw and no error; only the two inconsistent buffers
    // below are logged, once each.
    EXPECT_EQ(0u, log.errors());
    batch->addMeshBuffer(badIndex.get());
    batch->addMeshBuffer(tooManyPrimitives.get());
    EXPECT_EQ(2u, log.errors());
    // The refusal comes before any flush or change of mode, so the waiting quad is still there and
    // end draws it alone.
    EXPECT_TRUE(batch->isQuadMode());
    EXPECT_EQ(4u, batch->getVertexCount());
    batch->end();
    EXPECT_EQ(1u, batch->getStatistics().drawCalls);
}

// Integration: a real OpenGL driver on a private Xvfb, read back with
// glReadPixels before the buffers are swapped.
class CQuadBatchUnderXvfb : public ::testing::Test {
protected:
    static constexpr u32 frameWidth = 256;
    static constexpr u32 frameHeight = 128;

    void SetUp() override
    {
        // The skip returns from SetUp and keeps the test body from running, so driver is not used
        // while it is null.
        if (!test::XvfbServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        // open reports failure as a text; an empty one means the window is ready.
        const std::string failure = window.open(frameWidth, frameHeight);
        ASSERT_TRUE(failure.empty()) << failure;
        driver = window.driver;
    }
    void TearDown() override
    {
        // gtest calls TearDown after a skip or a failed open too, so close also has to cope with a
        // window that never opened.
        window.close();
    }

    void expectPixel(s32 x, s32 y, u32 red, u32 green, u32 blue) const
    {
        // The tests count rows from the top, as the 2D coordinates do, while OpenGL counts them
        // from the bottom; the frame height is needed to convert.
        test::expectFramebufferPixel(x, y, s32(frameHeight), red, green, blue);
    }

    test::OpenGLTestWindow window;
    video::IVideoDriver* driver = nullptr;
};

void addSquare(CQuadBatch& batch, const video::SMaterial& material, f32 x, f32 y, f32 side, video::SColor colour)
{
    // Spreads the whole texture over the square, so its left half shows the texture's left half.
    batch.addQuad(&material, {x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {0, 0}, {1, 0}, {1, 1},
                  {0, 1}, 0.f, colour);
}

TEST_F(CQuadBatchUnderXvfb, DrawsQuadsAndMeshesWithBothMaterialsThroughOpenGL)
{
    // A texture transparent on its left half and opaque white on its right.
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(16, 16));
    for (u32 y = 0; y < 16; ++y)
        for (u32 x = 0; x < 16; ++x)
            image->setPixel(x, y, x < 8 ? video::SColor(0, 255, 255, 255) : video::SColor(255, 255, 255, 255));
    video::ITexture* texture = driver->addTexture("halves", image);
    // Gives up the reference from createImage; the texture stays with the driver and is used after
    // this.
    image->drop();
    ASSERT_NE(nullptr, texture);
    const video::SMaterial alpha = C2DMaterials::alphaBlended();
    const video::SMaterial additive = C2DMaterials::additive();
    const video::SMaterial textured = C2DMaterials::make(E2DMT_ALPHA_BLENDED, texture);
    CSharedRef<C2DMeshBuffer> yellow(makeMesh(1, video::SColor(255, 255, 255, 0), 10));
    CSharedRef<C2DMeshBuffer> cyan(makeMesh(1, video::SColor(255, 0, 255, 255), 30));
    // Moves both meshes down to rows 70 to 78, clear of the squares, which end at row 42.
    for (C2DMeshBuffer* mesh : {yellow.get(), cyan.get()})
        for (u32 i = 0; i < mesh->getVertexCount(); ++i)
            mesh->getVertices()[i].Pos += core::vector3df(0, 70, 0);

    CQuadBatch batch(driver);
    // The dark blue background makes blending visible: an opaque square hides it, an additive one
    // keeps it and a transparent one lets it through.
    ASSERT_TRUE(driver->beginScene(true, true, video::SColor(255, 0, 0, 100)));
    batch.begin();
    addSquare(batch, alpha, 10, 10, 30, video::SColor(255, 200, 0, 0));
    addSquare(batch, alpha, 50, 10, 30, video::SColor(128, 200, 0, 0));
    addSquare(batch, additive, 90, 10, 30, video::SColor(255, 0, 200, 0));
    addSquare(batch, textured, 130, 10, 32, video::SColor(255, 0, 200, 0));
    batch.addMeshBuffer(yellow.get());
    batch.addMeshBuffer(cyan.get());
    batch.end();
    // Waits until the drawing is done. The pixels are read before endScene, because swapping
    // leaves the contents of the back buffer undefined.
    glFinish();

    expectPixel(25, 25, 200, 0, 0);   // opaque
    // Alpha 128 of 255 gives red 200 * 128 / 255 = 100 and leaves blue 100 * 127 / 255 = 50.
    expectPixel(65, 25, 100, 0, 50);  // half transparent over the blue
    expectPixel(105, 25, 0, 200, 100); // added to the blue
    // The square covers x from 130 to 162, so the texture changes from transparent to opaque at
    // 146.
    expectPixel(136, 25, 0, 0, 100);  // the texture's transparent half
    expectPixel(156, 25, 0, 200, 0);  // its opaque half, tinted by the vertices
    expectPixel(14, 74, 255, 255, 0); // first mesh
    expectPixel(34, 74, 0, 255, 255); // second mesh, same draw
    expectPixel(24, 74, 0, 0, 100);   // the gap between the two meshes
    expectPixel(200, 100, 0, 0, 100); // background
    expectPixel(9, 25, 0, 0, 100);    // just left of the first quad
    // Two alpha quads, the additive one, the textured one, both meshes.
    EXPECT_EQ(4u, batch.getStatistics().drawCalls);
    EXPECT_TRUE(batch.drawsFromBufferObjects());
    driver->endScene();
}

// One material object whose texture is swapped between two quads, as a
// sprite changing its frame does: each quad shows its own texture.
TEST_F(CQuadBatchUnderXvfb, ATextureSwappedInPlaceIsDrawnForTheQuadsAfterIt)
{
    video::ITexture* textures[2] = {nullptr, nullptr};
    // Two clearly different fills, drawn with white vertices, so each pixel read back tells which
    // texture was bound.
    const video::SColor fills[2] = {video::SColor(255, 220, 30, 0), video::SColor(255, 0, 180, 60)};
    for (u32 i = 0; i < 2; ++i) {
        video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(8, 8));
        image->fill(fills[i]);
        textures[i] = driver->addTexture(i ? "second" : "first", image);
        image->drop();
        ASSERT_NE(nullptr, textures[i]);
    }
    video::SMaterial material = C2DMaterials::make(E2DMT_ALPHA_BLENDED, textures[0]);
    const video::SColor white(255, 255, 255, 255);

    CQuadBatch batch(driver);
    ASSERT_TRUE(driver->beginScene(true, true, video::SColor(255, 0, 0, 100)));
    batch.begin();
    addSquare(batch, material, 10, 10, 20, white);
    addSquare(batch, material, 40, 10, 20, white);
    material.setTexture(0, textures[1]);
    addSquare(batch, material, 70, 10, 20, white);
    // The material ends with the texture it began with. If its texture were read only when drawing
    // at end, the square at x = 70 would wrongly show the first fill.
    material.setTexture(0, textures[0]);
    addSquare(batch, material, 100, 10, 20, white);
    batch.end();
    glFinish();

    expectPixel(20, 20, 220, 30, 0);
    expectPixel(50, 20, 220, 30, 0);
    expectPixel(80, 20, 0, 180, 60);
    expectPixel(110, 20, 220, 30, 0);
    // The first two squares share a draw; each swap then starts another.
    EXPECT_EQ(3u, batch.getStatistics().drawCalls);
    driver->endScene();
}

// Frames as a screen draws them: many quads of a texture, quads of another
// material, meshes with their own indices and one too large for the batch.
// After the first frames have grown the buffers, a frame allocates nothing,
// and each frame shows its own colours although it reuses the last frame's
// buffers. (Additive quads are left out: Irrlicht's switch to its 3D states
// copies a material into one without texture matrices, 4 allocations.)
TEST_F(CQuadBatchUnderXvfb, ASteadyFrameAllocatesNothingAndShowsItsOwnVertices)
{
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(8, 8));
    image->fill(video::SColor(255, 255, 255, 255));
    video::ITexture* texture = driver->addTexture("white", image);
    image->drop();
    ASSERT_NE(nullptr, texture);
    const video::SMaterial textured = C2DMaterials::make(E2DMT_ALPHA_BLENDED, texture);
    const video::SMaterial alpha = C2DMaterials::alphaBlended();
    CSharedRef<C2DMeshBuffer> mesh(makeMesh(2, video::SColor(255, 255, 255, 0), 10));
    // Starts at x = 200 and runs far past the 256 pixel frame; its first square, from 200 to 208,
    // is the one read back.
    CSharedRef<C2DMeshBuffer> huge(makeMesh(1500, video::SColor(255, 0, 255, 255), 200)); // past the batch

    CQuadBatch batch(driver);
    ASSERT_TRUE(batch.drawsFromBufferObjects());
    // Neighbouring frames never share a colour, so vertices left over from the frame before would
    // show in the pixels.
    const video::SColor colours[] = {video::SColor(255, 200, 0, 0), video::SColor(255, 0, 200, 0),
                                     video::SColor(255, 0, 0, 200)};
    for (u32 frame = 0; frame < 6; ++frame) {
        SCOPED_TRACE(frame);
        const video::SColor colour = colours[frame % 3];
        // Frames 0 to 2 may still grow the buffers. Frames 3 to 5 are measured, one for each
        // colour.
        const bool steady = frame >= 3;
        ASSERT_TRUE(driver->beginScene(true, true, video::SColor(255, 0, 0, 0)));
        allocationsCounted = 0;
        // Armed only after beginScene, so just the batch's work and the driver calls it causes are
        // counted.
        countingAllocations = steady;
        batch.startFrame();
        batch.resetStatistics();
        batch.begin();
        // 2500 squares fill two draws of 1023 and leave 454, which the alpha square then flushes
        // as the third. They cover x from 0 to 53 in the top four rows.
        for (u32 i = 0; i < 2500; ++i)
            addSquare(batch, textured, f32(i % 50), 0, 4, colour);
        addSquare(batch, alpha, 60, 10, 20, colour);
        addSquare(batch, textured, 90, 10, 20, colour);
        batch.addMeshBuffer(mesh.get());
        batch.addMeshBuffer(huge.get());
        // Comes after the huge mesh, so it also checks that batching resumes in the same frame
        // once a buffer was drawn directly.
        addSquare(batch, textured, 120, 10, 20, colour);
        batch.end();
        // Disarmed before the checks, since gtest and the pixel reads may allocate on their own.
        countingAllocations = false;
        glFinish();
        if (steady) {
            EXPECT_EQ(0u, allocationsCounted.load());
        }
        // Three draws of textured quads, the alpha quad, another textured
        // one, the mesh, the huge mesh, the last textured quad.
        EXPECT_EQ(8u, batch.getStatistics().drawCalls);
        // Read at x = 40, beside the yellow squares, which are drawn later over columns 10 to 28.
        expectPixel(40, 2, colour.getRed(), colour.getGreen(), colour.getBlue());
        expectPixel(70, 20, colour.getRed(), colour.getGreen(), colour.getBlue());
        expectPixel(100, 20, colour.getRed(), colour.getGreen(), colour.getBlue());
        expectPixel(130, 20, colour.getRed(), colour.getGreen(), colour.getBlue());
        expectPixel(14, 4, 255, 255, 0);
        expectPixel(204, 4, 0, 255, 255);
        driver->endScene();
    }
}

} // namespace
} // namespace corvado
