#pragma once
// The objectives of a level in file order, owned by its configuration, which
// reads them from its "Objectives" element. Main thread.
#include "game/model/GLevelValueSource.h"
#include "game/model/GObjective.h"

#include <memory>
#include <vector>

namespace corvado {
class IXMLReader;
}

namespace quorvane {

class GObjectiveList {
public:
    GObjectiveList();
    ~GObjectiveList();
    GObjectiveList(const GObjectiveList&) = delete;
    GObjectiveList& operator=(const GObjectiveList&) = delete;

    // The reader stands on an "Objectives" element. The present objectives go;
    // each "Objective" child of a known Type is read and appended, others are
    // passed over. False when the input ends first (what was read stays).
    // Warnings about their values name them after source.
    bool load(corvado::IXMLReader* reader, const GLevelValueSource& source = GLevelValueSource());
    // Every objective's reset.
    void reset();
    // An objective's target was bounded as it was read.
    bool hasBoundedTarget() const;

    corvado::u32 getCount() const { return static_cast<corvado::u32>(objectives.size()); }
    // Lent; null past the end.
    GObjective* getObjective(corvado::u32 index) const;

private:
    std::vector<std::unique_ptr<GObjective>> objectives;
};

} // namespace quorvane
