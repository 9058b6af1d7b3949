/*
 * Builds small WAV images in memory with WavWriter, gives them to the reader as a CByteReadFile,
 * and checks the refusal or the decoder that comes back. Most tests go through decodeWav; the last
 * ones call the reader directly to look at the extension check, the probe and the file's reference
 * count. Payloads mostly count upwards, so a read from a wrong offset shows as a wrong value. A
 * decoder is rewound before its first read.
 */
#include "engine/platform/sound/WavSoundReader.h"

#include "tests/engine/platform/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

using namespace corvado;
using namespace soundtest;

namespace {

// The decoder the reader makes for these bytes, or null.
CSharedRef<BaseSoundDecoder> decodeWav(const std::vector<u8>& bytes, const char* name = "test.wav")
{
    // This reference ends with the function, so the decoder must hold its own for later reads.
    CSharedRef<CByteReadFile> file(new CByteReadFile(bytes, name));
    WavSoundReader reader;
    return CSharedRef<BaseSoundDecoder>(reader.createDecoder(file.get()));
}

// Counts up from first: bytesOf(3) is 1, 2, 3. Starting at 1 keeps the payload distinct from a
// zeroed buffer.
std::vector<u8> bytesOf(u32 count, u8 first = 1)
{
    std::vector<u8> out(count);
    for (u32 i = 0; i < count; ++i)
        out[i] = static_cast<u8>(first + i);
    return out;
}

} // namespace

TEST(WavSoundReader, ChunkWalk)
{
    const std::vector<u8> eight = bytesOf(8);
    // Rows that play are 8-bit mono, so frames equals the payload size in bytes. Some rows write a
    // false size into a chunk header, such as 800 for 8 bytes. 0xFFFFFFF0 also tests the
    // arithmetic: a first chunk's body starts at byte 20, and 20 + 0xFFFFFFF0 wraps to 4 in 32
    // bits, which would look like a position inside the file.
    const struct {
        const char* what;
        std::vector<u8> file;
        u32 frames; // 0: refused
    } cases[] = {
        {"plain", WavWriter().pcmFormat(1, 8000, 8).data(eight).build(), 8},
        {"odd chunk before fmt, with its pad byte",
         WavWriter().chunk("LIST", bytesOf(3)).pcmFormat(1, 8000, 8).data(eight).build(), 8},
        {"odd chunk between fmt and data", WavWriter().pcmFormat(1, 8000, 8).chunk("junk", bytesOf(5)).data(eight).build(), 8},
        {"odd data chunk before another chunk",
         WavWriter().pcmFormat(1, 8000, 8).data(bytesOf(7)).chunk("cue ", bytesOf(4)).build(), 7},
        {"last chunk odd without its pad byte", WavWriter().pcmFormat(1, 8000, 8).data(bytesOf(7), -1, false).build(), 7},
        {"ids in other case", WavWriter("riff", "wave").pcmFormat(1, 8000, 8, 1, "FMT ").data(eight).build(), 8},
        {"data before fmt", WavWriter().data(eight).pcmFormat(1, 8000, 8).build(), 8},
        {"a later data chunk wins", WavWriter().pcmFormat(1, 8000, 8).data(eight).data(bytesOf(4)).build(), 4},
        {"a cut chunk header after the data ends the walk",
         WavWriter().pcmFormat(1, 8000, 8).data(eight).raw({'L', 'I', 'S'}).build(), 8},
        {"not RIFF", WavWriter("RIFX").pcmFormat(1, 8000, 8).data(eight).build(), 0},
        {"not WAVE", WavWriter("RIFF", "AVI ").pcmFormat(1, 8000, 8).data(eight).build(), 0},
        {"header only", WavWriter().build(), 0},
        {"shorter than a header", {'R', 'I', 'F', 'F', 0, 0}, 0},
        {"no data chunk", WavWriter().pcmFormat(1, 8000, 8).build(), 0},
        {"empty data chunk", WavWriter().pcmFormat(1, 8000, 8).data({}).build(), 0},
        {"no fmt chunk", WavWriter().data(eight).build(), 0},
        {"fmt above 40 bytes is skipped", WavWriter().chunk("fmt ", std::vector<u8>(42, 1)).data(eight).build(), 0},
        {"fmt too short to mean anything", WavWriter().chunk("fmt ", {1, 0, 1, 0}).data(eight).build(), 0},
        {"float samples", WavWriter().pcmFormat(1, 8000, 32, 3).data(eight).build(), 0},
        {"truncated data chunk", WavWriter().pcmFormat(1, 8000, 8).data(eight, 800).build(), 0},
        {"lying chunk size", WavWriter().chunk("LIST", bytesOf(4), 0xFFFFFFF0).pcmFormat(1, 8000, 8).data(eight).build(), 0},
        {"lying size after the data", WavWriter().pcmFormat(1, 8000, 8).data(eight).chunk("LIST", bytesOf(4), 0x7FFFFFFF).build(), 0},
        {"rate 0", WavWriter().pcmFormat(1, 0, 8).data(eight).build(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture quiet;
        CSharedRef<BaseSoundDecoder> decoder = decodeWav(c.file);
        if (c.frames == 0) {
            EXPECT_TRUE(decoder.isNull());
            continue;
        }
        ASSERT_FALSE(decoder.isNull());
        // Where there are two data chunks, both payloads begin 1, 2, 3, 4, so it is this count
        // that shows which one was taken.
        EXPECT_EQ(c.frames, decoder->getFrameCount());
        EXPECT_EQ(8000, decoder->getSampleRate());
        ASSERT_TRUE(decoder->rewind());
        // Asks for four frames too many: of 12 requested, a file of 8 must deliver 8.
        std::vector<u8> got(c.frames + 4);
        ASSERT_EQ(c.frames, decoder->read(got.data(), c.frames + 4));
        EXPECT_EQ(bytesOf(c.frames), std::vector<u8>(got.begin(), got.begin() + c.frames));
    }
}

TEST(WavSoundReader, SampleFormats)
{
    // In the accepted extensible rows the mask has one bit per channel, for example seven bits in
    // 0x13F. It also picks the layout: two 16-bit channels give ESF_STEREO16 with 0x3 but
    // ESF_REAR16 with 0x30.
    const struct {
        bool extensible;
        u16 channels;
        u16 bits;
        u32 mask;
        s32 code; // 0: refused
    } cases[] = {
        {false, 1, 8, 0, ESF_MONO8},       {false, 2, 8, 0, ESF_STEREO8},    {false, 1, 16, 0, ESF_MONO16},
        {false, 2, 16, 0, ESF_STEREO16},   {false, 4, 16, 0, ESF_QUAD16},    {false, 4, 8, 0, 0},
        {false, 5, 16, 0, 0},              {false, 1, 24, 0, 0},             {false, 2, 32, 0, 0},
        {false, 1, 4, 0, 0},               {true, 1, 8, 0x4, ESF_MONO8},     {true, 1, 16, 0x4, ESF_MONO16},
        {true, 2, 8, 0x3, ESF_STEREO8},    {true, 2, 16, 0x3, ESF_STEREO16}, {true, 2, 16, 0x30, ESF_REAR16},
        {true, 4, 16, 0x33, ESF_QUAD16},   {true, 6, 16, 0x3F, ESF_51CHN16}, {true, 7, 16, 0x13F, ESF_61CHN16},
        {true, 8, 16, 0x63F, ESF_71CHN16}, {true, 6, 16, 0x3, 0},            {true, 6, 8, 0x3F, 0},
        {true, 2, 24, 0x3, 0},             {true, 1, 32, 0x4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.extensible ? "extensible " : "pcm ") << c.channels << " channels, "
                                        << c.bits << " bits, mask " << c.mask);
        WavWriter writer;
        if (c.extensible)
            writer.extensibleFormat(c.channels, 22050, c.bits, c.mask);
        else
            writer.pcmFormat(c.channels, 22050, c.bits);
        // Ten frames, plus a stray byte that is no whole frame where frames are wider.
        const u32 frameBytes = c.bits >= 8 ? c.channels * c.bits / 8 : c.channels;
        // For 4-bit mono, 1 * 4 / 8 would round to 0 and leave the data chunk empty, which is
        // refused for its own reason; one byte per channel avoids that. 16-bit stereo writes 41
        // bytes, and the frame count must still be 10.
        writer.data(bytesOf(frameBytes * 10 + (frameBytes > 1 ? 1 : 0)));
        LogCapture log;
        CSharedRef<BaseSoundDecoder> decoder = decodeWav(writer.build());
        if (c.code == 0) {
            EXPECT_TRUE(decoder.isNull());
            // Ties the refusal to the sample format, so a row cannot pass because the file was
            // turned down for something else.
            EXPECT_TRUE(log.contains("2|Unsupported WAV sample format|test.wav"));
            continue;
        }
        ASSERT_FALSE(decoder.isNull());
        EXPECT_EQ(c.code, decoder->getFormat());
        EXPECT_EQ(c.channels, decoder->getChannels());
        EXPECT_EQ(22050, decoder->getSampleRate());
        EXPECT_EQ(10u, decoder->getFrameCount());
        EXPECT_EQ(frameBytes, decoder->getBytesPerFrame());
        EXPECT_EQ("test.wav", std::string(decoder->getName().c_str()));
    }
}

TEST(WavSoundReader, CorruptFilesAreLoggedOnce)
{
    LogCapture log;
    EXPECT_TRUE(decodeWav(WavWriter().pcmFormat(1, 8000, 8).data(bytesOf(8), 800).build(), "cut.wav").isNull());
    // Exactly one line: the refusal that follows from the bad chunk must not add a message of its
    // own.
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("2|Corrupt WAV file: a chunk runs past the end of the file|cut.wav", log.lines[0]);
}

TEST(WavSoundReader, ReadsStopAtTheEndOfTheDataChunk)
{
    // 16-bit stereo: 3 whole frames and 2 stray bytes, then a chunk that must never be played.
    const std::vector<u8> data = bytesOf(14);
    CSharedRef<BaseSoundDecoder> decoder =
        decodeWav(WavWriter().pcmFormat(2, 8000, 16).data(data).chunk("junk", std::vector<u8>(64, 0xEE)).build());
    ASSERT_FALSE(decoder.isNull());
    EXPECT_EQ(3u, decoder->getFrameCount());
    ASSERT_TRUE(decoder->rewind());
    std::vector<u8> got(100 * 4, 0);
    // Reads continue where the last one ended: 2 frames fill bytes 0 to 7, the next read gets the
    // one frame left, and then the answer is 0.
    EXPECT_EQ(2u, decoder->read(got.data(), 2));
    EXPECT_EQ(1u, decoder->read(got.data() + 8, 100));
    EXPECT_EQ(0u, decoder->read(got.data() + 12, 100));
    EXPECT_EQ(std::vector<u8>(data.begin(), data.begin() + 12), std::vector<u8>(got.begin(), got.begin() + 12));
    // The buffer began as zeros. The first stray byte is 13 and the next chunk holds 0xEE, so a
    // zero means neither was copied.
    EXPECT_EQ(0, got[12]);
}

TEST(WavSoundReader, RewindAndReadTwiceGivesTheSameFrames)
{
    const u32 frames = 1000;
    CSharedRef<BaseSoundDecoder> decoder =
        decodeWav(WavWriter().pcmFormat(2, 44100, 16).data(rampBytes(frames, 2)).build());
    ASSERT_FALSE(decoder.isNull());
    std::vector<u8> first(frames * 4), second(frames * 4);
    ASSERT_TRUE(decoder->rewind());
    // The first pass is split at frame 600 and its second request is 200 frames too long; the
    // second pass takes all 1000 at once. Equal buffers show that the split does not matter.
    ASSERT_EQ(600u, decoder->read(first.data(), 600));
    ASSERT_EQ(400u, decoder->read(first.data() + 600 * 4, 600));
    ASSERT_TRUE(decoder->rewind());
    ASSERT_EQ(frames, decoder->read(second.data(), frames));
    EXPECT_EQ(rampBytes(frames, 2), first);
    EXPECT_EQ(first, second);
}

TEST(WavSoundReader, ExtensionIsASubstringTest)
{
    WavSoundReader reader;
    EXPECT_TRUE(reader.isALoadableFileExtension("a/b.wav"));
    // The match is not tied to the end of the name, and it is case-sensitive, unlike the chunk ids
    // in ChunkWalk.
    EXPECT_TRUE(reader.isALoadableFileExtension("b.wav.bak"));
    EXPECT_FALSE(reader.isALoadableFileExtension("B.WAV"));
    EXPECT_FALSE(reader.isALoadableFileExtension("b.ogg"));
}

TEST(WavSoundReader, ProbeAcceptsOnlyParsableFiles)
{
    WavSoundReader reader;
    LogCapture log;
    // The names have no .wav in them, so the answer has to come from the bytes.
    CSharedRef<CByteReadFile> good(new CByteReadFile(WavWriter().pcmFormat(1, 8000, 8).data(bytesOf(4)).build(), "x"));
    CSharedRef<CByteReadFile> cut(
        new CByteReadFile(WavWriter().pcmFormat(1, 8000, 8).data(bytesOf(4), 40).build(), "y"));
    CSharedRef<CByteReadFile> other(new CByteReadFile(bytesOf(64), "z"));
    EXPECT_TRUE(reader.isALoadableFileFormat(good.get()));
    EXPECT_FALSE(reader.isALoadableFileFormat(cut.get()));
    EXPECT_FALSE(reader.isALoadableFileFormat(other.get()));
    EXPECT_FALSE(reader.isALoadableFileFormat(nullptr));
    // A probe is a question, not a load: it complains about nothing.
    EXPECT_TRUE(log.lines.empty());
}

TEST(WavSoundReader, DecoderKeepsItsOwnFileReference)
{
    CByteReadFile* file = new CByteReadFile(WavWriter().pcmFormat(1, 8000, 8).data(bytesOf(4)).build(), "x.wav");
    WavSoundReader reader;
    CSharedRef<BaseSoundDecoder> decoder(reader.createDecoder(file));
    ASSERT_FALSE(decoder.isNull());
    // One reference from new and one taken by the decoder. After the drop below the decoder's is
    // the last, and the read still has to work.
    EXPECT_EQ(2, file->getReferenceCount());
    file->drop();
    ASSERT_TRUE(decoder->rewind());
    u8 got[4];
    EXPECT_EQ(4u, decoder->read(got, 4));

    LogCapture quiet;
    CByteReadFile* refused = new CByteReadFile(bytesOf(16), "y.wav");
    EXPECT_EQ(nullptr, reader.createDecoder(refused));
    // A refusal must leave the count as it was; a reference kept on that path would leak the file.
    EXPECT_EQ(1, refused->getReferenceCount());
    refused->drop();
}
