/*
 * Holds one texture as a property value and, between two textures with numbered names, picks the
 * frame that lies between them. splitFrameName cuts a name into base, number and extension, and
 * loadFrame joins them again around another number. prepareInterpolation fills one slot per step
 * away from this texture's number; interpolate finds the slot by that distance and loads the frame
 * on demand when the slot is absent or null. Preparing is therefore optional, but the slots fit
 * only the pair they were loaded for and must be renewed when either end changes.
 */
#include "engine/core/CPropertyDataAtlasTexture.h"

#include "engine/core/CEngineLog.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace corvado {

namespace {

bool isDigit(c8 c) { return c >= '0' && c <= '9'; }

// The frame numbers of the start and end textures, when both are numbered.
bool frameRange(const SFrameName& from, const SFrameName& to) { return from.frameIndex != -1 && to.frameIndex != -1; }

} // namespace

// For walk0003.png the dot is at 8 and p at 7; first walks back from 8 to 4, which gives "walk", 3
// and ".png". A name without a dot returns empty parts and -1, so it takes no part in frame
// stepping.
SFrameName splitFrameName(const core::stringc& name)
{
    SFrameName parts;
    parts.frameIndex = -1;
    const s32 dot = name.findLast('.');
    // p: the last character before the extension; -1 lies before the start.
    s32 p = -1;
    if (dot > 0) {
        parts.extension = name.subString(static_cast<u32>(dot), static_cast<s32>(name.size()) - dot);
        p = dot - 1;
    } else if (dot == 0) {
        p = 0;
    }
    if (p < 0)
        return parts;
    s32 first = p + 1;
    while (first > 0 && isDigit(name[static_cast<u32>(first - 1)]))
        --first;
    // No digit was found before the extension: walk.png keeps "walk" as its base and -1 as its
    // number.
    if (first > p) {
        parts.baseName = name.subString(0, p + 1);
        return parts;
    }
    // Saturates where the digits would overflow 32 bits.
    s64 number = 0;
    for (s32 i = first; i <= p; ++i) {
        number = number * 10 + (name[static_cast<u32>(i)] - '0');
        // Clamping after each digit also keeps the next multiplication by ten well inside 64 bits,
        // however many digits follow.
        if (number > std::numeric_limits<s32>::max())
            number = std::numeric_limits<s32>::max();
    }
    parts.frameIndex = static_cast<s32>(number);
    parts.baseName = name.subString(0, first);
    return parts;
}

CSharedRef<CPropertyDataAtlasTexture> CPropertyDataAtlasTexture::create(AtlasTexture* texture, IContentResolver* owner)
{
    return CSharedRef<CPropertyDataAtlasTexture>(new CPropertyDataAtlasTexture(texture, owner));
}

CPropertyDataAtlasTexture::CPropertyDataAtlasTexture(IContentResolver* manager) : content(manager), frameSource(nullptr)
{
}

CPropertyDataAtlasTexture::CPropertyDataAtlasTexture(AtlasTexture* texture, IContentResolver* owner)
    : frameSource(nullptr)
{
    content.set(texture, owner);
}

// The frames hold counted references behind plain pointers, which the vector would not release by
// itself.
CPropertyDataAtlasTexture::~CPropertyDataAtlasTexture() { clearFrames(); }

// Leaves the preloaded frames as they are, so prepareInterpolation has to run again before the
// next interpolate between numbered textures.
void CPropertyDataAtlasTexture::setTexture(AtlasTexture* texture, IContentResolver* owner)
{
    content.set(texture, owner);
}

const core::stringw& CPropertyDataAtlasTexture::getTypeName() const
{
    static const core::stringw name(L"atlasTexture");
    return name;
}

const core::stringw& CPropertyDataAtlasTexture::getClassName() const
{
    static const core::stringw name(L"CPropertyDataAtlasTexture");
    return name;
}

bool CPropertyDataAtlasTexture::isKindOf(s32 type) const { return type == typeId || type == EPT_NONE; }

CPropertyRef CPropertyDataAtlasTexture::clone() const
{
    // The constructor taking a texture gets no manager from a null one, so an empty value is
    // copied through the other constructor to keep its manager.
    CPropertyDataAtlasTexture* copy = content.get() ? new CPropertyDataAtlasTexture(content.get(), content.getManager())
                                                    : new CPropertyDataAtlasTexture(content.getManager());
    copy->frames = frames;
    copy->frameSource = frameSource;
    // Both values drop their frames in clearFrames, so the copy needs a reference of its own to
    // each.
    for (const SFrame& frame : frames)
        if (frame.count)
            frame.count->grab();
    return CPropertyRef(copy);
}

core::stringc CPropertyDataAtlasTexture::toString() const { return content.getName(); }

void CPropertyDataAtlasTexture::fromString(const core::stringc& text)
{
    if (!text.empty())
        content.load(text);
}

void CPropertyDataAtlasTexture::clearFrames()
{
    // Through the frames' own counts: the manager may be gone.
    for (const SFrame& frame : frames)
        if (frame.count)
            frame.count->drop();
    frames.clear();
    frameSource = nullptr;
}

AtlasTexture* CPropertyDataAtlasTexture::loadFrame(const SFrameName& name, s64 number) const
{
    c8 digits[24];
    // Pads to at least four digits: 7 becomes 0007, while 12345 stays as it is.
    std::snprintf(digits, sizeof digits, "%04lld", static_cast<long long>(number));
    core::stringc path = name.baseName;
    path += digits;
    path += name.extension;
    return content.getManager()->getAtlasTexture(path, false);
}

void CPropertyDataAtlasTexture::prepareInterpolation(const IPropertyData* to)
{
    const CPropertyDataAtlasTexture* target = propertyCast<CPropertyDataAtlasTexture>(to);
    if (!target || !content.get() || !target->content.get())
        return;
    // Frames of an earlier pair go first, so a pair that is not numbered ends up with no cached
    // frames.
    clearFrames();
    IContentResolver* manager = content.getManager();
    const SFrameName from = splitFrameName(manager->getContentName(content.get()));
    const SFrameName end = splitFrameName(target->content.getManager()->getContentName(target->content.get()));
    if (!frameRange(from, end) || from.frameIndex == end.frameIndex)
        return;
    const s64 a = from.frameIndex;
    const s64 b = end.frameIndex;
    const s64 step = b > a ? 1 : -1;
    // Frame numbers come from file names: a long range is not loaded in advance.
    u64 count = static_cast<u64>((b - a) * step) + 1;
    if (count > maxCachedFrames) {
        CEngineLog::Instance().log("Atlas frame range too long to preload",
                                   manager->getContentName(content.get()).c_str(), ELS_WARNING);
        count = maxCachedFrames;
    }
    frameSource = manager;
    frames.reserve(static_cast<size_t>(count));
    for (u64 k = 0; k < count; ++k) {
        // The load's reference becomes the frame's.
        AtlasTexture* loaded = loadFrame(from, a + static_cast<s64>(k) * step);
        const IReferenceCounted* frameCount = loaded ? manager->getContentCount(loaded) : nullptr;
        // Without its own count the frame could not be released later, so it goes back to the
        // manager at once and its slot stays null.
        if (loaded && !frameCount) {
            manager->dropContent(loaded);
            loaded = nullptr;
        }
        // A missing frame still takes a slot, because interpolate relies on the index being the
        // distance from the first frame.
        frames.push_back(SFrame{loaded, frameCount});
    }
}

bool CPropertyDataAtlasTexture::sameValue(const IPropertyData* other) const
{
    const CPropertyDataAtlasTexture* same = propertyCast<CPropertyDataAtlasTexture>(other);
    return same && same->content.get() == content.get();
}

// Chooses the texture and the manager that knows it first, then stores both in out; the result
// tells whether out's texture changed.
bool CPropertyDataAtlasTexture::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    const CPropertyDataAtlasTexture* target = propertyCast<CPropertyDataAtlasTexture>(to);
    CPropertyDataAtlasTexture* result = propertyCast<CPropertyDataAtlasTexture>(out);
    if (!target || !result)
        return false;

    AtlasTexture* next = content.get();
    IContentResolver* nextOwner = content.getManager();
    AtlasTexture* loaded = nullptr;
    if (t >= 1.f) {
        next = target->content.get();
        nextOwner = target->content.getManager();
    } else if (content.get() && target->content.get()) {
        IContentResolver* manager = content.getManager();
        const SFrameName from = splitFrameName(manager->getContentName(content.get()));
        const SFrameName end = splitFrameName(target->content.getManager()->getContentName(target->content.get()));
        if (frameRange(from, end)) {
            // Clamped to [0, 1): the frame stays between the two ends.
            const f64 progress = t > 0.f ? static_cast<f64>(t) : 0.0;
            const s64 span = static_cast<s64>(end.frameIndex) - from.frameIndex;
            // Truncation rounds toward the starting frame in both directions: from 1 to 9 at 0.5,
            // d is 4 and the frame is 5; from 9 to 1 at 0.3, -2.4 becomes -2 and the frame is 7.
            const s64 d = static_cast<s64>(std::trunc(progress * static_cast<f64>(span)));
            const u64 k = static_cast<u64>(d < 0 ? -d : d);
            if (k < frames.size() && frames[static_cast<size_t>(k)].texture) {
                next = frames[static_cast<size_t>(k)].texture;
                nextOwner = frameSource;
            } else {
                // Reached for distances past the cache and for null slots; a frame that cannot be
                // loaded leaves out without a texture.
                loaded = loadFrame(from, from.frameIndex + d);
                next = loaded;
                nextOwner = manager;
            }
        }
    }

    bool changed = false;
    if (result->content.get() != next) {
        result->content.set(next, nextOwner);
        changed = true;
    }
    // Gives back the load's own reference only after out has grabbed the texture, which might
    // otherwise be released in between.
    if (loaded)
        nextOwner->dropContent(loaded);
    return changed;
}

} // namespace corvado
