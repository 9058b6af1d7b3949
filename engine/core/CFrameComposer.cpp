#include "engine/core/CFrameComposer.h"

#include "engine/core/CRefSnapshot.h"
#include "engine/core/IRenderBatch.h"
#include "engine/core/RegionMerge.h"
#include "engine/core/SceneManager.h"

#include <irrlicht/IVideoDriver.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace corvado {

CFrameComposer::CFrameComposer(SceneManager& owner)
    : manager(owner), renderBatch(nullptr), changeMark(true), framePrepared(false), frameTracked(false),
      changesHidden(false), drawnTracked(false), lastDrawnValid(false), nestedVersion(BaseNode::newDrawnVersion()),
      nestedRegionsKnown(false)
{
}

IRenderBatch* CFrameComposer::getRenderBatch(video::IVideoDriver* driver)
{
    if (renderBatch)
        return renderBatch;
    ISceneServices* owner = manager.getServices();
    return owner && driver ? owner->getRenderBatch(driver) : nullptr;
}

void CFrameComposer::raiseChangeMark()
{
    raiseMark(false);
}

void CFrameComposer::raiseNodeChangeMark()
{
    raiseMark(true);
}

void CFrameComposer::raiseMark(bool byNode)
{
    changeMark = true;
    // A nested manager is a node of the outer one, whose frame is set
    // against the last one drawn entry by entry, this one's among them.
    if (manager.getSceneManager())
        manager.markChanged();
    else if (manager.services && byNode)
        manager.services->markSceneNodeChanged();
    else if (manager.services)
        manager.services->markSceneChanged();
}

namespace {

// Beyond the target by more than this, nothing of an entry can show.
constexpr f32 cullMargin = 1.f;

bool isOutside(const core::rectf& rect, const core::dimension2du& target)
{
    const bool finite = std::isfinite(rect.UpperLeftCorner.X) && std::isfinite(rect.UpperLeftCorner.Y) &&
                        std::isfinite(rect.LowerRightCorner.X) && std::isfinite(rect.LowerRightCorner.Y);
    return finite && (rect.LowerRightCorner.X < -cullMargin || rect.LowerRightCorner.Y < -cullMargin ||
                      rect.UpperLeftCorner.X > f32(target.Width) + cullMargin ||
                      rect.UpperLeftCorner.Y > f32(target.Height) + cullMargin);
}

bool contains(const core::rectf& outer, const core::rectf& inner)
{
    return outer.UpperLeftCorner.X <= inner.UpperLeftCorner.X && outer.UpperLeftCorner.Y <= inner.UpperLeftCorner.Y &&
           outer.LowerRightCorner.X >= inner.LowerRightCorner.X && outer.LowerRightCorner.Y >= inner.LowerRightCorner.Y;
}

// What an opaque rectangle hides for sure: a margin inside it goes, where
// rasterising may leave pixels of its edge to what lies below; a side that
// reaches the target's edge hides everything beyond it too.
core::rectf coverOf(const core::rectf& opaque, const core::dimension2du& target)
{
    constexpr f32 margin = 1.f;
    constexpr f32 far = 1e30f;
    const core::vector2df& a = opaque.UpperLeftCorner;
    const core::vector2df& b = opaque.LowerRightCorner;
    return core::rectf(a.X <= 0.f ? -far : a.X + margin, a.Y <= 0.f ? -far : a.Y + margin,
                       b.X >= f32(target.Width) ? far : b.X - margin,
                       b.Y >= f32(target.Height) ? far : b.Y - margin);
}

} // namespace

// The pixels a drawn rectangle may touch: rasterising fills the pixels whose
// centres lie inside, filtering reads texels but writes no pixel beyond the
// geometry; a pixel's margin all round takes up offsets and rounding.
bool CFrameComposer::pixelsOf(const core::rectf& rect, const core::dimension2du& target, core::recti& pixels)
{
    const core::vector2df& a = rect.UpperLeftCorner;
    const core::vector2df& b = rect.LowerRightCorner;
    if (!std::isfinite(a.X) || !std::isfinite(a.Y) || !std::isfinite(b.X) || !std::isfinite(b.Y))
        return false;
    const auto edge = [](f32 value, f32 limit, bool down) {
        // Finite here, so max and min clamp as fmax and fmin would; the
        // floor or ceiling of a value within the target's size, in integers.
        const f32 clamped = std::max(-1.f, std::min(value, limit + 1.f));
        const s32 whole = static_cast<s32>(clamped);
        if (down)
            return whole - (clamped < static_cast<f32>(whole) ? 1 : 0) - 1;
        return whole + (clamped > static_cast<f32>(whole) ? 1 : 0) + 1;
    };
    const f32 w = f32(target.Width);
    const f32 h = f32(target.Height);
    pixels = core::recti(std::max(0, edge(a.X, w, true)), std::max(0, edge(a.Y, h, true)),
                         std::min(s32(target.Width), edge(b.X, w, false)),
                         std::min(s32(target.Height), edge(b.Y, h, false)));
    return true;
}

void CFrameComposer::cullEntries()
{
    // Last to first: what is drawn later covers what came before.
    constexpr u32 maxCovers = 8;
    entryDrawn.assign(renderList.size(), true);
    entryRects.assign(renderList.size(), core::rectf());
    entryHasRect.assign(renderList.size(), false);
    frameCovers.clear();
    frameCoverEntries.clear();
    for (u32 i = renderList.size(); i-- > 0;) {
        const BaseNode* node = renderList[i].node;
        core::rectf rect;
        if (!node->getDrawnRect(rect))
            continue;
        rect.repair();
        entryRects[i] = rect;
        entryHasRect[i] = true;
        if (isOutside(rect, frameTargetSize)) {
            entryDrawn[i] = false;
            continue;
        }
        for (u32 c = 0; c < frameCovers.size() && entryDrawn[i]; ++c) {
            if (contains(frameCovers[c], rect))
                entryDrawn[i] = false;
        }
        // The first entry comes last and hides nothing more of the list,
        // but its cover still spares a region its clear.
        if (!entryDrawn[i] || (i > 0 && frameCovers.size() >= maxCovers) || !node->getOpaqueRect(rect))
            continue;
        frameCovers.push_back(coverOf(rect, frameTargetSize));
        frameCoverEntries.push_back(i);
    }
}

bool CFrameComposer::isRegionCovered(const core::recti& region) const
{
    const core::rectf pixels(f32(region.UpperLeftCorner.X), f32(region.UpperLeftCorner.Y),
                             f32(region.LowerRightCorner.X), f32(region.LowerRightCorner.Y));
    for (const core::rectf& cover : frameCovers) {
        if (contains(cover, pixels))
            return true;
    }
    // An entry whose picture is opaque over the region though not all over.
    for (u32 i = 0; framePrepared && i < renderList.size(); ++i) {
        if (entryDrawn[i] && entryHasRect[i] && contains(coverOf(entryRects[i], frameTargetSize), pixels) &&
            renderList[i].node->paintsOpaquely(pixels))
            return true;
    }
    // A nested manager draws its entries unclipped, in the same pixels.
    for (u32 i = 0; framePrepared && i < renderList.size(); ++i) {
        const CFrameComposer* nested = entryDrawn[i] ? nestedOf(i) : nullptr;
        if (nested && nested->framePrepared && nested->isRegionCovered(region))
            return true;
    }
    return false;
}

namespace {

// The first pixel an edge at t covers: with the 2D drawing's shift of 3/8,
// pixel n takes edges from n - 7/8 to n + 1/8. False where t lies within
// 1/64 of a pixel of such a bound, which rounding in the driver may cross.
bool firstCoveredPixel(f32 t, f32& pixel)
{
    constexpr f32 clearance = 1.f / 64.f;
    const f32 edge = t - 0.125f;
    pixel = std::ceil(edge);
    return std::isfinite(edge) && pixel - edge >= clearance && pixel - edge <= 1.f - clearance;
}

bool sameWholePixel(f32 now, f32 before)
{
    f32 a, b;
    return firstCoveredPixel(now, a) && firstCoveredPixel(before, b) && a == b;
}

} // namespace

bool CFrameComposer::sameDrawing(const SDrawnEntry& now, const SDrawnEntry& before)
{
    if (now.node != before.node || now.version != before.version || now.color != before.color ||
        now.batchKey != before.batchKey)
        return false;
    if (std::memcmp(now.transform, before.transform, sizeof now.transform) == 0)
        return true;
    // Moved less than makes a texel drawn one per pixel change its pixel; a
    // new depth alone draws the same where the entries keep their order,
    // which the frames' comparisons check entry by entry.
    return now.wholeTexels && before.wholeTexels &&
           std::memcmp(now.transform, before.transform, 4 * sizeof(f32)) == 0 &&
           sameWholePixel(now.transform[4], before.transform[4]) &&
           sameWholePixel(now.transform[5], before.transform[5]);
}

bool CFrameComposer::prepareFrame(video::IVideoDriver* driver)
{
    return buildFrame(driver, true, layeredFrames);
}

bool CFrameComposer::buildFrame(video::IVideoDriver* driver, bool compare, bool piecesWanted)
{
    discardFrame();
    if (!driver)
        return false;
    ++builtFrames;
    // Cleared first: what the drawing itself changes shows in the next frame.
    changeMark = false;
    manager.refreshAbsoluteValues();
    const CRefSnapshot<BaseNode> held(manager.getChildren());
    for (u32 i = 0; i < held.size(); ++i) {
        if (held[i] && held[i]->getParent() == &manager)
            held[i]->registerForRender(&renderList);
    }
    if (manager.sortRenderList)
        renderList.sort();

    framePrepared = true;
    frameTracked = true;
    frameTargetSize = driver->getCurrentRenderTargetSize();
    prepareNestedFrames(driver, compare, piecesWanted);
    cullEntries();
    for (u32 i = 0; i < renderList.size(); ++i) {
        if (!entryDrawn[i])
            continue;
        const RenderEntry& entry = renderList[i];
        if (!entry.node->isDrawingTracked())
            frameTracked = false;
        const core::matrix4& m = entry.node->getAbsoluteTransform();
        const CFrameComposer* nested = nestedOf(i);
        SDrawnEntry drawn{entry.node,
                          nested ? nested->nestedVersion : entry.node->getDrawnVersion(),
                          {m[0], m[1], m[4], m[5], m[12], m[13], m[14]},
                          entry.node->getAbsoluteColor().color,
                          entry.batchKey,
                          !nested && entry.node->drawsTexelsOnePerPixel(),
                          core::recti(),
                          false};
        drawn.hasPixels = entryHasRect[i] && pixelsOf(entryRects[i], frameTargetSize, drawn.pixels);
        frameEntries.push_back(drawn);
    }
    if (piecesWanted)
        findPiecesEntry();
    findBackdrop();
    changedEntryCount = static_cast<u32>(frameEntries.size());
    if (!compare || !frameTracked || !lastDrawnValid || frameTargetSize != drawnTargetSize)
        return false;
    bool same = frameEntries.size() == drawnEntries.size();
    for (u32 i = 0; same && i < frameEntries.size(); ++i)
        same = sameDrawing(frameEntries[i], drawnEntries[i]);
    if (!same)
        findChangedRegions();
    else
        changedEntryCount = 0;
    return same;
}

namespace {

size_t slotOf(const BaseNode* node, size_t mask)
{
    u64 h = u64(reinterpret_cast<uintptr_t>(node)) * 0x9E3779B97F4A7C15ull;
    return size_t(h >> 32) & mask;
}

} // namespace

bool CFrameComposer::indexDrawnEntries()
{
    if (drawnIndexFrame == committedFrames)
        return drawnIndexUsable;
    drawnIndexFrame = committedFrames;
    drawnIndexUsable = false;
    // At most half full; the storage only grows.
    size_t size = 16;
    while (size < 2 * drawnEntries.size())
        size *= 2;
    drawnSlots.assign(size, SDrawnSlot{nullptr, 0});
    const size_t mask = size - 1;
    for (u32 i = 0; i < drawnEntries.size(); ++i) {
        if (!drawnEntries[i].hasPixels)
            return false;
        const BaseNode* node = drawnEntries[i].node;
        size_t at = slotOf(node, mask);
        for (; drawnSlots[at].node; at = (at + 1) & mask) {
            if (drawnSlots[at].node == node)
                return false;
        }
        drawnSlots[at] = SDrawnSlot{node, i};
    }
    drawnIndexUsable = true;
    return true;
}

s32 CFrameComposer::findDrawn(const BaseNode* node) const
{
    const size_t mask = drawnSlots.size() - 1;
    for (size_t at = slotOf(node, mask); drawnSlots[at].node; at = (at + 1) & mask) {
        if (drawnSlots[at].node == node)
            return s32(drawnSlots[at].entry);
    }
    return -1;
}

void CFrameComposer::findChangedRegions()
{
    const bool known = collectChangedRegions();
    if (!known)
        layerKnown = false;
    if (!manager.getSceneManager())
        findLayerRegions();
    if (!known) {
        changedRegions.clear();
        return;
    }
    // What changed lies off the target or is hidden: the picture is the last one.
    changesHidden = changedRegions.empty();
    mergeRegions(changedRegions, maxChangedRegions, regionJoinGap, 0, true);
    // Each region is drawn over what lies under it once: no pixel in two.
    separateRegions(changedRegions);
    s64 area = 0;
    for (const core::recti& region : changedRegions)
        area += areaOf(region);
    if (area * 3 > s64(frameTargetSize.Width) * frameTargetSize.Height)
        changedRegions.clear();
}

bool CFrameComposer::collectChangedRegions()
{
    changedBelow.clear();
    changedAbove.clear();
    piecesChanged = false;
    layerKnown = frameSplit >= 0 && drawnSplit >= 0 && frameScatter == drawnScatter &&
                 frameEntries[u32(frameSplit)].node == drawnEntries[u32(drawnSplit)].node;
    if (!drawnTracked)
        return false;
    if (!indexDrawnEntries())
        return false;
    drawnShared.assign(drawnEntries.size(), false);
    s64 lastShared = -1;
    u32 anew = 0;
    for (u32 d = 0; d < frameEntries.size(); ++d) {
        const SDrawnEntry& now = frameEntries[d];
        if (!now.hasPixels)
            return false;
        const s32 found = findDrawn(now.node);
        if (layerKnown && s32(d) == frameSplit)
            sortSplitChange(found);
        if (found >= 0 && sameDrawing(now, drawnEntries[u32(found)])) {
            // Shared entries out of their old order change what lies over what.
            if (found <= lastShared)
                return false;
            lastShared = found;
            drawnShared[u32(found)] = true;
            keepLayerSide(s32(d), found);
        } else if (found >= 0 && changedWithin(now, drawnEntries[u32(found)])) {
            // A nested manager in the same place: where its own frame changed.
            if (found <= lastShared)
                return false;
            lastShared = found;
            drawnShared[u32(found)] = true;
            keepLayerSide(s32(d), found);
            const CFrameComposer* nested = &frameOf(now.node);
            changedRegions.insert(changedRegions.end(), nested->changedRegions.begin(),
                                  nested->changedRegions.end());
            for (const core::recti& region : nested->changedRegions)
                sortChangeByLayer(s32(d), frameSplit, region);
            anew += nested->changedEntryCount;
        } else if (!isEmptyRect(now.pixels)) {
            changedRegions.push_back(now.pixels);
            sortChangeByLayer(s32(d), frameSplit, now.pixels);
            ++anew;
        }
    }
    changedEntryCount = anew;
    for (u32 i = 0; i < drawnEntries.size(); ++i) {
        if (!drawnShared[i] && !isEmptyRect(drawnEntries[i].pixels)) {
            changedRegions.push_back(drawnEntries[i].pixels);
            sortChangeByLayer(s32(i), drawnSplit, drawnEntries[i].pixels);
        }
    }
    return true;
}

void CFrameComposer::findBackdrop()
{
    frameBackdrop = false;
    for (u32 i = 0; i < renderList.size(); ++i) {
        if (!entryDrawn[i])
            continue;
        // The first entry drawn, or nothing.
        if (const CFrameComposer* nested = nestedOf(i)) {
            frameBackdrop = nested->framePrepared && nested->frameBackdrop && nested->frameTargetSize == frameTargetSize;
            return;
        }
        // Any change of an entry this large draws the frame whole; scattered
        // pieces move in frames drawn in layers.
        const SDrawnEntry& first = frameEntries.front();
        frameBackdrop = first.hasPixels && first.node != frameScatter &&
                        2 * areaOf(first.pixels) >= s64(frameTargetSize.Width) * frameTargetSize.Height;
        return;
    }
}

const CFrameComposer::SDrawnEntry* CFrameComposer::backdropEntry() const
{
    if (!framePrepared || !frameBackdrop || frameEntries.empty())
        return nullptr;
    const SDrawnEntry& first = frameEntries.front();
    if (first.node->isKindOf(ENT_SCENE_MANAGER) && first.node != &manager)
        return frameOf(first.node).backdropEntry();
    return &first;
}

void CFrameComposer::renderBackdrop(video::IVideoDriver* driver)
{
    if (hasBackdrop())
        drawEntries(driver, nullptr, EL_ALL, EB_ONLY);
}

void CFrameComposer::noteBackdropCopied()
{
    const SDrawnEntry* backdrop = backdropEntry();
    copiedBackdrop = backdrop ? *backdrop : SDrawnEntry{};
    copiedBackdropSize = frameTargetSize;
}

bool CFrameComposer::isBackdropCopied() const
{
    const SDrawnEntry* backdrop = backdropEntry();
    return backdrop && copiedBackdrop.node && copiedBackdropSize == frameTargetSize &&
           sameDrawing(*backdrop, copiedBackdrop);
}

bool CFrameComposer::changedWithin(const SDrawnEntry& now, const SDrawnEntry& before)
{
    if (!now.node->isKindOf(ENT_SCENE_MANAGER))
        return false;
    const CFrameComposer* nested = &frameOf(now.node);
    SDrawnEntry same = now;
    same.version = before.version;
    return nested->nestedRegionsKnown && sameDrawing(same, before);
}

CFrameComposer* CFrameComposer::nestedOf(u32 entry) const
{
    BaseNode* node = renderList[entry].node;
    return node != &manager && node->isKindOf(ENT_SCENE_MANAGER) ? &static_cast<SceneManager*>(node)->frame
                                                                 : nullptr;
}

const CFrameComposer& CFrameComposer::frameOf(const BaseNode* node)
{
    return static_cast<const SceneManager*>(node)->frame;
}

void CFrameComposer::prepareNestedFrames(video::IVideoDriver* driver, bool compare, bool piecesWanted)
{
    for (u32 i = 0; i < renderList.size(); ++i) {
        CFrameComposer* nested = nestedOf(i);
        if (!nested || nested->manager.getSceneManager() != &manager)
            continue;
        // In a frame drawn whole the nested frame counts as changed.
        const bool same = nested->buildFrame(driver, compare, piecesWanted);
        if (!same)
            nested->nestedVersion = BaseNode::newDrawnVersion();
        nested->nestedRegionsKnown = !same && (!nested->changedRegions.empty() || nested->changesHidden);
    }
}

bool CFrameComposer::isDrawingTracked() const
{
    return manager.getSceneManager() && framePrepared && frameTracked;
}

bool CFrameComposer::getDrawnRect(core::rectf& rect) const
{
    if (!manager.getSceneManager() || !framePrepared)
        return false;
    bool any = false;
    for (u32 i = 0; i < renderList.size(); ++i) {
        if (!entryDrawn[i])
            continue;
        if (!entryHasRect[i])
            return false;
        if (!any) {
            rect = entryRects[i];
        } else {
            rect.addInternalPoint(entryRects[i].UpperLeftCorner);
            rect.addInternalPoint(entryRects[i].LowerRightCorner);
        }
        any = true;
    }
    if (!any)
        rect = core::rectf(0.f, 0.f, 0.f, 0.f);
    return true;
}

void CFrameComposer::discardFrame()
{
    if (framePrepared) {
        for (u32 i = 0; i < renderList.size(); ++i) {
            if (CFrameComposer* nested = nestedOf(i))
                nested->discardFrame();
        }
    }
    framePrepared = false;
    changesHidden = false;
    frameSplit = -1;
    frameScatter = nullptr;
    framePieces.clear();
    frameBackdrop = false;
    layerKnown = false;
    piecesChanged = false;
    layeredFrame = false;
    renderList.clear();
    entryDrawn.clear();
    frameEntries.clear();
    frameCovers.clear();
    changedRegions.clear();
}

void CFrameComposer::drawEntries(video::IVideoDriver* driver, const core::recti* region, ELayer layer,
                               EBackdrop backdrop)
{
    if (!driver) {
        discardFrame();
        return;
    }
    // Drawn whole: the comparison with the last frame would go unused.
    if (!framePrepared)
        buildFrame(driver, false, layeredFrames);
    IRenderBatch* batch = getRenderBatch(driver);
    if (batch) {
        batch->flush();
        batch->begin();
    }
    for (u32 i = 0, drawn = 0; i < renderList.size(); ++i) {
        if (!entryDrawn[i])
            continue;
        const s32 index = s32(drawn);
        const SDrawnEntry& entry = frameEntries[drawn++];
        // The backdrop is the first entry drawn, or lies in it.
        const bool isBackdrop = index == 0 && frameBackdrop;
        if (backdrop == EB_ONLY && !isBackdrop)
            break;
        const EBackdrop inBackdrop = isBackdrop ? backdrop : EB_WITH;
        if (region && !(entry.hasPixels && meets(entry.pixels, *region)))
            continue;
        ELayer inner = EL_ALL;
        if (layer != EL_ALL) {
            if (frameSplit < 0 || index < frameSplit) {
                if (layer != EL_BELOW)
                    continue;
            } else if (index > frameSplit) {
                if (layer != EL_ABOVE)
                    continue;
            } else if (entry.node == frameScatter) {
                if (layer != EL_PIECES)
                    continue;
            } else {
                inner = layer;
            }
        }
        // A nested manager draws the frame built with this one, region by region.
        CFrameComposer* nested = nestedOf(i);
        if (nested && nested->framePrepared)
            nested->drawEntries(driver, region, inner, inBackdrop);
        else if (inBackdrop != EB_WITHOUT)
            renderList[i].node->render(driver, nullptr);
    }
    if (batch)
        batch->end();
}

void CFrameComposer::renderRegion(video::IVideoDriver* driver, const core::recti& region, bool overBackdrop)
{
    drawEntries(driver, &region, EL_ALL, overBackdrop && hasBackdrop() ? EB_WITHOUT : EB_WITH);
}

void CFrameComposer::renderLayer(video::IVideoDriver* driver, const core::recti* region, ELayer layer,
                               bool overBackdrop)
{
    drawEntries(driver, region, layer, overBackdrop && hasBackdrop() ? EB_WITHOUT : EB_WITH);
}

void CFrameComposer::commitFrame()
{
    if (!framePrepared)
        return;
    for (u32 i = 0; i < renderList.size(); ++i) {
        if (CFrameComposer* nested = nestedOf(i))
            nested->commitFrame();
    }
    drawnEntries.swap(frameEntries);
    drawnSplit = frameSplit;
    drawnScatter = frameScatter;
    drawnPieces.swap(framePieces);
    ++committedFrames;
    drawnTargetSize = frameTargetSize;
    drawnTracked = frameTracked;
    lastDrawnValid = true;
    discardFrame();
}

void CFrameComposer::render(video::IVideoDriver* driver)
{
    drawEntries(driver, nullptr);
    commitFrame();
}

} // namespace corvado
