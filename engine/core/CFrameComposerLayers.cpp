// The layers of a frame drawn around an entry of scattered pieces: which
// changes lie below it and which above, and where the pieces and what lies
// over them are put back and drawn again.
#include "engine/core/CFrameComposer.h"

#include "engine/core/BaseNode.h"
#include "engine/core/RegionMerge.h"

#include <algorithm>
#include <cmath>

namespace corvado {

void CFrameComposer::sortChangeByLayer(s32 entry, s32 split, const core::recti& pixels)
{
    // The pieces' entry itself is set against its last drawing apart.
    if (layerKnown && entry != split)
        (entry < split ? changedBelow : changedAbove).push_back(pixels);
}

void CFrameComposer::keepLayerSide(s32 entry, s32 drawnAt)
{
    // An unchanged entry that went from one side of the pieces to the other
    // lies in the copy below where it no longer belongs, or not where it does.
    if (layerKnown && entry != frameSplit && (entry < frameSplit) != (drawnAt < drawnSplit))
        layerKnown = false;
}

void CFrameComposer::sortSplitChange(s32 drawnAt)
{
    const SDrawnEntry& now = frameEntries[u32(frameSplit)];
    if (drawnAt != drawnSplit) {
        layerKnown = false;
        return;
    }
    const SDrawnEntry& before = drawnEntries[u32(drawnAt)];
    if (sameDrawing(now, before))
        return;
    if (now.node == frameScatter) {
        piecesChanged = true;
        return;
    }
    // A nested manager in the same place whose own frame knows its layers.
    const CFrameComposer* nested = &frameOf(now.node);
    SDrawnEntry same = now;
    same.version = before.version;
    if (!sameDrawing(same, before) || !nested->layerKnown) {
        layerKnown = false;
        return;
    }
    changedBelow.insert(changedBelow.end(), nested->changedBelow.begin(), nested->changedBelow.end());
    changedAbove.insert(changedAbove.end(), nested->changedAbove.begin(), nested->changedAbove.end());
    piecesChanged = piecesChanged || nested->piecesChanged;
}

void CFrameComposer::findPiecesEntry()
{
    frameSplit = -1;
    frameScatter = nullptr;
    framePieces.clear();
    for (u32 i = 0, d = 0; i < renderList.size(); ++i) {
        if (!entryDrawn[i])
            continue;
        const s32 index = s32(d++);
        if (const CFrameComposer* nested = nestedOf(i)) {
            if (nested->framePrepared && nested->frameScatter) {
                frameSplitEntry = i;
                frameSplit = index;
                frameScatter = nested->frameScatter;
                return;
            }
            continue;
        }
        pieceRects.clear();
        if (!renderList[i].node->getDrawnPieces(pieceRects))
            continue;
        frameSplitEntry = i;
        frameSplit = index;
        frameScatter = renderList[i].node;
        for (core::rectf& rect : pieceRects) {
            rect.repair();
            core::recti pixels;
            if (pixelsOf(rect, frameTargetSize, pixels) && !isEmptyRect(pixels))
                framePieces.push_back(pixels);
        }
        return;
    }
}

const CFrameComposer* CFrameComposer::piecesManager() const
{
    if (frameSplit < 0)
        return nullptr;
    const BaseNode* node = frameEntries[u32(frameSplit)].node;
    if (node == frameScatter)
        return this;
    return frameOf(node).piecesManager();
}

void CFrameComposer::collectAbovePixels(std::vector<core::recti>& pixels) const
{
    for (u32 d = u32(std::max(frameSplit, 0)); d < frameEntries.size(); ++d) {
        const SDrawnEntry& entry = frameEntries[d];
        if (s32(d) > frameSplit && entry.hasPixels && !isEmptyRect(entry.pixels))
            pixels.push_back(entry.pixels);
        else if (s32(d) == frameSplit && entry.node != frameScatter)
            frameOf(entry.node).collectAbovePixels(pixels);
    }
}

bool CFrameComposer::hasPiecesIn(const core::recti& region) const
{
    const CFrameComposer* leaf = layeredFrame ? piecesManager() : nullptr;
    if (!leaf)
        return false;
    for (const core::recti& piece : leaf->framePieces) {
        if (meets(piece, region))
            return true;
    }
    return false;
}

void CFrameComposer::findLayerRegions()
{
    layeredFrame = false;
    underlayRegions.clear();
    movedPieces.clear();
    layerRegions.clear();
    const CFrameComposer* leaf = layerKnown ? piecesManager() : nullptr;
    if (!leaf)
        return;
    underlayRegions = changedBelow;
    mergeRegions(underlayRegions, maxChangedRegions, regionJoinGap, 0, true);
    separateRegions(underlayRegions);
    layerRegions = changedBelow;
    layerRegions.insert(layerRegions.end(), changedAbove.begin(), changedAbove.end());
    // Under an opaque entry above them the pieces do not show: they are
    // neither put back nor drawn there.
    piecesArea.assign(1, core::recti(0, 0, s32(frameTargetSize.Width), s32(frameTargetSize.Height)));
    for (size_t c = 0; c < frameCovers.size(); ++c) {
        if (frameCoverEntries[c] <= frameSplitEntry)
            continue;
        const core::rectf& cover = frameCovers[c];
        const auto inner = [](f32 value, bool up) {
            const f32 bounded = std::max(-1.f, std::min(value, 1e6f));
            return s32(up ? std::ceil(bounded) : std::floor(bounded));
        };
        subtractRegion(piecesArea, core::recti(inner(cover.UpperLeftCorner.X, true), inner(cover.UpperLeftCorner.Y, true),
                                               inner(cover.LowerRightCorner.X, false),
                                               inner(cover.LowerRightCorner.Y, false)));
    }
    if (piecesChanged) {
        for (const std::vector<core::recti>* pieces : {&leaf->drawnPieces, &leaf->framePieces}) {
            for (const core::recti& piece : *pieces) {
                for (const core::recti& area : piecesArea) {
                    if (!meets(piece, area))
                        continue;
                    core::recti shown = piece;
                    shown.clipAgainst(area);
                    movedPieces.push_back(shown);
                }
            }
        }
    }
    // Where pieces were or are under an entry above them, that entry is drawn
    // again over them: in the pieces' box within each such entry.
    abovePixels.clear();
    collectAbovePixels(abovePixels);
    const size_t firstAbove = layerRegions.size();
    for (const core::recti& above : abovePixels) {
        core::recti box;
        bool any = false;
        for (const core::recti& piece : movedPieces) {
            if (meets(piece, above)) {
                box = any ? unionOf(box, piece) : piece;
                any = true;
            }
        }
        if (!any)
            continue;
        box.clipAgainst(above);
        // An entry inside another (a text on its panel) adds nothing to it.
        bool inside = false;
        for (size_t r = firstAbove; r < layerRegions.size() && !inside; ++r)
            inside = layerRegions[r].isRectCollided(box) && unionOf(layerRegions[r], box) == layerRegions[r];
        if (!inside && !isEmptyRect(box))
            layerRegions.push_back(box);
    }
    mergeRegions(layerRegions, maxChangedRegions, regionJoinGap, 0, true);
    // The layers above are drawn once a region: no pixel in two.
    separateRegions(layerRegions);
    layeredFrame = true;
}

} // namespace corvado
