#pragma once
// One game node class as the node factory learns it: the class name scene
// documents give, the creator that makes it and the type id its objects
// answer. The application and the intro's first step register their classes
// from tables of rows, in table order. Main thread only.
#include "engine/core/CNodeFactory.h"

#include <vector>

namespace quorvane {

struct GNodeClassRow {
    const wchar_t* className;
    corvado::CNodeFactory::NodeCreator creator;
    corvado::s32 typeId;
};

// The row of a node class with the usual creator (no parent, no manager).
template <class Node>
GNodeClassRow nodeClassRow()
{
    return GNodeClassRow{Node::staticClassName(), &corvado::CNodeFactory::createNodeOf<Node>, Node::typeId};
}

// Every row's creator under its class name, in order; a name the factory knows
// already keeps the creator it has.
inline void registerNodeClassRows(corvado::CNodeFactory& factory, const std::vector<GNodeClassRow>& rows)
{
    for (const GNodeClassRow& row : rows)
        factory.registerNodeCreator(row.className, row.creator);
}

} // namespace quorvane
