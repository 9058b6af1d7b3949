/*
 * Builds the per-class property tables, looks entries up by name and unpacks property values into
 * plain types. A class's table is a flat copy of its parent's entries with its own behind them, so
 * a lookup needs just the one table and no walk up the classes. The entries' setters then use the
 * propertyAs functions, which turn a missing or mismatched value into a zero instead of failing.
 */
#include "engine/core/SPropertyDescriptor.h"

#include "engine/core/CPropertyDataBool.h"
#include "engine/core/CPropertyDataColor.h"
#include "engine/core/CPropertyDataFloat.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CPropertyDataString.h"
#include "engine/core/CPropertyDataStringW.h"
#include "engine/core/CPropertyDataVector2d.h"
#include "engine/core/CPropertyDataVector3d.h"

namespace corvado {

const CPropertyTable& emptyPropertyTable()
{
    // Never freed, like the class tables built from it: objects may still be
    // asked for their properties while statics are destroyed at exit.
    static const CPropertyTable& table = *new CPropertyTable();
    return table;
}

// Copies the entries as they are now; anything added to parent later does not reach the result, so
// parent must be complete first.
CPropertyTable appendPropertyTable(const CPropertyTable& parent)
{
    return CPropertyTable(parent);
}

// Each call allocates another table that stays until exit, which is why the result belongs in a
// static. The reference stays valid, and so do pointers to entries, as the table is not changed
// after it is returned.
const CPropertyTable& makePropertyTable(const CPropertyTable& parent, std::initializer_list<SPropertyDescriptor> own,
                                        const CPropertyTable& more)
{
    CPropertyTable& made = *new CPropertyTable(appendPropertyTable(parent));
    made.insert(made.end(), own.begin(), own.end());
    made.insert(made.end(), more.begin(), more.end());
    return made;
}

// Compares the name animators use, not documentName. Parent entries stand first, so one of them is
// found before a class's own entry of the same name. The pointer leads into table and lasts only
// while table is unchanged.
const SPropertyDescriptor* findPropertyDescriptor(const CPropertyTable& table, const core::stringc& name)
{
    for (const SPropertyDescriptor& entry : table) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

bool propertyAsBool(const CPropertyRef& value)
{
    const CPropertyDataBool* typed = propertyCast<CPropertyDataBool>(value);
    return typed ? typed->getValue() : false;
}

// No conversion: a float value of 3 gives 0 here, not 3.
s32 propertyAsInt(const CPropertyRef& value)
{
    const CPropertyDataInt* typed = propertyCast<CPropertyDataInt>(value);
    return typed ? typed->getValue() : 0;
}

f32 propertyAsFloat(const CPropertyRef& value)
{
    const CPropertyDataFloat* typed = propertyCast<CPropertyDataFloat>(value);
    return typed ? typed->getValue() : 0.f;
}

// The fallback has all four channels 0, so it is fully transparent, not opaque black.
video::SColor propertyAsColor(const CPropertyRef& value)
{
    const CPropertyDataColor* typed = propertyCast<CPropertyDataColor>(value);
    return typed ? typed->getValue() : video::SColor(0);
}

core::vector2df propertyAsVector2d(const CPropertyRef& value)
{
    const CPropertyDataVector2d* typed = propertyCast<CPropertyDataVector2d>(value);
    return typed ? typed->getValue() : core::vector2df(0.f, 0.f);
}

core::vector3df propertyAsVector3d(const CPropertyRef& value)
{
    const CPropertyDataVector3d* typed = propertyCast<CPropertyDataVector3d>(value);
    return typed ? typed->getValue() : core::vector3df(0.f, 0.f, 0.f);
}

core::stringc propertyAsText(const CPropertyRef& value)
{
    const CPropertyDataString* typed = propertyCast<CPropertyDataString>(value);
    return typed ? typed->getValue() : core::stringc();
}

// Accepts only the wide string class: a narrow string value gives the empty text, and
// propertyAsText does the same with a wide one.
core::stringw propertyAsWideText(const CPropertyRef& value)
{
    const CPropertyDataStringW* typed = propertyCast<CPropertyDataStringW>(value);
    return typed ? typed->getValue() : core::stringw();
}

// Looks for a narrow string value because names travel as their text; the id is made again from
// that text on each call.
CStringId propertyAsName(const CPropertyRef& value)
{
    const CPropertyDataString* typed = propertyCast<CPropertyDataString>(value);
    return typed ? CStringId(typed->getValue()) : CStringId();
}

} // namespace corvado
