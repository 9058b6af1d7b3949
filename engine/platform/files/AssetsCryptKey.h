#pragma once
// The asset-archive key this build was configured with (the CMake cache
// variable QUORVANE_ASSETS_CRYPT_KEY). The device hands it
// to its settings as the default of "AssetsCryptKey". Never log it.
#include "engine/core/Types.h"

namespace corvado {

core::stringc getBuiltInAssetsCryptKey();

} // namespace corvado
