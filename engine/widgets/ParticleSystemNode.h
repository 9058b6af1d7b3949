#pragma once
// Shows the particles of one emitter: a clone of the emitter named by
// "EmitterName" emits into the node's own particle array, and every 30 ms the
// node ages, moves, turns, scales and colours its particles and rebuilds one
// mesh of a textured quad per particle, drawn in node space or, when Global,
// in screen space. A scene node, owned by its parent; main thread only.
#include "engine/core/BaseNode.h"
#include "engine/core/CTimerCallback.h"
#include "engine/platform/particles/CParticleArray.h"

namespace corvado {

class AtlasTexture;
class BaseEmitter;
class C2DMeshBuffer;
class CQuadBatch;

class ParticleSystemNode : public TNodeClass<ParticleSystemNode, BaseNode, ENT_PARTICLE_SYSTEM_NODE>,
                           public CTimerCallback {
public:
    static const wchar_t* staticClassName() { return L"ParticleSystemNode"; }
    // The places of the particle array, fixed when the node is made.
    static constexpr u32 particleCapacity = 500;

    // BaseNode's defaults; no emitter, no texture, Enabled and EmitterEnabled
    // true, Global false; update period 30 ms.
    ParticleSystemNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager);
    // Stops the emitter and takes the particle array from it before it is
    // dropped (a timers manager may still hold it); drops the texture and the mesh.
    ~ParticleSystemNode() override;

    static const CPropertyTable& getClassPropertyTable();
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // ---- Emitter, texture, switches ----------------------------------------

    // Stops and drops the current emitter; then, when the node's content
    // manager has a cached emitter ('pemt') of that name, runs a clone of it
    // into the node's particles (at the node's absolute translation when
    // Global). It starts emitting at the next drawing pass. An unknown name
    // leaves the node without emitter.
    void setEmitterName(const core::stringc& emitterName);
    // The emitter's Name; empty without emitter.
    core::stringc getEmitterName() const;
    // The node's own emitter clone, lent; null without one. Its settings (the
    // rate, PPSRange) may be written directly.
    BaseEmitter* getEmitter() const { return emitter; }

    // Grabs texture and drops the old one. A texture becomes the material's
    // texture and sets the texture coordinates of every quad already in the
    // mesh; null clears the material's texture (nothing is drawn then).
    void setParticleTexture(AtlasTexture* texture);
    AtlasTexture* getParticleTexture() const { return particleTexture; }

    // false takes the update off its timers manager; true puts it on the
    // clock of the node's scene (getStateClock) unless it is there already.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled; }
    // Without emitter only stored. Otherwise, when Global, the emitter moves
    // to the node's absolute translation; true starts it on the scene's clock,
    // false stops it.
    void setEmitterEnabled(bool on);
    bool isEmitterEnabled() const { return emitterEnabled; }
    // Global particles live in screen space and stay where they were born;
    // others move with the node. Stored only: set it before the emitter name.
    void setGlobal(bool on) { global = on; }
    bool isGlobal() const { return global; }

    const CParticleArray& getParticles() const { return particles; }
    // The geometry drawn: 4 vertices and 6 indices per quad, grown to the
    // largest particle count seen and never shrunk.
    const C2DMeshBuffer& getMesh() const { return *mesh; }

    // ---- Node behaviour --------------------------------------------------

    // When Visible: BaseNode's registration, then the update and the emitter
    // join the scene's clock when they are off any (so they start, and start
    // again after they dropped out; a global emitter is placed at the node),
    // then one entry at the node's depth, batch
    // key 0, when there is a texture and at least one particle.
    void registerForRender(RenderList* list) override;
    // Draws through the quad batch of the node's SceneManager (renderWith).
    void render(video::IVideoDriver* driver, const core::recti* clip) override;
    // Flushes batch (may be null) so that the quads queued before are drawn
    // first, then draws the mesh with one call under the screen projection
    // (set here, whatever the driver held before): in node space (the world
    // transform is the node's absolute one at depth 0) or, when Global, in
    // screen space; the world transform is the identity again afterwards.
    void renderWith(video::IVideoDriver* driver, CQuadBatch* batch);
    // Particles are never hit.
    bool isHit(const core::vector3df& point) const override { return false; }
    // The box of the quads written at the last update, placed on the screen
    // (in screen space already when Global).
    bool getDrawnRect(core::rectf& rect) const override;
    // The quads change only in the update and with the texture, both of
    // which mark the node.
    bool isDrawingTracked() const override { return true; }

    // BaseNode's keys, then EmitterName (with an emitter), ParticleTexture
    // (when set), Enabled (when false), EmitterEnabled (when false), Global
    // (when true).
    void getProperties(CProperties* bag) const override;
    // BaseNode's keys, then the present ones of ParticleTexture, Enabled,
    // EmitterEnabled, Global and, last, EmitterName (so that Global is known
    // when the emitter is placed). A value of another type counts as null or false.
    void setProperties(CProperties* bag) override;
    // BaseNode's copy; from another particle system: a clone of its emitter
    // running into this node's particles, its material, texture, switches and
    // Global. Particles are not copied.
    void copyFrom(const BaseNode* source, SceneManager* manager) override;

    // The particle update: ages and moves the particles, removes the dead
    // ones and rebuilds the mesh. False, so that the timers manager drops it,
    // when there is no particle or no texture; registerForRender puts it back.
    bool onTimer(u32 elapsedMs) override;

private:
    // Stops the emitter, takes the particles from it and drops it.
    void releaseEmitter();
    // A clone of prototype running into particles, or null.
    void adoptCloneOf(BaseEmitter* prototype);
    void placeGlobalEmitter();
    // Grows the mesh to count quads; new quads get the frame's corners.
    void reserveQuads(u32 count);
    void writeTextureCoordinates(u32 firstQuad);
    void writeQuads();

    CParticleArray particles;
    C2DMeshBuffer* mesh;            // own reference; its material is the node's
    AtlasTexture* particleTexture;  // one reference
    BaseEmitter* emitter;           // own clone; creation reference
    bool enabled;
    bool emitterEnabled;
    bool global;
    // The quads' box, in node space (screen space when Global).
    core::rectf quadsBox;
};

} // namespace corvado
