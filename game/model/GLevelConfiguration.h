#pragma once
// One level's definition, read from the "LevelConfiguration.xml" of its
// folder. For now the values the screens around a level show: its name and
// description, its number, its time and its two target scores. Counted and
// shared by the level and the screens that show it. Main thread only.
#include "engine/core/IReferenceCounted.h"

namespace quorvane {

class GLevelConfiguration : public virtual corvado::IReferenceCounted {
public:
    corvado::core::stringw name;
    corvado::core::stringw description;
    // The leading integer of the name; -1 until a name is given.
    corvado::s32 levelNumber = -1;
    // Seconds; -1 when none is given.
    corvado::s32 levelTime = -1;
    corvado::s32 score = 0;
    corvado::s32 expertScore = 0;
};

} // namespace quorvane
