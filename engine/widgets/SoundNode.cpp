/*
 * Starts and stops one sound cue to match a stored name and play request. Both setters clear done
 * and call tryPlay, which sets it again once the request has been acted on; registerForRender
 * calls tryPlay too, so a start that was not yet possible is tried again on later passes.
 */
#include "engine/widgets/SoundNode.h"

#include "engine/core/CProperties.h"
#include "engine/core/DeclaredProperties.h"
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
    using S = SoundNode;
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        // Documents may give the name as any text.
        declareProperty<&S::setSoundCueName, &S::cueName, SPropertyConversion<CStringId>, &S::setSoundCueName,
                        SPropertyAnyName>("SoundCueName", {}),
        // Documents always hold the request; animators read whether the
        // instance is playing now.
        animatedThrough<&S::isPlaying>(
            declareProperty<&S::setPlay, &S::playRequested, SPropertyAlwaysSaved<SPropertyConversion<bool>>>("Play",
                                                                                                       true)),
    });
    return table;
}

const std::vector<size_t>& SoundNode::getReadOrder() const
{
    // Reading Play first matters when it is false: the request starts as true, so a name read
    // first could start a cue that must then be stopped.
    static const std::vector<size_t> order = documentOrderOf<BaseNode, SoundNode>({"Play", "SoundCueName"});
    return order;
}

void SoundNode::stopInstance()
{
    if (instance)
        instance->stop(0);
}

void SoundNode::setSoundCueName(CStringId name)
{
    // Stopped before it is let go, because dropping the reference alone would leave the cue
    // playing.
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
    // done stays false here and on the failing paths below, so a later call tries again.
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
    // An invisible node also keeps its children from registering, so sound nodes below it are not
    // tried from here.
    if (!isVisible())
        return;
    refreshAbsoluteValues();
    tryPlay();
    for (u32 i = 0; i < getChildCount(); ++i)
        getChild(i)->registerForRender(list);
}

void SoundNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    BaseNode::copyFrom(source, manager);
    // Copying a node onto itself must not clear done, or the next tryPlay would restart its
    // running cue.
    if (source != this && nodeCast<SoundNode>(source))
        done = false;
}

} // namespace corvado
