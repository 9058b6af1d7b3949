#pragma once
// The engine's pull reader over one decoded XML document. Wide text holds code
// points. Made by the file system (createXMLReader); the caller drops it.
// Used by one thread, the one that made it.
#include "engine/core/IReferenceCounted.h"

namespace corvado {

enum EXMLNodeType {
    EXN_NONE = 0,
    EXN_ELEMENT = 1,
    EXN_ELEMENT_END = 2,
    EXN_TEXT = 3,
    EXN_COMMENT = 4,
    EXN_CDATA = 5,
    EXN_UNKNOWN = 6,
};

class IXMLReader : public virtual IReferenceCounted {
public:
    // Moves to the next node; false at the end of the text.
    virtual bool read() = 0;
    // A self-closing element: no end node follows it.
    virtual bool isEmptyElement() const = 0;
    virtual EXMLNodeType getNodeType() const = 0;
    virtual const core::stringw& getNodeName() const = 0;
    virtual const core::stringw& getNodeData() const = 0;
    virtual u32 getAttributeCount() const = 0;
    // Out of range or missing: an empty string.
    virtual const core::stringw& getAttributeName(s32 index) const = 0;
    virtual const core::stringw& getAttributeValue(const core::stringw& name) const = 0;
    virtual const core::stringw& getAttributeValue(s32 index) const = 0;
    virtual s32 getAttributeValueAsInt(s32 index, s32 defaultValue = 0) const = 0;
    virtual s32 getAttributeValueAsInt(const core::stringw& name, s32 defaultValue = 0) const = 0;
    virtual f32 getAttributeValueAsFloat(s32 index, f32 defaultValue = 0.f) const = 0;
    virtual f32 getAttributeValueAsFloat(const core::stringw& name, f32 defaultValue = 0.f) const = 0;
};

} // namespace corvado
