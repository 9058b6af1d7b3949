#pragma once
// An animator's report to its listener (a State): it has finished, or looped.
// A node message (category EEC_NODE). Sent, never posted; main thread. The
// animator is lent.
#include "engine/core/CEventNode.h"

namespace corvado {

class Base;

class CAnimationEvent : public TEventClass<CAnimationEvent, CEventNode, EET_ANIMATION> {
public:
    static const wchar_t* staticClassName() { return L"CAnimationEvent"; }
    CAnimationEvent(Base* animator, s32 reportValue, bool reportFlag)
        : sender(animator), value(reportValue), flag(reportFlag)
    {
    }

    Base* sender;
    s32 value;
    // Set when the animator reports because it looped.
    bool flag;
};

} // namespace corvado
