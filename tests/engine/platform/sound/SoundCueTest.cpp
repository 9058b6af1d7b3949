/*
 * Loads small sound packs written as XML through a real content manager and checks the cues that
 * come out: looping, streaming, sharing of cached sounds and loading without a driver. Each test
 * writes its sound files first, then builds a pack, which makes the sounds through the fake
 * driver. That driver's record of thresholds and sounds made shows what the loading did.
 */
#include "engine/platform/sound/SoundCue.h"

#include "engine/platform/sound/CSoundManager.h"
#include "tests/engine/platform/sound/SoundContentSupport.h"

#include <gtest/gtest.h>

using namespace corvado;
using corvado::fakes::asFake;

namespace {

class SoundCueTest : public corvado::testing::CSoundContentFixture {
protected:
    // A pack of the given cue elements; its first cue.
    CSharedRef<CSoundPack> packOf(const std::string& cues)
    {
        // The counter gives each pack of a test its own file, so a later one does not overwrite an
        // earlier one.
        const std::string path = write("pack" + std::to_string(packs++) + ".xml", "<SoundPack>" + cues + "</SoundPack>");
        return loadPack(path);
    }
    int packs = 0;
};

} // namespace

TEST_F(SoundCueTest, OnlyTheExactWordTrueLoops)
{
    const struct {
        const char* attribute;
        bool loops;
    } cases[] = {
        {" Loop=\"true\"", true}, {" Loop=\"True\"", false}, {" Loop=\"1\"", false},
        {" Loop=\"yes\"", false}, {" Loop=\"\"", false},      {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        CSharedRef<CSoundPack> pack = packOf(std::string("<SoundCue Name=\"X\"") + c.attribute + "/>");
        ASSERT_EQ(1u, pack->getCueCount());
        EXPECT_EQ(c.loops, pack->getCue(0)->isLooping());
        // The element names neither group nor volume, so these are the defaults.
        EXPECT_EQ(-1, pack->getCue(0)->getGroupId());
        EXPECT_FLOAT_EQ(1.0f, pack->getCue(0)->getVolume());
    }
}

TEST_F(SoundCueTest, TheStreamingThresholdIsPutBackWhateverItWas)
{
    write("s.wav", "sound");
    // Both forced values, 0 and 0xFFFFFFFF, are among the old ones, so putting back a fixed value
    // would fail for some row.
    const u32 olds[] = {0u, 0x40000u, 3u, 0xFFFFFFFFu};
    const struct {
        s32 type;
        bool forced;
        // Read only when forced is true; types 0 and 5 expect the old threshold instead.
        u32 during;
    } types[] = {{1, true, 0u}, {2, true, 0xFFFFFFFFu}, {0, false, 0u}, {5, false, 0u}};
    for (u32 old : olds) {
        for (const auto& t : types) {
            SCOPED_TRACE(::testing::Message() << "old " << old << ", type " << t.type);
            driver->setStreamingThreshold(old);
            // Both records must go before each pack: a cached s.wav would be cloned, and the
            // driver would note no threshold.
            driver->thresholds.clear();
            manager->clearCache();
            packOf("<SoundCue Name=\"X\" StreamingType=\"" + std::to_string(t.type) +
                   "\"><Sound Filename=\"s.wav\"/></SoundCue>");
            ASSERT_EQ(1u, driver->thresholds.size());
            EXPECT_EQ(t.forced ? t.during : old, driver->thresholds[0]);
            EXPECT_EQ(old, driver->getStreamingThreshold());
        }
    }
}

TEST_F(SoundCueTest, AWholeSoundComesFromTheCacheWhateverALaterCueAsks)
{
    write("s.wav", "sound");
    CSharedRef<CSoundPack> pack = packOf("<SoundCue Name=\"A\" StreamingType=\"2\"><Sound Filename=\"s.wav\"/></SoundCue>"
                                         "<SoundCue Name=\"B\" StreamingType=\"1\"><Sound Filename=\"s.wav\"/></SoundCue>"
                                         "<SoundCue Name=\"C\" StreamingType=\"1\"><Sound Filename=\"s.wav\"/></SoundCue>");
    ASSERT_EQ(3u, pack->getCueCount());
    // Type 2 raises the threshold to 0xFFFFFFFF, so the 5-byte file is not streamed and can be
    // cached.
    EXPECT_EQ(1, driver->made) << "B and C got clones of A's cached sound";
    EXPECT_FALSE(asFake(pack->getCue(2)->getSound(0))->streamed);

    // Streamed sounds are not cached: each cue gets a stream of its own.
    write("m.ogg", "music");
    CSharedRef<CSoundPack> music = packOf("<SoundCue Name=\"D\" StreamingType=\"1\"><Sound Filename=\"m.ogg\"/></SoundCue>"
                                          "<SoundCue Name=\"E\" StreamingType=\"1\"><Sound Filename=\"m.ogg\"/></SoundCue>");
    // One sound from s.wav plus one each for D and E: at threshold 0 the 5 bytes of m.ogg are
    // streamed.
    EXPECT_EQ(3, driver->made);
    EXPECT_TRUE(asFake(music->getCue(1)->getSound(0))->streamed);
}

TEST_F(SoundCueTest, WithoutAnAudioDriverTheCueLoadsWithoutSounds)
{
    write("s.wav", "sound");
    CSharedRef<CEvent> gone(new fakes::FakeAudioDriverDestroyed);
    processors->dispatch(EDM_SELF_THEN_CHILDREN, gone.get());
    CSharedRef<CSoundPack> pack =
        packOf("<SoundCue Name=\"A\" StreamingType=\"1\" Vol=\"0.25\"><Sound Filename=\"s.wav\"/></SoundCue>");
    ASSERT_EQ(1u, pack->getCueCount());
    EXPECT_EQ(0u, pack->getCue(0)->getSoundCount());
    EXPECT_FLOAT_EQ(0.25f, pack->getCue(0)->getVolume());

    // Such a cue never plays.
    CSharedRef<CSoundManager> sounds(new CSoundManager);
    // Registered first, so that the null below does not merely mean an unknown name.
    pack->registerCues(sounds.get());
    EXPECT_EQ(nullptr, sounds->playCue(CStringId("A"), false, 0));
}
