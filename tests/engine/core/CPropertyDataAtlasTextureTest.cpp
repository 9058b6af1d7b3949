/*
 * Checks the atlas texture value: how numbered names are split, loaded through a content manager,
 * preloaded as a range and stepped through. prepareInterpolation fills the starting value's cache,
 * and interpolate then picks the frame for t from it or loads that frame by number. The fixture's
 * fake manager records requests and counts the references held outside it, which is how the tests
 * see loads and releases. The last test uses a real CContentManager and destroys it before the
 * values.
 */
#include "engine/core/CPropertyDataAtlasTexture.h"

#include "engine/core/CEngineLog.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/TextureContent.h"

#include "FakeContentResolver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvado;
using namespace corvado::fakes;

namespace {

using AtlasRef = CSharedRef<CPropertyDataAtlasTexture>;

// Nine consecutive frames allow walks in either direction. The raw pointers are borrowed from the
// manager, so tests do not release them.
class CPropertyDataAtlasTextureTest : public ::testing::Test {
protected:
    // walk0001.png to walk0009.png, and a picture without a number.
    CPropertyDataAtlasTextureTest()
    {
        for (int i = 1; i <= 9; ++i)
            frames.push_back(manager.addAtlas("walk000" + std::to_string(i) + ".png"));
        button = manager.addAtlas("button.png");
    }

    // Frame numbers start at 1 and the vector at 0, so number must be 1 to 9.
    AtlasTexture* frame(int number) { return frames[static_cast<size_t>(number - 1)]; }
    AtlasRef holding(AtlasTexture* texture) { return CPropertyDataAtlasTexture::create(texture, &manager); }
    std::string nameOf(const AtlasRef& value) { return manager.nameOf(value->getTexture()); }

    FakeContentResolver manager; // outlives the values made in a test
    std::vector<AtlasTexture*> frames;
    AtlasTexture* button;
};

} // namespace

TEST_F(CPropertyDataAtlasTextureTest, SplitsNumberedNames)
{
    // Only the last dot starts the extension, and the digits right before it are the number:
    // run.001.png gives run., 1 and .png. An index of -1 means no number. A name without a dot,
    // such as walk_03, yields no parts, and a dot in first place starts no extension.
    const struct {
        const char* name;
        const char* baseName;
        s32 frameIndex;
        const char* extension;
    } cases[] = {
        {"sprites/walk_03.png", "sprites/walk_", 3, ".png"},
        {"button.png", "button", -1, ".png"},
        {"12.png", "", 12, ".png"},
        {"sprites/run.001.png", "sprites/run.", 1, ".png"},
        {"walk_03", "", -1, ""},
        {"", "", -1, ""},
        {"walk0003.png", "walk", 3, ".png"},
        {".png", ".", -1, ""},
        {"5.", "", 5, "."},
        // Digits beyond 32 bits saturate.
        {"a99999999999.png", "a", 2147483647, ".png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SFrameName parts = splitFrameName(core::stringc(c.name));
        EXPECT_EQ(std::string(c.baseName), parts.baseName.c_str());
        EXPECT_EQ(c.frameIndex, parts.frameIndex);
        EXPECT_EQ(std::string(c.extension), parts.extension.c_str());
    }
}

TEST_F(CPropertyDataAtlasTextureTest, ReadsTextThroughItsManager)
{
    manager.folder = "";
    AtlasRef value(new CPropertyDataAtlasTexture(&manager));
    value->fromString("button.png");
    EXPECT_EQ(button, value->getTexture());
    EXPECT_EQ(1, manager.heldOutside(button));
    EXPECT_EQ(core::stringc("button.png"), value->toString());

    // Empty text keeps the texture; a missing name clears it.
    value->fromString("");
    EXPECT_EQ(button, value->getTexture());
    value->fromStringW(L"missing.png");
    EXPECT_EQ(nullptr, value->getTexture());
    EXPECT_EQ(0, manager.heldOutside(button));

    AtlasRef alone(new CPropertyDataAtlasTexture(nullptr));
    alone->fromString("button.png");
    EXPECT_EQ(nullptr, alone->getTexture());
    EXPECT_EQ(core::stringc(), alone->toString());
    // The requests are button.png and missing.png; the empty text asked for nothing, and alone has
    // no manager to ask.
    EXPECT_EQ(2u, manager.requests.size());
}

TEST_F(CPropertyDataAtlasTextureTest, PreloadsTheFramesInWalkingOrder)
{
    AtlasRef from = holding(frame(5));
    AtlasRef to = holding(frame(2));
    from->prepareInterpolation(to.get());
    // Both ends count: 5, 4, 3, 2 makes four frames, walked downwards because the target number is
    // lower.
    ASSERT_EQ(4u, from->getCachedFrameCount());
    const char* expected[] = {"walk0005.png", "walk0004.png", "walk0003.png", "walk0002.png"};
    for (u32 k = 0; k < 4; ++k) {
        EXPECT_EQ(std::string(expected[k]), manager.nameOf(from->getCachedFrame(k)));
        EXPECT_EQ(std::string(expected[k]), manager.requests[k].path);
        EXPECT_FALSE(manager.requests[k].relative);
    }

    // A new preparation drops the old frames.
    from->prepareInterpolation(holding(frame(6)).get());
    // Frames 5 and 6 remain. The temporary target is already gone here, so the cache must hold its
    // frames by itself.
    EXPECT_EQ(2u, from->getCachedFrameCount());
    EXPECT_EQ(0, manager.heldOutside(frame(3)));
}

TEST_F(CPropertyDataAtlasTextureTest, StepsThroughNumberedFrames)
{
    AtlasRef from = holding(frame(1));
    AtlasRef to = holding(frame(4));
    AtlasRef out(new CPropertyDataAtlasTexture(nullptr));
    from->prepareInterpolation(to.get());
    const size_t loads = manager.requests.size();

    // From 1 to 4 the span is 3, and the frame is 1 plus t * 3 rounded down: 0.34 gives 1.02 and
    // so frame 2, while 0.999 gives 2.997 and still frame 3. Frame 4 appears only from t = 1 on.
    const struct {
        f32 t;
        const char* name;
    } steps[] = {
        {0.f, "walk0001.png"},
        {0.3f, "walk0001.png"},
        {0.34f, "walk0002.png"},
        {0.5f, "walk0002.png"},
        {0.999f, "walk0003.png"},
        {1.f, "walk0004.png"},
        {2.f, "walk0004.png"},
        // t below 0 counts as 0: the frame never leaves the range.
        {-5.f, "walk0001.png"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.t);
        from->interpolate(to.get(), out.get(), s.t);
        EXPECT_EQ(std::string(s.name), nameOf(out));
    }
    EXPECT_EQ(loads, manager.requests.size()); // every frame came from the cache

    // The result tells whether out changed. The last step left frame 1 there, so t = 0 gives
    // false, while 0.5 brings in frame 2.
    EXPECT_FALSE(from->interpolate(to.get(), out.get(), 0.f));
    EXPECT_TRUE(from->interpolate(to.get(), out.get(), 0.5f));
}

TEST_F(CPropertyDataAtlasTextureTest, MissingFramesLoadOnDemand)
{
    AtlasRef from = CPropertyDataAtlasTexture::create(manager.addAtlas("run0010.png"), &manager);
    AtlasRef to = CPropertyDataAtlasTexture::create(manager.addAtlas("run0012.png"), &manager);
    AtlasRef out(new CPropertyDataAtlasTexture(nullptr));
    from->prepareInterpolation(to.get());
    // The missing frame 11 keeps its place as a null, so index and frame number stay in step.
    ASSERT_EQ(3u, from->getCachedFrameCount());
    EXPECT_EQ(nullptr, from->getCachedFrame(1));

    EXPECT_FALSE(from->interpolate(to.get(), out.get(), 0.5f)); // still missing: out stays empty
    // The null in the cache leads to a new load by name, with the number written in four digits
    // like its neighbours.
    EXPECT_EQ("run0011.png", manager.requests.back().path);

    AtlasTexture* late = manager.addAtlas("run0011.png");
    EXPECT_TRUE(from->interpolate(to.get(), out.get(), 0.5f));
    EXPECT_EQ(late, out->getTexture());
    EXPECT_EQ(1, manager.heldOutside(late)); // the load's reference became out's
}

TEST_F(CPropertyDataAtlasTextureTest, UnnumberedTexturesSwitchAtTheEnd)
{
    AtlasRef from = holding(button);
    AtlasRef to = holding(frame(3));
    AtlasRef out(new CPropertyDataAtlasTexture(nullptr));
    from->prepareInterpolation(to.get());
    // The button has no number, so there is no range to preload, and its texture stays until t
    // reaches 1.
    EXPECT_EQ(0u, from->getCachedFrameCount());
    EXPECT_TRUE(from->interpolate(to.get(), out.get(), 0.9f));
    EXPECT_EQ(button, out->getTexture());
    EXPECT_TRUE(from->interpolate(to.get(), out.get(), 1.f));
    EXPECT_EQ(frame(3), out->getTexture());

    // Without a texture at either end there is nothing to walk.
    AtlasRef none(new CPropertyDataAtlasTexture(&manager));
    none->prepareInterpolation(to.get());
    EXPECT_EQ(0u, none->getCachedFrameCount());
    EXPECT_FALSE(none->interpolate(to.get(), out.get(), 1.f)); // out holds frame 3 already
    // An empty start is passed on like a texture: out goes from frame 3 to null, which counts as a
    // change.
    EXPECT_TRUE(none->interpolate(to.get(), out.get(), 0.5f));
    EXPECT_EQ(nullptr, out->getTexture());
}

TEST_F(CPropertyDataAtlasTextureTest, LongFrameRangesAreCapped)
{
    std::vector<std::string> log;
    // The sink refers to the local log, so it is removed before the assertions, where a failure
    // could leave the test early.
    CEngineLog::Instance().setSink([&](s32 level, const c8* text, const c8* hint) {
        log.push_back(std::to_string(level) + "|" + text + "|" + hint);
    });
    AtlasRef from = CPropertyDataAtlasTexture::create(manager.addAtlas("fx0.png"), &manager);
    AtlasRef to = CPropertyDataAtlasTexture::create(manager.addAtlas("fx99999999999.png"), &manager);
    from->prepareInterpolation(to.get());
    CEngineLog::Instance().setSink(nullptr);
    // The end number saturates at 2147483647, far beyond the cap. The cache takes frames 0 to
    // 1023, which makes 1024 requests.
    EXPECT_EQ(CPropertyDataAtlasTexture::maxCachedFrames, from->getCachedFrameCount());
    EXPECT_EQ(1024u, manager.requests.size());
    EXPECT_EQ("fx1023.png", manager.requests.back().path);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("1|Atlas frame range too long to preload|fx0.png", log[0]);

    // Beyond the cache a frame is loaded by its number.
    AtlasRef out(new CPropertyDataAtlasTexture(nullptr));
    // Half of 2147483647 is 1073741823.5, rounded down. An f32 cannot hold the end number exactly
    // and would give 1073741824, so the product needs more precision.
    from->interpolate(to.get(), out.get(), 0.5f);
    EXPECT_EQ("fx1073741823.png", manager.requests.back().path);
    // This is 1 - 2^-24, the largest f32 below 1. It takes just under 128 off the end number,
    // which leaves 2147483519 after rounding down.
    from->interpolate(to.get(), out.get(), 0.99999994f);
    EXPECT_EQ("fx2147483519.png", manager.requests.back().path);
}

TEST_F(CPropertyDataAtlasTextureTest, CloneSharesTextureAndFrames)
{
    AtlasRef from = holding(frame(1));
    from->prepareInterpolation(holding(frame(3)).get());
    CPropertyRef copy = from->clone();
    CPropertyDataAtlasTexture* typed = propertyCast<CPropertyDataAtlasTexture>(copy);
    ASSERT_TRUE(typed);
    EXPECT_EQ(frame(1), typed->getTexture());
    ASSERT_EQ(3u, typed->getCachedFrameCount());
    EXPECT_EQ(frame(2), typed->getCachedFrame(1));
    // The value and its copy each hold a reference of their own to frame 2, so dropping one leaves
    // the frame alive for the other.
    EXPECT_EQ(2, manager.heldOutside(frame(2)));
    from.reset();
    EXPECT_EQ(1, manager.heldOutside(frame(2)));
    copy.reset();
    EXPECT_EQ(0, manager.totalHeldOutside());

    CPropertyRef emptyCopy = AtlasRef(new CPropertyDataAtlasTexture(&manager))->clone();
    EXPECT_EQ(&manager, propertyCast<CPropertyDataAtlasTexture>(emptyCopy)->getContentManager());
}

TEST_F(CPropertyDataAtlasTextureTest, NamesItsTextureRelativeToItsManager)
{
    AtlasTexture* nested = manager.addAtlas("scenes/menu/art/bg.png");
    manager.folder = "scenes/menu";
    EXPECT_EQ(core::stringc("art/bg.png"), holding(nested)->toString());
    // The button lies outside the folder, so its name has no prefix to cut off and stays whole.
    EXPECT_EQ(core::stringc("button.png"), holding(button)->toString());
    EXPECT_EQ(core::stringw(L"atlasTexture"), holding(button)->getTypeName());
}

// Values, their copies and their preloaded frames keep what a real content
// manager handed them also when the manager goes first.
TEST(CPropertyDataAtlasTexture, ValuesAndTheirFramesMayOutliveTheirManager)
{
    CEngineLog::Instance().setSink([](s32, const c8*, const c8*) {});
    CSharedRef<CContentManager> manager(new CContentManager(nullptr, nullptr, nullptr));
    CSharedRef<TextureContent> sheet(
        new TextureContent(CContentKey(manager.get(), "sheet.png"), "sheet.png", nullptr, core::dimension2du(64, 64)));
    for (int i = 1; i <= 3; ++i) {
        const std::string name = "walk000" + std::to_string(i) + ".png";
        // The local reference ends with each round, after which the manager's cache alone keeps
        // the frame.
        CSharedRef<AtlasTexture> frame(new AtlasTexture(CContentKey(manager.get(), name.c_str()), sheet.get(),
                                                        core::rectf(0.f, 0.f, 1.f, 1.f), {0, 0}, {0, 0}));
        ASSERT_TRUE(manager->addToCache(frame.get()));
    }
    sheet.reset();

    AtlasRef from(new CPropertyDataAtlasTexture(manager.get()));
    from->fromString("walk0001.png");
    AtlasRef to(new CPropertyDataAtlasTexture(manager.get()));
    to->fromString("walk0003.png");
    ASSERT_TRUE(from->getTexture() && to->getTexture());
    from->prepareInterpolation(to.get());
    ASSERT_EQ(3u, from->getCachedFrameCount());
    const CPropertyRef copy = from->clone();
    AtlasTexture* middle = from->getCachedFrame(1);
    // The cache, the frames of the value and of its copy.
    EXPECT_EQ(3, middle->getReferenceCount());

    // Drops the cache's reference, so 3 becomes 2. From here the values must release their frames
    // without calling on the manager.
    manager.reset();
    EXPECT_EQ(2, middle->getReferenceCount());
    from.reset();
    to.reset();
    EXPECT_EQ(1, middle->getReferenceCount()); // the copy's, released without the manager
    CEngineLog::Instance().setSink(CEngineLog::Sink());
}
