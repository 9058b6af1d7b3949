/*
 * Checks the step from decoded samples to an OpenAL buffer. A ramp decoder fills a CSoundData, the
 * buffer uploads it and keeps a reference to it, and OpenAL is then asked what it received. A
 * format that OpenAL cannot take leaves the buffer with id 0, so users of a buffer have to check
 * the id.
 */
#include "engine/platform/sound/COpenALSoundBuffer.h"

#include "tests/engine/platform/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

using namespace corvado;
using namespace soundtest;

namespace {

class COpenALSoundBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!audio.ready())
            GTEST_SKIP() << "no OpenAL loopback device";
    }
    LoopbackAudio audio;
};

// The decoder is dropped on return, since the data has read all its samples by then. The format
// code is passed through unchecked, which lets a test ask for one that OpenAL lacks.
CSharedRef<CSoundData> rampData(u32 frames, s32 code)
{
    CSharedRef<CRampDecoder> decoder(new CRampDecoder(frames, code, 22050));
    return CSharedRef<CSoundData>(new CSoundData(decoder.get()));
}

} // namespace

using COpenALSoundBuffer_ = COpenALSoundBufferTest;

TEST_F(COpenALSoundBufferTest, UploadsTheWholeSoundAndKeepsItsData)
{
    CSharedRef<CSoundData> data = rampData(1000, ESF_MONO16);
    CSharedRef<COpenALSoundBuffer> buffer(new COpenALSoundBuffer(data.get()));
    ASSERT_NE(0u, buffer->getId());
    ALint size = 0, frequency = 0, bits = 0, channels = 0;
    alGetBufferi(buffer->getId(), AL_SIZE, &size);
    alGetBufferi(buffer->getId(), AL_FREQUENCY, &frequency);
    alGetBufferi(buffer->getId(), AL_BITS, &bits);
    alGetBufferi(buffer->getId(), AL_CHANNELS, &channels);
    // 1000 mono frames of 2 bytes each.
    EXPECT_EQ(2000, size);
    EXPECT_EQ(22050, frequency);
    EXPECT_EQ(16, bits);
    EXPECT_EQ(1, channels);
    EXPECT_EQ(data.get(), buffer->getData());
    EXPECT_EQ(2, data->getReferenceCount());
}

TEST_F(COpenALSoundBufferTest, AFormatWithoutOpenALFormatMakesNoBuffer)
{
    LogCapture log;
    CSharedRef<CSoundData> data = rampData(100, 10);
    // The samples are there, so the missing buffer below is due to the format and not to a failed
    // decode.
    ASSERT_NE(nullptr, data->getSamples());
    CSharedRef<COpenALSoundBuffer> buffer(new COpenALSoundBuffer(data.get()));
    EXPECT_EQ(0u, buffer->getId());
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("2|Unsupported OpenAL buffer format|ramp", log.lines[0]);
}

TEST_F(COpenALSoundBufferTest, FormatCodesMapOntoOpenAL)
{
    EXPECT_EQ(AL_FORMAT_MONO8, getOpenALFormat(ESF_MONO8));
    EXPECT_EQ(AL_FORMAT_STEREO8, getOpenALFormat(ESF_STEREO8));
    EXPECT_EQ(AL_FORMAT_MONO16, getOpenALFormat(ESF_MONO16));
    EXPECT_EQ(AL_FORMAT_STEREO16, getOpenALFormat(ESF_STEREO16));
    // Looked up by name at run time, because multichannel formats belong to an extension and not
    // to core OpenAL.
    EXPECT_EQ(alGetEnumValue("AL_FORMAT_51CHN16"), getOpenALFormat(ESF_51CHN16));
    EXPECT_NE(0, getOpenALFormat(ESF_71CHN16));
    EXPECT_EQ(0, getOpenALFormat(ESF_NONE));
    EXPECT_EQ(0, getOpenALFormat(10));
}
