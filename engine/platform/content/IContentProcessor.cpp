/*
 * Supplies the defaults that processors inherit: driver messages are routed through a message map
 * to virtual handlers that do nothing and answer false, and broadcasts are ignored. A processor
 * overrides just the handlers it needs.
 */
#include "engine/platform/content/IContentProcessor.h"

#include "engine/core/CEventSystem.h"
#include "engine/core/CMessageMap.h"

namespace corvado {

const CMessageMap& IContentProcessor::getMessageMap()
{
    // Built once, on first use, on top of the IEventHandler map. The entries point to virtual
    // methods, so a subclass's override is reached without a map of its own.
    // EET_AUDIO_DRIVER_DESTROYED is named explicitly because its handler takes a plain CEvent.
    static const CMessageMap& map = CMessageMap::derive(IEventHandler::getMessageMap())
                                        .on<&IContentProcessor::onVideoDriverDestroyed>()
                                        .on<&IContentProcessor::onVideoDriverCreated>()
                                        .on<&IContentProcessor::onAudioDriverDestroyed>(EET_AUDIO_DRIVER_DESTROYED)
                                        .on<&IContentProcessor::onAudioDriverCreated>();
    return map;
}

bool IContentProcessor::handleMessage(CEvent* msg)
{
    return handleWithMap(getMessageMap(), msg);
}

void IContentProcessor::onBroadcast(CEvent*, ContentCache&) {}

bool IContentProcessor::onVideoDriverDestroyed(CEventVideoDriverDestroyed*)
{
    return false;
}

bool IContentProcessor::onVideoDriverCreated(CEventVideoDriverCreated*)
{
    return false;
}

bool IContentProcessor::onAudioDriverDestroyed(CEvent*)
{
    return false;
}

bool IContentProcessor::onAudioDriverCreated(CEventAudioDriverCreated*)
{
    return false;
}

} // namespace corvado
