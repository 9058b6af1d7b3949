#pragma once
// A reference to a loaded atlas texture (type 13, "atlasTexture"), written as
// its name. Between numbered frames (walk0001.png to walk0009.png) it steps
// through the frames in between, preloaded by prepareInterpolation. Keeps its
// texture and frames alive; held through CSharedRef. Main thread only.
#include "engine/core/CContentHolder.h"
#include "engine/core/IPropertyData.h"

#include <vector>

namespace corvado {

// The parts of a numbered content name: walk0003.png is "walk", 3 and ".png";
// frameIndex is -1 when no digits end the name before its extension.
struct SFrameName {
    core::stringc baseName;
    s32 frameIndex;
    core::stringc extension;
};
SFrameName splitFrameName(const core::stringc& name);

class CPropertyDataAtlasTexture : public IPropertyData {
public:
    static constexpr s32 typeId = EPT_ATLAS_TEXTURE;
    // The most frames prepareInterpolation keeps; frames further on load on demand.
    static constexpr u32 maxCachedFrames = 1024;

    // A value holding texture (grabbed through owner, the manager of its key).
    static CSharedRef<CPropertyDataAtlasTexture> create(AtlasTexture* texture, IContentResolver* owner);

    // No texture; text read later is loaded through manager (may be null).
    explicit CPropertyDataAtlasTexture(IContentResolver* manager = nullptr);
    // Holds texture, grabbed through owner. A null texture gives no manager.
    CPropertyDataAtlasTexture(AtlasTexture* texture, IContentResolver* owner);
    ~CPropertyDataAtlasTexture() override;

    AtlasTexture* getTexture() const { return content.get(); }
    IContentResolver* getContentManager() const { return content.getManager(); }
    // Grabs the new texture and drops the old; a non-null texture makes owner
    // the manager, a null one keeps it.
    void setTexture(AtlasTexture* texture, IContentResolver* owner);
    // The frames prepareInterpolation loaded, in walking order (null: missing).
    u32 getCachedFrameCount() const { return static_cast<u32>(frames.size()); }
    AtlasTexture* getCachedFrame(u32 index) const { return index < frames.size() ? frames[index].texture : nullptr; }

    const core::stringw& getTypeName() const override;
    const core::stringw& getClassName() const override;
    s32 getType() const override { return typeId; }
    bool isKindOf(s32 type) const override;
    CPropertyRef clone() const override;
    // The texture's name relative to its manager's current folder; empty without one.
    core::stringc toString() const override;
    // With a manager and non-empty text: the texture of that name (type "atex"),
    // resolved against the document being loaded; otherwise nothing changes.
    void fromString(const core::stringc& text) override;
    // t >= 1: to's texture. Before that, between two numbered frames a and b,
    // frame a + trunc(t * (b - a)); otherwise this value's texture.
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;
    // Loads the frames from this texture's number to to's, in walking order.
    void prepareInterpolation(const IPropertyData* to) override;
    // The same texture.
    bool sameValue(const IPropertyData* other) const override;

private:
    // A preloaded frame and its own count (one reference), so that the value
    // can release it after the manager is gone.
    struct SFrame {
        AtlasTexture* texture;
        const IReferenceCounted* count;
    };

    void clearFrames();
    // Frame number of the named texture's sequence, one reference for the caller.
    AtlasTexture* loadFrame(const SFrameName& name, s64 number) const;

    CContentHolder<AtlasTexture> content;
    // Each entry came from frameSource, the manager that knows the frames.
    std::vector<SFrame> frames;
    IContentResolver* frameSource;
};

} // namespace corvado
