/*
 * Checks how the registry finds a decoder for a sound file: the name is a hint, and the content
 * decides when the name is wrong or says nothing. The files are built in memory, the Ogg ones by
 * an encoder that may not be installed. Refused files must be logged exactly once each, and a
 * decoder must keep its file open by itself.
 */
#include "engine/platform/sound/CSoundReaderRegistry.h"

#include "tests/engine/platform/sound/SoundTestSupport.h"

#include <gtest/gtest.h>


using namespace corvado;
using namespace soundtest;

namespace {

// A short Ogg Vorbis file, or empty when no encoder is installed.
std::vector<u8> makeOgg(u32 frames)
{
    return encodeOgg(WavWriter().pcmFormat(1, 22050, 16).data(rampBytes(frames)).build());
}

CSharedRef<BaseSoundDecoder> decode(const std::vector<u8>& bytes, const char* name)
{
    // The file reference ends with this function, so every decoder returned here already depends
    // on holding its own.
    CSharedRef<CByteReadFile> file(new CByteReadFile(bytes, name));
    return CSharedRef<BaseSoundDecoder>(CSoundReaderRegistry::Instance().createDecoder(file.get()));
}

} // namespace

TEST(CSoundReaderRegistry, FindsTheReaderByNameOrByContent)
{
    const std::vector<u8> wav = WavWriter().pcmFormat(2, 22050, 16).data(rampBytes(100, 2)).build();
    // The same WAV bytes under every name. "a.ogg" points to the wrong reader, and two others have
    // no known extension, so these are found only by content; "A.WAV" asks for a match without
    // regard to case.
    const struct {
        const char* name;
    } wavNames[] = {{"a.wav"}, {"a.ogg"}, {"A.WAV"}, {"noextension"}, {"a.wav.bak"}};
    for (const auto& c : wavNames) {
        SCOPED_TRACE(c.name);
        LogCapture quiet;
        CSharedRef<BaseSoundDecoder> decoder = decode(wav, c.name);
        ASSERT_FALSE(decoder.isNull());
        EXPECT_EQ(ESF_STEREO16, decoder->getFormat());
        EXPECT_EQ(100u, decoder->getFrameCount());
    }

    const std::vector<u8> ogg = makeOgg(5000);
    // Skipping here leaves the WAV half above already checked.
    if (ogg.empty())
        GTEST_SKIP() << "no Ogg Vorbis encoder is installed";
    for (const char* name : {"m.ogg", "music.ogg.bak", "MUSIC.OGG", "m.wav", "m"}) {
        SCOPED_TRACE(name);
        LogCapture quiet;
        CSharedRef<BaseSoundDecoder> decoder = decode(ogg, name);
        ASSERT_FALSE(decoder.isNull());
        EXPECT_EQ(ESF_MONO16, decoder->getFormat());
        EXPECT_EQ(5000u, decoder->getFrameCount());
        // The decoder starts from the first frame, whichever pass found it.
        ASSERT_TRUE(decoder->rewind());
        std::vector<s16> first(10);
        EXPECT_EQ(10u, decoder->read(first.data(), 10));
    }
}

TEST(CSoundReaderRegistry, RefusesWhatNoReaderDecodes)
{
    LogCapture log;
    // No file at all gives null and no message: the exact list of lines below has no entry for it.
    EXPECT_EQ(nullptr, CSoundReaderRegistry::Instance().createDecoder(nullptr));
    // What no reader recognises (a zero-length Ogg file too) is reported by its path.
    EXPECT_TRUE(decode(std::vector<u8>(300, 0x55), "noise.wav").isNull());
    EXPECT_TRUE(decode({}, "sounds/empty.ogg").isNull());
    // A broken WAV found by its name is reported once, not again by the probe.
    EXPECT_TRUE(decode(WavWriter().pcmFormat(1, 8000, 24).data(std::vector<u8>(30, 1)).build(), "deep.wav").isNull());
    EXPECT_EQ((std::vector<std::string>{"2|Sound file is neither WAV nor Ogg Vorbis|noise.wav",
                                        "2|Sound file is neither WAV nor Ogg Vorbis|sounds/empty.ogg",
                                        "2|Unsupported WAV sample format|deep.wav"}),
              log.lines);
}

TEST(CSoundReaderRegistry, TheDecoderOutlivesTheCallersFile)
{
    CByteReadFile* file = new CByteReadFile(WavWriter().pcmFormat(1, 8000, 8).data({1, 2, 3}).build(), "x.wav");
    CSharedRef<BaseSoundDecoder> decoder(CSoundReaderRegistry::Instance().createDecoder(file));
    // Gives up the caller's only reference. Reading below works only because the decoder has taken
    // one of its own.
    file->drop();
    ASSERT_FALSE(decoder.isNull());
    ASSERT_TRUE(decoder->rewind());
    u8 got[3] = {};
    EXPECT_EQ(3u, decoder->read(got, 3));
    EXPECT_EQ(3, got[2]);
}
