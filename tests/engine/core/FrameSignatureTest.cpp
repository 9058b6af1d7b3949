// The frame a scene manager builds: entries wholly off the target or under an
// opaque rectangle drawn after them are not drawn, and a frame is found to
// look like the last one drawn only while nothing it draws changed. On the
// NULL driver, whose target is its screen size.
#include "DrawnProbe.h"
#include "SceneTestSupport.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

using namespace corvado;
using namespace corvado::fakes;

namespace {

using ProbeNode = DrawnProbe;

// Drives a scene manager through its frame cycle with probes that count their drawings and let a
// test set what they report. render draws a frame and makes it the last one; after a change,
// prepareFrame builds the next and tells whether it looks the same. If it does not,
// getChangedRegions gives the rectangles that differ, or none when the whole frame has to be
// drawn. The prepared frame is then drawn by render, drawn by renderRegion and closed by
// commitFrame, or dropped by discardFrame, which leaves the last frame as it was.
class FrameSignatureTest : public DrawnFrameFixture {};

TEST_F(FrameSignatureTest, EntriesWhollyOffTheTargetAreNotDrawn)
{
    // The target is 200 by 100. A probe at -50, 40 wide, ends at -10 and is left out; one at -30
    // ends at 10 and is drawn. The last one would be far off too, but without a known rectangle
    // the manager cannot tell and draws it.
    const struct {
        const char* what;
        f32 x, y, w, h;
        bool knownRect;
        bool drawn;
    } cases[] = {
        {"inside", 10, 10, 40, 40, true, true},
        {"left of it", -50, 10, 40, 40, true, false},
        {"right of it", 210, 10, 40, 40, true, false},
        {"above it", 10, -60, 40, 40, true, false},
        {"below it", 10, 110, 40, 40, true, false},
        {"partly on its left edge", -30, 10, 40, 40, true, true},
        {"partly on its bottom edge", 10, 80, 40, 40, true, true},
        {"larger than the target", -10, -10, 300, 300, true, true},
        {"off it with an unknown rectangle", -500, -500, 40, 40, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeNode* node = probe(scene.get(), c.x, c.y, 0, c.w, c.h);
        node->knownRect = c.knownRect;
        manager->render(driver);
        EXPECT_EQ(c.drawn ? 1u : 0u, node->renders);
        scene->removeChild(node);
    }
}

TEST_F(FrameSignatureTest, EntriesUnderAnOpaqueRectangleDrawnAfterThemAreNotDrawn)
{
    // A cover short of the target's edges hides what lies a unit inside it.
    ProbeNode* cover = probe(scene.get(), 50, 20, 10, 100, 60);
    cover->opaque = true;
    ProbeNode* inside = probe(scene.get(), 60, 30, 0, 20, 20);
    // Spans 50.5 to 70.5 across, half a unit inside the cover's left side at 50. That is too
    // close: an entry counts as hidden from a full unit inside.
    ProbeNode* onItsEdge = probe(scene.get(), 50.5f, 30, 0, 20, 20);
    ProbeNode* across = probe(scene.get(), 140, 30, 0, 20, 20);
    ProbeNode* over = probe(scene.get(), 60, 30, 20, 20, 20);
    ProbeNode* unknown = probe(scene.get(), 60, 30, 0, 20, 20);
    unknown->knownRect = false;
    manager->render(driver);
    EXPECT_EQ(1u, cover->renders);
    EXPECT_EQ(0u, inside->renders);
    EXPECT_EQ(1u, onItsEdge->renders) << "within a unit of the cover's edge";
    EXPECT_EQ(1u, across->renders);
    EXPECT_EQ(1u, over->renders) << "drawn after the cover";
    EXPECT_EQ(1u, unknown->renders);

    // Reaching the target's edges, it hides also what crosses them.
    cover->setPosition(core::vector3df(0, 0, 10));
    // Of the crossing probe's span, -10 to 20, the part on the target is 0 to 20, and the cover
    // now reaches that edge. No margin is needed there, as there are no pixels beyond the target.
    cover->setBounds(core::vector3df(f32(width), f32(height), 0));
    ProbeNode* crossing = probe(scene.get(), -10, -10, 0, 30, 30);
    manager->render(driver);
    EXPECT_EQ(0u, crossing->renders);
    // Counts run on from frame to frame. This 1 is from the first frame, so the probe was not
    // drawn in the second: the cover's side is now at 0, well clear of 50.5.
    EXPECT_EQ(1u, onItsEdge->renders);

    // Not opaque, or hidden, it hides nothing.
    cover->opaque = false;
    manager->render(driver);
    EXPECT_EQ(1u, inside->renders);
    EXPECT_EQ(1u, crossing->renders);
    cover->opaque = true;
    cover->setVisible(false);
    manager->render(driver);
    EXPECT_EQ(2u, inside->renders);
}

TEST_F(FrameSignatureTest, ARegionUnderAnOpaqueEntryNeedsNoClear)
{
    // The first entry fills the target; a second, opaque, lies inside it.
    ProbeNode* background = probe(scene.get(), 0, 0, 0, f32(width), f32(height));
    ProbeNode* panel = probe(scene.get(), 50, 20, 10, 100, 60);
    panel->opaque = true;
    // The panel spans 50 to 150 by 20 to 80. A region from 60 to 80 lies well inside; one starting
    // at 50 shares its side and does not count as covered; one from 140 to 160 runs past 150.
    // Beside the panel the answer rests on the background, which reaches the target's edges and so
    // covers even a region touching them.
    const struct {
        const char* what;
        bool backgroundOpaque;
        core::recti region;
        bool covered;
    } cases[] = {
        {"inside the opaque panel", false, core::recti(60, 30, 80, 50), true},
        {"on the panel's edge", false, core::recti(50, 20, 70, 40), false},
        {"partly beside the panel", false, core::recti(140, 30, 160, 50), false},
        {"beside the panel over a see-through background", false, core::recti(5, 5, 20, 20), false},
        {"beside the panel over an opaque background", true, core::recti(5, 5, 20, 20), true},
        {"on the target's edge over an opaque background", true, core::recti(0, 0, 20, 20), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        background->opaque = c.backgroundOpaque;
        // The answer comes from the entries of a prepared frame. Before the first case there is
        // none, and later the case before has discarded its own.
        EXPECT_FALSE(manager->isRegionCovered(c.region)) << "no frame prepared";
        manager->prepareFrame(driver);
        EXPECT_EQ(c.covered, manager->isRegionCovered(c.region));
        manager->discardFrame();
    }

    // The level's manager, nested, draws its own opaque ground in the same pixels.
    background->opaque = false;
    CSharedRef<SceneManager> nested(new SceneManager(CContentKey(), scene.get(), manager.get()));
    SceneRef inner = makeScene("Level");
    ASSERT_TRUE(nested->setScene(inner.get()));
    // Spans 0 to 40 both ways: a region ending at 20 lies inside it, one from 30 to 45 runs past
    // its lower side, and the background, see-through again, does not help there.
    probe(inner.get(), 0, 0, 0, 40, 40)->opaque = true;
    manager->prepareFrame(driver);
    EXPECT_TRUE(manager->isRegionCovered(core::recti(5, 5, 20, 20)));
    EXPECT_FALSE(manager->isRegionCovered(core::recti(5, 30, 20, 45)));
    manager->discardFrame();
    nested->setVisible(false);
    manager->prepareFrame(driver);
    EXPECT_FALSE(manager->isRegionCovered(core::recti(5, 5, 20, 20))) << "hidden, it draws nothing";
    manager->discardFrame();
    nested->setScene(nullptr);
}

TEST_F(FrameSignatureTest, ARegionNeedsNoClearUnderAnEntryOpaqueOverItAlone)
{
    // A background over the target with a see-through hole, and a panel
    // inside the target, opaque but for its hole.
    ProbeNode* background = probe(scene.get(), 0, 0, 0, f32(width), f32(height));
    // The opaque flag is not set in this test: whether the probe is opaque over a region depends
    // on whether the region meets the hole.
    background->hasHole = true;
    background->hole = core::rectf(100, 40, 120, 60);
    ProbeNode* panel = probe(scene.get(), 20, 20, 10, 40, 40);
    panel->hasHole = true;
    panel->hole = core::rectf(30, 30, 40, 40);
    // One entry has to cover the region alone. 90 to 105 meets the background's hole at 100, and
    // no panel is there. 32 to 38 lies in the panel's hole, 30 to 40, but the background below is
    // whole there. 18 to 30 crosses the panel's side at 20, and again the background is enough.
    const struct {
        const char* what;
        core::recti region;
        bool covered;
    } cases[] = {
        {"over the background, beside its hole", core::recti(130, 40, 150, 60), true},
        {"over the background's hole", core::recti(90, 45, 105, 55), false},
        {"on the target's edge", core::recti(0, 80, 20, 100), true},
        {"inside the panel, beside its hole", core::recti(45, 25, 55, 55), true},
        {"over the panel's hole, the background opaque below", core::recti(32, 32, 38, 38), true},
        {"on the panel's edge, over the background", core::recti(18, 18, 30, 30), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        manager->prepareFrame(driver);
        EXPECT_EQ(c.covered, manager->isRegionCovered(c.region));
        manager->discardFrame();
    }
    // The background's rectangle a unit short of the target's edge: the
    // pixels next to its edge are not sure to be painted.
    background->setPosition(core::vector3df(0.5f, 0.f, 0.f));
    background->setBounds(core::vector3df(f32(width) - 1.f, f32(height), 0.f));
    manager->prepareFrame(driver);
    EXPECT_FALSE(manager->isRegionCovered(core::recti(0, 80, 20, 100)));
    EXPECT_FALSE(manager->isRegionCovered(core::recti(190, 80, 200, 100)));
    // Starts 1.5 units inside the background's left side, which is at 0.5, past the doubtful
    // pixels. The lower side at 100 needs no margin, because there the background still reaches
    // the target's edge.
    EXPECT_TRUE(manager->isRegionCovered(core::recti(2, 80, 20, 100)));
    manager->discardFrame();
    // Hidden, it draws nothing.
    background->setVisible(false);
    manager->prepareFrame(driver);
    EXPECT_FALSE(manager->isRegionCovered(core::recti(130, 40, 150, 60)));
    manager->discardFrame();
}

// After a frame drawn, one change at a time: does the next frame look the same?
TEST_F(FrameSignatureTest, AFrameLooksTheSameUntilSomethingItDrawsChanges)
{
    CSharedRef<BaseNode> group(new BaseNode(CContentKey(), scene.get(), nullptr));
    ProbeNode* shown = probe(group.get(), 10, 10, 0, 40, 40);
    ProbeNode* offTarget = probe(scene.get(), -100, 10, 0, 40, 40);
    ProbeNode* cover = probe(scene.get(), 100, 0, 10, 100, 100);
    cover->opaque = true;
    ProbeNode* covered = probe(scene.get(), 120, 20, 0, 40, 40);
    ProbeNode* hidden = probe(scene.get(), 10, 60, 0, 10, 10);

    // The changes add up, as nothing is put back between cases, so their order matters. The probe
    // named hidden is visible until the fifth case hides it, and the sixth relies on that. At -120
    // offTarget, 40 wide, still ends at -80, while -20 brings it to 20. At 130 covered ends at
    // 170, under the cover's 100 to 200, while 90 lets it stick out on the left. The new size
    // would stay for any case after it.
    const struct {
        const char* what;
        std::function<void()> change;
        bool same;
    } cases[] = {
        {"nothing", [] {}, true},
        {"a move", [&] { shown->setPosition(core::vector3df(11, 10, 0)); }, false},
        {"a sub-unit move", [&] { shown->setPosition(core::vector3df(10.25f, 10, 0)); }, false},
        {"a tint", [&] { shown->setTintColor(video::SColor(128, 255, 255, 255)); }, false},
        {"a hidden node", [&] { hidden->setVisible(false); }, false},
        {"a move of a hidden node", [&] { hidden->setPosition(core::vector3df(10, 70, 0)); }, true},
        {"an ancestor's move", [&] { group->setPosition(core::vector3df(0, 1, 0)); }, false},
        {"an ancestor's tint", [&] { group->setTintColor(video::SColor(255, 0, 255, 255)); }, false},
        {"the node's own mark", [&] { shown->markChanged(); }, false},
        {"a new node", [&] { probe(scene.get(), 10, 60, 0, 10, 10); }, false},
        {"a move off the target", [&] { offTarget->setPosition(core::vector3df(-120, 30, 0)); }, true},
        {"a move under the cover", [&] { covered->setPosition(core::vector3df(130, 30, 0)); }, true},
        {"a move onto the target", [&] { offTarget->setPosition(core::vector3df(-20, 30, 0)); }, false},
        {"a move out from under the cover", [&] { covered->setPosition(core::vector3df(90, 30, 0)); }, false},
        {"a new target size", [&] { driver->OnResize(core::dimension2du(width, height + 1)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        manager->render(driver);
        c.change();
        EXPECT_EQ(c.same, manager->prepareFrame(driver));
        manager->discardFrame();
        // Found unchanged or not, the frame drawn now becomes the last one.
        manager->render(driver);
        // A change has to count once: the render above replaces the frame that later ones are
        // compared with.
        EXPECT_TRUE(manager->prepareFrame(driver));
        manager->discardFrame();
    }
}

// Texels drawn one per pixel show a move only once an edge reaches another
// pixel (the first pixel an edge at t covers is ceil(t - 1/8)); a move that
// comes within 1/64 of a pixel of that bound counts as a change.
TEST_F(FrameSignatureTest, TexelsDrawnOnePerPixelShowAMoveOnlyOnAnotherPixel)
{
    // Drawn first.
    probe(scene.get(), 0, 0, 0, 20, 20);
    ProbeNode* sprite = probe(scene.get(), 10.5f, 20.5f, 1, 16, 16);
    sprite->wholeTexels = true;
    ProbeNode* plain = probe(scene.get(), 100.5f, 20.5f, 5, 16, 16);
    const auto to = [](ProbeNode* node, f32 x, f32 y, f32 z) {
        return [=] { node->setPosition(core::vector3df(x, y, z)); };
    };
    // From 10.5 the first pixel is ceil(10.375) = 11. 10.9 gives ceil(10.775) = 11, the same; 11.2
    // gives ceil(11.075) = 12, a change. 11.12 gives ceil(10.995) = 11 too, but is 0.005 from the
    // bound, less than 1/64, and counts as a change. Upwards from 20.5, pixel 21, 20.16 keeps
    // ceil(20.035) = 21 and 20.1 drops to ceil(19.975) = 20. Depth matters by order alone: 2 stays
    // between the probes at 0 and 5, -1 goes before the one at 0.
    const struct {
        const char* what;
        std::function<void()> change;
        bool same;
    } cases[] = {
        {"right within the pixel", to(sprite, 10.9f, 20.5f, 1), true},
        {"down within the pixel", to(sprite, 10.5f, 21.1f, 1), true},
        {"up near the pixel's other bound", to(sprite, 10.5f, 20.16f, 1), true},
        {"onto the next pixel", to(sprite, 11.2f, 20.5f, 1), false},
        {"onto the pixel above", to(sprite, 10.5f, 20.1f, 1), false},
        {"within 1/64 of the bound", to(sprite, 11.12f, 20.5f, 1), false},
        {"a new depth that keeps the order", to(sprite, 10.5f, 20.5f, 2), true},
        {"a new depth before the entry below", to(sprite, 10.5f, 20.5f, -1), false},
        {"a sub-pixel move without whole texels", to(plain, 100.6f, 20.5f, 5), false},
        {"a scale", [&] { sprite->setScale(core::vector3df(1.01f, 1, 1)); }, false},
        {"a mark of its own", [&] { sprite->markChanged(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back before the render, so the table's numbers are measured from 10.5 and 20.5
        // whatever the case before did.
        sprite->setPosition(core::vector3df(10.5f, 20.5f, 1));
        sprite->setScale(core::vector3df(1, 1, 1));
        plain->setPosition(core::vector3df(100.5f, 20.5f, 5));
        manager->render(driver);
        c.change();
        EXPECT_EQ(c.same, manager->prepareFrame(driver));
        manager->discardFrame();
    }
    // A run of small moves is set against the frame last drawn, not the last move.
    sprite->setPosition(core::vector3df(10.5f, 20.5f, 1));
    manager->render(driver);
    // With no render in between, these positions are compared with the frame drawn at 10.5. 11.1
    // gives ceil(10.975) = 11, the same pixel and 0.025 clear of the bound; 11.3 below gives
    // ceil(11.175) = 12. Compared move by move, a slow drift could pass unseen.
    for (f32 x : {10.7f, 10.9f, 11.1f}) {
        sprite->setPosition(core::vector3df(x, 20.5f, 1));
        EXPECT_TRUE(manager->prepareFrame(driver)) << x;
        manager->discardFrame();
    }
    sprite->setPosition(core::vector3df(11.3f, 20.5f, 1));
    EXPECT_FALSE(manager->prepareFrame(driver));
    manager->discardFrame();
}

TEST_F(FrameSignatureTest, AFrameWithAnUntrackedEntryNeverLooksTheSame)
{
    ProbeNode* node = probe(scene.get(), 10, 10, 0, 40, 40);
    node->tracked = false;
    manager->render(driver);
    // Nothing changed since the render; the untracked entry alone keeps the two frames from being
    // taken as equal.
    EXPECT_FALSE(manager->prepareFrame(driver));
    manager->discardFrame();
    // Out of sight it no longer counts.
    node->setPosition(core::vector3df(-100, 10, 0));
    manager->render(driver);
    EXPECT_TRUE(manager->prepareFrame(driver));
    manager->discardFrame();

    // A node that draws its children itself (clipped) is followed while they are.
    CSharedRef<BaseNode> clipper(new BaseNode(CContentKey(), scene.get(), nullptr));
    clipper->setBounds(core::vector3df(20, 20, 0));
    // The clipper's entry now draws the child too, so what the child reports has to count for that
    // entry: tracked, it lets the frame look the same; untracked, as set below, it does not.
    clipper->setChildrenClipped(true);
    ProbeNode* clipped = probe(clipper.get(), 0, 0, 0, 10, 10);
    manager->render(driver);
    EXPECT_EQ(1u, clipped->renders);
    EXPECT_TRUE(manager->prepareFrame(driver));
    manager->discardFrame();
    clipped->tracked = false;
    manager->render(driver);
    EXPECT_FALSE(manager->prepareFrame(driver));
    manager->discardFrame();
}

// A node that draws its children (clipping) takes their marks; a drawing
// parent that does not keeps its version, so its entry is not drawn again.
TEST_F(FrameSignatureTest, AMarkGivesTheNodeAndItsClippingAncestorsANewDrawnVersion)
{
    CSharedRef<BaseNode> clipping(new BaseNode(CContentKey(), scene.get(), nullptr));
    clipping->setChildrenClipped(true);
    ProbeNode* group = probe(clipping.get(), 0, 0, 0, 10, 10);
    ProbeNode* node = probe(group, 0, 0, 0, 10, 10);
    ProbeNode* sibling = probe(group, 0, 0, 0, 10, 10);
    const u64 nodeBefore = node->getDrawnVersion(), groupBefore = group->getDrawnVersion();
    const u64 siblingBefore = sibling->getDrawnVersion(), clippingBefore = clipping->getDrawnVersion();
    EXPECT_NE(nodeBefore, siblingBefore) << "every node starts with a version of its own";
    // The mark climbs past the group, which keeps its version, and still reaches the clipping node
    // two levels up. If it stopped at the first parent that does not clip, the clipper's entry
    // would pass for unchanged while a node it draws is not.
    node->markChanged();
    EXPECT_NE(nodeBefore, node->getDrawnVersion());
    EXPECT_EQ(groupBefore, group->getDrawnVersion());
    EXPECT_NE(clippingBefore, clipping->getDrawnVersion());
    EXPECT_EQ(siblingBefore, sibling->getDrawnVersion());
    // Versions never come back, so a node made where an old one was cannot pass for it.
    EXPECT_GT(node->getDrawnVersion(), std::max(nodeBefore, siblingBefore));
}

TEST_F(FrameSignatureTest, APreparedFrameIsTheOneDrawnOrDropped)
{
    ProbeNode* node = probe(scene.get(), 10, 10, 0, 40, 40);
    EXPECT_FALSE(manager->prepareFrame(driver)) << "no frame drawn yet";
    EXPECT_FALSE(manager->isChangeMarkRaised());
    // The prepared entries wait in this list until the frame is drawn or dropped; both render and
    // discardFrame leave it empty.
    EXPECT_EQ(1u, manager->getRenderList().size());
    manager->render(driver);
    EXPECT_EQ(1u, node->renders);
    EXPECT_EQ(0u, manager->getRenderList().size());
    EXPECT_TRUE(manager->prepareFrame(driver));
    manager->discardFrame();
    EXPECT_EQ(0u, manager->getRenderList().size());
    EXPECT_EQ(1u, node->renders);
}

// After a frame drawn, one change at a time: where does the next frame differ?
// Each entry's pixels are its rectangle widened to whole pixels and by one
// pixel all round, clipped to the target; no regions means a whole frame.
TEST_F(FrameSignatureTest, AChangedFrameKnowsTheRegionsItChangedOrIsWhole)
{
    using Rects = std::vector<core::recti>;
    const Rects whole;
    // The nodes are made anew for each case, after the table is built, so a change gets them as
    // its argument and cannot capture them.
    struct SNodes {
        ProbeNode* a;
        ProbeNode* b;
        ProbeNode* c;
        BaseNode* group;
    };
    // A probe at 10, 10 wide, covers 10 to 20, widened 9 to 21. At 10.5 it touches pixels 10 to
    // 21, widened 9 to 22, which takes in the old place. At -6 it spans -6 to 4, widened -7 to 5,
    // clipped 0 to 5. The large change gives 9 to 131 by 9 to 91, or 10004 of the target's 20000
    // pixels.
    const struct {
        const char* what;
        std::function<void(SNodes&)> change;
        Rects regions;
    } cases[] = {
        {"a move: the old and the new rectangle", [](SNodes& n) { n.a->setPosition(core::vector3df(60, 60, 0)); },
         {core::recti(9, 9, 21, 21), core::recti(59, 59, 71, 71)}},
        {"a sub-pixel move", [](SNodes& n) { n.a->setPosition(core::vector3df(10.5f, 10, 0)); },
         {core::recti(9, 9, 22, 21)}},
        {"a tint", [](SNodes& n) { n.b->setTintColor(video::SColor(128, 255, 255, 255)); },
         {core::recti(99, 9, 111, 21)}},
        {"a node's own mark", [](SNodes& n) { n.c->markChanged(); }, {core::recti(149, 59, 161, 71)}},
        {"a node added", [this](SNodes&) { probe(scene.get(), 60, 60, 5, 10, 10); }, {core::recti(59, 59, 71, 71)}},
        {"a node hidden", [](SNodes& n) { n.b->setVisible(false); }, {core::recti(99, 9, 111, 21)}},
        {"a node removed", [](SNodes& n) { n.group->removeChild(n.c); }, {core::recti(149, 59, 161, 71)}},
        {"a move to the front", [](SNodes& n) { n.a->setPosition(core::vector3df(10, 10, 9)); },
         {core::recti(9, 9, 21, 21)}},
        {"near regions merge", [this](SNodes& n) {
             n.a->setTintColor(video::SColor(128, 255, 255, 255));
             // Its pixels, 29 to 41, are 8 from a's 9 to 21; joined they take 32 * 12 = 384 pixels
             // for the 288 of the two. The case clipped at the target's corner has a smaller gap,
             // but joined it would take 441 pixels for 174, and it stays in two.
             probe(scene.get(), 30, 10, 5, 10, 10);
         },
         {core::recti(9, 9, 41, 21)}},
        {"crossing changes, apart: in pieces that share no pixel", [this](SNodes&) {
             // The bars cover 19 to 101 by 39 to 45 and 49 to 55 by 19 to 71. The first stays
             // whole and the second is cut around it, into 19 to 39 and 45 to 71 down.
             probe(scene.get(), 20, 40, 5, 80, 4);
             probe(scene.get(), 50, 20, 6, 4, 50);
         },
         {core::recti(19, 39, 101, 45), core::recti(49, 19, 55, 39), core::recti(49, 45, 55, 71)}},
        {"clipped to the target, apart from the old place", [](SNodes& n) { n.a->setPosition(core::vector3df(-6, -5, 0)); },
         {core::recti(0, 0, 5, 6), core::recti(9, 9, 21, 21)}},
        {"wholly off the target", [](SNodes& n) { n.a->setPosition(core::vector3df(-100, 10, 0)); },
         {core::recti(9, 9, 21, 21)}},
        {"a large change", [](SNodes& n) { n.a->setBounds(core::vector3df(120, 80, 0)); }, whole},
        {"an untracked node changed", [](SNodes& n) {
             n.a->tracked = false;
             n.a->markChanged();
         },
         whole},
        {"a node without a rectangle changed", [](SNodes& n) {
             n.a->knownRect = false;
             n.a->markChanged();
         },
         whole},
        {"an unchanged node without a rectangle", [](SNodes& n) {
             // This node gets no mark; having no rectangle is enough, since its pixels could lie
             // anywhere.
             n.a->knownRect = false;
             n.b->markChanged();
         },
         whole},
        {"a child drawn by its clipping parent", [](SNodes& n) { n.group->setChildrenClipped(true); }, whole},
        {"a new target size", [this](SNodes&) { driver->OnResize(core::dimension2du(width, height + 1)); }, whole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver->OnResize(core::dimension2du(width, height));
        scene->removeAllChildren();
        SNodes n{};
        n.a = probe(scene.get(), 10, 10, 0, 10, 10);
        n.b = probe(scene.get(), 100, 10, 1, 10, 10);
        CSharedRef<BaseNode> group(new BaseNode(CContentKey(), scene.get(), nullptr));
        // As large as the target, so clipping cuts nothing from c at 150 to 160: in that case what
        // changes is who draws c, not where.
        group->setBounds(core::vector3df(f32(width), f32(height), 0));
        n.group = group.get();
        n.c = probe(n.group, 150, 60, 2, 10, 10);
        manager->render(driver);
        c.change(n);
        EXPECT_FALSE(manager->prepareFrame(driver));
        Rects found = manager->getChangedRegions();
        const auto byCorner = [](const core::recti& p, const core::recti& q) {
            return std::make_pair(p.UpperLeftCorner.X, p.UpperLeftCorner.Y) <
                   std::make_pair(q.UpperLeftCorner.X, q.UpperLeftCorner.Y);
        };
        // The table lists regions by left side, then by upper side; the order in which the manager
        // finds them is not tested.
        std::sort(found.begin(), found.end(), byCorner);
        EXPECT_EQ(c.regions, found);
        manager->discardFrame();
    }
}

TEST_F(FrameSignatureTest, SharedEntriesOutOfTheirOrderMakeTheFrameWhole)
{
    // Unsorted: entries draw in tree order, so moving a child reorders them.
    manager->sortRenderList = false;
    ProbeNode* a = probe(scene.get(), 10, 10, 0, 10, 10);
    ProbeNode* b = probe(scene.get(), 12, 12, 0, 10, 10);
    manager->render(driver);
    const u64 aVersion = a->getDrawnVersion(), bVersion = b->getDrawnVersion();
    // Holds b while it is out of the scene, so that removing it cannot delete it before it is put
    // back.
    CSharedRef<BaseNode> held = CSharedRef<BaseNode>::share(b);
    scene->removeChild(b);
    scene->insertChild(b, nullptr);
    // Neither node changed: only their order did.
    ASSERT_EQ(aVersion, a->getDrawnVersion());
    ASSERT_EQ(bVersion, b->getDrawnVersion());
    EXPECT_FALSE(manager->prepareFrame(driver));
    // No entry changed, so none has a rectangle to report, yet the picture differs where a, 10 to
    // 20, and b, 12 to 22, overlap. The whole frame has to be drawn.
    EXPECT_TRUE(manager->getChangedRegions().empty()) << "b is now drawn under a";
    manager->discardFrame();
}

TEST_F(FrameSignatureTest, ManyChangedRegionsMergeDownToTheMostAFrameKeeps)
{
    // Farther apart than regions join: 9 by 4 of them.
    std::vector<ProbeNode*> nodes;
    for (f32 y : {0.f, 25.f, 50.f, 75.f}) {
        // Columns start at 0, 23 and so on up to 184, where 184 + 16 = 200 still fits: nine to a
        // row, 36 in all. Widened, a probe takes 6 pixels, which leaves 17 to its neighbour
        // across.
        for (f32 x = 0.f; x + 16.f <= f32(width); x += 23.f)
            nodes.push_back(probe(scene.get(), x + 4.f, y + 4.f, 0, 4, 4));
    }
    // With no more probes than the limit nothing would have to merge, and the count below would
    // prove nothing.
    ASSERT_GT(nodes.size(), SceneManager::maxChangedRegions);
    manager->render(driver);
    for (ProbeNode* node : nodes)
        node->markChanged();
    EXPECT_FALSE(manager->prepareFrame(driver));
    const std::vector<core::recti> regions = manager->getChangedRegions();
    EXPECT_EQ(SceneManager::maxChangedRegions, regions.size());
    // Every changed rectangle still lies in a region.
    for (ProbeNode* node : nodes) {
        const core::vector3df& at = node->getPosition();
        // The 4 by 4 probe widened by a pixel all round: at 4 it is 3 to 9. It has to lie whole in
        // one region, which merging keeps as long as a joined rectangle contains both it was made
        // from.
        const core::recti pixels(s32(at.X) - 1, s32(at.Y) - 1, s32(at.X) + 5, s32(at.Y) + 5);
        const bool held = std::any_of(regions.begin(), regions.end(), [&](const core::recti& region) {
            return region.isPointInside(pixels.UpperLeftCorner) &&
                   region.LowerRightCorner.X >= pixels.LowerRightCorner.X &&
                   region.LowerRightCorner.Y >= pixels.LowerRightCorner.Y;
        });
        EXPECT_TRUE(held) << at.X << "," << at.Y;
    }
    manager->discardFrame();
}

// Drawn region by region, a frame draws only the entries meeting a region,
// and becomes the last frame drawn as a whole one does.
// The level's manager hangs inside the play scene: its frame is built with
// the outer one, set against its own last frame, and the outer frame draws
// only where the inner one changed.
TEST_F(FrameSignatureTest, ANestedManagerIsFollowedThroughItsOwnFrame)
{
    CSharedRef<SceneManager> nested(new SceneManager(CContentKey(), scene.get(), manager.get()));
    nested->sortRenderList = true;
    SceneRef inner = makeScene("Level");
    ASSERT_TRUE(nested->setScene(inner.get()));
    ProbeNode* car = probe(inner.get(), 10, 10, 0, 10, 10);
    ProbeNode* house = probe(inner.get(), 150, 60, 0, 10, 10);
    ProbeNode* hud = probe(scene.get(), 100, 10, 1, 10, 10);
    manager->render(driver);
    EXPECT_EQ(1u, car->renders);
    // The nested manager needs a last frame of its own for this, recorded by the outer render.
    EXPECT_TRUE(manager->prepareFrame(driver)) << "nothing changed inside or out";
    manager->discardFrame();

    car->setPosition(core::vector3df(60, 60, 0));
    ASSERT_FALSE(manager->prepareFrame(driver));
    std::vector<core::recti> regions = manager->getChangedRegions();
    std::sort(regions.begin(), regions.end(), [](const core::recti& p, const core::recti& q) {
        return p.UpperLeftCorner.X < q.UpperLeftCorner.X;
    });
    EXPECT_EQ((std::vector<core::recti>{core::recti(9, 9, 21, 21), core::recti(59, 59, 71, 71)}), regions)
        << "where the car was and is, not the whole level";
    // The car has left the region at 9 and meets the one at 59 alone, so it gains one drawing. The
    // hud, 99 to 111, and the house, 149 to 161, meet neither.
    for (const core::recti& region : regions)
        manager->renderRegion(driver, region);
    // Has to follow the last region: it closes the prepared frame and makes it the last one, for
    // the nested manager too, as the next prepareFrame shows.
    manager->commitFrame();
    EXPECT_EQ(2u, car->renders) << "in the region where it is now";
    EXPECT_EQ(1u, house->renders) << "away from both regions";
    EXPECT_EQ(1u, hud->renders);
    EXPECT_TRUE(manager->prepareFrame(driver)) << "the inner frame drawn in regions is its last one";
    manager->discardFrame();

    house->tracked = false;
    house->markChanged();
    EXPECT_FALSE(manager->prepareFrame(driver));
    EXPECT_TRUE(manager->getChangedRegions().empty()) << "an untracked inner entry makes the frame whole";
    manager->discardFrame();
    nested->setScene(nullptr);
}

TEST_F(FrameSignatureTest, ARegionDrawsTheEntriesMeetingItAndTheFrameIsRecorded)
{
    ProbeNode* moved = probe(scene.get(), 10, 10, 0, 10, 10);
    // Unchanged and drawn first, at depth -1, but its span, 5 to 25, meets the region of the move,
    // 9 to 23 by 9 to 21. It has to be drawn again there, or the place the moved probe left would
    // lack it.
    ProbeNode* under = probe(scene.get(), 5, 5, -1, 20, 20);
    ProbeNode* far = probe(scene.get(), 150, 60, 0, 10, 10);
    manager->render(driver);
    moved->setPosition(core::vector3df(12, 10, 0));
    ASSERT_FALSE(manager->prepareFrame(driver));
    const std::vector<core::recti> regions = manager->getChangedRegions();
    // The counts below rest on this: a probe that meets two regions is drawn once in each.
    ASSERT_EQ(1u, regions.size());
    for (const core::recti& region : regions)
        manager->renderRegion(driver, region);
    manager->commitFrame();
    EXPECT_EQ(2u, moved->renders);
    EXPECT_EQ(2u, under->renders);
    EXPECT_EQ(1u, far->renders);
    EXPECT_EQ(0u, manager->getRenderList().size());
    EXPECT_TRUE(manager->prepareFrame(driver)) << "the frame drawn in regions is the last one drawn";
    manager->discardFrame();
}

} // namespace
