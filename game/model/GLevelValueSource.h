#pragma once
// Where a level's values were read: the level's name and its document, so
// that a warning about one value names the field, the level and the file.
// A plain value, copied where it is needed; main thread.
#include "engine/core/Types.h"

#include <irrlicht/irrString.h>

namespace quorvane {

class GLevelValueSource {
public:
    GLevelValueSource() = default;
    GLevelValueSource(const corvado::core::stringw& levelName, const corvado::c8* documentName);

    // "<field> in level <name> (<file>)"; a part not known is left out.
    corvado::core::stringc describe(const corvado::core::stringc& field) const;
    // One warning: text, with describe(field) as its hint.
    void warn(const corvado::c8* text, const corvado::core::stringc& field) const;

private:
    corvado::core::stringw level;
    corvado::core::stringc file;
};

} // namespace quorvane
