#pragma once
// A property that can be read and written by name: animators, SetProps and the
// game address node, state, animator and emitter properties through per-class
// tables of these. Each class builds its table once, on first use, as a copy of
// its parent class's table followed by its own entries (made one line each with
// PropertyBinding.h); the tables live until exit. Built and read on the main
// thread, without locking.
#include "engine/core/IPropertyData.h"

#include <initializer_list>
#include <vector>

namespace corvado {

class IPropertyTableOwner;

struct SPropertyDescriptor {
    // Applies value to owner. A null value or one of another type counts as
    // zero, false, the zero vector or the empty name.
    using Setter = void (*)(IPropertyTableOwner& owner, const CPropertyRef& value);
    // A new value holding owner's current one.
    using Getter = CPropertyRef (*)(const IPropertyTableOwner& owner);

    // A document property's own: a new value of owner's current one, or null
    // while it equals fallback.
    using Saver = CPropertyRef (*)(const IPropertyTableOwner& owner, const CPropertyRef& fallback);
    // Gives target source's value.
    using Copier = void (*)(IPropertyTableOwner& target, const IPropertyTableOwner& source);

    core::stringc name;
    Setter setter;
    Getter getter;
    // Set only by declareField and declareProperty (PropertyBinding.h): the
    // entry is then also read from documents through reader, saved while it
    // differs from fallback and copied from a template of the class
    // ownerType (DeclaredProperties.h).
    Setter reader = nullptr;
    CPropertyRef fallback = CPropertyRef();
    Saver saver = nullptr;
    Copier copier = nullptr;
    s32 ownerType = -1;
    // Saved at its default too.
    bool alwaysSaved = false;
    // The key documents give it, when not name (keyedAs).
    core::stringc documentName = core::stringc();

    const core::stringc& documentKey() const { return documentName.empty() ? name : documentName; }
};

using CPropertyTable = std::vector<SPropertyDescriptor>;

// The table of classes that add no properties: empty.
const CPropertyTable& emptyPropertyTable();

// Every entry of parent, in order, for entries to be appended after them
// (makePropertyTable builds every class's table on it).
CPropertyTable appendPropertyTable(const CPropertyTable& parent);

// A class's table: parent's entries, then own, then more's, in order. Never
// freed: objects may still be addressed by name while statics are destroyed
// at exit. Called once, into the function-local static of getClassPropertyTable.
const CPropertyTable& makePropertyTable(const CPropertyTable& parent, std::initializer_list<SPropertyDescriptor> own,
                                        const CPropertyTable& more = emptyPropertyTable());

// The first entry named name, or null. Linear: tables are short.
const SPropertyDescriptor* findPropertyDescriptor(const CPropertyTable& table, const core::stringc& name);

// What setters take from a value: the value when it is of that type, else the
// zero of the type. No conversion between types.
bool propertyAsBool(const CPropertyRef& value);
s32 propertyAsInt(const CPropertyRef& value);
f32 propertyAsFloat(const CPropertyRef& value);
video::SColor propertyAsColor(const CPropertyRef& value);
core::vector2df propertyAsVector2d(const CPropertyRef& value);
core::vector3df propertyAsVector3d(const CPropertyRef& value);
// The text of a string value; the empty text for anything else.
core::stringc propertyAsText(const CPropertyRef& value);
core::stringw propertyAsWideText(const CPropertyRef& value);
// The interned text of a string value; the empty name for anything else.
CStringId propertyAsName(const CPropertyRef& value);

} // namespace corvado
