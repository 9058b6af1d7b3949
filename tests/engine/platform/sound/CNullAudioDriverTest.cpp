/*
 * Checks a driver that accepts the calls of a sound driver but hands back no sound. A sound asked
 * for by name still opens its file through the file system, while one asked for by file does not
 * touch it. The streaming threshold is stored and read back unchanged.
 */
#include "engine/platform/sound/CNullAudioDriver.h"

#include "engine/platform/sound/ISound.h"
#include "tests/engine/platform/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

using namespace corvado;
using namespace soundtest;

TEST(CNullAudioDriver, MakesNoSounds)
{
    CSharedRef<CRecordingFileSystem> files(new CRecordingFileSystem);
    files->files["sounds/a.wav"] = rampWav(100, 1, 22050);
    CSharedRef<CByteReadFile> file(makeRampWav(100, 1, 22050, "a.wav"));
    CSharedRef<CNullAudioDriver> driver(new CNullAudioDriver(files.get()));
    // One reference is the test's and the other is the driver's own.
    EXPECT_EQ(2, files->getReferenceCount());
    core::stringc description;
    driver->getDescription(description);
    EXPECT_EQ("Null audio device", std::string(description.c_str()));
    EXPECT_EQ(nullptr, driver->createSound(file.get(), CContentKey(nullptr, "a.wav")));
    EXPECT_EQ(nullptr, driver->createSound(core::stringc("sounds/a.wav"), CContentKey(nullptr, "sounds/a.wav")));
    // Of the two createSound calls, the by-name one accounts for this single open.
    ASSERT_EQ(1u, files->opened.size());
    EXPECT_EQ("sounds/a.wav", files->opened[0]);
    // The driver has not kept the caller's file.
    EXPECT_EQ(1, file->getReferenceCount());
    driver->setListener(core::vector3df(1, 2, 3), core::vector3df(0, 0, 1), core::vector3df(), core::vector3df(0, 1, 0));
}

TEST(CNullAudioDriver, KeepsItsStreamingThreshold)
{
    CSharedRef<CNullAudioDriver> driver(new CNullAudioDriver(nullptr));
    EXPECT_EQ(0x40000u, driver->getStreamingThreshold());
    driver->setStreamingThreshold(0xFFFFFFFF);
    EXPECT_EQ(0xFFFFFFFFu, driver->getStreamingThreshold());
    // Without a file system nothing opens.
    EXPECT_EQ(nullptr, driver->createSound(core::stringc("a.wav"), CContentKey()));
}
