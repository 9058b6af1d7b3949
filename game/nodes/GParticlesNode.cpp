/*
 * Runs the shared part of a particle effect: reading its settings file, timing its emission and
 * turning its particles into one textured mesh. registerForRender starts the effect with a first
 * burst and puts it on the clock; onTimer then ages the particles, emits new ones and marks the
 * quads stale. Drawing and the bounds queries call refreshQuads, which rebuilds the quads through
 * the derived class's writeQuads when they are out of date. Corners are kept in the node's own
 * space, and renderWith maps them to the screen. The track functions at the top animate single
 * values along a timeline.
 */
#include "game/nodes/GParticlesNode.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CProperties.h"
#include "engine/core/CRandom.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/PropertyBinding.h"
#include "engine/core/PropertyDataText.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/platform/graphics/TextureContent.h"
#include "engine/widgets/TexturePixels.h"
#include "game/nodes/GEffectNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace quorvane {

using namespace corvado;

namespace {

// The burst a node starts with, ms.
constexpr f32 startBurstMs = 500.f;

// A number from a particle file within the finite floats; NaN reads as 0.
f32 finiteNumber(f32 value)
{
    // Needs its own test: the comparisons in clamp are false for NaN and would let it through.
    if (std::isnan(value))
        return 0.f;
    return std::clamp(value, -FLT_MAX, FLT_MAX);
}

// Truncated toward zero to whole degrees, reduced modulo 360 first so that a
// huge angle cannot overflow; NaN or infinity turns nothing.
s32 wholeDegrees(f32 angle)
{
    // Converting such a value to an integer has no defined result.
    if (!std::isfinite(angle))
        return 0;
    // Below a turn the remainder is the angle itself.
    if (angle > -360.f && angle < 360.f)
        return static_cast<s32>(angle);
    // fmod keeps the sign: 725.5 gives 5 and -725.5 gives -5.
    return static_cast<s32>(std::fmod(angle, 360.f));
}

// A track element's keys "k" up to its own end, in file order; false when
// the element is not read to its end.
bool readTrack(IXMLReader* reader, u32 depth, TParticleTimeline& timeline)
{
    // Keys are gathered aside and swapped in at the end, so an element that breaks off leaves the
    // timeline as it was. A second element for the same track replaces the first one's keys.
    TParticleTimeline keys;
    // A copy: the reader's name changes as it reads on.
    const core::stringw trackName = reader->getNodeName();
    CXmlChildWalk walk(reader, depth, trackName.c_str());
    while (walk.next()) {
        if (reader->getNodeName() == L"k")
            keys.push_back({finiteNumber(reader->getAttributeValueAsFloat(L"T", 0.f)),
                            finiteNumber(reader->getAttributeValueAsFloat(L"V", 0.f))});
    }
    if (!walk.isComplete())
        return false;
    timeline.swap(keys);
    return true;
}

// Exactly: the coordinates are copied as they are.
bool sameFrame(const core::rectf& a, const core::rectf& b)
{
    return a.UpperLeftCorner.X == b.UpperLeftCorner.X && a.UpperLeftCorner.Y == b.UpperLeftCorner.Y &&
           a.LowerRightCorner.X == b.LowerRightCorner.X && a.LowerRightCorner.Y == b.LowerRightCorner.Y;
}

} // namespace

// Starts a value at its first key, with the second as its target; the caller then passes the
// particle's age to advanceTrack. An empty timeline stands for a constant 1.
SParticleTrack startTrack(const TParticleTimeline& timeline)
{
    return SParticleTrack{timeline.empty() ? 1.f : timeline.front().v, 1u};
}

// Moves a track to the given age, by linear interpolation between the key last passed and the next
// one. With keys (0, 0) and (0.5, 1), an age of 0.25 gives 0.5. Once the last key is passed the
// value stays, which also covers timelines of one key or none.
void advanceTrack(const TParticleTimeline& timeline, f32 age, SParticleTrack& track)
{
    if (track.nextKey >= timeline.size())
        return;
    const SParticleKey& next = timeline[track.nextKey];
    // At most one key is passed in a call, and the value rests on that key for the call. An age
    // that jumps over two keys therefore needs two calls to catch up.
    if (next.t <= age) {
        track.value = next.v;
        ++track.nextKey;
        return;
    }
    // Always a valid index, because startTrack begins at key 1 and the number only grows.
    const SParticleKey& previous = timeline[track.nextKey - 1];
    const f32 span = next.t - previous.t;
    // Two keys with the same time, not yet reached, would otherwise divide by zero.
    if (span == 0.f) {
        track.value = next.v;
        return;
    }
    track.value = previous.v + (next.v - previous.v) * ((age - previous.t) / span);
}

SParticleKeyTrack startKeyTrack(const TParticleTimeline& timeline)
{
    // Without a second key the next time is infinite, so no finite age reaches it.
    return SParticleKeyTrack{timeline.size() > 1 ? timeline[1].t : HUGE_VALF, 1u, false};
}

// Turns a drawn lifetime in ms into the age gained per second, where an age of 1 is a full life:
// 2000 ms gives 0.5.
f32 ageRateOf(const core::vector2df& lifetimeRange)
{
    const f32 lifetime = drawInRange(lifetimeRange);
    // Written as a negation so that NaN also counts as dead. The result 0 is the mark callers can
    // test before adding a particle.
    if (!(lifetime > 0.f))
        return 0.f;
    return 1000.f / lifetime;
}

// Reserves the mesh for the full capacity and fills its index list once. Later changes in the
// number of particles touch the vertices and the primitive count, not the indices.
GParticlesNode::GParticlesNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager,
                               u32 particleCapacity, const wchar_t* rootElement)
    : BaseNode(key, parentNode, manager), capacity(particleCapacity), rootName(rootElement),
      mesh(new C2DMeshBuffer()), corners(4 * particleCapacity), preparedFrame(0.f, 0.f, 0.f, 0.f),
      preparedVertices(0), mapped(false), mappedBy(), emissionRemainder(0.f), enabled(true), showing(false),
      quadsStale(false), quadsColor(0), quadsBox(0.f, 0.f, 0.f, 0.f), quadAlpha(noQuadAlpha), quadColour(0)
{
    setPeriodMs(30);
    mesh->getMaterial() = C2DMaterials::make(E2DMT_ALPHA_BLENDED);
    mesh->setPrimitiveType(irr::scene::EPT_TRIANGLES);
    mesh->getVertices().reallocate(4 * capacity);
    core::array<u16>& indices = mesh->getIndices();
    indices.reallocate(6 * capacity);
    for (u32 quad = 0; quad < capacity; ++quad) {
        // The indices are 16 bits wide, so the capacity may be at most 16384 quads: the last
        // corner is then 4 * 16383 + 3 = 65535.
        const u16 base = static_cast<u16>(4 * quad);
        // Two triangles sharing the diagonal from corner 0 to corner 2: quad 2 gets 8, 9, 10 and
        // 8, 10, 11. writeQuad and the texture coordinates follow the same corner order.
        for (u16 corner : {0, 1, 2, 0, 2, 3})
            indices.push_back(static_cast<u16>(base + corner));
    }
}

GParticlesNode::~GParticlesNode() = default;

const CPropertyTable& GParticlesNode::getClassPropertyTable()
{
    using P = GParticlesNode;
    // Declared here, for every kind: a copy takes them from the same kind
    // only. The file name is copied as it is, not read again.
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        declareProperty<&P::setConfigurationFilename, &P::configurationFilename, SPropertyAnyText>(
            "ConfigurationFilename", {}),
        declareProperty<&P::setEnabled, &P::isEnabled>("Enabled", true),
        CAtlasTextureDrawing::declaredEntry<P>(),
    });
    return table;
}

// ---- File, switches, texture ------------------------------------------------

void GParticlesNode::setConfigurationFilename(const core::stringc& path)
{
    // Kept before anything is loaded, so the name can be read back even when no file system is
    // there or the file fails.
    configurationFilename = path;
    CContentManager* content = CContentManager::fromKey(getContentKey());
    IFileSystem* files = content ? content->getFileSystem() : nullptr;
    if (!files)
        return;
    const core::stringc resolved = content->makePath(path);
    CSharedRef<IXMLReader> reader(files->createXMLReader(resolved));
    // A path that yields no reader is passed over without this message; it is for files that
    // opened but did not parse.
    if (reader && !readConfiguration(reader.get()))
        CEngineLog::Instance().log("Particle file could not be read", resolved.c_str(), ELS_ERROR);
}

bool GParticlesNode::readConfiguration(IXMLReader* reader)
{
    // Nothing below runs until root and settings have both been read, so after a failure the
    // particles in flight and their quads stay.
    if (!moveToRootElement(reader, rootName) || !readSettings(reader))
        return false;
    clearParticles();
    showing = false;
    // The mesh is emptied by hand here, so there is nothing left to rebuild.
    quadsStale = false;
    mesh->getVertices().set_used(0);
    mapped = false;
    mesh->setPrimitiveCount(0);
    markChanged();
    return true;
}

void GParticlesNode::setEnabled(bool on)
{
    if (on != enabled)
        markChanged();
    // Switching off stops new particles but keeps the old ones: onTimer goes on until the last has
    // died. Switching on takes effect at the next timer step, or through registerForRender when
    // the node has left the clock.
    enabled = on;
}

void GParticlesNode::setAtlasTexture(AtlasTexture* texture)
{
    if (texture != picture.getTexture())
        markChanged();
    picture.setTexture(texture);
    const TextureContent* content = picture.getContent();
    mesh->getMaterial().setTexture(0, content ? content->getTexture() : nullptr);
    // Both the quad sizes and the texture coordinates may depend on the frame, so quads on show
    // have to be built again.
    if (showing)
        quadsStale = true;
}

void GParticlesNode::copyMaterialFrom(const GParticlesNode& other)
{
    // Takes the other node's texture along with its material settings; renderWith puts this node's
    // own texture back before it draws.
    mesh->getMaterial() = other.mesh->getMaterial();
}

// ---- Emission and quads -----------------------------------------------------

u32 GParticlesNode::stepsDue(f32 elapsedMs, s32 perSecond)
{
    if (perSecond <= 0) {
        // Dropping the remainder keeps time from before a pause in the rate from counting towards
        // later steps.
        emissionRemainder = 0.f;
        return 0;
    }
    // Whole milliseconds times the rate stay exact: 30 ms at 5000 a second
    // are 150 steps, not 149.999.
    const f64 due = static_cast<f64>(emissionRemainder) + elapsedMs;
    // At 50 a second a step takes 20 ms: 30 ms give one step and leave 10, and the next 30 ms then
    // make 40, two steps with nothing left.
    const f64 steps = std::floor(due * perSecond / 1000.0);
    // Rounding may take the difference slightly below zero; the remainder must not become a debt
    // of time.
    emissionRemainder = static_cast<f32>(std::max(0.0, due - steps * 1000.0 / perSecond));
    // More steps than any array holds are as many as it holds.
    return static_cast<u32>(std::min(steps, 4294967295.0));
}

core::vector2df GParticlesNode::frameSize() const
{
    const AtlasTexture* texture = picture.getTexture();
    const TextureContent* content = picture.getContent();
    if (!texture || !content)
        return core::vector2df(0.f, 0.f);
    // Texture coordinates are fractions of the whole texture: a frame from 0.25 to 0.5 on a
    // texture 1024 wide is 256 wide.
    const core::rectf& uv = texture->getUvRect();
    const core::dimension2du size = getTextureSize(*content);
    return core::vector2df((uv.LowerRightCorner.X - uv.UpperLeftCorner.X) * size.Width,
                           (uv.LowerRightCorner.Y - uv.UpperLeftCorner.Y) * size.Height);
}

void GParticlesNode::writeQuad(u32 index, const core::vector2df& centre, f32 halfWidth, f32 halfHeight,
                               f32 rotation, f32 alpha)
{
    // rotateByDegrees on both corners, its sine and cosine looked up once.
    const s32 turn = wholeDegrees(rotation) % 360;
    const f32 s = sineOfDegrees(turn);
    // The cosine is the sine a quarter turn further on.
    const f32 c = sineOfDegrees(turn + 90);
    // Turning the two upper corners is enough: the lower two are their mirror images through the
    // centre, which is why they are subtracted below.
    core::vector2df turned[2] = {core::vector2df(-halfWidth, -halfHeight), core::vector2df(halfWidth, -halfHeight)};
    for (core::vector2df& v : turned)
        v.set(v.X * c - v.Y * s, v.X * s + v.Y * c);
    core::vector2df* at = &corners[4 * index];
    at[0] = centre + turned[0];
    at[1] = centre + turned[1];
    at[2] = centre - turned[0];
    at[3] = centre - turned[1];

    // NaN becomes fully transparent before the conversion to an integer, which has no defined
    // result for it.
    const f32 scaled = std::isnan(alpha) ? 0.f : std::clamp(alpha, 0.f, 1.f) * 255.f;
    // Rounded half away from zero, as lround: the fraction of a value below
    // 256 is exact.
    const u32 whole = static_cast<u32>(scaled);
    // An alpha of 0.5 scales to 127.5 and rounds up to 128.
    const u32 rounded = whole + (scaled - static_cast<f32>(whole) >= 0.5f ? 1u : 0u);
    // Neighbours mostly share their alpha: the colour of the last one is kept.
    if (rounded != quadAlpha) {
        // The kept colour already includes the node's absolute colour, so it holds within one
        // rebuild; rebuildQuads forgets it before each pass.
        quadAlpha = rounded;
        quadColour = modulateColor(video::SColor(rounded, 255, 255, 255), getAbsoluteColor());
    }
    const video::SColor colour = quadColour;
    // Just the colour goes into the mesh here. Positions wait in corners until renderWith knows
    // the transform.
    video::S3DVertex* vertex = &mesh->getVertices()[4 * index];
    for (u32 c = 0; c < 4; ++c)
        vertex[c].Color = colour;
}

// Builds the quads of all living particles, in an order that matters: the vertex array gets its
// size first, because writeQuads writes into it by index, and the box is taken from the corners
// that writeQuads leaves behind.
void GParticlesNode::rebuildQuads()
{
    const u32 count = getParticleCount();
    core::array<video::S3DVertex>& vertices = mesh->getVertices();
    vertices.set_used(4 * count);
    core::rectf frame(0.f, 0.f, 0.f, 0.f);
    if (const AtlasTexture* texture = picture.getTexture())
        frame = texture->getUvRect();
    // The array keeps its storage when it shrinks: normals and coordinates
    // once written stay until the frame changes.
    if (!sameFrame(frame, preparedFrame)) {
        preparedFrame = frame;
        // A new frame makes the coordinates of all vertices wrong, including those beyond the
        // current count that would come back into use later.
        preparedVertices = 0;
    }
    // After 10 particles 40 vertices are ready; growing to 12 writes vertices 40 to 47, and
    // shrinking writes none.
    if (preparedVertices < vertices.size()) {
        core::vector2df uv[4];
        uv[0].set(frame.UpperLeftCorner.X, frame.UpperLeftCorner.Y);
        uv[1].set(frame.LowerRightCorner.X, frame.UpperLeftCorner.Y);
        uv[2].set(frame.LowerRightCorner.X, frame.LowerRightCorner.Y);
        uv[3].set(frame.UpperLeftCorner.X, frame.LowerRightCorner.Y);
        for (u32 v = preparedVertices; v < vertices.size(); ++v) {
            vertices[v].Normal.set(0.f, 0.f, -1.f);
            // The low two bits give the corner within the quad: vertex 6 is corner 2, the lower
            // right.
            vertices[v].TCoords = uv[v & 3u];
        }
        preparedVertices = vertices.size();
    }
    // The absolute colour may have changed since the last pass, so the first quad has to mix its
    // colour afresh.
    quadAlpha = noQuadAlpha;
    writeQuads();
    // The vertices now lack screen positions for the new corners, so renderWith must map them even
    // under an unchanged transform.
    mapped = false;
    mesh->setPrimitiveCount(2 * count);
    quadsStale = false;
    // Remembered because the tint is baked into the vertices; refreshQuads compares it to notice a
    // change that marked nothing stale.
    quadsColor = getAbsoluteColor();
    quadsBox = core::rectf(0.f, 0.f, 0.f, 0.f);
    if (count > 0) {
        // Begins at a real corner, not at the zero box, which would pull the node's origin into
        // the bounds.
        quadsBox = core::rectf(corners[0], corners[0]);
        for (u32 v = 1; v < 4 * count; ++v)
            quadsBox.addInternalPoint(corners[v]);
    }
}

void GParticlesNode::refreshQuads() const
{
    // The quads are a cache of the particles: building them changes nothing drawn.
    if (quadsStale || quadsColor != getAbsoluteColor())
        const_cast<GParticlesNode*>(this)->rebuildQuads();
}

const C2DMeshBuffer& GParticlesNode::getMesh() const
{
    refreshQuads();
    return *mesh;
}

bool GParticlesNode::getDrawnRect(core::rectf& rect) const
{
    refreshQuads();
    // The box is kept in the node's space and placed on each call, so moving the node needs no
    // rebuild.
    rect = placedRect(getAbsoluteTransform(), quadsBox);
    return true;
}

bool GParticlesNode::getDrawnPieces(std::vector<core::rectf>& pieces) const
{
    refreshQuads();
    // With nothing to draw the answer is still true, with no piece added.
    if (!showing || !picture.getContent())
        return true;
    const core::matrix4& absolute = getAbsoluteTransform();
    const u32 count = getParticleCount();
    for (u32 q = 0; q < count; ++q) {
        const core::vector2df* at = &corners[4 * q];
        core::rectf box(at[0], at[0]);
        for (u32 v = 1; v < 4; ++v)
            box.addInternalPoint(at[v]);
        // One box per particle, so the empty space between scattered particles is not reported as
        // drawn.
        pieces.push_back(placedRect(absolute, box));
    }
    return true;
}

// ---- Timer and drawing ------------------------------------------------------

bool GParticlesNode::onTimer(u32 elapsedMs)
{
    // Without a texture the node leaves the clock; registerForRender can start it again once it
    // has one.
    if (!getAtlasTexture())
        return false;
    // Ageing comes before emission, so new particles are not moved in the step that creates them.
    // Note the units: seconds here, milliseconds for emit.
    updateParticles(elapsedMs * 0.001f);
    bool running = true;
    if (enabled)
        emit(static_cast<f32>(elapsedMs));
    else if (getParticleCount() == 0)
        running = false;
    const bool wasShowing = showing;
    showing = getParticleCount() > 0;
    // The step in which the last particle dies counts too: the node must be redrawn once more for
    // its old picture to vanish.
    if (showing || wasShowing) {
        quadsStale = true;
        markChanged();
    }
    return running;
}

void GParticlesNode::registerForRender(RenderList* list)
{
    if (!isVisible())
        return;
    BaseNode::registerForRender(list);
    // Decided before the start below, so a node that was empty until now is first listed at the
    // next registration.
    if (list && picture.getContent() && showing)
        list->add(this, getAbsoluteDepth(), 0);
    CTimersManager* clock = getStateClock();
    // A start needs emission switched on, a texture, a clock and no manager yet; otherwise the
    // particles in flight are left alone.
    if (!enabled || !getAtlasTexture() || getManager() || !clock)
        return;
    clearParticles();
    emissionRemainder = 0.f;
    // Emits as if 500 ms had passed, so the effect does not begin empty: at 10 steps a second that
    // makes 5 steps at once. The remainder is cleared first, so the burst does not depend on an
    // earlier run.
    emit(startBurstMs);
    showing = getParticleCount() > 0;
    quadsStale = true;
    markChanged();
    clock->add(this);
}

void GParticlesNode::render(video::IVideoDriver* driver, const core::recti*)
{
    renderWith(getNodeQuadBatch(*this, driver));
}

void GParticlesNode::renderWith(CQuadBatch* batch)
{
    if (!batch || !showing || !picture.getContent())
        return;
    // Has to come before the test of mapped, since a rebuild clears that flag.
    refreshQuads();
    // The texture is taken anew: a new video driver makes it again.
    mesh->getMaterial().setTexture(0, picture.getContent()->getTexture());
    const core::matrix4& absolute = getAbsoluteTransform();
    // The six matrix entries that move a flat point: the images of the x and y axes, then the
    // translation. With scale 2 and translation (100, 50), the corner (3, 4) lands at (106, 58).
    const f32 mapping[6] = {absolute[0], absolute[1], absolute[4], absolute[5], absolute[12], absolute[13]};
    // Between timer updates the frames draw the same quads: mapped again only
    // when they or the transform changed.
    if (!mapped || std::memcmp(mapping, mappedBy, sizeof mapping) != 0) {
        core::array<video::S3DVertex>& vertices = mesh->getVertices();
        for (u32 v = 0; v < vertices.size(); ++v) {
            const core::vector2df& p = corners[v];
            vertices[v].Pos.set(mapping[0] * p.X + mapping[2] * p.Y + mapping[4],
                                mapping[1] * p.X + mapping[3] * p.Y + mapping[5], 0.f);
        }
        // Kept as raw bytes for the exact comparison above; a difference that means nothing merely
        // costs one more mapping.
        std::memcpy(mappedBy, mapping, sizeof mapping);
        mapped = true;
    }
    batch->flush();
    batch->addMeshBuffer(mesh.get());
}

// ---- Particle files ---------------------------------------------------------

bool GParticlesNode::readElement(IXMLReader* reader, u32 depth, std::initializer_list<SRangeElement> ranges,
                                 const wchar_t* rateName, s32& rate, const wchar_t* timelineName,
                                 std::initializer_list<STrackElement> tracks)
{
    // Follows the reader, so it has to be compared before the walk below moves on; inside the walk
    // the name is asked for again.
    const core::stringw& name = reader->getNodeName();
    for (const SRangeElement& element : ranges) {
        if (name == element.name) {
            const core::vector2df read = parseVector2d(reader->getAttributeValue(L"Value"));
            // Cleaned of NaN and infinity, so later draws from the range start from finite ends.
            element.range->set(finiteNumber(read.X), finiteNumber(read.Y));
            return true;
        }
    }
    if (name == rateName) {
        // Zero and negative rates are stored as they are; stepsDue treats both as no emission.
        rate = reader->getAttributeValueAsInt(L"Value", 0);
        return true;
    }
    // Other elements are passed over by the caller's walk.
    if (name != timelineName)
        return true;
    CXmlChildWalk walk(reader, depth, timelineName);
    while (walk.next()) {
        for (const STrackElement& track : tracks)
            if (reader->getNodeName() == track.name && !readTrack(reader, walk.getChildDepth(), *track.timeline))
                return false;
    }
    // False when the input ended inside the timeline. Tracks read completely before that have
    // already been replaced.
    return walk.isComplete();
}

} // namespace quorvane
