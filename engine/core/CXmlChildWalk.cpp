#include "engine/core/CXmlChildWalk.h"

#include "engine/core/IXMLReader.h"

namespace corvado {

CXmlChildWalk::CXmlChildWalk(IXMLReader* xml)
    : reader(xml), done(!xml || xml->getNodeType() != EXN_ELEMENT || xml->isEmptyElement()), truncated(false)
{
}

bool CXmlChildWalk::next()
{
    if (done)
        return false;
    while (reader->read()) {
        const EXMLNodeType type = reader->getNodeType();
        if (type == EXN_ELEMENT)
            return true;
        // Children are consumed to their ends, so the first closing tag met
        // here is the parent's (whatever name a malformed document gives it).
        if (type == EXN_ELEMENT_END) {
            done = true;
            return false;
        }
    }
    done = true;
    truncated = true;
    return false;
}

bool skipXmlElement(IXMLReader* reader)
{
    if (!reader || reader->getNodeType() != EXN_ELEMENT || reader->isEmptyElement())
        return reader != nullptr;
    u32 depth = 1;
    while (reader->read()) {
        const EXMLNodeType type = reader->getNodeType();
        if (type == EXN_ELEMENT && !reader->isEmptyElement())
            ++depth;
        else if (type == EXN_ELEMENT_END && --depth == 0)
            return true;
    }
    return false;
}

} // namespace corvado
