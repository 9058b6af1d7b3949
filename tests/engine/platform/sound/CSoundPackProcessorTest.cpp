/*
 * Writes sound packs as XML files into a test folder, loads them through the content manager and
 * checks the cues that come out. Most tests use fake sounds, which remember the path they were
 * made from and whether they are streamed. The last one runs the real OpenAL driver, where the
 * order of release matters: pack, sound manager and cache let go of their sounds before the driver
 * goes. Cues can outlive their pack once they are registered with a sound manager.
 */
#include "engine/platform/sound/CSoundPackProcessor.h"

// Before the content fixture: its helpers name ::testing unqualified.
#include "tests/engine/platform/sound/SoundTestSupport.h"

#include "engine/platform/sound/COpenALAudioDriver.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/platform/sound/SoundCue.h"
#include "tests/engine/platform/sound/SoundContentSupport.h"

#include <gtest/gtest.h>

using namespace corvado;
using corvado::fakes::asFake;

namespace {

// Adds nothing of its own; it only gives the tests of this processor their own suite name over the
// shared content fixture.
class CSoundPackProcessorTest : public corvado::testing::CSoundContentFixture {};

} // namespace

TEST_F(CSoundPackProcessorTest, LoadsAPackWhoseSoundsResolveAgainstItsFolder)
{
    write("sounds/click1.wav", "click");
    // The pack names its sounds relative to itself, as "click1.wav" and "music/menu.ogg", while
    // both files lie below "sounds". They are found only if the pack's folder is used while
    // loading. "missing.wav" is never written.
    write("sounds/music/menu.ogg", "menu music");
    const std::string path =
        write("sounds/SoundPack.xml",
              "<?xml version=\"1.0\"?>\n<SoundPack>\n"
              "  <SoundCue Name=\"ButtonClick\" GroupID=\"0\" Vol=\"0.5\">\n"
              "    <Sound Filename=\"click1.wav\"/>\n"
              "    <Sound Filename=\"missing.wav\"/>\n"
              "  </SoundCue>\n"
              "  <Comment>passed over</Comment>\n"
              "  <SoundCue Name=\"MenuMusic\" GroupID=\"1\" Loop=\"true\" StreamingType=\"1\">\n"
              "    <Sound Filename=\"music/menu.ogg\"/>\n"
              "  </SoundCue>\n"
              "</SoundPack>\n");

    CSharedRef<CSoundPack> pack = loadPack(path);
    ASSERT_TRUE(pack);
    EXPECT_EQ(u32(ECF_SHARED), pack->getContentFlags());
    // Loading must take the pack's folder off again. One left behind would change how later
    // relative names resolve.
    EXPECT_EQ(1u, manager->getFolderDepth());
    EXPECT_EQ(1u, log.count("Loaded sound pack"));
    EXPECT_EQ(path, log.lines.back().hint);
    ASSERT_EQ(2u, pack->getCueCount());

    SoundCue* click = pack->getCue(0);
    EXPECT_EQ(CStringId("ButtonClick"), click->getNameId());
    EXPECT_EQ(0, click->getGroupId());
    EXPECT_FLOAT_EQ(0.5f, click->getVolume());
    EXPECT_FALSE(click->isLooping());
    ASSERT_EQ(1u, click->getSoundCount()) << "a sound that does not load is left out";
    // The tag is the full path, which proves that the bare name was resolved against the pack's
    // folder.
    EXPECT_EQ(folder.at("sounds/click1.wav").c_str(), asFake(click->getSound(0))->tag);
    EXPECT_FLOAT_EQ(0.5f, click->getSound(0)->getVolume());

    SoundCue* music = pack->getCue(1);
    EXPECT_EQ(1, music->getGroupId());
    EXPECT_TRUE(music->isLooping());
    ASSERT_EQ(1u, music->getSoundCount());
    EXPECT_TRUE(asFake(music->getSound(0))->streamed);

    // Shared from the cache; its cues play through the manager they join.
    CSharedRef<CSoundPack> again = loadPack(path);
    EXPECT_EQ(pack.get(), again.get());
    CSharedRef<CSoundManager> sounds(new CSoundManager);
    pack->registerCues(sounds.get());
    // With both references and the cache gone, nothing but the sound manager holds the cues.
    // Playing one afterwards shows that they do not need the pack.
    again.reset();
    pack.reset();
    manager->clearCache();
    SoundCue* playing = sounds->playCue(CStringId("MenuMusic"), false, 0);
    ASSERT_NE(nullptr, playing);
    EXPECT_TRUE(asFake(playing->getCurrentSound())->looping);
}

TEST_F(CSoundPackProcessorTest, CutAndSelfClosingDocumentsKeepWhatTheyHold)
{
    write("a.wav", "a");
    write("b.wav", "b");
    // A warning is due when the end of the root element is never reached, whether the text stops
    // inside a cue, after one, or never was a document. What was read up to there is kept, and
    // even the last case yields a pack, only an empty one.
    const struct {
        const char* text;
        u32 cues;
        u32 firstSounds;
        bool warned;
    } cases[] = {
        {"<SoundPack/>", 0, 0, false},
        {"<SoundPack><SoundCue Name=\"A\"/><SoundCue Name=\"B\"><Sound Filename=\"b.wav\"/></SoundCue></SoundPack>", 2,
         0, false},
        {"<SoundPack><SoundCue Name=\"A\"><Sound Filename=\"a.wav\"/>", 1, 1, true},
        {"<SoundPack><SoundCue Name=\"A\"><Sound Filename=\"a.wav\"/></SoundCue>", 1, 1, true},
        {"not a document", 0, 0, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The counts below are exact, so lines from the case before must go first.
        log.lines.clear();
        // The files are numbered from 0, so the second case is pack1.xml, which is loaded again
        // after the loop.
        const std::string path = write("pack" + std::to_string(n++) + ".xml", c.text);
        CSharedRef<CSoundPack> pack = loadPack(path);
        ASSERT_TRUE(pack);
        EXPECT_EQ(c.cues, pack->getCueCount());
        // An empty pack has no cue 0 to ask.
        if (c.cues) {
            EXPECT_EQ(c.firstSounds, pack->getCue(0)->getSoundCount());
        }
        EXPECT_EQ(c.warned ? 1u : 0u, log.count("The sound pack ends before its end tag"));
        EXPECT_EQ(1u, log.count("Loaded sound pack"));
        EXPECT_EQ(1u, manager->getFolderDepth());
    }
    // The second case: the self-closing cue did not swallow the next one.
    CSharedRef<CSoundPack> two = loadPack(folder.at("pack1.xml").c_str());
    EXPECT_EQ(1u, two->getCue(1)->getSoundCount());
}

TEST_F(CSoundPackProcessorTest, SavingSucceedsWithoutWriting)
{
    CSoundPackProcessor processor(files.get());
    EXPECT_EQ(soundPackContentType, processor.getContentType());
    EXPECT_EQ(0, processor.getPriority());
    EXPECT_EQ(0u, processor.getEventMask());
    CSharedRef<CSoundPack> pack(new CSoundPack(CContentKey(manager.get(), "SoundPack.xml")));
    // Success is reported even with no file to write to, since the processor does not touch it.
    EXPECT_TRUE(processor.save(manager.get(), pack.get(), nullptr, 0));
    // The manager then keeps the file as it was: nothing was written.
    const std::string path = write("keep.xml", "<SoundPack/>");
    // If saving opened the target for writing, the old text would be lost; it must still be there.
    manager->saveContent(soundPackContentType, pack.get(), path.c_str(), 0);
    EXPECT_EQ("<SoundPack/>", folder.read("keep.xml"));
}

TEST_F(CSoundPackProcessorTest, ThroughTheOpenALDriverOnItsNullBackend)
{
    // The real driver (no sound card needed); skipped where OpenAL opens nothing.
    soundtest::useNullAudioBackend();
    // The null backend has to be chosen before this call opens a device.
    CSharedRef<COpenALAudioDriver> openAL(COpenALAudioDriver::create(files.get()));
    if (!openAL)
        GTEST_SKIP() << "OpenAL opened no device";
    announce(openAL.get());
    const std::vector<u8> wav = soundtest::rampWav(4410, 1, 44100);
    // Both files hold the same bytes, so it is StreamingType alone that makes one a whole cached
    // sound and the other a stream.
    write("sounds/click.wav", std::string(wav.begin(), wav.end()));
    write("sounds/music.wav", std::string(wav.begin(), wav.end()));
    const std::string path = write("sounds/SoundPack.xml",
                                   "<SoundPack><SoundCue Name=\"ButtonClick\" GroupID=\"0\">"
                                   "<Sound Filename=\"click.wav\"/></SoundCue>"
                                   "<SoundCue Name=\"MenuMusic\" GroupID=\"1\" Loop=\"true\" StreamingType=\"1\">"
                                   "<Sound Filename=\"music.wav\"/></SoundCue></SoundPack>");
    {
        // The nested blocks set the order of release: the pack goes first, while the sound manager
        // keeps its cues, then the sound manager with its instances, and the cache is cleared
        // after both.
        CSharedRef<CSoundManager> sounds(new CSoundManager);
        {
            CSharedRef<CSoundPack> pack = loadPack(path);
            ASSERT_TRUE(pack);
            ASSERT_EQ(2u, pack->getCueCount());
            ASSERT_EQ(1u, pack->getCue(0)->getSoundCount());
            ASSERT_EQ(1u, pack->getCue(1)->getSoundCount());
            EXPECT_EQ(0u, pack->getCue(0)->getSound(0)->getContentFlags()) << "a whole sound, cached";
            EXPECT_EQ(u32(ECF_NOT_CACHEABLE), pack->getCue(1)->getSound(0)->getContentFlags()) << "streamed";
            // Streaming a file this small needs the threshold changed for a moment. Left changed,
            // it would affect every sound loaded later.
            EXPECT_EQ(0x40000u, openAL->getStreamingThreshold()) << "put back after the streamed cue";
            pack->registerCues(sounds.get());
        }
        SoundCue* music = sounds->playCue(CStringId("MenuMusic"), false, 0);
        SoundCue* click = sounds->playCue(CStringId("ButtonClick"), false, 0);
        ASSERT_NE(nullptr, music);
        ASSERT_NE(nullptr, click);
        EXPECT_NE(0, music->getPlayState());
        EXPECT_EQ(1u, openAL->getStreamCount());
        sounds->setGroupPaused(true, 1);
        EXPECT_EQ(1, music->getPlayState());
        sounds->stopGroup(-1);
        // Stopped instances, the paused music included, leave the list only on a time message, so
        // one is sent by hand.
        CSharedRef<CEvent> time(new CEventTimeElapsed(10));
        sounds->handleMessage(time.get());
        EXPECT_EQ(0u, sounds->getInstanceCount());
    }
    // Every stream goes before the driver.
    manager->clearCache();
    EXPECT_EQ(0u, openAL->getStreamCount());
}
