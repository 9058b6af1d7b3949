#pragma once
// Holds one reference to an object for a scope, so that an object whose last
// other reference goes away during a call (a handler that detaches itself) is
// destroyed only when the call is over. Main thread.
#include "engine/core/IReferenceCounted.h"

namespace corvado {

// An object already inside its destructor (count 0) is not held: a grab would
// lead to a second delete.
class CKeepAlive {
public:
    explicit CKeepAlive(const IReferenceCounted* object)
        : held(object && object->getReferenceCount() > 0 ? object : nullptr)
    {
        if (held)
            held->grab();
    }
    ~CKeepAlive()
    {
        if (held)
            held->drop();
    }
    CKeepAlive(const CKeepAlive&) = delete;
    CKeepAlive& operator=(const CKeepAlive&) = delete;

private:
    const IReferenceCounted* held;
};

} // namespace corvado
