/*
 * Plays fully decoded sounds and compares the rendered output with the ramp they were made from.
 * Each sound has its own source but takes its samples from a buffer that clones share. Time moves
 * only when a test calls render, so positions can be checked to the frame. The start argument of
 * isRamp is the expected first frame, counted on across loops of the given length.
 */
#include "engine/platform/sound/COpenALStaticSound.h"

#include "tests/engine/platform/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

using namespace corvado;
using namespace soundtest;

namespace {

// Static sounds over an OpenAL loopback device, which renders on demand.
class COpenALStaticSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!audio.ready())
            GTEST_SKIP() << "no OpenAL loopback device";
    }

    // A 16-bit mono ramp at the device's rate, so output frames equal input frames.
    static CSharedRef<COpenALStaticSound> makeSound(u32 frames)
    {
        CSharedRef<CRampDecoder> decoder(new CRampDecoder(frames, ESF_MONO16, LoopbackAudio::deviceRate));
        CSharedRef<CSoundData> data(new CSoundData(decoder.get()));
        CSharedRef<COpenALSoundBuffer> buffer(new COpenALSoundBuffer(data.get()));
        // The decoder, data and buffer references held here end with the call, so the sound has to
        // keep the buffer alive itself.
        return CSharedRef<COpenALStaticSound>(new COpenALStaticSound(CContentKey(nullptr, "ramp.wav"), buffer.get()));
    }

    LoopbackAudio audio;
};

} // namespace

TEST_F(COpenALStaticSoundTest, PlaysItsSamplesOnceAndEnds)
{
    CSharedRef<COpenALStaticSound> sound = makeSound(1000);
    EXPECT_EQ(0, sound->getState());
    EXPECT_EQ(0, sound->getPlayPosition());
    EXPECT_EQ(soundContentType, sound->getContentType());
    EXPECT_EQ(0u, sound->getContentFlags());
    ASSERT_TRUE(sound->play());
    EXPECT_EQ(2, sound->getState());
    EXPECT_TRUE(isRamp(audio.render(1000), 0, 1000));
    // The 1000 frames are used up, so more rendering gives silence, and the state falls back to 0
    // without a call to stop.
    EXPECT_TRUE(isSilent(audio.render(200)));
    EXPECT_EQ(0, sound->getState());
}

TEST_F(COpenALStaticSoundTest, LoopsVolumeAndPause)
{
    CSharedRef<COpenALStaticSound> sound = makeSound(1000);
    sound->setLooping(true);
    sound->setVolume(0.5f);
    ASSERT_TRUE(sound->play());
    // 2500 frames cross the loop seam twice, at 1000 and at 2000, and end in the middle of the
    // third pass.
    EXPECT_TRUE(isRamp(audio.render(2500), 0, 1000, 0.5f));
    EXPECT_EQ(2, sound->getState());

    sound->setPaused(true);
    EXPECT_EQ(1, sound->getState());
    // Paused time must not move the play position; the ramp check further down depends on it.
    EXPECT_TRUE(isSilent(audio.render(300)));
    sound->setPaused(false);
    sound->setVolume(1.0f);
    // OpenAL eases a gain change in over its first frames; after that the full ramp.
    audio.render(500);
    EXPECT_TRUE(isRamp(audio.render(1000), 3000, 1000));

    // 2500 + 500 + 1000 = 4000 frames have played, so the sound is at the start of a pass. With
    // looping off, 1000 more frames bring it to its end.
    sound->setLooping(false);
    audio.render(1000);
    EXPECT_EQ(0, sound->getState());
}

TEST_F(COpenALStaticSoundTest, PlayingAgainStartsFromTheBeginningAndStopSilences)
{
    CSharedRef<COpenALStaticSound> sound = makeSound(1000);
    ASSERT_TRUE(sound->play());
    audio.render(600);
    // The sound is at frame 600 here, and a second play goes back to 0 instead of carrying on.
    ASSERT_TRUE(sound->play());
    EXPECT_TRUE(isRamp(audio.render(400), 0, 1000));
    // Only 400 of the 1000 frames have been heard, so the silence below comes from stop and not
    // from the sound running out.
    sound->stop();
    EXPECT_EQ(0, sound->getState());
    EXPECT_TRUE(isSilent(audio.render(300)));
}

TEST_F(COpenALStaticSoundTest, AClonePlaysOnAfterTheOriginalIsGone)
{
    CSharedRef<COpenALStaticSound> original = makeSound(1000);
    original->setVolume(0.25f);
    original->setLooping(true);
    original->setPosition(core::vector3df(0, 0, 0));
    CSharedRef<ISound> copy(original->clone());
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(0.25f, copy->getVolume());
    EXPECT_TRUE(copy->isLooping());
    EXPECT_EQ(original->getContentKey().nameId, copy->getContentKey().nameId);
    // Flags of 0 mark a sound that is not streamed, which the static_cast below relies on.
    ASSERT_EQ(0u, copy->getContentFlags());
    COpenALSoundBuffer* shared = original->getBuffer();
    EXPECT_EQ(shared, static_cast<COpenALStaticSound*>(copy.get())->getBuffer());
    // One reference for each of the two sounds; getBuffer adds none.
    EXPECT_EQ(2, shared->getReferenceCount());
    ASSERT_TRUE(original->play());
    audio.render(100);
    // Destroyed while playing. The copy's reference must keep the buffer alive for the play that
    // follows.
    original.reset();

    ASSERT_TRUE(copy->play());
    EXPECT_TRUE(isRamp(audio.render(1500), 0, 1000, 0.25f));
}
