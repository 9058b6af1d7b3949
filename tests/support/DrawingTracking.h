#pragma once
// What a frame of a scene manager would draw untracked: the entries whose
// node does not track its drawing or tells no drawn rectangle, by class and
// name, so that a test can name the classes that keep frames from being
// skipped or drawn in regions. Header only; main thread.
#include "engine/core/BaseNode.h"
#include "engine/core/RenderList.h"
#include "engine/core/SceneManager.h"

#include <set>
#include <string>

namespace corvado {
namespace test {

inline std::string describeNode(const BaseNode& node)
{
    const core::stringc className(node.getClassName());
    const core::stringc name = node.getName().getString();
    return std::string(className.c_str()) + " \"" + name.c_str() + "\"";
}

// Builds manager's next frame on driver, collects, and drops the frame (the
// last frame drawn stays what it was). Answers the frame's entry count.
inline u32 collectUntrackedEntries(SceneManager& manager, video::IVideoDriver* driver, std::set<std::string>& found)
{
    manager.prepareFrame(driver);
    const RenderList& list = manager.getRenderList();
    for (u32 i = 0; i < list.size(); ++i) {
        const BaseNode& node = *list[i].node;
        core::rectf rect;
        if (!node.isDrawingTracked())
            found.insert(describeNode(node) + " is not tracked");
        else if (!node.getDrawnRect(rect))
            found.insert(describeNode(node) + " tells no drawn rectangle");
    }
    const u32 count = list.size();
    manager.discardFrame();
    return count;
}

} // namespace test
} // namespace corvado
