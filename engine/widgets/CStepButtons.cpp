/*
 * Finds two named buttons in a control's template, passes messages on to them and turns the sender
 * of a click into a step of -1 or 1.
 */
#include "engine/widgets/CStepButtons.h"

#include "engine/core/BaseNode.h"

namespace corvado {

void CStepButtons::bind(BaseNode* root)
{
    prev = CSharedRef<BaseNode>();
    next = CSharedRef<BaseNode>();
    if (!root)
        return;
    static const CStringId prevName("PrevButton");
    static const CStringId nextName("NextButton");
    prev = CSharedRef<BaseNode>::share(root->findChild(prevName, 1));
    next = CSharedRef<BaseNode>::share(root->findChild(nextName, 1));
}

bool CStepButtons::dispatch(s32 mode, CEvent* msg) const
{
    const CSharedRef<BaseNode> heldPrev = prev;
    const CSharedRef<BaseNode> heldNext = next;
    if (heldPrev && heldPrev->dispatch(mode, msg))
        return true;
    return heldNext && heldNext->dispatch(mode, msg);
}

s32 CStepButtons::stepOf(const BaseNode* sender) const
{
    // The test for a bound button keeps a null sender from matching an unbound one and counting as
    // a step back.
    if (prev && sender == prev.get())
        return -1;
    if (next && sender == next.get())
        return 1;
    return 0;
}

} // namespace corvado
