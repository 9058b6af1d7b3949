/*
 * Drives a stream by hand through its whole cycle. Play rewinds the decoder and queues three
 * chunks, refill replaces the chunks already played, and a looping stream wraps the decoder round
 * inside a chunk. The state reported by the stream can differ from that of its OpenAL source: a
 * looping stream that ran dry still counts as playing, so that the next refill can revive it.
 * Rendering and refilling happen on one thread here, so no lock is involved.
 */
#include "engine/platform/sound/COpenALStreamedSound.h"

#include "tests/engine/platform/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

using namespace corvado;
using namespace soundtest;

namespace {

// Three queued chunks hold 3 * 44100 = 132300 frames, the figure behind the numbers in the tests
// below.
constexpr u32 chunkFrames = 44100;

// Streamed sounds without a driver over an OpenAL loopback device: the test
// renders and refills by hand, as the update thread would, only faster.
class COpenALStreamedSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!audio.ready())
            GTEST_SKIP() << "no OpenAL loopback device";
    }

    CSharedRef<COpenALStreamedSound> makeStream(u32 frames, bool loop)
    {
        // Kept in the fixture as well as handed to the stream, so a test can change the decoder's
        // behaviour during play.
        decoder = CSharedRef<CRampDecoder>(new CRampDecoder(frames, ESF_MONO16, LoopbackAudio::deviceRate));
        CSharedRef<COpenALStreamedSound> stream(
            new COpenALStreamedSound(CContentKey(nullptr, "music.ogg"), nullptr, decoder.get(), chunkFrames));
        stream->setLooping(loop);
        return stream;
    }

    // Renders `frames` frames in blocks, refilling after each block while playing.
    std::vector<float> renderWithRefills(COpenALStreamedSound& stream, u32 frames, u32 block = 4410)
    {
        std::vector<float> all;
        while (all.size() < frames) {
            // The last block is cut short so that exactly the requested number of frames comes
            // back. The default block is a tenth of a chunk, which leaves refills plenty of time
            // before the queue empties.
            const u32 n = std::min<u32>(block, frames - static_cast<u32>(all.size()));
            const std::vector<float> part = audio.render(n);
            all.insert(all.end(), part.begin(), part.end());
            // A stream that has ended is not refilled, so its played buffers can still be queued
            // when this returns.
            if (stream.getState() == 2)
                stream.refill();
        }
        return all;
    }

    static ALint sourceValue(const COpenALStreamedSound& stream, ALenum what)
    {
        ALint value = 0;
        alGetSourcei(stream.getSourceId(), what, &value);
        return value;
    }

    static ALint bufferBytes(const COpenALStreamedSound& stream, u32 index)
    {
        ALint size = 0;
        alGetBufferi(stream.getBufferId(index), AL_SIZE, &size);
        return size;
    }

    LoopbackAudio audio;
    CSharedRef<CRampDecoder> decoder;
};

} // namespace

TEST_F(COpenALStreamedSoundTest, QueuesThreeChunksAndEndsAfterTheLast)
{
    CSharedRef<COpenALStreamedSound> stream = makeStream(100000, false);
    EXPECT_EQ(u32(ECF_NOT_CACHEABLE), stream->getContentFlags());
    EXPECT_EQ(0, stream->getState());
    ASSERT_TRUE(stream->play());
    EXPECT_EQ(3, sourceValue(*stream, AL_BUFFERS_QUEUED));
    EXPECT_EQ(44100 * 2, bufferBytes(*stream, 0));
    EXPECT_EQ(44100 * 2, bufferBytes(*stream, 1));
    // 100000 - 2 * 44100 = 11800 frames are left for the third chunk, at 2 bytes each.
    EXPECT_EQ(11800 * 2, bufferBytes(*stream, 2));
    EXPECT_EQ(2, stream->getState());

    // 10000 frames more than the sound has, to catch anything played after its end.
    const std::vector<float> out = renderWithRefills(*stream, 110000);
    EXPECT_TRUE(isRamp(std::vector<float>(out.begin(), out.begin() + 100000), 0, 100000));
    EXPECT_TRUE(isSilent(std::vector<float>(out.begin() + 100000, out.end())));
    EXPECT_EQ(0, stream->getState());
    // Refilling an ended stream only clears away the played buffers and does not start it again.
    stream->refill();
    EXPECT_EQ(0, sourceValue(*stream, AL_BUFFERS_QUEUED));
}

TEST_F(COpenALStreamedSoundTest, ALoopingStreamJoinsItsEndToItsStartAcrossRefills)
{
    // 30000 frames in 44100-frame chunks: every chunk holds an end and a start.
    CSharedRef<COpenALStreamedSound> stream = makeStream(30000, true);
    ASSERT_TRUE(stream->play());
    // The first chunk holds all 30000 frames and the first 14100 of the next pass. 400000 frames
    // go well beyond the 132300 queued by play, so the seams must also hold in refilled chunks.
    EXPECT_TRUE(isRamp(renderWithRefills(*stream, 400000), 0, 30000));
    EXPECT_EQ(2, stream->getState());
}

TEST_F(COpenALStreamedSoundTest, ALoopingStreamThatRanDryIsRestartedByTheNextRefill)
{
    CSharedRef<COpenALStreamedSound> stream = makeStream(30000, true);
    ASSERT_TRUE(stream->play());
    // 1000 frames past the queued 132300 with no refill, so the source stops by itself.
    audio.render(3 * chunkFrames + 1000);
    EXPECT_EQ(AL_STOPPED, sourceValue(*stream, AL_SOURCE_STATE));
    // Still 2 although the source has stopped: a looping stream has no end, and a state of 0 would
    // make a caller such as renderWithRefills give up on it.
    EXPECT_EQ(2, stream->getState());
    // The decoder stands at 132300 - 4 * 30000 = 12300 within its pass, and the restarted source
    // must begin with that frame.
    stream->refill();
    EXPECT_EQ(AL_PLAYING, sourceValue(*stream, AL_SOURCE_STATE));
    // It goes on with the frame after the last one queued.
    EXPECT_TRUE(isRamp(audio.render(1000), 3 * chunkFrames, 30000));
}

TEST_F(COpenALStreamedSoundTest, StopThenPlayStartsFromTheFirstFrame)
{
    CSharedRef<COpenALStreamedSound> stream = makeStream(100000, false);
    ASSERT_TRUE(stream->play());
    // The three chunks queued by play already took all 100000 frames, so the second play cannot
    // work without rewinding the decoder.
    renderWithRefills(*stream, 50000);
    stream->stop();
    EXPECT_EQ(0, stream->getState());
    EXPECT_EQ(0, sourceValue(*stream, AL_BUFFERS_QUEUED));
    EXPECT_TRUE(isSilent(audio.render(100)));
    ASSERT_TRUE(stream->play());
    EXPECT_TRUE(isRamp(audio.render(2000), 0, 100000));
}

TEST_F(COpenALStreamedSoundTest, PauseKeepsTheQueueAndResumeGoesOn)
{
    CSharedRef<COpenALStreamedSound> stream = makeStream(100000, false);
    // Set before play, so the gain is not eased in during the frames compared below.
    stream->setVolume(0.5f);
    ASSERT_TRUE(stream->play());
    audio.render(1000);
    stream->setPaused(true);
    EXPECT_EQ(1, stream->getState());
    EXPECT_EQ(3, sourceValue(*stream, AL_BUFFERS_QUEUED));
    EXPECT_TRUE(isSilent(audio.render(500)));
    stream->setPaused(false);
    EXPECT_EQ(2, stream->getState());
    // 1000 frames were heard before the pause, so the ramp goes on at frame 1000; the 500 silent
    // frames do not count.
    EXPECT_TRUE(isRamp(audio.render(1000), 1000, 100000, 0.5f));
}

TEST_F(COpenALStreamedSoundTest, ALoopingStreamWhoseRewindYieldsNothingEnds)
{
    CSharedRef<COpenALStreamedSound> stream = makeStream(30000, true);
    ASSERT_TRUE(stream->play());
    // The file goes away: from the next rewind on, nothing comes back.
    decoder->dryAfterRewind = true;
    // The decoder has 30000 - 12300 = 17700 frames left before its next rewind. With the 132300
    // already queued that makes 150000, so 200000 frames reach well past the end.
    const std::vector<float> out = renderWithRefills(*stream, 200000);
    // Looping alone must not keep the stream at state 2, or a source that yields nothing would be
    // refilled for ever.
    EXPECT_EQ(0, stream->getState());
    EXPECT_EQ(0, sourceValue(*stream, AL_BUFFERS_QUEUED));
    // The three chunks queued at the start and what was left in the decoder.
    EXPECT_TRUE(isRamp(std::vector<float>(out.begin(), out.begin() + 3 * chunkFrames), 0, 30000));
}

TEST_F(COpenALStreamedSoundTest, PlayWithoutDecoderOrFormatFails)
{
    LogCapture log;
    CSharedRef<COpenALStreamedSound> none(
        new COpenALStreamedSound(CContentKey(nullptr, "none.ogg"), nullptr, nullptr, chunkFrames));
    EXPECT_FALSE(none->play());
    EXPECT_EQ(0, none->getState());
    EXPECT_EQ(nullptr, none->clone());

    // Format code 10 has no OpenAL counterpart, so this decoder can deliver samples that cannot be
    // queued.
    CSharedRef<CRampDecoder> odd(new CRampDecoder(1000, 10));
    CSharedRef<COpenALStreamedSound> unplayable(
        new COpenALStreamedSound(CContentKey(nullptr, "odd.ogg"), nullptr, odd.get(), chunkFrames));
    EXPECT_FALSE(unplayable->play());
    // One line for each failed play; the failed clone adds none.
    ASSERT_EQ(2u, log.lines.size());
    EXPECT_EQ("2|Failed to play streamed sound|none.ogg", log.lines[0]);
    EXPECT_EQ("2|Failed to play streamed sound|odd.ogg", log.lines[1]);
}
