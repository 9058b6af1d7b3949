#pragma once
// One objective of a level: a goal the level's present state meets or not,
// its text, its progress line and the hint shown while it is the last one
// unmet. Eight kinds, made by GObjective::create from an "Objective"
// element's Type; the configuration's objective list owns them. Main thread.
#include "engine/core/Types.h"

#include <irrlicht/irrString.h>

namespace corvado {
class IXMLReader;
}

namespace quorvane {

class GGameLevelScene;
class GLevelValueSource;

class GObjective {
public:
    // The kind named by type, compared exactly; null for any other text.
    // The caller owns it.
    static GObjective* create(const corvado::core::stringw& type);

    virtual ~GObjective() = default;
    // Forgets what was met before (only the concurrent features latch).
    virtual void reset() {}
    // On the level's present state.
    virtual bool isComplete(const GGameLevelScene& level) = 0;
    // The goal; full asks for the long form where the kind has one.
    virtual corvado::core::stringw getInfoText(bool full) const = 0;
    // Progress, such as "3/5".
    virtual corvado::core::stringw fillPanelLine(const GGameLevelScene& level) const = 0;
    // A dictionary key between percent signs; empty for none.
    virtual corvado::core::stringw getCompletionHint() const { return corvado::core::stringw(); }
    // The attributes of the reader's current "Objective" element; missing
    // ones take their defaults. A target out of range is bounded with a
    // warning that names it after source.
    virtual void read(corvado::IXMLReader* reader, const GLevelValueSource& source) = 0;
    // The target read was out of range and bounded: no level reaches it as
    // written.
    bool isTargetBounded() const { return targetBounded; }

protected:
    // The element's Value as a count (0 to a million) or an amount of money
    // (within maxLevelAmount), bounded as read.
    corvado::s32 readGoalCount(const corvado::IXMLReader* reader, const GLevelValueSource& source);
    corvado::f32 readGoalAmount(const corvado::IXMLReader* reader, const GLevelValueSource& source);

private:
    bool targetBounded = false;
};

} // namespace quorvane
