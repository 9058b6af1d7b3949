#include "engine/widgets/SoundNode.h"

#include "engine/core/CProperties.h"
#include "engine/core/PropertyBinding.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/platform/sound/SoundCue.h"
#include "engine/widgets/NodeDevice.h"

namespace corvado {

SoundNode::SoundNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager)
{
}

SoundNode::~SoundNode() = default;

const CPropertyTable& SoundNode::getClassPropertyTable()
{
    // Bound, not declared: documents always hold the Play asked for (the table reads
    // whether it plays) and are read Play first, so the class reads and saves
    // them itself.
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        bindProperty<&SoundNode::setSoundCueName, &SoundNode::cueName>("SoundCueName"),
        // Whether the instance is playing now, not the stored request.
        bindProperty<&SoundNode::setPlay, &SoundNode::isPlaying>("Play"),
    });
    return table;
}

void SoundNode::stopInstance()
{
    if (instance)
        instance->stop(0);
}

void SoundNode::setSoundCueName(CStringId name)
{
    stopInstance();
    instance.reset();
    cueName = name;
    done = false;
    tryPlay();
}

void SoundNode::setPlay(bool play)
{
    playRequested = play;
    done = false;
    tryPlay();
}

bool SoundNode::isPlaying() const
{
    return instance && instance->getPlayState() == 2;
}

CSoundManager* SoundNode::findSoundManager() const
{
    IDevice* device = getSceneManager() ? getNodeDevice(*this) : nullptr;
    return device ? device->getSoundManager() : nullptr;
}

void SoundNode::tryPlay()
{
    if (done || !getSceneManager() || !isVisible())
        return;
    if (!playRequested) {
        // Kept: "Play" reads it, and it has stopped.
        stopInstance();
        done = true;
        return;
    }
    if (cueName.isEmpty())
        return;
    CSoundManager* sounds = findSoundManager();
    if (!sounds)
        return;
    stopInstance();
    instance.reset();
    if (SoundCue* started = sounds->playCue(cueName, false, 0)) {
        instance = CSharedRef<SoundCue>::share(started);
        done = true;
    }
}

void SoundNode::registerForRender(RenderList* list)
{
    if (!isVisible())
        return;
    refreshAbsoluteValues();
    tryPlay();
    for (u32 i = 0; i < getChildCount(); ++i)
        getChild(i)->registerForRender(list);
}

void SoundNode::getProperties(CProperties* bag) const
{
    if (!bag)
        return;
    BaseNode::getProperties(bag);
    if (!cueName.isEmpty())
        bag->addString("SoundCueName", cueName.getString());
    bag->addBool("Play", playRequested);
}

void SoundNode::setProperties(CProperties* bag)
{
    if (!bag)
        return;
    BaseNode::setProperties(bag);
    if (bag->contains("Play")) {
        playRequested = propertyAsBool(bag->get("Play"));
        done = false;
        tryPlay();
    }
    if (bag->contains("SoundCueName"))
        setSoundCueName(propertyToStringId(bag->get("SoundCueName")));
}

void SoundNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    BaseNode::copyFrom(source, manager);
    const SoundNode* sound = nodeCast<SoundNode>(source);
    if (!sound || sound == this)
        return;
    cueName = sound->cueName;
    playRequested = sound->playRequested;
    done = false;
}

} // namespace corvado
