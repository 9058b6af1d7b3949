/*
 * Runs a particle effect inside one scene node. The emitter clone and onTimer share one particle
 * array: the clone emits into it, onTimer ages and moves its entries and rewrites the quads from
 * them, and renderWith draws the mesh as the last tick left it. registerForRender ties these
 * together in a visible pass by putting the node and its emitter on the scene's clock and listing
 * the node for drawing. The mesh only grows, so its primitive count tells how many of its quads
 * are live.
 */
#include "engine/widgets/ParticleSystemNode.h"

#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataAtlasTexture.h"
#include "engine/core/CRandom.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/PropertyBinding.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/C2DMeshBuffer.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/platform/graphics/TextureContent.h"
#include "engine/platform/particles/BaseEmitter.h"
#include "engine/widgets/TexturePixels.h"

#include <irrlicht/IVideoDriver.h>

#include <cmath>

namespace corvado {

namespace {

// The resolver that counts texture for a property value: the manager it was
// loaded by, else the node's own; null when neither exists.
IContentResolver* resolverFor(const AtlasTexture* texture, const CContentKey& nodeKey)
{
    if (!texture)
        return nullptr;
    if (CContentManager* owner = CContentManager::fromKey(texture->getContentKey()))
        return owner;
    return nodeKey.manager;
}

// A value holding texture; an empty one when nobody could count it.
CSharedRef<CPropertyDataAtlasTexture> textureValue(AtlasTexture* texture, const CContentKey& nodeKey)
{
    // Without a resolver the value is made empty even for a real texture, which is why
    // getProperties looks into the value before it adds it.
    IContentResolver* owner = resolverFor(texture, nodeKey);
    return CPropertyDataAtlasTexture::create(owner ? texture : nullptr, owner);
}

// The kind is checked before the cast, so an empty value or one of another type comes out as null,
// and the setters then clear the texture.
AtlasTexture* textureOf(const CPropertyRef& value)
{
    const CPropertyDataAtlasTexture* held =
        value && value->isKindOf(EPT_ATLAS_TEXTURE) ? static_cast<const CPropertyDataAtlasTexture*>(value.get())
                                                    : nullptr;
    return held ? held->getTexture() : nullptr;
}

// The "AtlasTexture" entry: the value is counted through the node's manager
// when the texture's own is unknown.
void setTextureProperty(IPropertyTableOwner& owner, const CPropertyRef& value)
{
    static_cast<ParticleSystemNode&>(owner).setParticleTexture(textureOf(value));
}

CPropertyRef getTextureProperty(const IPropertyTableOwner& owner)
{
    const ParticleSystemNode& node = static_cast<const ParticleSystemNode&>(owner);
    return textureValue(node.getParticleTexture(), node.getContentKey());
}

// The drawn angle: truncated toward zero to whole degrees, taken modulo 360
// first so that a huge angle cannot overflow the conversion; NaN or an
// infinite angle draws as 0.
s32 drawnDegrees(f32 angle)
{
    if (!std::isfinite(angle))
        return 0;
    // fmod keeps the sign, and the cast cuts the fraction: 725.9 becomes 5.9 and then 5, -725.9
    // becomes -5.
    return static_cast<s32>(std::fmod(angle, 360.f));
}

// The texture-coordinate corners of a frame: top left, top right, bottom
// right, bottom left.
void frameCorners(const AtlasTexture* texture, core::vector2df (&corners)[4])
{
    // This order must match the corners in writeQuads and the index pattern in reserveQuads, or
    // the picture appears flipped or torn.
    const core::rectf& uv = texture->getUvRect();
    corners[0].set(uv.UpperLeftCorner.X, uv.UpperLeftCorner.Y);
    corners[1].set(uv.LowerRightCorner.X, uv.UpperLeftCorner.Y);
    corners[2].set(uv.LowerRightCorner.X, uv.LowerRightCorner.Y);
    corners[3].set(uv.UpperLeftCorner.X, uv.LowerRightCorner.Y);
}

} // namespace

ParticleSystemNode::ParticleSystemNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), particles(particleCapacity), mesh(new C2DMeshBuffer),
      particleTexture(nullptr), emitter(nullptr), enabled(true), emitterEnabled(true), global(false)
{
    setPeriodMs(30);
    particles.setOwner(this);
    mesh->getMaterial() = C2DMaterials::make(E2DMT_ALPHA_BLENDED);
    mesh->setPrimitiveType(irr::scene::EPT_TRIANGLES);
}

ParticleSystemNode::~ParticleSystemNode()
{
    // The emitter goes first: the particle array is a member and dies after this body, while a
    // timers manager may keep the emitter alive for longer.
    releaseEmitter();
    if (particleTexture)
        particleTexture->drop();
    mesh->drop();
}

const CPropertyTable& ParticleSystemNode::getClassPropertyTable()
{
    using P = ParticleSystemNode;
    // Bound, not declared: a copy takes the emitter, its place and the
    // texture before the switches, and the emitter's name is saved from the
    // emitter, so the class reads, saves and copies them itself.
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        bindProperty<&P::setEmitterName, &P::getEmitterName, SPropertyAnyText>("EmitterName"),
        {"AtlasTexture", &setTextureProperty, &getTextureProperty},
        bindProperty<&P::setEnabled, &P::isEnabled>("Enabled"),
        bindProperty<&P::setEmitterEnabled, &P::isEmitterEnabled>("EmitterEnabled"),
        bindProperty<&P::setGlobal, &P::isGlobal>("Global"),
    });
    return table;
}

// ---- Emitter, texture, switches ---------------------------------------------

void ParticleSystemNode::releaseEmitter()
{
    if (!emitter)
        return;
    // A timers manager may hold the emitter beyond this drop: it must neither
    // run nor reach the particles of this node any more.
    BaseEmitter* old = emitter;
    emitter = nullptr;
    old->stopEmitting();
    old->setParticles(nullptr);
    old->drop();
}

// Overwrites the emitter field without dropping what it held, so callers run releaseEmitter first.
// The clone is only connected to the particles here; setEmitterEnabled or the next
// registerForRender puts it on a clock.
void ParticleSystemNode::adoptCloneOf(BaseEmitter* prototype)
{
    if (!prototype)
        return;
    IContent* made = prototype->clone();
    if (!made)
        return;
    // The type is checked before the static_cast below; a clone of another type is given up by
    // dropping the reference that clone returned.
    if (made->getContentType() != emitterContentType) {
        made->drop();
        return;
    }
    emitter = static_cast<BaseEmitter*>(made);
    emitter->setParticles(&particles);
}

// Elements 12 and 13 of the matrix are its x and y translation. An emitter that is not global is
// left alone, because its particles are in node space and renderWith applies the node's transform
// to them.
void ParticleSystemNode::placeGlobalEmitter()
{
    if (emitter && global) {
        const core::matrix4& absolute = getAbsoluteTransform();
        emitter->setEmitPosition(core::vector2df(absolute[12], absolute[13]));
    }
}

// The old emitter is released before the lookup, so each early return leaves the node without one,
// and setting the same name again replaces the clone with a new one.
void ParticleSystemNode::setEmitterName(const core::stringc& emitterName)
{
    releaseEmitter();
    CContentManager* manager = CContentManager::fromKey(getContentKey());
    if (!manager)
        return;
    IContent* found = manager->findInCache(emitterContentType, CContentKey(manager, emitterName));
    if (!found || found->getContentType() != emitterContentType)
        return;
    adoptCloneOf(static_cast<BaseEmitter*>(found));
    placeGlobalEmitter();
}

core::stringc ParticleSystemNode::getEmitterName() const
{
    return emitter ? emitter->getName() : core::stringc();
}

void ParticleSystemNode::setParticleTexture(AtlasTexture* texture)
{
    // Grabbed before the old one is dropped: when the same texture is set again, dropping first
    // could destroy it if the node held the last reference.
    if (texture)
        texture->grab();
    if (particleTexture)
        particleTexture->drop();
    if (texture != particleTexture)
        markChanged();
    particleTexture = texture;

    video::SMaterial& material = mesh->getMaterial();
    if (!texture) {
        material.setTexture(0, nullptr);
        return;
    }
    material.setTexture(0, texture->getTextureContent() ? texture->getTextureContent()->getTexture() : nullptr);
    // Starts at quad 0 because another atlas frame has other corners; reserveQuads writes only the
    // quads it adds.
    writeTextureCoordinates(0);
}

void ParticleSystemNode::setEnabled(bool on)
{
    enabled = on;
    // Without a scene clock this passes null, and the node stays off until a registerForRender
    // finds a clock.
    setManager(on ? getStateClock() : nullptr);
}

void ParticleSystemNode::setEmitterEnabled(bool on)
{
    emitterEnabled = on;
    if (!emitter)
        return;
    // Placed before the start, so that the first particles of a global emitter are born at the
    // node and not at an earlier position.
    placeGlobalEmitter();
    if (on)
        emitter->setTimersManager(getStateClock());
    else
        emitter->stopEmitting();
}

// ---- Update -----------------------------------------------------------------

bool ParticleSystemNode::onTimer(u32 elapsedMs)
{
    // When the loop below removes the last particle, that tick still runs to its end, setting the
    // primitive count to 0 and emptying the box. Only the tick after it returns false here.
    if (particles.empty() || !particleTexture)
        return false;
    // Live particles move on every tick (new ones mark the frame as they come).
    markChanged();
    placeGlobalEmitter();

    // Velocities and accelerations are per second, while age and lifeTime stay in milliseconds: a
    // 30 ms tick gives dt = 0.03.
    const f32 dt = elapsedMs * 0.001f;
    for (u32 i = 0; i < particles.size();) {
        Particle& p = particles[i];
        p.age += elapsedMs;
        // The end of life is inclusive: with 30 ms ticks a particle of lifeTime 60 that starts at
        // age 0 survives the first tick and is removed in the second.
        if (p.age >= p.lifeTime) {
            // The last particle takes the place and is updated in this pass.
            particles.removeAt(i);
            continue;
        }
        // Velocity is advanced before position, so the new speed already counts in this tick: from
        // rest with ax = 100 and dt = 0.03, vx becomes 3 and x moves by 0.09.
        p.vx += p.ax * dt;
        p.vy += p.ay * dt;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.angularVelocity += p.angularAcceleration * dt;
        p.angle += p.angularVelocity * dt;
        p.scale += p.scaleVelocity * dt;
        // The colour channels drift linearly and are not clamped here; particleColor receives the
        // sums as they are.
        p.r += p.dr * dt;
        p.g += p.dg * dt;
        p.b += p.db * dt;
        p.a += p.da * dt;
        ++i;
    }

    // Must come before writeQuads, which indexes four vertices per particle without checking the
    // size of the array.
    reserveQuads(particles.size());
    mesh->setPrimitiveCount(2 * particles.size());
    writeQuads();
    return true;
}

void ParticleSystemNode::reserveQuads(u32 count)
{
    core::array<video::S3DVertex>& vertices = mesh->getVertices();
    core::array<u16>& indices = mesh->getIndices();
    // The number of quads already present, taken before growing. With 8 vertices and a count of 5
    // it is 2, so 12 vertices are added and only quads 2 to 4 get texture coordinates.
    const u32 firstQuad = vertices.size() / 4;
    if (vertices.size() < 4 * count) {
        const video::S3DVertex blank(0.f, 0.f, 0.f, 0.f, 0.f, -1.f, video::SColor(0), 0.f, 0.f);
        vertices.reallocate(4 * count);
        while (vertices.size() < 4 * count)
            vertices.push_back(blank);
        writeTextureCoordinates(firstQuad);
    }
    if (indices.size() < 6 * count) {
        indices.reallocate(6 * count);
        for (u32 quad = indices.size() / 6; quad < count; ++quad) {
            // Each quad is two triangles sharing the diagonal from corner 0 to corner 2: quad 3
            // has base 12 and the indices 12, 13, 14, 12, 14, 15. The 500 places of the particle
            // array keep the highest index at 1999, well within 16 bits; a much larger capacity
            // would need wider indices.
            const u16 base = static_cast<u16>(4 * quad);
            const u16 corners[] = {0, 1, 2, 0, 2, 3};
            for (u16 corner : corners)
                indices.push_back(static_cast<u16>(base + corner));
        }
    }
}

void ParticleSystemNode::writeTextureCoordinates(u32 firstQuad)
{
    // New quads may keep blank coordinates here, since setParticleTexture writes all of them once
    // a texture arrives.
    if (!particleTexture)
        return;
    core::vector2df corners[4];
    frameCorners(particleTexture, corners);
    core::array<video::S3DVertex>& vertices = mesh->getVertices();
    for (u32 v = 4 * firstQuad; v + 3 < vertices.size(); v += 4)
        for (u32 c = 0; c < 4; ++c)
            vertices[v + c].TCoords = corners[c];
}

// Needs a texture, which onTimer has checked, and a mesh already grown by reserveQuads. The node's
// colour is multiplied into the vertices here, so a change of it reaches the particles with the
// next update.
void ParticleSystemNode::writeQuads()
{
    const core::rectf& uv = particleTexture->getUvRect();
    const TextureContent* content = particleTexture->getTextureContent();
    const core::dimension2du imageSize = content ? content->getImageSize() : core::dimension2du(0, 0);
    // The frame's size in pixels is its share of the image: a frame from 0.25 to 0.5 of an image
    // 256 wide is 64 pixels wide. Without texture content the size is 0 and each quad shrinks to a
    // point.
    const f32 frameWidth = (uv.LowerRightCorner.X - uv.UpperLeftCorner.X) * imageSize.Width;
    const f32 frameHeight = (uv.LowerRightCorner.Y - uv.UpperLeftCorner.Y) * imageSize.Height;
    const video::SColor nodeColor = getAbsoluteColor();

    core::array<video::S3DVertex>& vertices = mesh->getVertices();
    quadsBox = core::rectf(0.f, 0.f, 0.f, 0.f);
    for (u32 i = 0; i < particles.size(); ++i) {
        const Particle& p = particles[i];
        const f32 hw = frameWidth * p.scale * 0.5f;
        const f32 hh = frameHeight * p.scale * 0.5f;
        const s32 degrees = drawnDegrees(p.angle);
        // Only two corners are rotated, as the opposite ones are their negatives around the
        // centre. Unrotated, a 64 by 32 frame at scale 1 has c0 (-32, -16) and c1 (32, -16), so
        // centre - c0 is the bottom right and centre - c1 the bottom left.
        core::vector2df c0(-hw, -hh);
        core::vector2df c1(hw, -hh);
        rotateByDegrees(c0, degrees);
        rotateByDegrees(c1, degrees);
        const video::SColor color = modulateColor(particleColor(p), nodeColor);
        const core::vector2df centre(p.x, p.y);
        const core::vector2df corners[4] = {centre + c0, centre + c1, centre - c0, centre - c1};
        for (u32 c = 0; c < 4; ++c) {
            video::S3DVertex& vertex = vertices[4 * i + c];
            vertex.Pos.X = corners[c].X;
            vertex.Pos.Y = corners[c].Y;
            vertex.Color = color;
            // The box starts from the first real corner; growing it from the zero rectangle would
            // always include the origin. Without particles it stays that zero rectangle.
            if (i == 0 && c == 0)
                quadsBox = core::rectf(corners[c], corners[c]);
            else
                quadsBox.addInternalPoint(corners[c]);
        }
    }
}

bool ParticleSystemNode::getDrawnRect(core::rectf& rect) const
{
    if (global) {
        rect = quadsBox;
        return true;
    }
    rect = placedRect(getAbsoluteTransform(), quadsBox);
    return true;
}

// ---- Node behaviour ---------------------------------------------------------

void ParticleSystemNode::registerForRender(RenderList* list)
{
    if (!isVisible())
        return;
    BaseNode::registerForRender(list);
    // The absolute transform is fresh now: a global emitter emits from where
    // the node is, also when it runs before this node's update in a tick.
    placeGlobalEmitter();
    CTimersManager* clock = getStateClock();
    // With no particle or no texture, onTimer returns false and the node leaves the clock again,
    // so this check adds it anew in later visible passes until there is something to update.
    if (enabled && !getManager() && clock)
        clock->add(this);
    if (emitterEnabled && emitter && !emitter->getManager() && clock)
        emitter->setTimersManager(clock);
    // A node without live particles is still put on the clock above, but gets no entry in the
    // list.
    if (list && particleTexture && particleTexture->getTextureContent() && !particles.empty())
        list->add(this, getAbsoluteDepth(), 0);
}

void ParticleSystemNode::render(video::IVideoDriver* driver, const core::recti* clip)
{
    renderWith(driver, getNodeQuadBatch(*this, driver));
}

void ParticleSystemNode::renderWith(video::IVideoDriver* driver, CQuadBatch* batch)
{
    // Flushed even when nothing is drawn below, so the order of the queued quads does not depend
    // on the state of this node.
    if (batch)
        batch->flush();
    if (!driver || !particleTexture || mesh->getPrimitiveCount() == 0 || !mesh->isDrawable())
        return;

    // A new matrix is the identity, which is what global particles need, as their positions are
    // already in screen space.
    core::matrix4 world;
    if (!global) {
        world = getAbsoluteTransform();
        // The depth has already served to order the node in the render list, so the quads
        // themselves are drawn flat at z = 0.
        world[14] = 0.f;
    }
    // The texture is taken anew: a new video driver makes the texture again.
    video::SMaterial& material = mesh->getMaterial();
    const TextureContent* content = particleTexture->getTextureContent();
    material.setTexture(0, content ? content->getTexture() : nullptr);

    // The mesh is 3D geometry to the driver: it goes under the screen
    // projection whatever drew before (a pass without the batch, or other
    // drawing that changed the driver's transforms).
    CQuadBatch::setScreenTransforms(driver);
    driver->setTransform(video::ETS_WORLD, world);
    driver->setMaterial(material);
    // The vertex count covers the whole grown mesh; the primitive count limits the drawing to the
    // quads written in the last update.
    driver->drawVertexPrimitiveList(mesh->getVertices().const_pointer(), mesh->getVertexCount(),
                                    mesh->getIndices().const_pointer(), mesh->getPrimitiveCount(),
                                    video::EVT_STANDARD, irr::scene::EPT_TRIANGLES, video::EIT_16BIT);
    driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
}

// ---- Properties and copies --------------------------------------------------

void ParticleSystemNode::getProperties(CProperties* bag) const
{
    if (!bag)
        return;
    BaseNode::getProperties(bag);
    if (emitter)
        bag->addString("EmitterName", emitter->getName());
    if (particleTexture) {
        const CSharedRef<CPropertyDataAtlasTexture> value = textureValue(particleTexture, getContentKey());
        if (value->getTexture())
            bag->add("ParticleTexture", value);
    }
    if (!enabled)
        bag->addBool("Enabled", false);
    if (!emitterEnabled)
        bag->addBool("EmitterEnabled", false);
    if (global)
        bag->addBool("Global", true);
}

void ParticleSystemNode::setProperties(CProperties* bag)
{
    if (!bag)
        return;
    BaseNode::setProperties(bag);
    if (bag->contains("ParticleTexture"))
        setParticleTexture(textureOf(bag->get("ParticleTexture")));
    if (bag->contains("Enabled"))
        setEnabled(propertyAsBool(bag->get("Enabled")));
    // Acts on the emitter held so far. A clone made from EmitterName below is not started here but
    // by the next registerForRender, which reads the stored switch.
    if (bag->contains("EmitterEnabled"))
        setEmitterEnabled(propertyAsBool(bag->get("EmitterEnabled")));
    if (bag->contains("Global"))
        global = propertyAsBool(bag->get("Global"));
    if (bag->contains("EmitterName"))
        setEmitterName(propertyToString(bag->get("EmitterName")));
}

void ParticleSystemNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    BaseNode::copyFrom(source, manager);
    const ParticleSystemNode* other = nodeCast<ParticleSystemNode>(source);
    if (!other || other == this)
        return;
    // Released even when the source has no emitter; adoptCloneOf then returns at once and this
    // node ends up without one too.
    releaseEmitter();
    adoptCloneOf(other->emitter);
    // The material is copied before setParticleTexture, which then sets its first texture from the
    // reference this node holds itself.
    mesh->getMaterial() = other->mesh->getMaterial();
    // Global before the emitter switch, which places a global emitter.
    global = other->global;
    setParticleTexture(other->particleTexture);
    setEnabled(other->enabled);
    setEmitterEnabled(other->emitterEnabled);
}

} // namespace corvado
