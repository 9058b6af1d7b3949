#pragma once
// The level modifiers of one building type, active feature or shop upgrade, in
// file order. Counted: records share their list with their copies, and whoever
// keeps a list beyond its record's life holds a reference. Main thread.
#include "engine/core/CSharedRef.h"
#include "game/model/GLevelModifier.h"

#include <vector>

namespace corvado {
class IXMLReader;
}

namespace quorvane {

class GLevelConfiguration;

class GLevelModifierList : public virtual corvado::IReferenceCounted {
public:
    GLevelModifierList();
    ~GLevelModifierList() override;
    GLevelModifierList(const GLevelModifierList&) = delete;
    GLevelModifierList& operator=(const GLevelModifierList&) = delete;

    // The reader stands on a "LevelModifiers" element; reads it to its end
    // (nothing more for a self-closing one) and replaces the list with its
    // "Modifier" elements: a known "Type" with its "Value" (float, 0 when
    // missing); unknown types and other elements are passed over silently.
    // False when the input ends before the closing tag: the list is then left
    // as it was and the caller reports the broken document.
    bool load(corvado::IXMLReader* reader);

    // Every modifier, in order, onto the configuration's modifier values.
    void apply(GLevelConfiguration& configuration) const;

    void add(ELevelModifierType type, corvado::f32 value);
    corvado::u32 getCount() const { return static_cast<corvado::u32>(modifiers.size()); }
    // Null past the end.
    const GLevelModifier* getModifier(corvado::u32 index) const;

private:
    std::vector<corvado::CSharedRef<GLevelModifier>> modifiers;
};

} // namespace quorvane
