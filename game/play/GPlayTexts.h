#pragma once
// The play screen's texts of building types: the dictionary's display name,
// in upper case for the titles, and two-argument dictionary lines. Main
// thread only (the device's dictionary).
#include "engine/core/Types.h"

namespace quorvane {

class GBuildingType;

// The dictionary's text of the type's DisplayName (the name itself without
// a dictionary); empty for null.
corvado::core::stringw displayName(const GBuildingType* type);
corvado::core::stringw upperDisplayName(const GBuildingType* type);
// key's text with its first two "#p" replaced by the arguments in order.
corvado::core::stringw formatText2(const char* key, const corvado::core::stringw& first,
                                   const corvado::core::stringw& second);

} // namespace quorvane
