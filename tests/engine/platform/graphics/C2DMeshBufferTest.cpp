/*
 * Checks how many indices a number of primitives needs for each primitive type, and when a mesh
 * buffer counts as drawable. A new buffer with no primitives is drawable, and later changes to its
 * count or indices alter the answer.
 */
#include "engine/platform/graphics/C2DMeshBuffer.h"

#include <gtest/gtest.h>

namespace corvado {
namespace {

using namespace irr::scene;

TEST(C2DMeshBuffer, IndicesForEachPrimitiveType)
{
    // No primitives need no indices, even for a fan, where n + 2 would give 2. Three times
    // 0x7fffffff does not fit 32 bits, so the result stays at 0xffffffff instead of wrapping to
    // 0x7ffffffd.
    const struct {
        E_PRIMITIVE_TYPE type;
        u32 primitives;
        u32 indices;
    } cases[] = {
        {EPT_TRIANGLES, 2, 6}, {EPT_TRIANGLE_STRIP, 2, 4}, {EPT_TRIANGLE_FAN, 3, 5}, {EPT_LINES, 3, 6},
        {EPT_LINE_STRIP, 3, 4}, {EPT_LINE_LOOP, 3, 3},     {EPT_POINTS, 5, 5},       {EPT_QUADS, 2, 8},
        {EPT_TRIANGLES, 0, 0},  {EPT_TRIANGLE_FAN, 0, 0},  {EPT_TRIANGLES, 0x7fffffffu, 0xffffffffu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        EXPECT_EQ(c.indices, C2DMeshBuffer::indicesFor(c.type, c.primitives));
    }
}

TEST(C2DMeshBuffer, DrawableOnlyWhenPrimitivesFitItsIndicesAndVertices)
{
    C2DMeshBuffer mesh;
    EXPECT_EQ(EPT_TRIANGLES, mesh.getPrimitiveType());
    EXPECT_EQ(E2DMT_ALPHA_BLENDED, C2DMaterials::typeOf(mesh.getMaterial()));
    EXPECT_TRUE(mesh.isDrawable());

    for (int i = 0; i < 4; ++i)
        mesh.getVertices().push_back(video::S3DVertex());
    const u16 quad[] = {0, 1, 2, 0, 2, 3};
    for (u16 index : quad)
        mesh.getIndices().push_back(index);
    mesh.setPrimitiveCount(2);
    EXPECT_TRUE(mesh.isDrawable());

    mesh.setPrimitiveCount(3); // needs 9 indices
    EXPECT_FALSE(mesh.isDrawable());

    // Stale indices past the used ones do not matter.
    mesh.setPrimitiveCount(1);
    mesh.getIndices()[5] = 40;
    EXPECT_TRUE(mesh.isDrawable());
    // One triangle uses slots 0 to 2, and four vertices allow indices 0 to 3, so 4 is the first
    // bad value.
    mesh.getIndices()[2] = 4;
    EXPECT_FALSE(mesh.isDrawable());
}

} // namespace
} // namespace corvado
