#pragma once
// Shared pieces of the slider, list and edit field tests: their node classes
// registered beside the control classes, key presses and the node messages a
// scene journal holds, narrowed to the ones a test looks at.
#include "ControlsTestSupport.h"

#include "engine/widgets/EditNode.h"
#include "engine/widgets/ListNode.h"
#include "engine/widgets/SliderNode.h"

#include <algorithm>
#include <initializer_list>

namespace corvado {
namespace controls {

inline void registerListClasses()
{
    registerControlClasses();
    CNodeFactory& factory = CNodeFactory::Instance();
    factory.registerNodeClass<SliderNode>();
    factory.registerNodeClass<ListNode>();
    factory.registerNodeClass<EditNode>();
}

// A key press offered to node's own handling; true when consumed.
inline bool pressKey(BaseNode* target, u32 key, wchar_t character = 0)
{
    CSharedRef<CEvent> down(new CEventKeyDown(static_cast<u32>(character), key, false, false));
    return target->handleMessage(down.get());
}

// The journal's message ids that are among wanted, in arrival order.
inline std::vector<s32> messagesAmong(const JournalScene* scene, std::initializer_list<s32> wanted)
{
    std::vector<s32> ids;
    for (const JournalScene::SEntry& entry : scene->journal)
        if (std::find(wanted.begin(), wanted.end(), entry.type) != wanted.end())
            ids.push_back(entry.type);
    return ids;
}

inline std::string floatProperty(const char* key, f32 value)
{
    return std::string("<float Name=\"") + key + "\" Value=\"" + std::to_string(value) + "\"/>";
}

inline std::string boolProperty(const char* key, bool value)
{
    return std::string("<bool Name=\"") + key + "\" Value=\"" + (value ? "true" : "false") + "\"/>";
}

} // namespace controls
} // namespace corvado
