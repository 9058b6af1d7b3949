/*
 * Works out how many indices a primitive type and count consume, and checks the stored indices and
 * vertices against that number. The setters accept anything, so isDrawable is the test to make
 * once a buffer has been filled.
 */
#include "engine/platform/graphics/C2DMeshBuffer.h"

namespace corvado {

C2DMeshBuffer::C2DMeshBuffer()
    : material(C2DMaterials::alphaBlended()), primitiveType(irr::scene::EPT_TRIANGLES), primitiveCount(0)
{
}

u32 C2DMeshBuffer::indicesFor(irr::scene::E_PRIMITIVE_TYPE type, u32 count)
{
    // Without this, strips and fans of no primitives would still ask for one or two indices.
    if (count == 0)
        return 0;
    // 64-bit arithmetic, so that no count wraps around to a small number.
    u64 needed = count;
    switch (type) {
    case irr::scene::EPT_POINTS:
    case irr::scene::EPT_POINT_SPRITES:
    // The closing edge reuses the first index, so a loop takes one index per line.
    case irr::scene::EPT_LINE_LOOP:
    case irr::scene::EPT_POLYGON:
        needed = count;
        break;
    case irr::scene::EPT_LINE_STRIP:
        needed = u64(count) + 1;
        break;
    case irr::scene::EPT_LINES:
        needed = u64(count) * 2;
        break;
    // After the first triangle each one adds a single index: 4 triangles take 6.
    case irr::scene::EPT_TRIANGLE_STRIP:
    case irr::scene::EPT_TRIANGLE_FAN:
        needed = u64(count) + 2;
        break;
    case irr::scene::EPT_TRIANGLES:
        needed = u64(count) * 3;
        break;
    case irr::scene::EPT_QUAD_STRIP:
        needed = u64(count) * 2 + 2;
        break;
    case irr::scene::EPT_QUADS:
        needed = u64(count) * 4;
        break;
    }
    // 0x60000000 triangles need 0x120000000 indices; cut to 32 bits that would pass for
    // 0x20000000, so it is clamped to the maximum.
    return needed > 0xffffffffu ? 0xffffffffu : u32(needed);
}

bool C2DMeshBuffer::isDrawable() const
{
    const u32 used = getUsedIndexCount();
    if (used > indices.size())
        return false;
    // Only used indices are checked: leftovers beyond them may name vertices that are gone.
    const u32 vertexCount = vertices.size();
    for (u32 i = 0; i < used; ++i)
        if (indices[i] >= vertexCount)
            return false;
    return true;
}

} // namespace corvado
