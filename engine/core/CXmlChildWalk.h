#pragma once
// Walks the direct child elements of one XML element: the state and animator
// readers use it so that a self-closing element is read as empty and the
// content of children nobody reads is passed over whole. Lives on the stack
// for one read; main thread.
#include "engine/core/Types.h"

namespace corvado {

class IXMLReader;

class CXmlChildWalk {
public:
    // reader stands on the parent's opening element.
    explicit CXmlChildWalk(IXMLReader* reader);

    // Moves to the next child element; false at the parent's closing tag and
    // at the end of the input. The caller consumes every child it is given up
    // to the child's own end: its reader, or skipXmlElement.
    bool next();
    // The input ended before the parent's closing tag.
    bool isTruncated() const { return truncated; }

private:
    IXMLReader* reader;
    bool done;
    bool truncated;
};

// Passes over the reader's current element and everything inside it, by
// counting (no recursion, so any depth is safe). False when the input ends first.
bool skipXmlElement(IXMLReader* reader);

} // namespace corvado
