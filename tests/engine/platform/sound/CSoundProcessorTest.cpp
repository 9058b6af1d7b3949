/*
 * Checks how single sounds are loaded through the content manager with a fake audio driver. The
 * processor follows the driver by messages: without a driver it makes no sound, and when the
 * driver goes, the cached sounds go too. Whole sounds are made once, cached and handed out as
 * clones, while streams are made anew for each request. Further tests cover recognising a sound by
 * its first bytes and telling a damaged archive from a driver that cannot make sounds.
 */
#include "engine/platform/sound/CSoundProcessor.h"

#include "tests/engine/platform/files/ZipTestWriter.h"
#include "tests/engine/platform/sound/SoundContentSupport.h"

#include <gtest/gtest.h>

using namespace corvado;
using corvado::fakes::asFake;

namespace {

class CSoundProcessorTest : public corvado::testing::CSoundContentFixture {
protected:
    // The returned reference is taken over, not added to, so the counts of live sounds below come
    // out right. A failed load gives an empty reference.
    CSharedRef<ISound> get(const std::string& path)
    {
        return CSharedRef<ISound>(manager->getSound(path.c_str(), false));
    }
    CSoundProcessor* processor() const
    {
        // The cast is unchecked and relies on the fixture having registered this kind of processor
        // for sounds.
        return static_cast<CSoundProcessor*>(processors->getProcessor(soundContentType));
    }
};

} // namespace

TEST_F(CSoundProcessorTest, FollowsTheAudioDriverMessages)
{
    ASSERT_NE(nullptr, processor());
    EXPECT_EQ(1, processor()->getPriority());
    EXPECT_EQ(u32(EEC_SYSTEM), processor()->getEventMask());
    EXPECT_EQ(driver.get(), processor()->getAudioDriver());
    const std::string path = write("beep.wav", "data");

    CSharedRef<CEvent> gone(new fakes::FakeAudioDriverDestroyed);
    processors->dispatch(EDM_SELF_THEN_CHILDREN, gone.get());
    EXPECT_EQ(nullptr, processor()->getAudioDriver());
    // Only the fixture's reference is left; the processor has dropped its own.
    EXPECT_EQ(1, driver->getReferenceCount());
    EXPECT_FALSE(get(path)) << "no driver, no sound";
    EXPECT_EQ(0u, log.count("Loaded sound"));

    announce(driver.get());
    // The same path failed a moment ago. It loads now, so a failure for lack of a driver is not
    // remembered.
    CSharedRef<ISound> sound = get(path);
    ASSERT_TRUE(sound);
    EXPECT_EQ(1u, log.count("Loaded sound"));
    EXPECT_EQ(path, log.lines.back().hint);
    EXPECT_EQ(0, log.lines.back().level);
    EXPECT_FALSE(processor()->save(manager.get(), sound.get(), nullptr, 0));
}

TEST_F(CSoundProcessorTest, WholeSoundsAreClonedFromTheCacheAndStreamsMadeEachTime)
{
    const std::string shortOne = write("click.wav", "1234");
    const std::string longOne = write("music.ogg", "0123456789");
    // With a threshold of 8 the 4-byte file is loaded whole and the 10-byte file is streamed.
    driver->setStreamingThreshold(8);

    CSharedRef<ISound> first = get(shortOne);
    CSharedRef<ISound> second = get(shortOne);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    // Two requests, one sound made by the driver: the callers get clones, each with its own state,
    // and the original stays in the cache.
    EXPECT_EQ(1, driver->made);
    EXPECT_NE(nullptr, manager->findInCache(soundContentType, CContentKey(manager.get(), shortOne.c_str())));

    CSharedRef<ISound> streamA = get(longOne);
    CSharedRef<ISound> streamB = get(longOne);
    ASSERT_TRUE(streamA && streamB);
    EXPECT_TRUE(asFake(streamA.get())->streamed);
    // One whole sound plus two streams. A stream is not put into the cache, as it reads on through
    // its own file position.
    EXPECT_EQ(3, driver->made);
    EXPECT_EQ(nullptr, manager->findInCache(soundContentType, CContentKey(manager.get(), longOne.c_str())));
}

TEST_F(CSoundProcessorTest, TheDriverGoingEmptiesTheCacheOfSounds)
{
    const std::string path = write("click.wav", "1234");
    CSharedRef<ISound> handedOut = get(path);
    ASSERT_TRUE(handedOut);
    const auto record = asFake(handedOut.get())->record;
    EXPECT_EQ(2, record->live) << "the cached sound and our clone";

    CSharedRef<CEvent> gone(new fakes::FakeAudioDriverDestroyed);
    // Sent through the content manager this time, because it is the cache that has to react. Only
    // the cached sound goes; the clone already handed out lives as long as its owner wants, so one
    // is left.
    manager->dispatch(EDM_SELF_THEN_CHILDREN, gone.get());
    EXPECT_EQ(nullptr, manager->findInCache(soundContentType, CContentKey(manager.get(), path.c_str())));
    EXPECT_EQ(1, record->live);

    // Other messages leave the cache alone.
    CSharedRef<ISound> again = get(path);
    CSharedRef<CEvent> step(new CEventTimeElapsed(10));
    manager->dispatch(EDM_SELF_THEN_CHILDREN, step.get());
    CSharedRef<CEvent> created(new CEventAudioDriverCreated(driver.get()));
    manager->dispatch(EDM_SELF_THEN_CHILDREN, created.get());
    EXPECT_NE(nullptr, manager->findInCache(soundContentType, CContentKey(manager.get(), path.c_str())));
}

TEST_F(CSoundProcessorTest, OnlyAWavOrOggStartMayBeASound)
{
    // "RIFF" alone is not enough: the form name after the 4-byte size must be "WAVE", so an AVI
    // file is refused. The AVI text is split in two because \x01 would otherwise take the A as
    // another hex digit. The 3-byte and the empty head must be refused without reading past their
    // end.
    const struct {
        std::string head;
        bool sound;
    } cases[] = {
        {"OggS\x02", true}, {"RIFF\x24\x01\x01\x01WAVEfmt ", true}, {"RIFF\x24\x01\x01\x01" "AVI LIST", false},
        {"<?xml version=", false}, {"Ogg", false},                   {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        EXPECT_EQ(c.sound, processor()->acceptsHead(reinterpret_cast<const u8*>(c.head.data()),
                                                    static_cast<u32>(c.head.size())));
    }
}


// A sound of an archive that fails because no sound can be made at all (no
// audio driver, or one whose device has gone: a thread limit at start-up) is
// no sign of a damaged archive; one a working driver cannot make is.
TEST_F(CSoundProcessorTest, ASoundThatNoDriverCouldMakeIsNoArchiveDamage)
{
    write("sounds.zip", corvado::testing::makeZip({{"beep.wav", "data"}, {"empty.wav", ""}}).bytes);
    // Once the archive is added, its entries are found by their bare names, as the cases below use
    // them.
    ASSERT_TRUE(files->addFileArchive(folder.at("sounds.zip"), false, false));
    const std::string damaged = "the archive may be damaged";
    CSharedRef<CEvent> gone(new fakes::FakeAudioDriverDestroyed);
    const struct {
        const char* what;
        bool driver;
        bool working;
        const char* name;
        size_t damageLines;
    } cases[] = {
        {"no driver", false, true, "beep.wav", 0},
        {"a driver that makes no sounds", true, false, "beep.wav", 0},
        {"a file the working driver cannot make", true, true, "empty.wav", 1},
    };
    // Each case starts without a driver and with an empty cache, so neither a driver nor a sound
    // from the case before can decide the result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        processors->dispatch(EDM_SELF_THEN_CHILDREN, gone.get());
        manager->clearCache();
        if (c.driver)
            announce(driver.get());
        // Set after announcing, so the second case has a driver that is present but makes nothing.
        // That must read as a driver problem, with no word about the archive.
        driver->working = c.working;
        log.lines.clear();
        EXPECT_FALSE(get(c.name));
        size_t lines = 0;
        // Each line with the phrase adds 1, so a warning given twice would fail the last case as
        // well.
        for (const auto& line : log.lines)
            lines += line.text.find(damaged) != std::string::npos;
        EXPECT_EQ(c.damageLines, lines);
    }
}
