/*
 * Keeps prototypes by name id and a list of running instances. playCue has a prototype play with a
 * chosen fade, addInstance lists an instance, and the elapsed-time event drives update, which
 * advances the listed ones and drops those whose play state has become 0. Settings per group
 * supply default fades, and admit decides from them whether a group may take one more instance.
 */
#include "engine/platform/sound/CSoundManager.h"

#include "engine/core/CEventSound.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CMessageMap.h"
#include "engine/platform/sound/IAudioDriver.h"
#include "engine/platform/sound/SoundCue.h"

#include <algorithm>

namespace corvado {

namespace {

// Group -1 matches every cue.
bool inGroup(const SoundCue& cue, s32 groupId)
{
    return groupId == -1 || cue.getGroupId() == groupId;
}

} // namespace

CSoundManager::CSoundManager()
{
    mask = EEC_SYSTEM | EEC_FLOW;
}

CSoundManager::~CSoundManager()
{
    // The instances may play streamed sounds of the driver: they go first.
    clear();
    audioDriver.reset();
}

const CMessageMap& CSoundManager::getMessageMap()
{
    static const CMessageMap& map = CMessageMap::derive(IEventHandler::getMessageMap())
                                        .on<&CSoundManager::onAudioDriverDestroyed>(EET_AUDIO_DRIVER_DESTROYED)
                                        .on<&CSoundManager::onAudioDriverCreated>()
                                        .on<&CSoundManager::onTimeElapsed>();
    return map;
}

bool CSoundManager::handleMessage(CEvent* msg)
{
    return handleWithMap(getMessageMap(), msg);
}

bool CSoundManager::onAudioDriverDestroyed(CEvent*)
{
    // Gives up the driver only; cues and instances stay listed.
    audioDriver.reset();
    return false;
}

bool CSoundManager::onAudioDriverCreated(CEventAudioDriverCreated* msg)
{
    audioDriver = CSharedRef<IAudioDriver>::share(msg->driver);
    return false;
}

bool CSoundManager::onTimeElapsed(CEventTimeElapsed* msg)
{
    update(msg->elapsedMs);
    return false;
}

SoundCue* CSoundManager::findCue(CStringId nameId) const
{
    auto found = cues.find(nameId);
    return found == cues.end() ? nullptr : found->second.get();
}

// Returns null for an unknown name, and when onlyIfNotPlaying is set and an instance is still
// listed.
SoundCue* CSoundManager::playCue(CStringId nameId, bool onlyIfNotPlaying, s32 fadeInMs)
{
    SoundCue* prototype = findCue(nameId);
    if (!prototype || (onlyIfNotPlaying && isCuePlaying(nameId)))
        return nullptr;
    // A fade of 0 means the group's own: with a FadeInMs of 500, passing 0 gives 500 and passing
    // 200 gives 200.
    const s32 fade = fadeInMs != 0 ? fadeInMs : getGroupSettings(prototype->getGroupId())->FadeInMs;
    return prototype->play(fade);
}

void CSoundManager::stopCue(CStringId nameId, s32 fadeOutMs)
{
    // Stops one instance, the first listed and so the oldest of that name; others of the same name
    // play on.
    for (const CSharedRef<SoundCue>& instance : instances) {
        if (instance->getNameId() != nameId)
            continue;
        const s32 fade = fadeOutMs != 0 ? fadeOutMs : getGroupSettings(instance->getGroupId())->FadeOutMs;
        // Held: stopping sounds runs no callbacks, but the list is not ours to trust.
        CSharedRef<SoundCue> held = instance;
        held->stop(fade);
        return;
    }
}

void CSoundManager::stopGroup(s32 groupId)
{
    // A copy, so the loop holds even if a stop changes the list. The 0 goes to stop as it is; the
    // group's FadeOutMs is not looked up as in stopCue.
    const std::vector<CSharedRef<SoundCue>> pass = instances;
    for (const CSharedRef<SoundCue>& instance : pass)
        if (inGroup(*instance, groupId))
            instance->stop(0);
}

void CSoundManager::setGroupPaused(bool paused, s32 groupId)
{
    // With -1 the instances of all groups are paused or resumed, but no group's Paused flag
    // changes.
    if (groupId != -1)
        getGroupSettings(groupId)->Paused = paused;
    const std::vector<CSharedRef<SoundCue>> pass = instances;
    for (const CSharedRef<SoundCue>& instance : pass)
        if (inGroup(*instance, groupId))
            instance->setPaused(paused);
}

void CSoundManager::setGroupVolume(f32 volume, s32 groupId)
{
    // With -1 the value goes into an entry of its own and every cue applies its volume again; the
    // entries of other groups stay as they are.
    getGroupSettings(groupId)->Volume = volume;
    applyGroupVolume(groupId);
}

f32 CSoundManager::getGroupVolume(s32 groupId)
{
    return getGroupSettings(groupId)->Volume;
}

// Does not return null: the first request for a group, even a mere read of its volume, adds an
// entry with default settings.
SoundGroupSettings* CSoundManager::getGroupSettings(s32 groupId)
{
    // Map nodes stay where they are: the pointer holds while the manager lives.
    return &groups[groupId];
}

// Being listed is what counts: a paused or fading instance is still playing here until update
// removes it.
bool CSoundManager::isCuePlaying(CStringId nameId) const
{
    for (const CSharedRef<SoundCue>& instance : instances)
        if (instance->getNameId() == nameId)
            return true;
    return false;
}

bool CSoundManager::addCue(SoundCue* cue)
{
    // The first cue of a name stays; a second one is refused and left untouched.
    if (!cue || cues.count(cue->getNameId()))
        return false;
    cues.emplace(cue->getNameId(), CSharedRef<SoundCue>::share(cue));
    cue->setManager(this);
    cue->applyVolume();
    return true;
}

void CSoundManager::clear()
{
    // Both lists are swapped out first, so a call back into the manager from here on finds them
    // empty, not half walked. Group settings are kept.
    std::map<CStringId, CSharedRef<SoundCue>> oldCues;
    std::vector<CSharedRef<SoundCue>> oldInstances;
    oldCues.swap(cues);
    oldInstances.swap(instances);
    for (auto& entry : oldCues)
        entry.second->setManager(nullptr);
    for (const CSharedRef<SoundCue>& instance : oldInstances)
        instance->setManager(nullptr);
    // Released here, when the manager is empty again.
}

void CSoundManager::update(u32 elapsedMs)
{
    // A finished instance's watchers may play, stop or clear cues: the pass
    // covers the instances there were when it began, each while it is listed.
    const std::vector<CSharedRef<SoundCue>> pass = instances;
    for (const CSharedRef<SoundCue>& instance : pass) {
        auto listed = std::find(instances.begin(), instances.end(), instance);
        if (listed == instances.end())
            continue;
        instance->update(elapsedMs);
        if (instance->getPlayState() != 0)
            continue;
        // The instance is still listed while it handles this event, so isCuePlaying answers true
        // for its name until the erase below.
        CSharedRef<CEventCueFinished> finished(new CEventCueFinished(instance.get()));
        instance->handleMessage(finished.get());
        // Searched again because handling the event may have added or removed instances, which
        // makes the earlier iterator invalid.
        listed = std::find(instances.begin(), instances.end(), instance);
        if (listed != instances.end())
            instances.erase(listed);
    }
}

// Walks both lists directly, so applyVolume must not add or remove cues or instances.
void CSoundManager::applyGroupVolume(s32 groupId)
{
    for (auto& entry : cues)
        if (inGroup(*entry.second, groupId))
            entry.second->applyVolume();
    for (const CSharedRef<SoundCue>& instance : instances)
        if (inGroup(*instance, groupId))
            instance->applyVolume();
}

// Decides whether the group may start another instance, and may stop one to make room. With
// MaxInstances 3 and three counted, ESOP_REFUSE answers false, while ESOP_FADE_OUT_OLDEST stops
// the first of the three and answers true.
bool CSoundManager::admit(s32 groupId)
{
    const SoundGroupSettings settings = *getGroupSettings(groupId);
    // A silent group starts nothing, whatever its limit.
    if (settings.Volume <= 0.0f)
        return false;
    // Zero or less means no limit.
    if (settings.MaxInstances <= 0)
        return true;
    s32 counted = 0;
    SoundCue* oldest = nullptr;
    for (const CSharedRef<SoundCue>& instance : instances) {
        // Finished instances wait only for removal, and those fading out are already leaving.
        // Neither takes a place, so more than MaxInstances can be listed for a while.
        if (instance->getGroupId() != groupId || instance->getPlayState() == 0 ||
            instance->getFadeState() == ESFS_FADING_OUT)
            continue;
        // New instances go to the end of the list, so the first match is the oldest.
        if (!oldest)
            oldest = instance.get();
        ++counted;
    }
    if (counted < settings.MaxInstances)
        return true;
    if (settings.OverflowPolicy == ESOP_REFUSE)
        return false;
    // oldest is set here: the limit is at least 1 and the count has reached it.
    if (settings.OverflowPolicy == ESOP_FADE_OUT_OLDEST)
        oldest->stop(settings.FadeOutMs);
    // Policies other than the two above let the instance in over the limit.
    return true;
}

void CSoundManager::addInstance(SoundCue* instance)
{
    // Appending keeps the list oldest first, which stopCue and admit rely on.
    if (instance)
        instances.push_back(CSharedRef<SoundCue>::share(instance));
}

SoundCue* CSoundManager::getInstance(u32 index) const
{
    // An index is good only until the list changes: update closes the gap when it removes an
    // instance.
    return index < instances.size() ? instances[index].get() : nullptr;
}

} // namespace corvado
