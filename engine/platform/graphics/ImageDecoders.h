#pragma once
// Bounded decoders for the image formats whose Irrlicht 1.8 loaders trust
// the file (BMP, JPEG, TGA, PCX, Netpbm): every size, offset and run is checked
// against the bytes actually there, so a damaged file gives null, never a
// read or write outside a buffer. Images come out as A8R8G8B8, made by the
// given driver (the image registry's NULL driver). Main thread.
#include "engine/platform/graphics/ImageHeaders.h"

namespace irr {
namespace video {
class IImage;
class IVideoDriver;
} // namespace video
} // namespace irr

namespace corvado {

// Each returns a new image (the caller drops it) or null.
video::IImage* decodeBmp(video::IVideoDriver* driver, const u8* data, u32 size);
video::IImage* decodeJpeg(video::IVideoDriver* driver, const u8* data, u32 size);
// damage: libjpeg's first warning when the image decoded from a damaged or
// cut stream (the part it could not read filled in), else empty.
video::IImage* decodeJpeg(video::IVideoDriver* driver, const u8* data, u32 size, core::stringc& damage);
video::IImage* decodeTga(video::IVideoDriver* driver, const u8* data, u32 size);
video::IImage* decodePcx(video::IVideoDriver* driver, const u8* data, u32 size);
// PBM, PGM and PPM, plain (text) and raw: samples scaled from the file's
// maximum to 0..255, bitmap 1 as black.
video::IImage* decodePnm(video::IVideoDriver* driver, const u8* data, u32 size);

// Whether a Quake 2 WAL file's first picture lies inside the file, with a
// size the decoders allow: Irrlicht's WAL loader is only given files that do.
bool walFitsItsFile(const u8* data, u32 size);

// Content tests on the first bytes (TGA: its version 2 footer).
bool looksLikeBmp(const u8* data, u32 size);
bool looksLikeJpeg(const u8* data, u32 size);
bool looksLikeTga(const u8* data, u32 size);
bool looksLikePcx(const u8* data, u32 size);
bool looksLikePnm(const u8* data, u32 size);

} // namespace corvado
