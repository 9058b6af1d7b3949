#pragma once
// The frames a SceneManager draws of its tree: the render list built each
// frame, culled and set against the last frame drawn (where it changed, its
// backdrop, its layers around scattered pieces), then drawn whole, region by
// region or layer by layer; and the change mark that asks for a frame. One
// per manager, which owns it and answers for it. Main thread only.
#include "engine/core/RenderList.h"
#include "engine/core/Types.h"

#include <irrlicht/dimension2d.h>
#include <irrlicht/rect.h>

#include <vector>

namespace irr {
namespace video {
class IVideoDriver;
}
} // namespace irr

namespace corvado {

class BaseNode;
class IRenderBatch;
class SceneManager;

class CFrameComposer {
public:
    explicit CFrameComposer(SceneManager& owner);
    CFrameComposer(const CFrameComposer&) = delete;
    CFrameComposer& operator=(const CFrameComposer&) = delete;

    // The change mark: raised by whatever alters what the tree draws (the
    // nodes' drawn values, visibility, children and states, delivered
    // notifications and input), passed on to the outer manager of a nested
    // one and to the services, whose frame loop skips the repaints of frames
    // that nothing marked. Cleared when a frame of the tree is built.
    void raiseChangeMark();
    // The mark raised by a node's own drawn values (markChanged): the frame
    // it asks for may be found to look like the last one (prepareFrame).
    // Anything else raising the mark asks for a frame whatever it shows.
    void raiseNodeChangeMark();
    bool isChangeMarkRaised() const { return changeMark; }
    void clearChangeMark() { changeMark = false; }

    // Draws the tree: every child registers its visible subtree, the list is
    // sorted (SceneManager::sortRenderList), then each entry is drawn in order between the
    // quad batch's begin and end, except the entries whose drawn rectangle
    // lies wholly outside the driver's render target or inside an opaque
    // rectangle of an entry drawn after them (BaseNode::getDrawnRect,
    // getOpaqueRect). Nothing for a null driver. Draws the frame
    // prepareFrame built, when it built one.
    void render(video::IVideoDriver* driver);
    // Builds the frame render would draw (clears the mark, registers, sorts,
    // culls) and answers whether it looks like the last frame drawn: the same
    // entries drawn, in the same order, each node with the same drawn
    // version, absolute values and batch key, on a target of the same size,
    // and every entry's drawing tracked (isDrawingTracked). An entry whose
    // texels go one per pixel (BaseNode::drawsTexelsOnePerPixel) keeps its
    // absolute values while it moves within its pixels, whatever its depth.
    // Then render draws it or discardFrame drops it.
    bool prepareFrame(video::IVideoDriver* driver);
    // Builds the frame render would draw, to be drawn whole: it is not set
    // against the last one (no changed regions), and isRegionCovered can
    // tell whether the target needs its clear first.
    void prepareWholeFrame(video::IVideoDriver* driver) { buildFrame(driver, false, layeredFrames); }
    // Whether a frame is prepared (prepareFrame, prepareWholeFrame) and not
    // yet drawn or dropped.
    bool isFramePrepared() const { return framePrepared; }
    void discardFrame();
    // The most changed regions a frame merges down to, closest first; cutting
    // the overlaps apart may add pieces.
    static constexpr u32 maxChangedRegions = 32;
    // Where the frame prepareFrame built differs from the last frame drawn,
    // in target pixels: the drawn rectangles (old and new, clipped to the
    // target) of the entries the two frames do not share, merged where they
    // meet or nearly meet, at most maxChangedRegions, then cut where they
    // still overlap into pieces that share no pixel (a frame drawn in them
    // draws each pixel once). Only when prepareFrame
    // answered false and could tell: both frames wholly tracked, on targets of
    // the same size, every entry with a drawn rectangle, and the shared
    // entries (the same node with the same values) in the same order. Empty
    // otherwise, or when the regions would cover more than a third of the
    // target: the frame is drawn whole.
    const std::vector<core::recti>& getChangedRegions() const { return changedRegions; }
    // The frame prepareFrame built differs from the last one drawn only in
    // entries that draw no pixel of the target (wholly outside it, hidden
    // under an opaque entry or empty): it looks the same, and commitFrame
    // takes it as drawn without drawing anything.
    bool changesNothingShown() const { return changesHidden; }
    // How many entries the last frame built drew anew: those it did not
    // share with the frame before (each of them, when it could not tell).
    u32 getChangedEntryCount() const { return changedEntryCount; }
    // Whether an opaque entry of the prepared frame draws every pixel of
    // region (target pixels): what lay there before cannot show, so the
    // region need not be cleared first.
    bool isRegionCovered(const core::recti& region) const;
    // Draws the entries of the prepared frame whose drawn rectangle meets
    // region (target pixels); the caller limits the drawing to it. The frame
    // stays prepared for further regions until commitFrame. overBackdrop
    // leaves the backdrop out: its pixels are in the region already.
    void renderRegion(video::IVideoDriver* driver, const core::recti& region, bool overBackdrop = false);
    // The prepared frame, drawn region by region, becomes the last frame drawn.
    void commitFrame();
    // The batch render draws through: the one set here (lent, it must outlive
    // its use), else the manager's services' for driver, else none.
    void setRenderBatch(IRenderBatch* batch) { renderBatch = batch; }
    IRenderBatch* getRenderBatch(video::IVideoDriver* driver);
    // A nested manager's entry: its frame, built by the outer manager's
    // (prepareFrame), is tracked when all of its entries are; its drawn
    // version changes when that frame differs from its last one drawn, and
    // its drawn rectangle holds all of its entries' (when each has one).
    bool isDrawingTracked() const;
    bool getDrawnRect(core::rectf& rect) const;
    // The list of the last frame while it is drawn; empty between frames.
    const RenderList& getRenderList() const { return renderList; }

    // ---- Backdrop ----------------------------------------------------------
    //
    // The prepared frame's backdrop is its first entry drawn (in a nested
    // manager's entry, that manager's first), when it may draw half the
    // target or more: it changes only in frames drawn whole. A copy of it
    // alone drawn over the clear colour, put back in the regions of a frame,
    // is what their clear and its drawing would leave there, and spares
    // drawing it again in each of them.
    bool hasBackdrop() const { return backdropEntry() != nullptr; }
    // Draws the prepared frame's backdrop alone, whole.
    void renderBackdrop(video::IVideoDriver* driver);
    // The caller's copy now holds the prepared frame's backdrop, or nothing
    // known (forgetBackdropCopy).
    void noteBackdropCopied();
    void forgetBackdropCopy() { copiedBackdrop = SDrawnEntry{}; }
    // Whether the copy holds what the prepared frame's backdrop draws: the
    // same node drawing the same, on a target of the same size.
    bool isBackdropCopied() const;

    // ---- Layered frames ----------------------------------------------------
    //
    // A frame whose entries include one that draws scattered pieces
    // (BaseNode::getDrawnPieces; in a nested manager too), in the last frame
    // drawn as well, can be drawn in three layers: the entries below it into
    // a copy kept across frames, then, on the target, the pieces' old and new
    // places and the changed regions put back from that copy, the pieces'
    // entry and the entries above it.
    enum ELayer {
        EL_ALL,
        EL_BELOW,
        EL_PIECES,
        EL_ABOVE,
    };
    // Whether the frame prepareFrame built (differing from the last one) can
    // be drawn in layers: the same pieces' entry in both frames, every entry
    // with a drawn rectangle, as getChangedRegions asks. The three lists
    // below are then known, in target pixels.
    bool hasLayeredFrame() const { return layeredFrame; }
    // Where the entries below the pieces' entry changed, merged, sharing no
    // pixel: the copy is drawn again there.
    const std::vector<core::recti>& getUnderlayRegions() const { return underlayRegions; }
    // The pieces of the last frame drawn and of this one, when the pieces'
    // entry changed: put back from the copy, then the entry is drawn whole.
    // Empty when it did not change.
    const std::vector<core::recti>& getMovedPieces() const { return movedPieces; }
    // Where the frame is put back from the copy and drawn again above it,
    // merged: the changed regions, and the pieces' places where an entry
    // above the pieces lies.
    const std::vector<core::recti>& getLayerRegions() const { return layerRegions; }
    // Where the pieces may show: the target less what opaque entries above
    // them cover. The moved pieces lie inside; the pieces' entry, when it
    // moved, is drawn there alone.
    const std::vector<core::recti>& getPiecesArea() const { return piecesArea; }
    // Whether a piece of the prepared layered frame lies in region: else the
    // pieces' entry draws nothing there.
    bool hasPiecesIn(const core::recti& region) const;
    // Draws the entries of one layer of the prepared frame that meet region
    // (null: all of the layer's); the caller limits the drawing to it. EL_ALL
    // is renderRegion's drawing. overBackdrop as for renderRegion.
    void renderLayer(video::IVideoDriver* driver, const core::recti* region, ELayer layer, bool overBackdrop = false);
    // How many frames have become the last frame drawn (commitFrame).
    u64 getCommittedFrameCount() const { return committedFrames; }
    // How many frames were built (prepared or drawn whole); a node registered
    // in two frames in a row was drawn without a gap.
    u64 getBuiltFrameCount() const { return builtFrames; }
    // Whether this manager's frames may be drawn in layers (on when made).
    // Off where every frame is drawn whole (a headless run): the entries are
    // not asked for their pieces, which costs as much as the rest of the
    // frame where the pieces are many; nested managers follow it.
    void setLayeredFrames(bool layered) { layeredFrames = layered; }

private:
    // Regions this close are drawn as one: a region costs a clear and a batch
    // of its own.
    static constexpr s32 regionJoinGap = 16;
    // The pixels a drawn rectangle may touch, clipped to the target; false
    // where it is not finite.
    static bool pixelsOf(const core::rectf& rect, const core::dimension2du& target, core::recti& pixels);

    void raiseMark(bool byNode);
    // Marks the entries not drawn: wholly outside the target, or inside an
    // opaque rectangle of an entry drawn after them.
    void cullEntries();
    // prepareFrame's work; without compare the frame is not set against the
    // last one (answers false, no changed regions): render draws it whole.
    // Without piecesWanted no entry is asked for its pieces (a frame that
    // draws them is no backdrop, nor drawn in layers).
    bool buildFrame(video::IVideoDriver* driver, bool compare, bool piecesWanted);
    // Fills changedRegions for a frame found to differ from the last drawn.
    void findChangedRegions();
    // Appends the unmerged regions; false when the frame must be whole.
    bool collectChangedRegions();
    // Indexes the last frame drawn by node, once for that frame; false when
    // it cannot be matched entry by entry (an entry without pixels, a node
    // drawn twice).
    bool indexDrawnEntries();
    // The last frame's entry of node, -1 for none; after indexDrawnEntries.
    s32 findDrawn(const BaseNode* node) const;
    // Which entries drawEntries draws of those the region and layer let
    // through: all, all but the backdrop, the backdrop alone.
    enum EBackdrop {
        EB_WITH,
        EB_WITHOUT,
        EB_ONLY,
    };
    void drawEntries(video::IVideoDriver* driver, const core::recti* region, ELayer layer = EL_ALL,
                     EBackdrop backdrop = EB_WITH);
    // Whether the frame's first entry drawn is its backdrop (hasBackdrop).
    void findBackdrop();
    // The frame's entry of drawn pieces, or the nested manager's entry that
    // holds it (index among frameEntries), with the pieces' places.
    void findPiecesEntry();
    // A changed entry's pixels (entry among the frame's or the last frame's
    // entries, whose pieces' entry is split) into the layer below or above.
    void sortChangeByLayer(s32 entry, s32 split, const core::recti& pixels);
    // A shared entry (entry among the frame's, drawnAt among the last
    // frame's) must stay on its side of the pieces' entry.
    void keepLayerSide(s32 entry, s32 drawnAt);
    // How the pieces' entry changed since the last frame drawn (drawnAt: the
    // last frame's entry of its node, -1 for none).
    void sortSplitChange(s32 drawnAt);
    // The layered frame's lists, for the manager at the top.
    void findLayerRegions();
    // The manager whose own entry draws the pieces.
    const CFrameComposer* piecesManager() const;
    // The pixels of every drawn entry above the pieces' entry.
    void collectAbovePixels(std::vector<core::recti>& pixels) const;
    // The frames of the nested managers among the entries, built and, with
    // compare, set against their own last frames; their entries' drawn versions.
    void prepareNestedFrames(video::IVideoDriver* driver, bool compare, bool piecesWanted);
    // The frame of an entry's nested manager; null for other nodes.
    CFrameComposer* nestedOf(u32 entry) const;
    // The frame of node, a SceneManager.
    static const CFrameComposer& frameOf(const BaseNode* node);

    // What an entry drawn in a frame looked like; compared field by field,
    // the floats bit for bit.
    struct SDrawnEntry {
        const BaseNode* node;
        u64 version;
        f32 transform[7]; // the 2D part of the absolute transform, and its depth
        u32 color;
        u32 batchKey;
        // The node drew its texels one per pixel (drawsTexelsOnePerPixel).
        bool wholeTexels;
        // Not compared: the pixels the entry may write (clipped to the target),
        // when it has a drawn rectangle.
        core::recti pixels;
        bool hasPixels;
    };
    static bool sameDrawing(const SDrawnEntry& now, const SDrawnEntry& before);
    // The leaf entry of the prepared frame's backdrop; null for none.
    const SDrawnEntry* backdropEntry() const;
    // A nested manager's entry that differs from before only in its frame,
    // which knows where it changed.
    static bool changedWithin(const SDrawnEntry& now, const SDrawnEntry& before);

    SceneManager& manager;
    RenderList renderList;
    IRenderBatch* renderBatch;
    bool changeMark;
    // The frame prepareFrame built: whether there is one, which of its
    // entries are drawn, what they look like, and whether all are tracked.
    bool framePrepared;
    std::vector<bool> entryDrawn;
    std::vector<SDrawnEntry> frameEntries;
    // Each render-list entry's drawn rectangle, where it has one.
    std::vector<core::rectf> entryRects;
    std::vector<bool> entryHasRect;
    // What the prepared frame's opaque entries hide for sure (the first
    // entry's among them), in target pixels.
    std::vector<core::rectf> frameCovers;
    // The render-list entry each cover is of.
    std::vector<u32> frameCoverEntries;
    core::dimension2du frameTargetSize;
    bool frameTracked;
    std::vector<core::recti> changedRegions;
    bool changesHidden;
    u32 changedEntryCount = 0;
    // The region search's own, kept across frames: each entry of the last
    // frame drawn by node (open addressing, built once for each frame drawn,
    // in storage that only grows), and which of them the new frame shares.
    struct SDrawnSlot {
        const BaseNode* node; // null: free
        u32 entry;
    };
    std::vector<SDrawnSlot> drawnSlots;
    // The committed frame the slots hold; whether its entries could be
    // indexed: each with pixels, no node drawn twice.
    u64 drawnIndexFrame = ~u64(0);
    bool drawnIndexUsable = false;
    std::vector<bool> drawnShared;
    // The last frame drawn; lastDrawnValid false before the first.
    std::vector<SDrawnEntry> drawnEntries;
    core::dimension2du drawnTargetSize;
    bool drawnTracked;
    bool lastDrawnValid;
    // The entry of drawn pieces (or the nested manager holding it) among
    // frameEntries and among drawnEntries, -1 for none; the leaf node and the
    // pieces' pixels where this manager holds the leaf.
    s32 frameSplit = -1;
    s32 drawnSplit = -1;
    // The pieces' entry among the render list's.
    u32 frameSplitEntry = 0;
    const BaseNode* frameScatter = nullptr;
    const BaseNode* drawnScatter = nullptr;
    std::vector<core::recti> framePieces;
    std::vector<core::recti> drawnPieces;
    // The changed places of the last comparison by layer, whether they are
    // known and whether the pieces' entry changed.
    bool layerKnown = false;
    bool piecesChanged = false;
    std::vector<core::recti> changedBelow;
    std::vector<core::recti> changedAbove;
    // The top manager's layered frame.
    bool layeredFrame = false;
    bool layeredFrames = true;
    std::vector<core::recti> underlayRegions;
    std::vector<core::recti> movedPieces;
    std::vector<core::recti> layerRegions;
    std::vector<core::recti> piecesArea;
    std::vector<core::rectf> pieceRects;
    std::vector<core::recti> abovePixels;
    u64 committedFrames = 0;
    u64 builtFrames = 0;
    // The prepared frame's first entry drawn is its backdrop; the backdrop
    // the caller's copy holds (no node: none).
    bool frameBackdrop = false;
    SDrawnEntry copiedBackdrop{};
    core::dimension2du copiedBackdropSize;
    // As a nested manager: the version of its frame, new whenever the frame
    // built differs from the last one drawn, and whether it could tell where.
    u64 nestedVersion;
    bool nestedRegionsKnown;
};

} // namespace corvado
