#pragma once
// One way to read an XML element: moveToRootElement finds a document's root,
// CXmlChildWalk walks the direct child elements of one element, so that a
// self-closing element is read as empty, the content of children nobody reads
// is passed over whole and nesting deeper than maxXmlNesting is refused. Lives
// on the stack for one read; main thread.
#include "engine/core/Types.h"

namespace corvado {

class IXMLReader;

// Deepest nesting of elements a reader accepts: a document nested deeper is
// refused (the depth a reader counts from is its own; see CXmlChildWalk).
constexpr u32 maxXmlNesting = 256;

// Moves a fresh reader onto the document's first element. False, without a
// log line, when the document has none or its root is not named rootName.
bool moveToRootElement(IXMLReader* reader, const wchar_t* rootName);

class CXmlChildWalk {
public:
    // reader stands on the parent's opening element, which is depth levels
    // deep (0: the walk counts from the parent's children, which are level 1).
    // closingName: only a closing tag of this name ends the parent, stray ones
    // of other names are passed over; null: the first closing tag met does.
    explicit CXmlChildWalk(IXMLReader* reader, u32 depth = 0, const wchar_t* closingName = nullptr);

    // Moves to the next child element; false at the parent's closing tag, at
    // the end of the input and at content nested deeper than maxXmlNesting. A
    // child the caller did not read (the reader still on its opening element)
    // is passed over first; a child that is read is read up to its own end.
    bool next();
    // The input ended before the parent's closing tag.
    bool isTruncated() const { return truncated; }
    // The walk stopped at content nested deeper than maxXmlNesting.
    bool isTooDeep() const { return tooDeep; }
    // The parent was read to its closing tag.
    bool isComplete() const { return done && !truncated && !tooDeep; }
    // The level of the children handed out: the depth of their own walks.
    u32 getChildDepth() const { return depth + 1; }

private:
    bool stop(bool endOfInput, bool tooDeepContent);

    IXMLReader* reader;
    u32 depth;
    const wchar_t* closingName;
    bool started;
    bool done;
    bool truncated;
    bool tooDeep;
};

// Passes over the reader's current element (depth levels deep, 0 when not
// counted) and everything inside it, by counting (no recursion). False when
// the input ends first or content inside nests deeper than maxXmlNesting.
bool skipXmlElement(IXMLReader* reader, u32 depth = 0);

// The first text (or CDATA) inside the reader's current element, which is
// then passed over as skipXmlElement does; empty when it holds none. False as
// for skipXmlElement, and when the reader is not on an element.
bool readXmlText(IXMLReader* reader, core::stringw& text, u32 depth = 0);

} // namespace corvado
