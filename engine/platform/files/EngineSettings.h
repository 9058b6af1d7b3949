#pragma once
// The engine's settings: each key of the device's settings bag with the value
// the bag starts with, in the bag's order. The device fills its bag from this
// table, and a file system without the device's bag answers its values. The
// values are plain ASCII; the bag holds them as wide text.
// A constant table; any thread.
#include "engine/core/Types.h"

namespace corvado {

struct SEngineSetting {
    const c8* key;
    const c8* defaultValue;
};

namespace engineSettings {

// The per-user and common data folders are publisher/title.
inline constexpr SEngineSetting publisherName{"PublisherName", "Durnavel"};
// Also the window's caption.
inline constexpr SEngineSetting titleName{"TitleName", "Corvado2d Title"};
inline constexpr SEngineSetting profilesCryptKey{"ProfilesCryptKey", ""};
// Empty: the game sets its own key at start-up.
inline constexpr SEngineSetting assetsCryptKey{"AssetsCryptKey", ""};
// Mounted by the game, then the archive of the same name with ".qca".
inline constexpr SEngineSetting assetsFolder{"AssetsFolder", "assets"};

inline constexpr SEngineSetting all[] = {publisherName, titleName, profilesCryptKey, assetsCryptKey, assetsFolder};

// The value key starts with; empty for a key not in the table.
const c8* defaultValueOf(const c8* key);

} // namespace engineSettings

} // namespace corvado
