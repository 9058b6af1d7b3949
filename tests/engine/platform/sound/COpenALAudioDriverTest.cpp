/*
 * Runs the driver from opening a device to shutting it down, with sounds loaded from memory. The
 * streaming threshold decides whether a sound is decoded whole or streamed, and its content flags
 * show which way it went. Streams register with the driver at their first play, are refilled by
 * its update thread, and unregister when destroyed. The later tests cover what these two lifetimes
 * demand of each other: locking against refills, and a stream or driver going first.
 */
#include "engine/platform/sound/COpenALAudioDriver.h"

#include "engine/platform/sound/COpenALStreamedSound.h"
#include "engine/platform/sound/ISound.h"
#include "tests/engine/platform/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace corvado;
using namespace soundtest;

namespace {

// The driver on OpenAL Soft's null backend: a real device and mixer thread,
// no sound card.
class COpenALAudioDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backend is chosen before create opens the device, and a machine without a device
        // skips the test instead of failing it.
        useNullAudioBackend();
        driver = CSharedRef<COpenALAudioDriver>(COpenALAudioDriver::create(files.get()));
        if (!driver)
            GTEST_SKIP() << "OpenAL opened no device";
    }

    // Takes over the caller's reference to the file and drops it on return, so a stream that reads
    // on later has to hold a reference of its own.
    ISound* createFrom(CByteReadFile* file, const char* name)
    {
        CSharedRef<CByteReadFile> held(file);
        return driver->createSound(file, CContentKey(nullptr, name));
    }

    CSharedRef<CRecordingFileSystem> files{new CRecordingFileSystem};
    // Declared after files, so it is destroyed first.
    CSharedRef<COpenALAudioDriver> driver;
};

} // namespace

TEST_F(COpenALAudioDriverTest, NoDeviceMeansNoDriver)
{
    // Set up after the fixture has opened its own driver, so the single line expected below comes
    // from the failed create alone.
    LogCapture log;
    EXPECT_EQ(nullptr, COpenALAudioDriver::create(nullptr, "No Such Device"));
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("2|Failed to open the OpenAL audio device|No Such Device", log.lines[0]);
}

TEST_F(COpenALAudioDriverTest, DescribesItsDevice)
{
    core::stringc description;
    driver->getDescription(description);
    const std::string text = description.c_str();
    EXPECT_EQ(0u, text.find("OpenAL\n Device: "));
    // The device list is expected only where the library can enumerate devices; the null device
    // asks about the library, not about an open device.
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT") == ALC_TRUE) {
        EXPECT_NE(std::string::npos, text.find("\n Available devices: "));
    }
    EXPECT_EQ('\n', text.back());
}

TEST_F(COpenALAudioDriverTest, TheThresholdChoosesBetweenWholeAndStreamed)
{
    // The decoded size in bytes must exceed the threshold to be streamed. 65536 frames * 4 =
    // 262144 = 0x40000 is equal and stays whole; one frame more makes 262148 and is streamed. A
    // threshold of 0 streams even 40 bytes, and 0xFFFFFFFF keeps the 262148 bytes whole.
    const struct {
        u32 frames; // 16-bit stereo: 4 bytes a frame
        u32 threshold;
        u32 flags;
    } cases[] = {
        {65536, 0x40000, 0u},      {65537, 0x40000, u32(ECF_NOT_CACHEABLE)},
        {10, 0, u32(ECF_NOT_CACHEABLE)},         {65537, 0xFFFFFFFF, 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frames << " frames, threshold " << c.threshold);
        driver->setStreamingThreshold(c.threshold);
        CSharedRef<ISound> sound(createFrom(makeRampWav(c.frames, 2, 44100, "s.wav"), "s.wav"));
        ASSERT_FALSE(sound.isNull());
        EXPECT_EQ(c.flags, sound->getContentFlags());
        EXPECT_EQ(std::string("s.wav"), sound->getContentKey().getName().c_str());
        EXPECT_TRUE(sound->play());
        // State 0 is stopped, 1 paused and 2 playing.
        EXPECT_NE(0, sound->getState());
        sound->stop();
    }
}

TEST_F(COpenALAudioDriverTest, WhatDoesNotDecodeMakesNoSound)
{
    LogCapture quiet;
    // The cast names the overload that takes a file; the last call below takes a name that the
    // empty file system cannot find.
    EXPECT_EQ(nullptr, driver->createSound(static_cast<IReadFile*>(nullptr), CContentKey()));
    EXPECT_EQ(nullptr, createFrom(new CByteReadFile(std::vector<u8>(100, 3), "junk.wav"), "junk.wav"));
    EXPECT_EQ(nullptr, driver->createSound(core::stringc("missing.wav"), CContentKey(nullptr, "missing.wav")));
}

TEST_F(COpenALAudioDriverTest, AStreamedCloneOpensTheResolvedNameAgain)
{
    files->files["levels/../sounds/music.wav"] = rampWav(5000, 1, 44100);
    // With threshold 0 the 10000 bytes of this sound are streamed.
    driver->setStreamingThreshold(0);
    const CContentKey key(nullptr, "levels/../sounds/music.wav");
    CSharedRef<ISound> stream(driver->createSound(core::stringc("levels/../sounds/music.wav"), key));
    ASSERT_FALSE(stream.isNull());
    // Changed from the defaults before cloning, so the checks on the copy show that the settings
    // were carried over.
    stream->setVolume(0.5f);
    stream->setLooping(true);
    stream->setPosition(core::vector3df(1, 2, 3));
    // A clone is streamed whatever the threshold says now.
    driver->setStreamingThreshold(0xFFFFFFFF);
    CSharedRef<ISound> copy(stream->clone());
    ASSERT_FALSE(copy.isNull());
    // One open for the original and one for the clone. The clone reads through its own file, so
    // the two streams do not share a read position, and the name goes to the file system exactly
    // as given, with its dots.
    ASSERT_EQ(2u, files->opened.size());
    EXPECT_EQ("levels/../sounds/music.wav", files->opened[1]);
    EXPECT_EQ(u32(ECF_NOT_CACHEABLE), copy->getContentFlags());
    EXPECT_EQ(key.nameId, copy->getContentKey().nameId);
    EXPECT_EQ(0.5f, copy->getVolume());
    EXPECT_TRUE(copy->isLooping());
    EXPECT_EQ(core::vector3df(1, 2, 3), copy->getPosition());
    EXPECT_TRUE(copy->play());
}

TEST_F(COpenALAudioDriverTest, StreamsJoinAtTheirFirstPlayAndLeaveWhenDestroyed)
{
    driver->setStreamingThreshold(0);
    CSharedRef<ISound> first(createFrom(makeRampWav(1000, 1, 44100, "a.wav"), "a.wav"));
    CSharedRef<ISound> second(createFrom(makeRampWav(1000, 1, 44100, "b.wav"), "b.wav"));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    // Creating a stream does not register it; that waits for play.
    EXPECT_EQ(0u, driver->getStreamCount());
    ASSERT_TRUE(first->play());
    first->stop();
    // Playing again must not register the same stream twice, so the count stays at 1.
    ASSERT_TRUE(first->play());
    EXPECT_EQ(1u, driver->getStreamCount());
    ASSERT_TRUE(second->play());
    EXPECT_EQ(2u, driver->getStreamCount());
    // The driver's list holds no reference: dropping the test's one destroys the stream, which
    // takes itself off the list.
    first.reset();
    EXPECT_EQ(1u, driver->getStreamCount());
    second.reset();
    EXPECT_EQ(0u, driver->getStreamCount());
}

TEST_F(COpenALAudioDriverTest, PlayAndStopHoldTheLockAgainstRefills)
{
    // Another thread refills as fast as it can while this one plays and stops;
    // run under a sanitizer, an unguarded stream shows here.
    driver->setStreamingThreshold(0);
    CSharedRef<ISound> stream(createFrom(makeRampWav(20000, 1, 44100, "loop.wav"), "loop.wav"));
    ASSERT_FALSE(stream.isNull());
    std::atomic<bool> done{false};
    std::thread refiller([&] {
        // The flag is atomic because the main thread sets it while this loop reads it.
        while (!done)
            driver->updateStreams();
    });
    // Only EXPECT is used until the join. A failing ASSERT would return from the test with the
    // thread still joinable, and destroying such a std::thread ends the process.
    for (int i = 0; i < 200; ++i) {
        stream->setLooping(i % 2 == 0);
        EXPECT_TRUE(stream->play());
        stream->setPaused(true);
        stream->setPaused(false);
        stream->stop();
    }
    EXPECT_TRUE(stream->play());
    done = true;
    refiller.join();
    // The last pass, i = 199, turned looping off, but 20000 frames at 44100 Hz last about 0.45 s,
    // so the sound should still be going here.
    EXPECT_NE(0, stream->getState());
}

TEST_F(COpenALAudioDriverTest, AStreamLeftBehindIsDetachedFromTheGoingDriver)
{
    driver->setStreamingThreshold(0);
    CSharedRef<ISound> stream(createFrom(makeRampWav(1000, 1, 44100, "late.wav"), "late.wav"));
    // Playing registers the stream, which is what makes the driver know of it when it goes.
    ASSERT_TRUE(stream->play());
    LogCapture log;
    driver.reset();
    EXPECT_TRUE(log.contains("1|Streamed sounds outlive the OpenAL audio driver"));
    // A streamed clone needs the driver to open the file again, so a detached stream has none to
    // give.
    EXPECT_EQ(nullptr, stream->clone());
    stream.reset(); // must not reach the driver that is gone
}

TEST_F(COpenALAudioDriverTest, TheUpdateThreadRefillsAndEndsWithTheDriver)
{
    // The one test that waits for the driver's own thread. At 192 kHz the three
    // queued chunks last under 0.7 s, so the first refill comes soon.
    driver->setStreamingThreshold(0);
    CByteReadFile* file = makeRampWav(30000, 1, 192000, "fast.wav");
    CSharedRef<ISound> stream(createFrom(file, "fast.wav"));
    ASSERT_FALSE(stream.isNull());
    // createFrom has already dropped the reference from makeRampWav, and the stream's own keeps
    // the file alive up to here. This extra one lets the test watch the file independently.
    file->grab();
    CSharedRef<CByteReadFile> watched(file);
    stream->setLooping(true);
    ASSERT_TRUE(stream->play());
    // Play itself reads the first chunks, so only bytes beyond this count prove a refill by the
    // thread.
    const long afterPlay = watched->totalBytesRead();
    const auto start = std::chrono::steady_clock::now();
    // Gives up after five seconds, so a thread that does not refill fails the check below instead
    // of hanging the test.
    while (watched->totalBytesRead() == afterPlay && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(watched->totalBytesRead(), afterPlay);
    EXPECT_EQ(2, stream->getState());

    // The stream goes first here, so the driver shuts down with no stream left to detach.
    stream.reset();
    const auto stopping = std::chrono::steady_clock::now();
    driver.reset();
    // Waking the thread is immediate; the bound only tells a hang from an end.
    EXPECT_LT(std::chrono::steady_clock::now() - stopping,
              std::chrono::milliseconds(COpenALAudioDriver::updatePeriodMs * 5));
}
