/*
 * Drives a CSoundManager over fake sounds, with 10 ms time messages as its clock. A test registers
 * cues, asks the manager to play them by name and gets back separate instances; fades move on, and
 * ended instances leave the manager's list, only when advance() delivers time. The fake sounds
 * write into one shared record, so a test can read what played and in which order. An instance is
 * held by the manager's list, so a test that looks at one after it has ended keeps its own
 * reference.
 */
#include "engine/platform/sound/CSoundManager.h"

#include "engine/core/CEventSound.h"
#include "engine/core/CEventSystem.h"
#include "engine/platform/sound/SoundCue.h"
#include "tests/engine/platform/sound/FakeSoundSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace corvado;
using corvado::fakes::asFake;
using corvado::fakes::FakeSound;

namespace {

// Watches one instance for the message that it has ended.
class FinishWatcher : public IEventHandler {
public:
    // Sharing keeps the instance alive until the destructor has taken the handler off again, even
    // when the manager has long let go of it.
    explicit FinishWatcher(SoundCue* watched) : cue(CSharedRef<SoundCue>::share(watched)) { cue->addPreHandler(this); }
    ~FinishWatcher() override { cue->removePreHandler(this); }

    bool handleMessage(CEvent* msg) override
    {
        // The count and the pointer are set before onFinished runs, so a callback that plays or
        // clears finds them up to date.
        if (msg->getType() == EET_CUE_FINISHED) {
            ++finished;
            reported = static_cast<CEventCueFinished*>(msg)->cue;
            EXPECT_EQ(u32(EEC_SOUND), msg->category);
            if (onFinished)
                onFinished();
        }
        // False leaves the message unconsumed, so watching does not change what happens to it.
        return false;
    }

    CSharedRef<SoundCue> cue;
    int finished = 0;
    // For comparing only: no reference is held through it.
    SoundCue* reported = nullptr;
    std::function<void()> onFinished;
};

// A manager over fake sounds, driven by time messages as the device sends them.
class CSoundManagerTest : public ::testing::Test {
protected:
    // Registers a cue of `sounds` sounds tagged name0, name1, ...
    SoundCue* addCue(const char* name, s32 group = -1, u32 sounds = 1, bool loop = false, f32 volume = 1.0f)
    {
        // This reference ends with the function. The returned pointer stays valid because the
        // manager keeps the registered cue, so it must not be used after clear() unless the test
        // shares it first.
        CSharedRef<SoundCue> cue(new SoundCue(CStringId(name)));
        cue->setGroupId(group);
        cue->setLooping(loop);
        cue->setVolume(volume);
        for (u32 i = 0; i < sounds; ++i) {
            // Three sounds of "MainMenuAmbient" get the tags MainMenuAmbient0, MainMenuAmbient1
            // and MainMenuAmbient2, which is how the record tells them apart.
            CSharedRef<FakeSound> sound(
                new FakeSound(CContentKey(nullptr, name), std::string(name) + std::to_string(i), record));
            cue->addSound(sound.get());
        }
        EXPECT_TRUE(manager->addCue(cue.get()));
        return cue.get();
    }

    // The false lets a cue play although an instance of it is already playing. The result is null
    // when the manager refuses, and otherwise a plain pointer that lasts only while something
    // holds the instance.
    SoundCue* play(const char* name, s32 fadeInMs = 0) { return manager->playCue(CStringId(name), false, fadeInMs); }

    // Time passes in the device's 10 ms steps.
    void advance(u32 ms)
    {
        // Whole steps only: advance(25) would send three messages, 30 ms in all, and advance(0)
        // sends none.
        for (u32 done = 0; done < ms; done += 10) {
            CSharedRef<CEvent> step(new CEventTimeElapsed(10));
            EXPECT_FALSE(manager->handleMessage(step.get()));
        }
    }

    static FakeSound* current(SoundCue* instance) { return asFake(instance->getCurrentSound()); }

    // Shared by the sounds of all cues, so plays of different cues stand in one sequence.
    std::shared_ptr<fakes::SFakeSoundRecord> record = std::make_shared<fakes::SFakeSoundRecord>();
    CSharedRef<CSoundManager> manager{new CSoundManager};
};

} // namespace

TEST_F(CSoundManagerTest, TheMusicGroupCrossFades)
{
    SoundGroupSettings* music = manager->getGroupSettings(1);
    // With room for one instance, starting the second piece pushes out the first. The fade-out of
    // 1000 ms and the fade-in of 2000 ms differ so that a mix-up of the two shows in the volumes.
    music->MaxInstances = 1;
    music->OverflowPolicy = ESOP_FADE_OUT_OLDEST;
    music->FadeOutMs = 1000;
    music->FadeInMs = 2000;
    addCue("MenuMusic", 1);
    addCue("ComicsMusic", 1);

    // Shared because the instance leaves the manager's list in the middle of the test and is still
    // examined afterwards.
    CSharedRef<SoundCue> menu = CSharedRef<SoundCue>::share(play("MenuMusic"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(ESFS_FADING_IN, menu->getFadeState());
    EXPECT_FLOAT_EQ(0.0f, current(menu.get())->volume);
    // 1000 of 2000 ms is half of the fade-in, so volume 0.5; the next 1000 ms complete it and the
    // fade state goes back to none.
    advance(1000);
    EXPECT_FLOAT_EQ(0.5f, current(menu.get())->volume);
    advance(1000);
    EXPECT_FLOAT_EQ(1.0f, current(menu.get())->volume);
    EXPECT_EQ(ESFS_NONE, menu->getFadeState());

    FinishWatcher menuEnd(menu.get());
    FakeSound* menuSound = current(menu.get());
    CSharedRef<SoundCue> comics = CSharedRef<SoundCue>::share(play("ComicsMusic"));
    ASSERT_TRUE(comics);
    EXPECT_EQ(ESFS_FADING_OUT, menu->getFadeState());
    EXPECT_FLOAT_EQ(0.0f, current(comics.get())->volume);

    // Both fades run side by side: the old piece is at 1 - 500/1000 = 0.5 and the new one at
    // 500/2000 = 0.25. An instance fading out is still in the list, hence two.
    advance(500);
    EXPECT_FLOAT_EQ(0.5f, menuSound->volume);
    EXPECT_FLOAT_EQ(0.25f, current(comics.get())->volume);
    EXPECT_EQ(2u, manager->getInstanceCount());

    advance(500);
    // The old music stopped and left the list on the step that ended its fade.
    EXPECT_EQ(0, menuSound->state);
    EXPECT_EQ(1, menuEnd.finished);
    EXPECT_EQ(menu.get(), menuEnd.reported);
    EXPECT_EQ(0, menu->getPlayState());
    ASSERT_EQ(1u, manager->getInstanceCount());
    EXPECT_EQ(comics.get(), manager->getInstance(0));
    EXPECT_FLOAT_EQ(0.5f, current(comics.get())->volume);
    advance(1000);
    EXPECT_FLOAT_EQ(1.0f, current(comics.get())->volume);
}

TEST_F(CSoundManagerTest, AFullGroupRefusesOrPushesOutItsOldest)
{
    SoundGroupSettings* effects = manager->getGroupSettings(0);
    effects->MaxInstances = 8;
    addCue("ButtonClick", 0);
    std::vector<SoundCue*> playing;
    // The group has exactly eight places, so all of these must be accepted before the ninth is
    // refused.
    for (int i = 0; i < 8; ++i)
        playing.push_back(play("ButtonClick"));
    for (SoundCue* instance : playing)
        ASSERT_NE(nullptr, instance);
    EXPECT_EQ(nullptr, play("ButtonClick")) << "the ninth of a group of eight";
    EXPECT_EQ(8u, manager->getInstanceCount());

    // An instance fading out is not counted any more; paused ones are.
    playing[0]->stop(500);
    playing[1]->setPaused(true);
    // Nine instances are in the list now, but the fading one does not count: seven old ones, the
    // paused one among them, leave one place. This play takes it and the next is refused.
    EXPECT_NE(nullptr, play("ButtonClick"));
    EXPECT_EQ(nullptr, play("ButtonClick"));

    // Policy 1 fades out the oldest counted one (not the one already fading).
    effects->OverflowPolicy = ESOP_FADE_OUT_OLDEST;
    effects->FadeOutMs = 300;
    // playing[0] is older but already fading, so the choice falls on playing[1], paused or not,
    // with the group's 300 ms. playing[2] must stay untouched.
    EXPECT_NE(nullptr, play("ButtonClick"));
    EXPECT_EQ(ESFS_FADING_OUT, playing[1]->getFadeState());
    EXPECT_EQ(300, playing[1]->getFadeDuration());
    EXPECT_EQ(ESFS_NONE, playing[2]->getFadeState());

    // Any other policy plays anyway.
    effects->OverflowPolicy = 7;
    // The group is full again: playing[2] to playing[7] and the two later ones make eight. The new
    // instance is let in as a ninth and nobody is faded out for it.
    EXPECT_NE(nullptr, play("ButtonClick"));
    EXPECT_EQ(ESFS_NONE, playing[2]->getFadeState());

    // A group at volume 0 refuses every new instance; the master record holds
    // the cues without a group.
    manager->setGroupVolume(0.0f, 0);
    // Policy 7 is still set and would let the instance in, so this refusal can only come from the
    // volume.
    EXPECT_EQ(nullptr, play("ButtonClick"));
    addCue("Bus");
    EXPECT_NE(nullptr, play("Bus"));
    // Group -1 is the master record. "Bus" was added without a group, so this volume is the one
    // that decides for it.
    manager->setGroupVolume(0.0f, -1);
    EXPECT_EQ(nullptr, play("Bus"));
}

TEST_F(CSoundManagerTest, ALoopingCueOfThreeSoundsNeverRepeatsItsLastSound)
{
    addCue("MainMenuAmbient", -1, 3, true);
    SoundCue* instance = play("MainMenuAmbient");
    ASSERT_NE(nullptr, instance);
    // Each round ends the current sound, and one time step is enough for the instance to notice
    // and start another. The instance itself stays in state 2, playing, throughout.
    for (int i = 0; i < 300; ++i) {
        EXPECT_FALSE(current(instance)->looping) << "several sounds loop by picking again";
        current(instance)->finish();
        advance(10);
        ASSERT_EQ(2, instance->getPlayState());
    }
    const std::vector<std::string>& played = record->played;
    // One play from the start plus 300 picks. Comparing neighbours alone would also pass if two
    // sounds merely took turns; the set of three names rules that out.
    ASSERT_EQ(301u, played.size());
    for (size_t i = 1; i < played.size(); ++i)
        ASSERT_NE(played[i - 1], played[i]) << "play " << i;
    EXPECT_EQ(3u, std::set<std::string>(played.begin(), played.end()).size());
    EXPECT_EQ(1u, manager->getInstanceCount());
}

TEST_F(CSoundManagerTest, OneSoundLoopsByItselfAndANonLoopingCueEnds)
{
    addCue("Helicopter", -1, 1, true);
    addCue("Sold");
    SoundCue* loop = play("Helicopter");
    ASSERT_NE(nullptr, loop);
    // A single sound carries the loop flag itself, so nothing has to be restarted: after 1000 ms
    // the record still holds the one play.
    EXPECT_TRUE(current(loop)->looping);
    advance(1000);
    EXPECT_EQ(1u, record->played.size()) << "no restart, no gap";

    CSharedRef<SoundCue> once = CSharedRef<SoundCue>::share(play("Sold"));
    FinishWatcher end(once.get());
    current(once.get())->finish();
    // Ended but not yet noticed: still playing, and still in the list.
    EXPECT_EQ(2, once->getPlayState());
    EXPECT_TRUE(manager->isCuePlaying(CStringId("Sold")));
    // With true the manager refuses a second instance while one of that name is in its list. The
    // ended one blocks until the next time step removes it, after which the same call succeeds.
    EXPECT_EQ(nullptr, manager->playCue(CStringId("Sold"), true, 0));
    advance(10);
    EXPECT_EQ(0, once->getPlayState());
    EXPECT_EQ(1, end.finished);
    EXPECT_FALSE(manager->isCuePlaying(CStringId("Sold")));
    EXPECT_NE(nullptr, manager->playCue(CStringId("Sold"), true, 0));
    EXPECT_EQ(2, once->getReferenceCount()) << "the manager let go of the ended instance (ours and the watcher's stay)";
}

TEST_F(CSoundManagerTest, StopFadesFromTheLoudnessReached)
{
    addCue("MenuMusic", 1);
    // While fading out, the fade time counts what is left, so it starts at loudness times
    // duration. Faded in for 1000 of 2000 ms the loudness is 0.5, and 0.5 * 500 = 250; 1500 ms
    // give 0.75 * 1000 = 750. Starting from the full duration would make a quiet instance jump up
    // in volume.
    const struct {
        u32 fadedInMs;
        s32 fadeOutMs;
        s32 time;
        s32 duration;
    } cases[] = {
        {1000, 500, 250, 500}, // half way: half of the fade-out is left
        {0, 400, 0, 400},      // not yet louder than silence
        {1500, 1000, 750, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fadedInMs);
        SoundCue* instance = play("MenuMusic", 2000);
        ASSERT_NE(nullptr, instance);
        advance(c.fadedInMs);
        instance->stop(c.fadeOutMs);
        EXPECT_EQ(ESFS_FADING_OUT, instance->getFadeState());
        EXPECT_EQ(c.time, instance->getFadeTime());
        EXPECT_EQ(c.duration, instance->getFadeDuration());
        // A second stop with a fade changes nothing; one without stops at once.
        instance->stop(5000);
        EXPECT_EQ(c.duration, instance->getFadeDuration());
        // Stopping at once changes the state immediately, but the instance stays in the list until
        // the next time message, so the pointer is still good for the check below. The step after
        // it empties the list for the next case.
        instance->stop(0);
        EXPECT_EQ(0, instance->getPlayState());
        advance(10);
        EXPECT_EQ(0u, manager->getInstanceCount());
    }
}

TEST_F(CSoundManagerTest, StopCueAndStopGroupTakeTheGroupsFadeAndOrder)
{
    manager->getGroupSettings(2)->FadeOutMs = 600;
    addCue("Income", 2);
    addCue("Dirty", 2);
    addCue("Broken", 0);
    SoundCue* first = play("Income");
    SoundCue* second = play("Income");
    SoundCue* dirty = play("Dirty");
    SoundCue* broken = play("Broken");

    // A fade of 0 here means the group's own fade, 600 ms, not an immediate stop. Only the oldest
    // instance of the name is stopped; the second one plays on.
    manager->stopCue(CStringId("Income"), 0);
    EXPECT_EQ(ESFS_FADING_OUT, first->getFadeState());
    EXPECT_EQ(600, first->getFadeDuration());
    EXPECT_EQ(ESFS_NONE, second->getFadeState());
    manager->stopCue(CStringId("Bus"), 0); // nothing plays: nothing happens

    // Stopping a group is immediate, also for the instance already in its fade, and leaves other
    // groups alone. Group -1 below means every instance.
    manager->stopGroup(2);
    for (SoundCue* instance : {first, second, dirty})
        EXPECT_EQ(0, instance->getPlayState());
    EXPECT_EQ(2, broken->getPlayState());
    manager->stopGroup(-1);
    EXPECT_EQ(0, broken->getPlayState());
    advance(10);
    EXPECT_EQ(0u, manager->getInstanceCount());
}

TEST_F(CSoundManagerTest, VolumesMultiplyAndReachEverySound)
{
    SoundCue* music = addCue("MenuMusic", 1, 2, false, 0.8f);
    SoundCue* bus = addCue("Bus", -1, 1, false, 0.5f);
    SoundCue* playing = play("MenuMusic");
    // The cue's 0.8 times the group's 0.5 gives 0.4, for the registered cue and its playing
    // instance alike. "Bus" is not in group 1 and keeps 0.5.
    manager->setGroupVolume(0.5f, 1);
    EXPECT_FLOAT_EQ(0.4f, music->getEffectiveVolume());
    EXPECT_FLOAT_EQ(0.4f, playing->getEffectiveVolume());
    for (u32 i = 0; i < playing->getSoundCount(); ++i)
        EXPECT_FLOAT_EQ(0.4f, asFake(playing->getSound(i))->volume) << "every sound, not only the current one";
    EXPECT_FLOAT_EQ(0.5f, bus->getEffectiveVolume());

    // The master volume is one more factor: 0.4 * 0.5 = 0.2 for the music and 0.5 * 0.5 = 0.25 for
    // the cue without a group.
    manager->setGroupVolume(0.5f, -1);
    EXPECT_FLOAT_EQ(0.5f, manager->getGroupVolume(-1));
    EXPECT_FLOAT_EQ(0.2f, playing->getEffectiveVolume());
    EXPECT_FLOAT_EQ(0.25f, bus->getEffectiveVolume());
    EXPECT_FLOAT_EQ(0.25f, asFake(bus->getSound(0))->volume);

    // A fading instance keeps its share of the new volume.
    SoundCue* fading = play("Bus", 1000);
    advance(500);
    // Half of the 1000 ms fade has passed, so the sound gets 0.5 of the cue's volume 0.5 at master
    // volume 1, which is 0.25. Setting the new volume without the fade share would give 0.5.
    manager->setGroupVolume(1.0f, -1);
    EXPECT_FLOAT_EQ(0.25f, current(fading)->volume);
}

TEST_F(CSoundManagerTest, APausedGroupStartsItsInstancesPaused)
{
    addCue("ButtonClick", 0);
    addCue("MenuMusic", 1);
    SoundCue* click = play("ButtonClick");
    SoundCue* music = play("MenuMusic");

    manager->setGroupPaused(true, 0);
    EXPECT_TRUE(manager->getGroupSettings(0)->Paused);
    EXPECT_EQ(1, click->getPlayState());
    EXPECT_EQ(2, music->getPlayState());
    // Playing in a paused group is not refused: the instance is made and waits in state 1, paused,
    // until the group resumes.
    SoundCue* later = play("ButtonClick");
    ASSERT_NE(nullptr, later);
    EXPECT_EQ(1, later->getPlayState());
    advance(100);
    EXPECT_EQ(3u, manager->getInstanceCount()) << "paused instances stay";

    manager->setGroupPaused(false, 0);
    EXPECT_EQ(2, click->getPlayState());
    EXPECT_EQ(2, later->getPlayState());

    // -1 pauses and resumes everything and stores nothing.
    manager->setGroupPaused(true, -1);
    // The music is paused although its own group was never marked. As no flag is stored, only the
    // call with false brings the instances back.
    EXPECT_EQ(1, music->getPlayState());
    EXPECT_FALSE(manager->getGroupSettings(-1)->Paused);
    manager->setGroupPaused(false, -1);
    EXPECT_EQ(2, music->getPlayState());
}

TEST_F(CSoundManagerTest, RegistrationAndClearing)
{
    SoundCue* first = addCue("Bus");
    CSharedRef<SoundCue> second(new SoundCue(CStringId("Bus")));
    // The name is taken, so the manager must leave the second cue as it was: no manager set and no
    // reference added.
    EXPECT_FALSE(manager->addCue(second.get()));
    EXPECT_EQ(nullptr, second->getManager());
    EXPECT_EQ(1, second->getReferenceCount());
    EXPECT_FALSE(manager->addCue(nullptr));
    EXPECT_EQ(first, manager->findCue(CStringId("Bus")));
    EXPECT_EQ(nullptr, manager->playCue(CStringId("NoSuchCue"), false, 0));

    // A cue without playable sounds never plays.
    addCue("Silent", -1, 0);
    EXPECT_EQ(nullptr, play("Silent"));
    SoundCue* failing = addCue("Failing");
    // The flag is set on the registered cue's sound and must also reach the instance played from
    // it. An instance that cannot start is not left in the list.
    asFake(failing->getSound(0))->playFails = true;
    EXPECT_EQ(nullptr, play("Failing"));
    EXPECT_EQ(0u, manager->getInstanceCount());

    // Both are shared before clear() because the manager gives up its references there. A cue that
    // lives on must also lose its pointer to the manager, which may be gone before it.
    CSharedRef<SoundCue> prototype = CSharedRef<SoundCue>::share(first);
    CSharedRef<SoundCue> instance = CSharedRef<SoundCue>::share(play("Bus"));
    manager->clear();
    EXPECT_EQ(nullptr, prototype->getManager());
    EXPECT_EQ(nullptr, instance->getManager());
    EXPECT_EQ(1, prototype->getReferenceCount());
    EXPECT_EQ(nullptr, prototype->play(0)) << "a cue without a manager does not play";
    EXPECT_EQ(0u, manager->getInstanceCount());
}

TEST_F(CSoundManagerTest, AFinishedHandlerMayPlayAndClear)
{
    addCue("Sold");
    addCue("Bought");
    CSharedRef<SoundCue> sold = CSharedRef<SoundCue>::share(play("Sold"));
    CSharedRef<SoundCue> bought = CSharedRef<SoundCue>::share(play("Bought"));
    FinishWatcher soldEnd(sold.get());
    // The handler runs while the manager works through its time step, so its list grows under it.
    // The new instance joins at the end: once the ended one has left, "Bought" is at index 0 and
    // the new "Sold" at index 1.
    soldEnd.onFinished = [&] { EXPECT_NE(nullptr, play("Sold")); };
    current(sold.get())->finish();
    advance(10);
    ASSERT_EQ(2u, manager->getInstanceCount());
    EXPECT_EQ(bought.get(), manager->getInstance(0));
    EXPECT_NE(sold.get(), manager->getInstance(1));

    FinishWatcher boughtEnd(bought.get());
    // The harder case: the list is emptied from inside the step that is going over it. The test's
    // own references keep the ended instance alive meanwhile.
    boughtEnd.onFinished = [&] { manager->clear(); };
    current(bought.get())->finish();
    advance(10);
    EXPECT_EQ(1, boughtEnd.finished);
    EXPECT_EQ(0u, manager->getInstanceCount());
}

TEST_F(CSoundManagerTest, KeepsTheAnnouncedAudioDriverAndConsumesNothing)
{
    EXPECT_EQ(u32(EEC_SYSTEM | EEC_FLOW), manager->getEventMask());
    CSharedRef<IAudioDriver> driver(new fakes::FakeAudioDriver);
    CSharedRef<CEvent> created(new CEventAudioDriverCreated(driver.get()));
    EXPECT_FALSE(manager->handleMessage(created.get()));
    EXPECT_EQ(driver.get(), manager->getAudioDriver());
    // One reference is the test's and one the manager's. The destroyed message must release the
    // second, or the driver would be kept alive by the manager.
    EXPECT_EQ(2, driver->getReferenceCount());

    CSharedRef<CEvent> gone(new fakes::FakeAudioDriverDestroyed);
    EXPECT_FALSE(manager->handleMessage(gone.get()));
    EXPECT_EQ(nullptr, manager->getAudioDriver());
    EXPECT_EQ(1, driver->getReferenceCount());
}
