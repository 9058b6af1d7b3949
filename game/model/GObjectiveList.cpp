#include "game/model/GObjectiveList.h"

#include "engine/core/CXmlChildWalk.h"

namespace quorvane {

bool GObjectiveList::load(corvado::IXMLReader* reader)
{
    return reader && corvado::skipXmlElement(reader);
}

} // namespace quorvane
