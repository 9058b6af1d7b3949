#pragma once
// The objectives of a level, owned by its configuration. For now always
// empty: the objectives themselves join it later. Main thread.
#include "engine/core/Types.h"

namespace corvado {
class IXMLReader;
}

namespace quorvane {

class GObjectiveList {
public:
    // The reader stands on an "Objectives" element, which is passed over whole
    // (nothing more for a self-closing one). False when the input ends first.
    bool load(corvado::IXMLReader* reader);

    corvado::u32 getCount() const { return 0; }
};

} // namespace quorvane
