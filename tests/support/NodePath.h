#pragma once
// A node's path from its document's root, for test messages: names joined by
// '/', a control's template parts under "[template]", unnamed nodes as "()".
#include "engine/core/BaseNode.h"
#include "engine/core/ControlNode.h"

#include <string>

namespace corvado {
namespace test {

inline std::string nodePath(const BaseNode* node)
{
    std::string path;
    for (const BaseNode* at = node; at && at->getParent(); at = at->getParent()) {
        const ControlNode* control = nodeCast<ControlNode>(at);
        const std::string name = control && control->isInternal() ? std::string("[template]")
                                 : at->getName().isEmpty()       ? std::string("()")
                                                                 : std::string(at->getName().getString().c_str());
        path = path.empty() ? name : name + "/" + path;
    }
    return path;
}

} // namespace test
} // namespace corvado
