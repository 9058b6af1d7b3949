#pragma once
// The previous/next button pair of a templated control (a list's or a
// slider's "PrevButton" and "NextButton"): bound among the template root's
// direct children, offered the control's messages, and asked which of them
// sent a click. Holds one reference to each bound button. A member of its
// control; main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/Types.h"

namespace corvado {

class BaseNode;
class CEvent;

class CStepButtons {
public:
    // Binds the root's direct children "PrevButton" and "NextButton"; both
    // unbound without a root.
    void bind(BaseNode* root);

    // Lent; null while unbound.
    BaseNode* getPrev() const { return prev.get(); }
    BaseNode* getNext() const { return next.get(); }

    // The message to the previous button, then to the next; true when one
    // took it. Both are held meanwhile: a handler may rebuild the template.
    bool dispatch(s32 mode, CEvent* msg) const;
    // -1 when sender is the previous button, 1 for the next one, else 0.
    s32 stepOf(const BaseNode* sender) const;

private:
    CSharedRef<BaseNode> prev;
    CSharedRef<BaseNode> next;
};

} // namespace corvado
