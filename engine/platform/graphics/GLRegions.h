#pragma once
// The OpenGL side of drawing a frame in regions: which rasteriser the current
// context has, and the scissor that limits drawing and clearing to a region.
// Called on the thread of the current OpenGL context.
#include "engine/core/Types.h"

#include <irrlicht/rect.h>

namespace corvado {

// Whether the current context rasterises in software (Mesa's llvmpipe,
// softpipe or swrast, as GL_RENDERER names it): there drawing costs the
// processor, and nothing paces the frames.
bool isSoftwareRasteriser();
// Limits drawing and clearing to region, in pixels from the top left of a
// target targetHeight pixels high; null lifts the limit.
void setGLScissor(const core::recti* region, u32 targetHeight);
// Reads the back buffer, width x height pixels, into rgb (3 bytes a pixel,
// rows from the top). False when OpenGL reports an error.
bool readGLBackBuffer(u32 width, u32 height, u8* rgb);

} // namespace corvado
