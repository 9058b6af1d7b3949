#pragma once
// What the weather and hint particle nodes share: their three properties,
// the particle file they read, the 30 ms particle timer that starts with a
// 500 ms burst when the node is first drawn enabled with a texture, emission
// in steps of 1000 / rate ms, the key-frame timelines of their particles and
// one preallocated mesh of a quad per particle, mapped into screen space on
// the CPU and handed to the quad batch after a flush. Not a node class of its
// own. Owned by its parent; main thread only.
#include "engine/core/BaseNode.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/CTimerCallback.h"
#include "engine/platform/graphics/C2DMeshBuffer.h"
#include "engine/widgets/CAtlasTextureDrawing.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace corvado {
class IXMLReader;
} // namespace corvado

namespace quorvane {

// One key of a timeline: at age T (0 at birth, 1 at death) the value is V.
struct SParticleKey {
    corvado::f32 t;
    corvado::f32 v;
};
using TParticleTimeline = std::vector<SParticleKey>;

// A particle's place on one timeline: its value and the key it heads for.
struct SParticleTrack {
    corvado::f32 value;
    corvado::u32 nextKey;
};

// The first key's value (1 without keys), heading for the second key.
SParticleTrack startTrack(const TParticleTimeline& timeline);
// One update at age: a next key whose T is reached gives its V and the track
// heads for the key after it (one key an update); otherwise the value lies on
// the line through the previous key and the next one (extended backwards
// before the first key's T). Two keys of equal T give the later V.
void advanceTrack(const TParticleTimeline& timeline, corvado::f32 age, SParticleTrack& track);

// A particle's place on a timeline whose value is wanted only when its quad
// is built: the key it heads for, that key's T (infinite past the last key)
// and whether the last update fell between keys. trackValue gives the value
// an SParticleTrack would hold after the same updates, bit for bit, so an
// update is one comparison.
struct SParticleKeyTrack {
    corvado::f32 nextT;
    corvado::u32 nextKey;
    bool between;
};

// At the first key, heading for the second.
SParticleKeyTrack startKeyTrack(const TParticleTimeline& timeline);
// advanceTrack's steps at age, without its value.
inline void advanceKeyTrack(const TParticleTimeline& timeline, corvado::f32 age, SParticleKeyTrack& track)
{
    if (!(track.nextT <= age)) {
        track.between = true;
        return;
    }
    track.between = false;
    ++track.nextKey;
    track.nextT = track.nextKey < timeline.size() ? timeline[track.nextKey].t : HUGE_VALF;
}
// The value at age of a track last advanced at age.
inline corvado::f32 trackValue(const TParticleTimeline& timeline, corvado::f32 age, const SParticleKeyTrack& track)
{
    // Past the last key: the last key's value (the first's, or 1, when
    // there is no second).
    if (track.nextKey >= timeline.size())
        return timeline.empty() ? 1.f : timeline.back().v;
    const SParticleKey& previous = timeline[track.nextKey - 1];
    if (!track.between)
        return previous.v;
    // advanceTrack's line, at the same age.
    const SParticleKey& next = timeline[track.nextKey];
    const corvado::f32 span = next.t - previous.t;
    if (span == 0.f)
        return next.v;
    return previous.v + (next.v - previous.v) * ((age - previous.t) / span);
}


// A lifetime range's draw as an age rate per second; 0 for a lifetime that
// is not above 0 (or not a number): such a particle is dead at birth.
corvado::f32 ageRateOf(const corvado::core::vector2df& lifetimeRange);

class GParticlesNode : public corvado::BaseNode, public corvado::CTimerCallback {
public:
    ~GParticlesNode() override;

    // "ConfigurationFilename", "Enabled", "AtlasTexture" after BaseNode's.
    static const corvado::CPropertyTable& getClassPropertyTable();
    const corvado::CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // Stores path; when the file opens (as a content path of the node's
    // content manager) reads it and, when it was read, drops every particle.
    // A file that does not open changes nothing else and logs nothing.
    void setConfigurationFilename(const corvado::core::stringc& path);
    const corvado::core::stringc& getConfigurationFilename() const { return configurationFilename; }
    // Reads a particle file from its start: its root element's settings
    // replace the node's and the particles are dropped. False for another
    // root or a file that is not read to the end of its root (deeper than
    // the XML nesting cap, truncated): nothing changes (setConfigurationFilename
    // logs it with the file's path).
    bool readConfiguration(corvado::IXMLReader* reader);

    // Emission on or off; particles in flight live out their lives.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled; }
    // Holds texture (null for none) and lets the old one go; its video
    // texture becomes the material's and its frame the quads' coordinates.
    void setAtlasTexture(corvado::AtlasTexture* texture);
    corvado::AtlasTexture* getAtlasTexture() const { return picture.getTexture(); }

    corvado::u32 getCapacity() const { return capacity; }
    virtual corvado::u32 getParticleCount() const = 0;
    // Time not yet turned into particles (or bursts), ms.
    corvado::f32 getEmissionRemainder() const { return emissionRemainder; }
    // The geometry handed to the batch: 4 vertices and 6 indices a
    // particle (rebuilt first when the particles moved since).
    const corvado::C2DMeshBuffer& getMesh() const;

    // When visible: the children's registration; an entry at the node's
    // depth while there are particles to draw with a texture; and, enabled
    // with a texture and not on a clock, an empty start with a 500 ms burst
    // and the timer on the scene's clock.
    void registerForRender(corvado::RenderList* list) override;
    // renderWith the batch of the node's SceneManager.
    void render(corvado::video::IVideoDriver* driver, const corvado::core::recti* clip) override;
    // The quads mapped through the absolute transform, then, after a flush of
    // batch, the mesh: one draw.
    void renderWith(corvado::CQuadBatch* batch);
    bool isHit(const corvado::core::vector3df&) const override { return false; }
    // The box of the quads, placed on the screen.
    bool getDrawnRect(corvado::core::rectf& rect) const override;
    // Each quad's box, placed on the screen: none while nothing is drawn.
    bool getDrawnPieces(std::vector<corvado::core::rectf>& pieces) const override;
    // The particles move only in the timer, which marks the node.
    bool isDrawingTracked() const override { return true; }

    // Without a texture false (the timer leaves). The particles age and
    // move; an enabled node emits for the elapsed time, a disabled one
    // without particles left stops its timer. The frame is marked changed
    // while there are particles to show; their quads are rebuilt when a
    // frame needs them (its drawn rectangle or its drawing).
    bool onTimer(corvado::u32 elapsedMs) override;


protected:
    GParticlesNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager,
                   corvado::u32 particleCapacity, const wchar_t* rootElement);

    // The material of other, before the copy's declared entries (the
    // texture then joins it); no particles.
    void copyMaterialFrom(const GParticlesNode& other);
    // The name of the file's root element.
    const wchar_t* getRootName() const { return rootName; }

    // The root element's children up to its end (the reader stands on it),
    // into a copy of the settings committed only when the walk completes.
    virtual bool readSettings(corvado::IXMLReader* reader) = 0;
    virtual void clearParticles() = 0;
    virtual void updateParticles(corvado::f32 seconds) = 0;
    // Emission for elapsed ms (the steps of stepsDue).
    virtual void emit(corvado::f32 elapsedMs) = 0;
    // writeQuad for each particle, in order.
    virtual void writeQuads() = 0;

    // The whole steps of 1000 / perSecond ms in the remainder grown by
    // elapsedMs, taken off it; none (and no remainder) for a rate not above 0.
    corvado::u32 stepsDue(corvado::f32 elapsedMs, corvado::s32 perSecond);
    // The atlas frame's size in pixels; (0, 0) without a texture.
    corvado::core::vector2df frameSize() const;
    // Quad index around centre (node space): the half sizes turned by the
    // whole degrees of rotation; white at alpha x 255 times the node's colour.
    void writeQuad(corvado::u32 index, const corvado::core::vector2df& centre, corvado::f32 halfWidth,
                   corvado::f32 halfHeight, corvado::f32 rotation, corvado::f32 alpha);

    // A particle file's element: the two numbers of "Value" into range.
    struct SRangeElement {
        const wchar_t* name;
        corvado::core::vector2df* range;
    };
    // A timeline's track by its element name.
    struct STrackElement {
        const wchar_t* name;
        TParticleTimeline* timeline;
    };
    // Reads the child the reader stands on when it is one of ranges (its
    // numbers saturated into the finite floats; NaN is 0), rateName (an int,
    // saturated) or timelineName (each track replaced by its keys up to the
    // track's end; other children passed over). False only for a timeline
    // not read to its end. depth: the child's level
    // (CXmlChildWalk::getChildDepth).
    static bool readElement(corvado::IXMLReader* reader, corvado::u32 depth,
                            std::initializer_list<SRangeElement> ranges, const wchar_t* rateName,
                            corvado::s32& rate, const wchar_t* timelineName,
                            std::initializer_list<STrackElement> tracks);

private:
    void rebuildQuads();
    // The quads rebuilt when the particles or the absolute colour changed
    // since the last rebuild.
    void refreshQuads() const;

    const corvado::u32 capacity;
    const wchar_t* rootName;
    corvado::core::stringc configurationFilename;
    corvado::CAtlasTextureDrawing picture;
    corvado::CSharedRef<corvado::C2DMeshBuffer> mesh;
    // The quads' corners in node space, 4 a particle; mapped into the mesh
    // when drawn.
    std::vector<corvado::core::vector2df> corners;
    // The frame whose coordinates the first preparedVertices vertices hold,
    // with their normals.
    corvado::core::rectf preparedFrame;
    corvado::u32 preparedVertices;
    // Whether the mesh's positions are the corners mapped by the transform
    // entries mappedBy (0, 1, 4, 5, 12, 13), compared bit for bit.
    bool mapped;
    corvado::f32 mappedBy[6];
    corvado::f32 emissionRemainder;
    bool enabled;
    // Whether there are quads to draw.
    bool showing;
    // The particles changed since the quads were built.
    bool quadsStale;
    // The absolute colour the quads were built in.
    corvado::video::SColor quadsColor;
    // The corners' box in node space.
    corvado::core::rectf quadsBox;
    // While the quads are built: the last quad's alpha (0 to 255) and its colour.
    static constexpr corvado::u32 noQuadAlpha = 256;
    corvado::u32 quadAlpha;
    corvado::video::SColor quadColour;
};

} // namespace quorvane
