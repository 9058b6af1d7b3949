#pragma once
// How a screen binds and fills its named nodes: the direct child of a name,
// kept (one reference) only when it is of the kind the screen expects, and
// the steps that skip a node the document lacks. Main thread only.
#include "engine/core/BaseNode.h"
#include "engine/core/CSharedRef.h"
#include "engine/widgets/TextNode.h"

namespace quorvane {

template <class Node = corvado::BaseNode>
corvado::CSharedRef<Node> bindChild(const corvado::BaseNode* parent, const char* name)
{
    corvado::BaseNode* found = parent ? parent->findChild(corvado::CStringId(name), 1) : nullptr;
    return corvado::CSharedRef<Node>::share(corvado::nodeCast<Node>(found));
}

inline void setNodeText(corvado::TextNode* node, const corvado::core::stringw& text)
{
    if (node)
        node->setText(text);
}

inline void showNode(corvado::BaseNode* node, bool shown)
{
    if (node)
        node->setVisible(shown);
}

} // namespace quorvane
