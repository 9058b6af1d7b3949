#include "engine/platform/sound/OggSoundReader.h"

#include "tests/engine/platform/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace corvado;
using namespace soundtest;

namespace {

constexpr double pi = 3.14159265358979;

// The tone of channel c: low enough to pass the encoder's low-pass on a 5.1
// LFE channel, and far enough from the others to tell the channels apart.
double toneOf(int channel) { return 50.0 + 25.0 * channel; }

// 16-bit PCM WAV bytes, each channel its own tone at amplitude 3000.
std::vector<u8> toneWav(u16 channels, u32 frames, u32 rate = 44100)
{
    std::vector<u8> pcm;
    for (u32 f = 0; f < frames; ++f)
        for (u16 c = 0; c < channels; ++c)
            putU16(pcm, static_cast<u16>(static_cast<s16>(3000.0 * std::sin(2.0 * pi * toneOf(c) * f / rate))));
    return WavWriter().pcmFormat(channels, rate, 16).data(pcm).build();
}

// Noise does not compress: a long file that vorbisfile cannot read in one go.
std::vector<u8> noiseWav(u16 channels, u32 frames)
{
    std::vector<u8> pcm;
    u32 state = 12345;
    for (u32 i = 0; i < frames * channels; ++i) {
        state = state * 1664525u + 1013904223u;
        putU16(pcm, static_cast<u16>(static_cast<s16>((state >> 16) % 16000) - 8000));
    }
    return WavWriter().pcmFormat(channels, 44100, 16).data(pcm).build();
}

// The strength of a tone in one channel of interleaved samples.
double toneStrength(const std::vector<s16>& samples, int channels, int channel, double frequency)
{
    double re = 0, im = 0;
    const size_t frames = samples.size() / channels;
    for (size_t f = 0; f < frames; ++f) {
        const double phase = 2.0 * pi * frequency * f / 44100.0;
        re += samples[f * channels + channel] * std::cos(phase);
        im += samples[f * channels + channel] * std::sin(phase);
    }
    return std::sqrt(re * re + im * im) / frames;
}

// The channel whose tone is strongest in `channel` of the decoded samples.
int toneFound(const std::vector<s16>& samples, int channels, int channel)
{
    int best = -1;
    double strongest = 0;
    for (int tone = 0; tone < channels; ++tone) {
        const double strength = toneStrength(samples, channels, channel, toneOf(tone));
        if (strength > strongest) {
            strongest = strength;
            best = tone;
        }
    }
    return best;
}

class OggSoundReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!oggEncoder())
            GTEST_SKIP() << "neither oggenc nor sox is installed";
    }

    static std::vector<u8> encode(const std::vector<u8>& wav) { return encodeOgg(wav); }

    CSharedRef<BaseSoundDecoder> open(CByteReadFile* file)
    {
        OggSoundReader reader;
        return CSharedRef<BaseSoundDecoder>(reader.createDecoder(file));
    }

    // Every frame, read in pieces of `piece` frames.
    static std::vector<s16> readAll(BaseSoundDecoder& decoder, u32 piece)
    {
        std::vector<s16> all;
        std::vector<s16> buffer(static_cast<size_t>(piece) * decoder.getChannels());
        for (;;) {
            const u32 got = decoder.read(buffer.data(), piece);
            if (got == 0)
                break;
            all.insert(all.end(), buffer.begin(), buffer.begin() + got * decoder.getChannels());
        }
        return all;
    }

};

} // namespace

TEST_F(OggSoundReaderTest, DecodesMonoAndStereo)
{
    const struct {
        u16 channels;
        s32 code;
    } cases[] = {{1, ESF_MONO16}, {2, ESF_STEREO16}, {4, ESF_QUAD16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        const std::vector<u8> ogg = encode(toneWav(c.channels, 30000));
        ASSERT_FALSE(ogg.empty());
        CSharedRef<CByteReadFile> file(new CByteReadFile(ogg, "tone.ogg"));
        CSharedRef<BaseSoundDecoder> decoder = open(file.get());
        ASSERT_FALSE(decoder.isNull());
        EXPECT_EQ(c.code, decoder->getFormat());
        EXPECT_EQ(c.channels, decoder->getChannels());
        EXPECT_EQ(44100, decoder->getSampleRate());
        // Vorbis keeps the exact length, which vorbisfile finds by seeking from the end.
        EXPECT_EQ(30000u, decoder->getFrameCount());
        EXPECT_EQ("tone.ogg", std::string(decoder->getName().c_str()));
        ASSERT_TRUE(decoder->rewind());
        const std::vector<s16> samples = readAll(*decoder, 4096);
        EXPECT_EQ(30000u * c.channels, samples.size());
        for (int ch = 0; ch < c.channels; ++ch) {
            EXPECT_EQ(ch, toneFound(samples, c.channels, ch));
            // A sine of amplitude 3000 has a strength of 1500.
            EXPECT_NEAR(1500.0, toneStrength(samples, c.channels, ch, toneOf(ch)), 150.0) << "channel " << ch;
        }
    }
}

TEST_F(OggSoundReaderTest, SixChannelsArriveInTheEngineOrder)
{
    // The WAV input is in the engine's order (FL, FR, C, LFE, RL, RR); the
    // encoder stores Vorbis order (FL, C, FR, RL, RR, LFE), and the decoder
    // must give the input order back.
    const std::vector<u8> ogg = encode(toneWav(6, 22050));
    ASSERT_FALSE(ogg.empty());
    CSharedRef<CByteReadFile> file(new CByteReadFile(ogg, "six.ogg"));
    CSharedRef<BaseSoundDecoder> decoder = open(file.get());
    ASSERT_FALSE(decoder.isNull());
    EXPECT_EQ(ESF_51CHN16, decoder->getFormat());
    ASSERT_TRUE(decoder->rewind());
    const std::vector<s16> samples = readAll(*decoder, 1000);
    for (int ch = 0; ch < 6; ++ch)
        EXPECT_EQ(ch, toneFound(samples, 6, ch)) << "channel " << ch;
}

TEST_F(OggSoundReaderTest, RewindAndReadTwiceGivesIdenticalFrames)
{
    const std::vector<u8> ogg = encode(toneWav(2, 50000));
    ASSERT_FALSE(ogg.empty());
    CSharedRef<CByteReadFile> file(new CByteReadFile(ogg, "twice.ogg"));
    CSharedRef<BaseSoundDecoder> decoder = open(file.get());
    ASSERT_FALSE(decoder.isNull());
    ASSERT_TRUE(decoder->rewind());
    const std::vector<s16> first = readAll(*decoder, 777);
    ASSERT_TRUE(decoder->rewind());
    const std::vector<s16> second = readAll(*decoder, 44100);
    EXPECT_EQ(50000u * 2, first.size());
    EXPECT_EQ(first, second);
}

TEST_F(OggSoundReaderTest, UnsupportedChannelCountsAreRefused)
{
    const std::vector<u8> ogg = encode(toneWav(3, 5000));
    ASSERT_FALSE(ogg.empty());
    CSharedRef<CByteReadFile> file(new CByteReadFile(ogg, "three.ogg"));
    LogCapture log;
    EXPECT_TRUE(open(file.get()).isNull());
    EXPECT_TRUE(log.contains("2|Unsupported Ogg Vorbis channel layout|three.ogg"));
    EXPECT_EQ(1, file->getReferenceCount());
}

TEST_F(OggSoundReaderTest, TruncatedAndFailingFilesStopCleanly)
{
    const std::vector<u8> ogg = encode(noiseWav(2, 441000));
    ASSERT_FALSE(ogg.empty());
    ASSERT_GT(ogg.size(), 2u * 65536u);
    CSharedRef<CByteReadFile> whole(new CByteReadFile(ogg, "whole.ogg"));
    CSharedRef<BaseSoundDecoder> reference = open(whole.get());
    ASSERT_FALSE(reference.isNull());
    ASSERT_TRUE(reference->rewind());
    const std::vector<s16> full = readAll(*reference, 4096);

    LogCapture quiet;
    // Cut off: the stream ends early at a page boundary, or does not open at all.
    for (size_t cut : {size_t(40), ogg.size() / 3, ogg.size() * 2 / 3, ogg.size() - 7}) {
        SCOPED_TRACE(cut);
        CSharedRef<CByteReadFile> file(
            new CByteReadFile(std::vector<u8>(ogg.begin(), ogg.begin() + static_cast<long>(cut)), "cut.ogg"));
        CSharedRef<BaseSoundDecoder> decoder = open(file.get());
        if (decoder.isNull())
            continue;
        EXPECT_LE(decoder->getFrameCount(), 441000u);
        ASSERT_TRUE(decoder->rewind());
        const std::vector<s16> got = readAll(*decoder, 4096);
        EXPECT_LE(got.size(), full.size());
    }
    // A read error part-way: what comes before it is the sound, the error is no data.
    for (bool asError : {false, true}) {
        SCOPED_TRACE(asError);
        CSharedRef<CByteReadFile> file(new CByteReadFile(ogg, "failing.ogg"));
        CSharedRef<BaseSoundDecoder> decoder = open(file.get());
        ASSERT_FALSE(decoder.isNull());
        ASSERT_TRUE(decoder->rewind());
        file->cutFrom(static_cast<long>(ogg.size() * 3 / 4), asError);
        const std::vector<s16> got = readAll(*decoder, 4096);
        EXPECT_GT(got.size(), 0u);
        ASSERT_LT(got.size(), full.size());
        EXPECT_TRUE(std::equal(got.begin(), got.end(), full.begin()));
    }
}

// A cut file plays as far as it reads, named in the log: cut inside a page
// or at a page's end, the stream has no end-of-stream page.
TEST_F(OggSoundReaderTest, ACutFileIsNamedInTheLog)
{
    // Longer than the last page's longest size, so it is sought from the end.
    const std::vector<u8> ogg = encode(noiseWav(2, 441000));
    ASSERT_GT(ogg.size(), 2u * 65536u);
    // The end of a page about halfway: the next capture pattern.
    const u8 capture[] = {'O', 'g', 'g', 'S'};
    const size_t pageEnd = static_cast<size_t>(
        std::search(ogg.begin() + static_cast<long>(ogg.size() / 2), ogg.end(), capture, capture + 4) - ogg.begin());
    ASSERT_LT(pageEnd, ogg.size());
    const std::string cutLine = "Ogg Vorbis file is cut short; it plays as far as it reads";
    const struct {
        const char* what;
        size_t size;
        size_t lines;
    } cases[] = {
        {"whole", ogg.size(), 0},
        {"inside a page", ogg.size() * 3 / 4, 1},
        {"at a page's end", pageEnd, 1},
        {"a byte short", ogg.size() - 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        CSharedRef<CByteReadFile> file(
            new CByteReadFile(std::vector<u8>(ogg.begin(), ogg.begin() + static_cast<long>(c.size)), "music.ogg"));
        CSharedRef<BaseSoundDecoder> decoder = open(file.get());
        ASSERT_FALSE(decoder.isNull());
        EXPECT_EQ(c.lines, static_cast<size_t>(std::count(log.lines.begin(), log.lines.end(),
                                                           "1|" + cutLine + "|music.ogg")));
        ASSERT_TRUE(decoder->rewind());
        EXPECT_GT(readAll(*decoder, 4096).size(), 0u);
    }
}

TEST_F(OggSoundReaderTest, FailedOpenLeavesTheSourceWithTheCaller)
{
    std::vector<u8> garbage(4096);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<u8>(i * 31 + 7);
    CByteReadFile* file = new CByteReadFile(garbage, "garbage.ogg");
    OggSoundReader reader;
    EXPECT_FALSE(reader.isALoadableFileFormat(file));
    EXPECT_EQ(nullptr, reader.createDecoder(file));
    EXPECT_EQ(1, file->getReferenceCount());
    // Still open and usable by its owner.
    ASSERT_TRUE(file->seek(0));
    u8 first = 0;
    EXPECT_EQ(1, file->read(&first, 1));
    EXPECT_EQ(garbage[0], first);
    file->drop();
}

TEST_F(OggSoundReaderTest, ProbeTakesNoReference)
{
    const std::vector<u8> ogg = encode(toneWav(1, 2000));
    ASSERT_FALSE(ogg.empty());
    CSharedRef<CByteReadFile> file(new CByteReadFile(ogg, "probe"));
    OggSoundReader reader;
    EXPECT_TRUE(reader.isALoadableFileFormat(file.get()));
    EXPECT_EQ(1, file->getReferenceCount());
    EXPECT_TRUE(reader.isALoadableFileExtension("music.ogg.bak"));
    EXPECT_FALSE(reader.isALoadableFileExtension("MUSIC.OGG"));
}
