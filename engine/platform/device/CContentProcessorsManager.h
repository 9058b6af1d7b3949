#pragma once
// The registry of content processors, one per four-character type code, and
// the services they are made with. The device makes one when its first video
// driver exists and registers it as a receiver with priority -1, so that it
// and every processor that follows a driver hold the new driver before the
// content managers (priority 1) see the same message. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/IEventHandler.h"

namespace irr {
namespace video {
class IVideoDriver;
}
} // namespace irr

namespace corvado {

class CEventAudioDriverCreated;
class CEventVideoDriverCreated;
class CEventVideoDriverDestroyed;
class CMessageMap;
class CNodeFactory;
class IAudioDriver;
class IContentProcessor;
class IFileSystem;

class CContentProcessorsManager : public IEventHandler {
public:
    // Holds one reference to each service that is not null (the video driver
    // through Irrlicht's count); the node factory is the process-wide
    // singleton and is only lent. Registers the engine's processors.
    CContentProcessorsManager(video::IVideoDriver* videoDriver, IAudioDriver* audioDriver, IFileSystem* fileSystem,
                              CNodeFactory* nodeFactory);
    // Drops every processor (last registered first), then the services.
    ~CContentProcessorsManager() override;

    // EET_VIDEO_DRIVER_DESTROYED onVideoDriverDestroyed,
    // EET_VIDEO_DRIVER_CREATED onVideoDriverCreated, and the same for the audio
    // driver's two. Each answers false.
    static const CMessageMap& getMessageMap();
    bool handleMessage(CEvent* msg) override;
    // Offers msg to every processor whose mask shares a bit with its
    // category, in registration order; their answers are ignored and the
    // result is false. With the device's delivery (handle, else children) a
    // driver message reaches this manager first, then its processors.
    bool sendToChildren(s32 mode, CEvent* msg) override;

    // The processor registered for type, or null. Lent.
    virtual IContentProcessor* getProcessor(u32 type) const;
    // Grabs and appends processor. Refused (false) for null, and with a
    // warning when a processor of the same type is already registered: the
    // first one stays.
    virtual bool addProcessor(IContentProcessor* processor);

    virtual bool onVideoDriverDestroyed(CEventVideoDriverDestroyed* msg);
    virtual bool onVideoDriverCreated(CEventVideoDriverCreated* msg);
    virtual bool onAudioDriverDestroyed(CEvent* msg);
    virtual bool onAudioDriverCreated(CEventAudioDriverCreated* msg);

    u32 getProcessorCount() const { return processors.size(); }
    // In registration order; null past the end.
    IContentProcessor* getProcessorAt(u32 index) const { return index < processors.size() ? processors[index] : nullptr; }

    // The services the processors are made with; lent, may be null.
    video::IVideoDriver* getVideoDriver() const { return videoDriver; }
    IAudioDriver* getAudioDriver() const { return audioDriver.get(); }
    IFileSystem* getFileSystem() const { return fileSystem.get(); }
    CNodeFactory* getNodeFactory() const { return nodeFactory; }

private:
    void addEngineProcessors();
    // Registers a processor fresh from new and releases its creation
    // reference: the manager then holds the only one.
    void adoptProcessor(IContentProcessor* made);
    void setVideoDriver(video::IVideoDriver* driver);

    video::IVideoDriver* videoDriver; // one Irrlicht reference
    CSharedRef<IAudioDriver> audioDriver;
    CSharedRef<IFileSystem> fileSystem;
    CNodeFactory* nodeFactory; // a singleton: lives longer than this manager
    core::array<IContentProcessor*> processors; // one reference each, registration order
};

} // namespace corvado
