#pragma once
// The hints of one tutorial script, in order, read from its "Tutorial"
// element. The tutorial holds it; it holds its hints. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/Types.h"
#include "game/play/GTutorialHint.h"

namespace corvado {
class IXMLReader;
} // namespace corvado

namespace quorvane {

class GTutorialHintList : public virtual corvado::IReferenceCounted {
public:
    GTutorialHintList();
    ~GTutorialHintList() override;

    // Drops the hints held, then reads the script from a fresh reader (or one
    // standing on "Tutorial"). True when its end tag was reached; a script
    // cut short keeps the hints read so far, logged as a warning.
    bool load(corvado::IXMLReader* reader);

    corvado::u32 getHintCount() const { return hints.size(); }
    // Null past the end.
    GTutorialHint* getHint(corvado::u32 index) const { return index < hints.size() ? hints[index].get() : nullptr; }

private:
    corvado::core::array<corvado::CSharedRef<GTutorialHint>> hints;
};

} // namespace quorvane
