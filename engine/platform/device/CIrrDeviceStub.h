#pragma once
// The platform-neutral part of the device: makes the services (settings with
// the engine's defaults, clock, file system, dictionary, video-mode list) and
// keeps the receiver list that messages are delivered through. The platform
// device derives from it. Main thread only.
#include "engine/platform/device/IDevice.h"

#include <vector>

namespace corvado {

class CDeviceClock;

class CIrrDeviceStub : public IDevice {
public:
    // The engine version this build of the device stands for.
    static constexpr const c8* engineVersion = "1.4.2";
    // The priorities the engine's own receivers are registered with.
    static constexpr s32 soundManagerPriority = 1;
    static constexpr s32 processorsManagerPriority = -1;

    // version: the engine version the caller was built against (a mismatch is
    // logged). clock: the device clock, null for the system's.
    explicit CIrrDeviceStub(const c8* version, CDeviceClock* clock = nullptr);
    // Releases the receivers from the last to the first, then the services.
    ~CIrrDeviceStub() override;

    // Delivery to the receivers (see addMessageReceiver); true when one
    // consumed the message.
    bool sendToChildren(s32 mode, CEvent* msg) override;

    bool run() override;
    // Logs "closeDevice() was called" and ends the frame loop.
    void closeDevice() override;
    bool resetDevice(const SCreationParameters& params) override { return false; }
    CContentManager* createContentManager() override;
    CTimersManager* createTimersManager() override;
    SceneManager* createSceneManager() override;
    const CVideoModeList& getVideoModeList() override;
    bool isFullscreen() const override { return creationParams.fullscreen; }
    bool setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast) override { return false; }
    bool getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast) override { return false; }

    // The receiver is grabbed and kept in ascending order of priority
    // (receivers of equal priority keep the order they came in). False for
    // null and for a receiver that is registered already. During a delivery,
    // at any depth, additions and removals wait until the outermost delivery
    // has ended and are then applied in the order they were asked for; adding
    // and removing within one delivery is judged against that outcome, so
    // adding twice gives false the second time and removing then adding ends
    // in one entry with the new priority.
    bool addMessageReceiver(IEventHandler* receiver, s32 priority) override;
    // Removes and releases the receiver (after the delivery, during one);
    // nothing for a receiver that is not registered.
    void removeMessageReceiver(IEventHandler* receiver) override;

    // The list as it stands, in delivery order.
    u32 getReceiverCount() const { return static_cast<u32>(receivers.size()); }
    IEventHandler* getReceiver(u32 index) const;
    s32 getReceiverPriority(u32 index) const;
    // How many deliveries are under way (nested ones count each).
    u32 getDeliveryDepth() const { return deliveryDepth; }

    // True when version is engineVersion; otherwise logs the mismatch as a warning.
    static bool checkVersion(const c8* version);

protected:
    // A message the device made: offered to the device's own handler, then to
    // the receivers with mode 1. True when consumed.
    bool sendDeviceMessage(CEvent* msg);
    // Makes the content processors' manager over the services and registers
    // it with processorsManagerPriority; called once the first video driver
    // exists. Nothing when it exists already.
    void createProcessorsManager();
    // The processors' manager, then every receiver from the last to the first.
    // The platform device calls it before it drops the video driver, which the
    // receivers' content may still use.
    void releaseReceivers();

private:
    struct SReceiverEntry {
        CSharedRef<IEventHandler> receiver;
        s32 priority;
    };
    struct SPendingChange {
        CSharedRef<IEventHandler> receiver;
        s32 priority;
        bool add;
    };

    s32 findReceiver(const IEventHandler* receiver) const;
    // Whether receiver is in the list once the pending changes are applied.
    bool willBeRegistered(const IEventHandler* receiver) const;
    void insertReceiver(const CSharedRef<IEventHandler>& receiver, s32 priority);
    void eraseReceiver(const IEventHandler* receiver);
    void applyPendingReceiverChanges();

    std::vector<SReceiverEntry> receivers;
    std::vector<SPendingChange> pendingChanges;
    u32 deliveryDepth;
};

} // namespace corvado
