#pragma once
// The asset-archive key this build of the game was configured with (the CMake
// cache variable QUORVANE_ASSETS_CRYPT_KEY). The start-up hands it to the
// device's assets key setting; the engine knows no key of its own.
// Never log it. A constant; any thread.
#include "engine/core/Types.h"

namespace quorvane {

corvado::core::stringc getBuiltInAssetsCryptKey();

} // namespace quorvane
