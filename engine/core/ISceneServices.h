#pragma once
// What a SceneManager needs of the device that runs it: the drawing batch of
// the video driver, the pointer, and a clock for each scene it shows, ticked
// among the device's message receivers. The device implements it; a test may
// give a manager its own. Main thread only.
#include "engine/core/Types.h"

namespace irr {
namespace video {
class IVideoDriver;
}
} // namespace irr

namespace corvado {

class CTimersManager;
class ICursorControl;
class IEventHandler;
class IRenderBatch;

class ISceneServices {
public:
    virtual ~ISceneServices() = default;

    // The batch that draws for driver, lent; null when driver is not the one
    // these services run.
    virtual IRenderBatch* getRenderBatch(video::IVideoDriver* driver) = 0;
    virtual ICursorControl* getCursorControl() = 0;
    // A new clock (the caller drops it), ticked once it is a message receiver.
    virtual CTimersManager* createTimersManager() = 0;
    virtual bool addMessageReceiver(IEventHandler* receiver, s32 priority) = 0;
    virtual void removeMessageReceiver(IEventHandler* receiver) = 0;
    // Something a manager draws may have changed: the next frame is to be
    // drawn. Nothing by default.
    virtual void markSceneChanged() {}
    // Only nodes' own drawn values changed since: the frame may be found to
    // look like the last one drawn (SceneManager::prepareFrame).
    virtual void markSceneNodeChanged() { markSceneChanged(); }

    // The process's own services (its device), made at the first call through
    // the provider that the device installs; null without one.
    using Provider = ISceneServices* (*)();
    static void setProcessProvider(Provider provider);
    static ISceneServices* getProcessServices();
};

} // namespace corvado
