#pragma once
// The Irrlicht basics the engine speaks in, named once for the whole engine.
// No state; any thread.
#include <irrlicht/irrTypes.h>
#include <irrlicht/irrString.h>
#include <irrlicht/irrArray.h>
#include <irrlicht/vector2d.h>
#include <irrlicht/vector3d.h>
#include <irrlicht/rect.h>
#include <irrlicht/SColor.h>

namespace corvado {

namespace core = irr::core;
namespace video = irr::video;

using irr::c8;
using irr::f32;
using irr::f64;
using irr::s16;
using irr::s32;
using irr::s64;
using irr::u16;
using irr::u32;
using irr::u64;
using irr::u8;

} // namespace corvado
