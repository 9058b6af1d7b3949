/*
 * Checks that sound data is all or nothing. The constructor rewinds the decoder, takes its format
 * and name, and reads every frame at once. If any part of that fails, the object is still usable
 * but reports no samples, and its other values are zero or empty, so a null getSamples is enough
 * to recognise it.
 */
#include "engine/platform/sound/CSoundData.h"

#include "tests/engine/platform/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

using namespace corvado;
using namespace soundtest;

TEST(CSoundData, ReadsTheWholeSound)
{
    CSharedRef<CRampDecoder> decoder(new CRampDecoder(1000, ESF_MONO16, 22050));
    decoder->position = 500; // a decoder that was read before is rewound first
    CSharedRef<CSoundData> data(new CSoundData(decoder.get()));
    ASSERT_NE(nullptr, data->getSamples());
    EXPECT_EQ(1000u, data->getFrameCount());
    EXPECT_EQ(1, data->getChannels());
    EXPECT_EQ(22050, data->getSampleRate());
    EXPECT_EQ(ESF_MONO16, data->getFormat());
    EXPECT_EQ(2000u, data->getByteSize());
    EXPECT_EQ("ramp", std::string(data->getName().c_str()));
    // Mono 16-bit data has one s16 for each frame, so frame and sample index agree.
    const s16* samples = reinterpret_cast<const s16*>(data->getSamples());
    for (u32 i = 0; i < 1000; ++i)
        ASSERT_EQ(rampSample(i), samples[i]) << i;
}

TEST(CSoundData, AnythingButTheWholeSoundLeavesItEmpty)
{
    // The short read delivers 999 of 1000 frames: even one missing frame discards the rest.
    const struct {
        const char* what;
        void (*spoil)(CRampDecoder&);
    } cases[] = {
        {"short read", [](CRampDecoder& d) { d.shortReadLimit = 999; }},
        {"failed rewind", [](CRampDecoder& d) { d.rewindWorks = false; }},
        {"no data", [](CRampDecoder& d) { d.empty = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSharedRef<CRampDecoder> decoder(new CRampDecoder(1000));
        // Must come before the CSoundData is made, because its constructor does all the reading.
        c.spoil(*decoder);
        CSharedRef<CSoundData> data(new CSoundData(decoder.get()));
        EXPECT_EQ(nullptr, data->getSamples());
        EXPECT_EQ(0u, data->getFrameCount());
        EXPECT_EQ(0, data->getChannels());
        EXPECT_EQ(0, data->getSampleRate());
        EXPECT_EQ(0, data->getFormat());
        EXPECT_TRUE(data->getName().empty());
    }
    CSharedRef<CSoundData> none(new CSoundData(nullptr));
    EXPECT_EQ(nullptr, none->getSamples());
}
