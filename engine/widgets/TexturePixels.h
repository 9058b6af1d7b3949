#pragma once
// What the drawing nodes share: the quad batch they draw into, and what they
// read of a texture content besides its texture (the size its texture
// coordinates refer to, the alpha of one pixel of its picture for per-pixel
// hit tests). Main thread only.
#include "engine/core/Types.h"

namespace irr {
namespace video {
class IVideoDriver;
} // namespace video
} // namespace irr

namespace corvado {

class BaseNode;
class CQuadBatch;
class TextureContent;

// The quad batch of node's SceneManager for driver; null without a manager.
CQuadBatch* getNodeQuadBatch(const BaseNode& node, video::IVideoDriver* driver);

// The texture's size as the video driver made it (it may have enlarged the
// picture); the picture's own size when the texture reports none (the NULL
// driver) or while there is no texture.
core::dimension2du getTextureSize(const TextureContent& content);

// The render-list batch key of nodes drawn with content's texture: entries
// of equal depth and texture then lie next to each other.
u32 spriteBatchKey(const TextureContent& content);

// True when pixel (x, y) lies inside the picture and its alpha is above
// threshold. The pixels come from the cached image of the content's file
// (loaded through the manager of the content's key, then shared), else from
// the texture itself; a picture that cannot be read holds no pixel.
bool isPixelAlphaAbove(const TextureContent& content, s32 x, s32 y, u32 threshold);

// True when every pixel of the picture under uv (texture coordinates, 0 to 1,
// covering every pixel they touch), widened by ring pixels on each side as
// far as the picture goes, has an alpha of 255. The pixels come from the
// cached image of the content's file only: false without one, and for a
// region of no pixel.
bool isRegionOpaque(const TextureContent& content, const core::rectf& uv, u32 ring);

} // namespace corvado
