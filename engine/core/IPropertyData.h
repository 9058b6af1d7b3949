#pragma once
// A typed value: node properties, states, key frames, settings and profiles
// all hold their attributes as one. Always held through CSharedRef; a value
// belongs to whoever holds references to it. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "engine/core/CXmlChildWalk.h"

namespace corvado {

class IXMLReader;
class IXMLWriter;

// The type ids that getType answers.
enum EPropertyType : s32 {
    EPT_NONE = 0,
    EPT_INT = 1,
    EPT_BOOL = 2,
    EPT_FLOAT = 3,
    EPT_COLOR = 4,
    EPT_COLORF = 5,
    EPT_VECTOR2D = 6,
    EPT_VECTOR3D = 7,
    EPT_RECT = 8,
    EPT_STRING = 9,
    EPT_STRINGW = 10,
    EPT_STRINGW_ARRAY = 11,
    EPT_PROPERTIES = 12,
    EPT_ATLAS_TEXTURE = 13,
    EPT_FONT = 14,
    EPT_SOUND = 15,
};

// How deep bags may nest inside each other in a document that is read or written.
constexpr u32 maxPropertiesDepth = maxXmlNesting;

class IPropertyData : public virtual IReferenceCounted {
public:
    // "none" and "IPropertyData"; the classes answer shared static strings.
    virtual const core::stringw& getTypeName() const;
    virtual const core::stringw& getClassName() const;
    virtual s32 getType() const;
    // True for the own type id and for EPT_NONE.
    virtual bool isKindOf(s32 type) const;
    virtual CSharedRef<IPropertyData> clone() const = 0;
    // toString widened character by character.
    virtual core::stringw toStringW() const;
    virtual core::stringc toString() const = 0;
    virtual void fromString(const core::stringc& text) = 0;
    // The text narrowed character by character, then fromString.
    virtual void fromStringW(const core::stringw& text);
    // Called on the start value: writes the value at t between this and to into
    // out, and reports whether out changed. to and out must be of this value's
    // class; otherwise nothing happens and the result is false. t is not clamped.
    virtual bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const = 0;
    virtual void prepareInterpolation(const IPropertyData* to);
    // Whether other is of this class and holds exactly this value (no
    // tolerance); false where the class cannot tell.
    virtual bool sameValue(const IPropertyData* other) const { return false; }
    // Reads the reader's current element: the attribute "Value" through
    // fromStringW. Values that hold bags consume the element's children; depth
    // is how deep this value sits in nested bags. False: the element was refused.
    virtual bool readXml(IXMLReader* reader, u32 depth = 0);
    // One empty element named after the type, with "Name" and "Value"; no line
    // break follows. False when nothing could be written.
    virtual bool writeXml(IXMLWriter* writer, const core::stringc& name, u32 depth = 0) const;

protected:
    IPropertyData() = default;
    IPropertyData(const IPropertyData&) = default;
};

using CPropertyRef = CSharedRef<IPropertyData>;

// The value as T when it is one (by type id), else null.
template <class T>
T* propertyCast(IPropertyData* value)
{
    return value && value->getType() == T::typeId ? static_cast<T*>(value) : nullptr;
}

template <class T>
const T* propertyCast(const IPropertyData* value)
{
    return value && value->getType() == T::typeId ? static_cast<const T*>(value) : nullptr;
}

template <class T>
T* propertyCast(const CPropertyRef& value)
{
    return propertyCast<T>(value.get());
}

// The held value's text, or the empty text for null.
core::stringc propertyToString(const CPropertyRef& value);
core::stringw propertyToStringW(const CPropertyRef& value);
// The id of the held value's narrow text; the empty name (-1) for null.
CStringId propertyToStringId(const CPropertyRef& value);

} // namespace corvado
