/*
 * Reads a level's objectives from XML into a list and answers questions by walking it. load comes
 * first, as the other methods work on what it left, an empty list included.
 */
#include "game/model/GObjectiveList.h"

#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "game/model/GUnknownType.h"

namespace quorvane {

using namespace corvado;

GObjectiveList::GObjectiveList() = default;

GObjectiveList::~GObjectiveList() = default;

bool GObjectiveList::load(IXMLReader* reader, const GLevelValueSource& source)
{
    if (!reader)
        return false;
    // Cleared only after the null check, so a call without a reader keeps the earlier objectives.
    objectives.clear();
    CXmlChildWalk children(reader);
    while (children.next()) {
        if (reader->getNodeName() == L"Objective") {
            std::unique_ptr<GObjective> objective(GObjective::create(reader->getAttributeValue(core::stringw(L"Type"))));
            if (objective) {
                objective->read(reader, source);
                objectives.push_back(std::move(objective));
            } else {
                logUnknownType("Unknown objective type, skipped", reader);
            }
        }
        // Runs for known, unknown and foreign children alike, so the walk can go on to the next
        // one.
        if (!skipXmlElement(reader))
            return false;
    }
    return !children.isTruncated();
}

void GObjectiveList::reset()
{
    for (const std::unique_ptr<GObjective>& objective : objectives)
        objective->reset();
}

bool GObjectiveList::hasBoundedTarget() const
{
    for (const std::unique_ptr<GObjective>& objective : objectives)
        if (objective->isTargetBounded())
            return true;
    return false;
}

GObjective* GObjectiveList::getObjective(u32 index) const
{
    // With three objectives, 0 to 2 are valid and 3 already gives null.
    return index < objectives.size() ? objectives[index].get() : nullptr;
}

} // namespace quorvane
