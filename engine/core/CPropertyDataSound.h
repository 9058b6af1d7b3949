#pragma once
// A reference to a loaded sound (type 15, "sound"), written to documents as the content's
// name and loaded by name through the content manager. Keeps its sound alive;
// held through CSharedRef. Main thread only.
#include "engine/core/CContentHolder.h"
#include "engine/core/IPropertyData.h"

namespace corvado {

class CPropertyDataSound : public IPropertyData {
public:
    static constexpr s32 typeId = EPT_SOUND;

    // No sound; text read later is loaded through manager (may be null).
    explicit CPropertyDataSound(IContentResolver* manager = nullptr);
    // Holds sound, grabbed through owner, the manager of its key. A null sound
    // gives no manager either.
    CPropertyDataSound(ISound* sound, IContentResolver* owner);

    ISound* getSound() const { return content.get(); }
    IContentResolver* getContentManager() const { return content.getManager(); }
    // Grabs the new sound and drops the old; a non-null sound makes owner the
    // manager, a null one keeps it.
    void setSound(ISound* sound, IContentResolver* owner);

    const core::stringw& getTypeName() const override;
    const core::stringw& getClassName() const override;
    s32 getType() const override { return typeId; }
    bool isKindOf(s32 type) const override;
    CPropertyRef clone() const override;
    // The sound's name relative to the manager's current folder; empty without one.
    core::stringc toString() const override;
    // With a manager: the sound of that name (type "isnd"), resolved against the
    // document being loaded; empty text or a missing sound leaves none.
    void fromString(const core::stringc& text) override;
    // Takes to's sound at t >= 1, this one's before; true when out's changed.
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

private:
    CContentHolder<ISound> content;
};

} // namespace corvado
