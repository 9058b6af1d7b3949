/*
 * Implements a cue in two roles: a prototype that load fills from XML, and the instances that play
 * makes from it with cloned sounds. play asks the manager for room, starts one sound and adds the
 * instance to the manager's list; from then on update moves its fades, notices when a sound has
 * ended and, for a looping cue, starts another. current is the index of the sound in use, -1 when
 * there is none. During a fade, fadeTime over fadeDuration is the share of effectiveVolume that is
 * heard.
 */
#include "engine/platform/sound/SoundCue.h"

#include "engine/core/CRandom.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/CContentProcessorsManager.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/platform/sound/IAudioDriver.h"
#include "engine/platform/sound/ISound.h"

#include <cmath>

namespace corvado {

namespace {

// An elapsed time as a step of at most a day, so that the fade arithmetic
// cannot overflow whatever the clock sends.
s32 clampStep(u32 elapsedMs)
{
    constexpr u32 maxStep = 24u * 60u * 60u * 1000u;
    return static_cast<s32>(elapsedMs < maxStep ? elapsedMs : maxStep);
}

// The audio driver whose threshold decides how a pack's sounds are made: the
// one the content processors make sounds with. Null when there is none.
IAudioDriver* soundDriverOf(CContentManager* contentManager)
{
    CContentProcessorsManager* processors = contentManager ? contentManager->getProcessorsManager() : nullptr;
    return processors ? processors->getAudioDriver() : nullptr;
}

} // namespace

SoundCue::SoundCue(CStringId name) : nameId(name)
{
    mask = EEC_SOUND;
}

SoundCue::~SoundCue() = default;

bool SoundCue::handleMessage(CEvent* msg)
{
    return handleWithMap(IEventHandler::getMessageMap(), msg);
}

bool SoundCue::load(IXMLReader* reader, CContentManager* contentManager, u32 depth)
{
    if (!reader)
        return false;
    groupId = reader->getAttributeValueAsInt(core::stringw(L"GroupID"), -1);
    volume = reader->getAttributeValueAsFloat(core::stringw(L"Vol"), 1.0f);
    loop = reader->getAttributeValue(core::stringw(L"Loop")) == L"true";
    const s32 streamingType = reader->getAttributeValueAsInt(core::stringw(L"StreamingType"), ESST_BY_THRESHOLD);

    // Without a driver no sound loads, so there is no threshold to force.
    IAudioDriver* driver = soundDriverOf(contentManager);
    // The threshold belongs to the driver and affects all sounds it makes, so it is changed only
    // while this cue's sounds load. Nothing between here and the restore may return early.
    const u32 savedThreshold = driver ? driver->getStreamingThreshold() : 0;
    if (driver && streamingType == ESST_STREAM_ALL)
        driver->setStreamingThreshold(0);
    else if (driver && streamingType == ESST_STREAM_NONE)
        driver->setStreamingThreshold(0xFFFFFFFFu);

    CXmlChildWalk children(reader, depth, L"SoundCue");
    while (children.next()) {
        // Without a content manager the walk still goes on to the cue's end, so that the caller's
        // walk can continue behind it.
        if (reader->getNodeName() != L"Sound" || !contentManager)
            continue;
        const core::stringc fileName = toUtf8(reader->getAttributeValue(core::stringw(L"Filename")));
        if (!fileName.empty()) {
            CSharedRef<ISound> sound(contentManager->getSound(fileName, true));
            addSound(sound.get());
        }
    }
    const bool complete = children.isComplete();

    // Put back whatever it was before, 0 included.
    if (driver)
        driver->setStreamingThreshold(savedThreshold);
    applyVolume();
    return complete;
}

void SoundCue::addSound(ISound* sound)
{
    if (!sound)
        return;
    sounds.push_back(CSharedRef<ISound>::share(sound));
    sound->setVolume(effectiveVolume);
}

SoundCue* SoundCue::play(s32 fadeInMs)
{
    if (!manager || !manager->admit(groupId))
        return nullptr;
    CSharedRef<SoundCue> instance(new SoundCue(nameId));
    instance->manager = manager;
    instance->groupId = groupId;
    instance->volume = volume;
    instance->loop = loop;
    for (const CSharedRef<ISound>& sound : sounds) {
        CSharedRef<ISound> copy(sound->clone());
        if (copy)
            instance->sounds.push_back(copy);
    }
    instance->applyVolume();
    if (!instance->startRandomSound(-1))
        return nullptr;
    if (fadeInMs > 0) {
        instance->fadeDuration = fadeInMs;
        instance->fadeTime = 0;
        instance->fadeState = ESFS_FADING_IN;
        instance->getCurrentSound()->setVolume(0.0f);
    }
    if (manager->getGroupSettings(groupId)->Paused)
        instance->setPaused(true);
    // The manager's reference keeps the instance alive once the local one goes, so the returned
    // pointer is only lent.
    manager->addInstance(instance.get());
    return instance.get();
}

// Picks a sound and plays it; current changes only on success. An exclude outside the list, such
// as -1, leaves every sound in the draw.
bool SoundCue::startRandomSound(s32 exclude)
{
    const s32 count = static_cast<s32>(sounds.size());
    if (count == 0)
        return false;
    s32 index = 0;
    if (count == 1) {
        // A single sound loops by itself, without a gap.
        sounds[0]->setLooping(loop);
    } else {
        CRandom& random = CRandom::Instance();
        if (exclude < 0 || exclude >= count) {
            index = static_cast<s32>(random.nextMT() % static_cast<u32>(count));
        } else {
            // Draws from one sound fewer and lets the last stand in for the excluded one. With 4
            // sounds and exclude 1 the draw is 0 to 2, and a 1 becomes 3, so the result is 0, 2 or
            // 3.
            index = static_cast<s32>(random.nextMT() % static_cast<u32>(count - 1));
            if (index == exclude)
                index = count - 1;
        }
        // Several sounds loop by picking again when one ends.
        sounds[static_cast<size_t>(index)]->setLooping(false);
    }
    if (!sounds[static_cast<size_t>(index)]->play())
        return false;
    current = index;
    return true;
}

// With no fade time the sound ends at once, even in the middle of a fade. A timed stop during a
// fade-out changes nothing: the running fade keeps its length.
void SoundCue::stop(s32 fadeOutMs)
{
    if (current < 0)
        return;
    if (fadeOutMs <= 0) {
        fadeState = ESFS_NONE;
        getCurrentSound()->stop();
        current = -1;
        return;
    }
    if (fadeState == ESFS_NONE) {
        fadeDuration = fadeOutMs;
        fadeTime = fadeOutMs;
        fadeState = ESFS_FADING_OUT;
    } else if (fadeState == ESFS_FADING_IN) {
        // Out from the loudness reached so far.
        const f32 reached = fadeDuration > 0 ? static_cast<f32>(fadeTime) / static_cast<f32>(fadeDuration) : 1.0f;
        fadeDuration = fadeOutMs;
        // Scales the start so that the volume does not jump. Stopped with 400 ms at 250 of a 1000
        // ms fade-in, reached is 0.25 and fadeTime 100; 100 of 400 is the same quarter, and the
        // fade is over after 100 ms.
        fadeTime = static_cast<s32>(std::floor(static_cast<f32>(fadeOutMs) * reached + 0.5f));
        fadeState = ESFS_FADING_OUT;
    }
}

void SoundCue::setPaused(bool paused)
{
    if (ISound* sound = getCurrentSound())
        sound->setPaused(paused);
}

s32 SoundCue::getPlayState() const
{
    ISound* sound = getCurrentSound();
    if (!sound)
        return 0;
    // Anything but a paused sound counts as playing while current is set, also one that has just
    // ended, until update clears current.
    return sound->getState() == 1 ? 1 : 2;
}

void SoundCue::update(u32 elapsedMs)
{
    ISound* sound = getCurrentSound();
    if (!sound)
        return;
    const s32 step = clampStep(elapsedMs);
    switch (fadeState) {
    case ESFS_FADING_IN:
        // At 400 of 500, a step of 50 gives 450, or 90 percent; a step of 150 would overshoot, so
        // the fade ends at exactly full volume.
        if (fadeTime < fadeDuration - step) {
            fadeTime += step;
        } else {
            fadeTime = fadeDuration;
            fadeState = ESFS_NONE;
        }
        setCurrentFadedVolume();
        break;
    case ESFS_FADING_OUT:
        fadeTime -= step;
        if (fadeTime > 0) {
            setCurrentFadedVolume();
        } else {
            fadeTime = 0;
            fadeState = ESFS_NONE;
            sound->stop();
            current = -1;
        }
        break;
    default:
        // A paused sound reports 1, so it is not taken for an ended one.
        if (sound->getState() != 0)
            break;
        {
            const s32 ended = current;
            // Cleared before the restart, so that a cue whose next sound does not start is left
            // without a current sound.
            current = -1;
            if (loop)
                startRandomSound(ended);
        }
        break;
    }
}

void SoundCue::setCurrentFadedVolume()
{
    ISound* sound = getCurrentSound();
    if (!sound)
        return;
    if (fadeState == ESFS_NONE || fadeDuration <= 0)
        sound->setVolume(effectiveVolume);
    else
        sound->setVolume(effectiveVolume * static_cast<f32>(fadeTime) / static_cast<f32>(fadeDuration));
}

// Multiplies the cue's volume by the master and group volumes: 0.8 with a master of 0.5 and a
// group of 0.5 gives 0.2. For group -1 the master volume is the group's own and must count only
// once.
void SoundCue::applyVolume()
{
    effectiveVolume = volume;
    if (manager) {
        effectiveVolume *= manager->getGroupVolume(-1);
        if (groupId != -1)
            effectiveVolume *= manager->getGroupVolume(groupId);
    }
    for (const CSharedRef<ISound>& sound : sounds)
        sound->setVolume(effectiveVolume);
    // The loop above has set the current sound to the full volume, so a running fade has to put
    // its share back.
    if (fadeState != ESFS_NONE)
        setCurrentFadedVolume();
}

} // namespace corvado
