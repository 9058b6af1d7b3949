/*
 * Walks the direct children of an XML element over a forward-only reader. Each next call first
 * skips whatever the caller left unread of the current child, then reads on to the next element or
 * to the parent's end. Skipping counts open elements and stops when the input ends or the nesting
 * passes maxXmlNesting; the walk records which of the two ended it.
 */
#include "engine/core/CXmlChildWalk.h"

#include "engine/core/IXMLReader.h"

namespace corvado {

namespace {

enum class ESkip { whole, truncated, tooDeep };

// firstText, when given, takes the first text or CDATA met inside.
ESkip skipContent(IXMLReader* reader, u32 depth, core::stringw* firstText = nullptr)
{
    if (reader->getNodeType() != EXN_ELEMENT || reader->isEmptyElement())
        return ESkip::whole;
    // Elements open from the skipped one inwards.
    u32 open = 1;
    while (reader->read()) {
        const EXMLNodeType type = reader->getNodeType();
        if ((type == EXN_TEXT || type == EXN_CDATA) && firstText) {
            *firstText = reader->getNodeData();
            // Cleared so that later text cannot replace the first: "a<b/>c" gives "a".
            firstText = nullptr;
        } else if (type == EXN_ELEMENT && !reader->isEmptyElement()) {
            // Only elements with content count as a level: at depth == maxXmlNesting an empty
            // child still passes, one with content does not.
            if (depth + open > maxXmlNesting)
                return ESkip::tooDeep;
            ++open;
        } else if (type == EXN_ELEMENT_END && --open == 0) {
            return ESkip::whole;
        }
    }
    return ESkip::truncated;
}

} // namespace

// Only the first element is tested; the reader stays on it even when the name differs.
bool moveToRootElement(IXMLReader* reader, const wchar_t* rootName)
{
    if (!reader)
        return false;
    while (reader->read()) {
        if (reader->getNodeType() == EXN_ELEMENT)
            return reader->getNodeName() == rootName;
    }
    return false;
}

CXmlChildWalk::CXmlChildWalk(IXMLReader* xml, u32 parentDepth, const wchar_t* parentName)
    : reader(xml), depth(parentDepth), closingName(parentName), started(false),
      done(!xml || xml->getNodeType() != EXN_ELEMENT || xml->isEmptyElement()), truncated(false), tooDeep(false)
{
}

bool CXmlChildWalk::stop(bool endOfInput, bool tooDeepContent)
{
    done = true;
    truncated = endOfInput;
    tooDeep = tooDeepContent;
    return false;
}

bool CXmlChildWalk::next()
{
    if (done)
        return false;
    // Before the first call the reader stands on the parent, which must not be skipped. Later, a
    // reader already on the child's closing tag means the caller has consumed it.
    if (started && reader->getNodeType() == EXN_ELEMENT) {
        const ESkip skipped = skipContent(reader, depth + 1);
        if (skipped != ESkip::whole)
            return stop(skipped == ESkip::truncated, skipped == ESkip::tooDeep);
    }
    started = true;
    while (reader->read()) {
        const EXMLNodeType type = reader->getNodeType();
        if (type == EXN_ELEMENT) {
            if (depth + 1 > maxXmlNesting && !reader->isEmptyElement())
                return stop(false, true);
            return true;
        }
        // Children are consumed to their ends, so a closing tag met here is
        // the parent's or a stray one.
        if (type == EXN_ELEMENT_END && (!closingName || reader->getNodeName() == closingName))
            return stop(false, false);
    }
    // The input ended before the parent closed.
    return stop(true, false);
}

bool skipXmlElement(IXMLReader* reader, u32 depth)
{
    return reader && skipContent(reader, depth) == ESkip::whole;
}

// text may already be filled when this returns false, as when the input ends before the closing
// tag.
bool readXmlText(IXMLReader* reader, core::stringw& text, u32 depth)
{
    text = core::stringw();
    return reader && reader->getNodeType() == EXN_ELEMENT && skipContent(reader, depth, &text) == ESkip::whole;
}

} // namespace corvado
