#pragma once
// The engine's two 2D materials, "alpha-blended" (type 24) and "additive"
// (type 25), as Irrlicht material settings kept beside the driver. Sprites,
// texts, particles and the quad batch start from these. Immutable; any thread.
#include "engine/core/Types.h"

#include <irrlicht/SMaterial.h>

namespace irr {
namespace video {
class ITexture;
}
} // namespace irr

namespace corvado {

// The engine's numbers for its two 2D materials (not Irrlicht material types).
enum E2DMaterialType : s32 {
    E2DMT_ALPHA_BLENDED = 24,
    E2DMT_ADDITIVE = 25,
};

class C2DMaterials {
public:
    // Both are Irrlicht's EMT_ONETEXTURE_BLEND, alpha taken from the vertex
    // colour times the texture, no lighting, no depth test or write, no
    // culling, no mip maps, bilinear filtering, clamped texture coordinates.
    // They differ in the blend factors only: source alpha and one minus
    // source alpha, or source alpha and one.
    static const video::SMaterial& alphaBlended();
    static const video::SMaterial& additive();
    // The alpha-blended material with blending switched off (no alpha
    // source): for quads whose vertex colours and every texel they can sample
    // are fully opaque, on which blending gives the source's own bytes. The
    // software rasteriser then never reads the frame below. Its type is
    // E2DMT_ALPHA_BLENDED.
    static const video::SMaterial& opaque();

    // The material of an engine type: E2DMT_ADDITIVE gives the additive one,
    // every other value the alpha-blended one. The texture goes in layer 0.
    static video::SMaterial make(s32 type, video::ITexture* texture = nullptr);

    // The engine type whose blending a material has (E2DMT_ALPHA_BLENDED or
    // E2DMT_ADDITIVE), or -1 when it blends like neither.
    static s32 typeOf(const video::SMaterial& material);

    // Whether Irrlicht's 2D drawing (draw2DVertexPrimitiveList) renders the
    // material as it is meant: its stock drivers blend 2D geometry with source
    // alpha and one minus source alpha only, so a material of
    // EMT_ONETEXTURE_BLEND with other factors (the additive one) must be drawn
    // as 3D geometry under a screen projection.
    static bool drawsIn2D(const video::SMaterial& material);

    // Irrlicht's a != b, answered without its float-by-float walk through
    // four texture matrices: the same fields, the same rule for layers
    // without a matrix of their own (any matrix equals none), and the same
    // float comparison (0 equals -0, NaN equals nothing).
    static bool differ(const video::SMaterial& a, const video::SMaterial& b);
};

} // namespace corvado
