/*
 * Keeps an ordered list of content processors found by type code, together with the video, audio
 * and file services they are made with. Registration goes through addProcessor, which refuses a
 * second processor of a type, so a lookup has at most one match. Driver messages run through a
 * static map to handlers that swap the stored service references. The handlers answer false, so
 * that delivery goes on to sendToChildren and the processors.
 */
#include "engine/platform/device/CContentProcessorsManager.h"

#include "engine/platform/graphics/IrrlichtRef.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CMessageMap.h"
#include "engine/core/CRefSnapshot.h"
#include "engine/platform/content/CSceneNodeProcessor.h"
#include "engine/platform/content/IContentProcessor.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/CAtlasTextureCollectionProcessor.h"
#include "engine/platform/graphics/CAtlasTextureProcessor.h"
#include "engine/platform/graphics/CFontProcessor.h"
#include "engine/platform/graphics/CImageProcessor.h"
#include "engine/platform/graphics/CTextureProcessor.h"
#include "engine/platform/particles/CParticleCollectionProcessor.h"
#include "engine/platform/particles/CParticleEmitterProcessor.h"
#include "engine/platform/sound/CSoundPackProcessor.h"
#include "engine/platform/sound/CSoundProcessor.h"
#include "engine/platform/sound/IAudioDriver.h"

#include <irrlicht/IVideoDriver.h>

namespace corvado {

// videoDriver has to be null before the body runs, because setVideoDriver replaces the old value
// and would otherwise work on an uninitialised pointer.
CContentProcessorsManager::CContentProcessorsManager(video::IVideoDriver* newVideoDriver, IAudioDriver* newAudioDriver,
                                                     IFileSystem* newFileSystem, CNodeFactory* newNodeFactory)
    : videoDriver(nullptr),
      audioDriver(CSharedRef<IAudioDriver>::share(newAudioDriver)),
      fileSystem(CSharedRef<IFileSystem>::share(newFileSystem)),
      nodeFactory(newNodeFactory)
{
    setVideoDriver(newVideoDriver);
    mask = EEC_SYSTEM;
    // Comes after the services are stored: the processors are made from the members, not from the
    // arguments.
    addEngineProcessors();
}

CContentProcessorsManager::~CContentProcessorsManager()
{
    // Processors may hold the services; they go first.
    while (!processors.empty()) {
        // The entry leaves the array before its reference is dropped, since the drop may destroy
        // the processor and the list must not hold a dead pointer meanwhile.
        IContentProcessor* last = processors.getLast();
        processors.erase(processors.size() - 1);
        last->drop();
    }
    // The raw pointer has no destructor to release its reference. The audio driver and file system
    // references go by themselves with their members, after this body.
    setVideoDriver(nullptr);
}

void CContentProcessorsManager::addEngineProcessors()
{
    // The engine's processors, one adoptProcessor line each, in this order
    // (the services each is made with in brackets). Each line joins when its
    // content class exists:
    //   "itex" CTextureProcessor (video driver), priority 1, follows EET_VIDEO_DRIVER_*
    //   "atex" CAtlasTextureProcessor (video driver), follows EET_VIDEO_DRIVER_*
    //   "atxc" CAtlasTextureCollectionProcessor (file system)
    //   "imag" CImageProcessor
    //   "snod" CSceneNodeProcessor (file system, video driver, node factory)
    //   "font" CFontProcessor (file system, video driver), follows EET_VIDEO_DRIVER_*
    //   "prtc" CParticleCollectionProcessor (file system)
    //   "pemt" CParticleEmitterProcessor (file system)
    //   "isnd" CSoundProcessor (audio driver), priority 1, follows EET_AUDIO_DRIVER_*
    //   "sndp" CSoundPackProcessor (file system)
    // Each is registered as adoptProcessor(new CTextureProcessor(videoDriver)).
    adoptProcessor(new CTextureProcessor(videoDriver));
    adoptProcessor(new CAtlasTextureProcessor(videoDriver));
    adoptProcessor(new CAtlasTextureCollectionProcessor(fileSystem.get()));
    adoptProcessor(new CFontProcessor(fileSystem.get(), videoDriver));
    adoptProcessor(new CImageProcessor());
    adoptProcessor(new CSceneNodeProcessor(fileSystem.get(), nodeFactory));
    adoptProcessor(new CParticleCollectionProcessor(fileSystem.get()));
    adoptProcessor(new CParticleEmitterProcessor(fileSystem.get()));
    // The audio driver may still be null here when sound opens in the background;
    // onAudioDriverCreated fills the manager's own reference later.
    adoptProcessor(new CSoundProcessor(audioDriver.get()));
    adoptProcessor(new CSoundPackProcessor(fileSystem.get()));
}

void CContentProcessorsManager::adoptProcessor(IContentProcessor* made)
{
    if (!made)
        return;
    addProcessor(made);
    // After a successful registration the count goes from 2 back to 1, the list's share. After a
    // refusal it goes from 1 to 0 and the duplicate is destroyed here, so made must not be used
    // afterwards.
    made->drop();
}

const CMessageMap& CContentProcessorsManager::getMessageMap()
{
    // Built once, on the first call, on top of the base class's map. onAudioDriverDestroyed names
    // its event id because its parameter is a plain CEvent; the other handlers take an event class
    // of their own.
    static const CMessageMap& map =
        CMessageMap::derive(IEventHandler::getMessageMap())
            .on<&CContentProcessorsManager::onVideoDriverDestroyed>()
            .on<&CContentProcessorsManager::onVideoDriverCreated>()
            .on<&CContentProcessorsManager::onAudioDriverDestroyed>(EET_AUDIO_DRIVER_DESTROYED)
            .on<&CContentProcessorsManager::onAudioDriverCreated>();
    return map;
}

bool CContentProcessorsManager::handleMessage(CEvent* msg)
{
    return handleWithMap(getMessageMap(), msg);
}

// The mode is ignored. The snapshot holds the processors for the whole loop, so a list that grows
// during a handler neither upsets the iteration nor sends this message to the newcomer.
bool CContentProcessorsManager::sendToChildren(s32, CEvent* msg)
{
    if (!msg)
        return false;
    // A processor may register another while it handles the message.
    CRefSnapshot<IContentProcessor> held(processors);
    for (u32 i = 0; i < held.size(); ++i)
        if (held[i] && held[i]->acceptsCategory(msg->category))
            held[i]->handleMessage(msg);
    return false;
}

// A linear search that stops at the first match. addProcessor calls it to detect a duplicate, so
// an override changes what counts as already registered.
IContentProcessor* CContentProcessorsManager::getProcessor(u32 type) const
{
    for (u32 i = 0; i < processors.size(); ++i)
        if (processors[i]->getContentType() == type)
            return processors[i];
    return nullptr;
}

bool CContentProcessorsManager::addProcessor(IContentProcessor* processor)
{
    if (!processor)
        return false;
    const u32 type = processor->getContentType();
    if (getProcessor(type)) {
        core::stringc hint("IContentProcessor for the type ");
        hint += contentTypeText(type);
        hint += " is already present";
        CEngineLog::Instance().log("CContentProcessorsManager", hint.c_str(), ELS_WARNING);
        return false;
    }
    // The list takes a reference of its own, which the destructor gives back. A caller that made
    // the processor still has to drop its creation reference, as adoptProcessor does.
    processor->grab();
    processors.push_back(processor);
    return true;
}

// Changes of videoDriver after construction go through here, so that the reference held and the
// pointer stored stay in step.
void CContentProcessorsManager::setVideoDriver(video::IVideoDriver* driver)
{
    replaceIrrlichtRef(videoDriver, driver);
}

bool CContentProcessorsManager::onVideoDriverDestroyed(CEventVideoDriverDestroyed*)
{
    // The device sends this message before it closes and drops its Irrlicht device, so the
    // reference is given up while the driver still exists.
    setVideoDriver(nullptr);
    return false;
}

bool CContentProcessorsManager::onVideoDriverCreated(CEventVideoDriverCreated* msg)
{
    // Done before the processors are offered the message, so one that asks the manager for the
    // video driver already gets the new one.
    setVideoDriver(msg->driver);
    return false;
}

bool CContentProcessorsManager::onAudioDriverDestroyed(CEvent*)
{
    audioDriver.reset();
    return false;
}

bool CContentProcessorsManager::onAudioDriverCreated(CEventAudioDriverCreated* msg)
{
    // share adds a reference for the manager; the one held by the message's sender is left alone.
    audioDriver = CSharedRef<IAudioDriver>::share(msg->driver);
    return false;
}

} // namespace corvado
