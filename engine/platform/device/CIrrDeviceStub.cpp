#include "engine/platform/device/CIrrDeviceStub.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataStringW.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/PropertyDataText.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/device/CContentProcessorsManager.h"
#include "engine/platform/device/CDeviceClock.h"
#include "engine/platform/device/CVideoModeList.h"
#include "engine/platform/files/EngineSettings.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/CFrameUnderlay.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/platform/sound/IAudioDriver.h"

#include <cstring>
#include <utility>

namespace corvado {

namespace {

void addSetting(CProperties& bag, const c8* key, const core::stringw& value)
{
    bag.add(key, CPropertyRef(CPropertyDataStringW::create(value)));
}

} // namespace

CIrrDeviceStub::CIrrDeviceStub(const c8* version, CDeviceClock* clock) : deliveryDepth(0)
{
    setEventMask(EEC_SYSTEM);
    running = false;
    videoModeList = CSharedRef<CVideoModeList>(new CVideoModeList);

    settings = CSharedRef<CProperties>(new CProperties);
    for (const SEngineSetting& setting : engineSettings::all)
        addSetting(*settings, setting.key, core::stringw(setting.defaultValue));

    timer = clock ? CSharedRef<CDeviceClock>::share(clock) : CSharedRef<CDeviceClock>(new CDeviceClock);

    fileSystem = CSharedRef<IFileSystem>(createFileSystem());
    // The reader holds the bag: the file system may outlive the device.
    CSharedRef<CProperties> bag = settings;
    fileSystem->setSettingReader([bag](const c8* key) { return bag->getString(key); });

    // The sound-cue manager has no audio driver yet: the audio-driver message
    // brings it. The device keeps the creation reference, the list its own.
    soundManager = new CSoundManager;
    dictionary = CSharedRef<CDictionary>(new CDictionary(fileSystem.get()));
    addMessageReceiver(soundManager, soundManagerPriority);

    CEngineLog::Instance().log((core::stringc("Irrlicht Engine version ") + engineVersion).c_str(), "", ELS_INFORMATION);
    checkVersion(version);
}

CIrrDeviceStub::~CIrrDeviceStub()
{
    releaseReceivers();
    audioDriver.reset();
    backdropCopy.reset();
    frameUnderlay.reset();
    quadBatch.reset();
    videoDriver = nullptr;
    fileSystem.reset();
    // Its instances and cues go before the driver it still holds.
    if (soundManager) {
        soundManager->drop();
        soundManager = nullptr;
    }
    dictionary.reset();
    videoModeList.reset();
    timer.reset();
    settings.reset();
}

bool CIrrDeviceStub::checkVersion(const c8* version)
{
    if (version && std::strcmp(version, engineVersion) == 0)
        return true;
    const core::stringc text = core::stringc("Warning: The library version of the Irrlicht Engine (") + engineVersion +
                               ") does not match the version the application was compiled with (" +
                               (version ? version : "") + "). This may cause problems.";
    CEngineLog::Instance().log(text.c_str(), "", ELS_WARNING);
    return false;
}

bool CIrrDeviceStub::run()
{
    running = true;
    return true;
}

void CIrrDeviceStub::closeDevice()
{
    CEngineLog::Instance().log("closeDevice() was called", "", ELS_INFORMATION);
    running = false;
}

CTimersManager* CIrrDeviceStub::createTimersManager()
{
    return new CTimersManager;
}

SceneManager* CIrrDeviceStub::createSceneManager()
{
    SceneManager* manager = new SceneManager(CContentKey(), nullptr, nullptr);
    manager->setServices(this);
    manager->setMessageBoxBuilder(CNodeFactory::Instance().getMessageBoxBuilder());
    return manager;
}

const CVideoModeList& CIrrDeviceStub::getVideoModeList()
{
    return *videoModeList;
}

CContentManager* CIrrDeviceStub::createContentManager()
{
    return new CContentManager(videoDriver, fileSystem.get(), processorsManager.get());
}

void CIrrDeviceStub::createProcessorsManager()
{
    if (processorsManager)
        return;
    processorsManager = CSharedRef<CContentProcessorsManager>(new CContentProcessorsManager(
        videoDriver, audioDriver.get(), fileSystem.get(), &CNodeFactory::Instance()));
    addMessageReceiver(processorsManager.get(), processorsManagerPriority);
}

void CIrrDeviceStub::releaseReceivers()
{
    processorsManager.reset();
    pendingChanges.clear();
    // Taken off the list before each release: a receiver's destructor may
    // still call into the list.
    while (!receivers.empty()) {
        CSharedRef<IEventHandler> last = std::move(receivers.back().receiver);
        receivers.pop_back();
        last.reset();
    }
}

IEventHandler* CIrrDeviceStub::getReceiver(u32 index) const
{
    return index < receivers.size() ? receivers[index].receiver.get() : nullptr;
}

s32 CIrrDeviceStub::getReceiverPriority(u32 index) const
{
    return index < receivers.size() ? receivers[index].priority : 0;
}

s32 CIrrDeviceStub::findReceiver(const IEventHandler* receiver) const
{
    for (size_t i = 0; i < receivers.size(); ++i) {
        if (receivers[i].receiver.get() == receiver)
            return static_cast<s32>(i);
    }
    return -1;
}

bool CIrrDeviceStub::willBeRegistered(const IEventHandler* receiver) const
{
    bool registered = findReceiver(receiver) >= 0;
    for (const SPendingChange& change : pendingChanges) {
        if (change.receiver.get() == receiver)
            registered = change.add;
    }
    return registered;
}

void CIrrDeviceStub::insertReceiver(const CSharedRef<IEventHandler>& receiver, s32 priority)
{
    // After every entry of the same or a lower priority: the list stays in
    // ascending order and equal priorities keep their arrival order.
    size_t at = receivers.size();
    while (at > 0 && receivers[at - 1].priority > priority)
        --at;
    receivers.insert(receivers.begin() + static_cast<std::ptrdiff_t>(at), SReceiverEntry{receiver, priority});
}

void CIrrDeviceStub::eraseReceiver(const IEventHandler* receiver)
{
    const s32 index = findReceiver(receiver);
    if (index < 0)
        return;
    CSharedRef<IEventHandler> held = std::move(receivers[static_cast<size_t>(index)].receiver);
    receivers.erase(receivers.begin() + index);
    // Released only now, when the list is consistent again.
    held.reset();
}

bool CIrrDeviceStub::addMessageReceiver(IEventHandler* receiver, s32 priority)
{
    if (!receiver || willBeRegistered(receiver))
        return false;
    CSharedRef<IEventHandler> held = CSharedRef<IEventHandler>::share(receiver);
    if (deliveryDepth > 0)
        pendingChanges.push_back(SPendingChange{held, priority, true});
    else
        insertReceiver(held, priority);
    return true;
}

void CIrrDeviceStub::removeMessageReceiver(IEventHandler* receiver)
{
    if (!receiver)
        return;
    if (deliveryDepth > 0) {
        if (willBeRegistered(receiver))
            pendingChanges.push_back(SPendingChange{CSharedRef<IEventHandler>::share(receiver), 0, false});
        return;
    }
    eraseReceiver(receiver);
}

void CIrrDeviceStub::applyPendingReceiverChanges()
{
    // Releasing a receiver may run its destructor, which may ask for changes
    // again: those arrive outside any delivery and are applied at once.
    std::vector<SPendingChange> changes;
    changes.swap(pendingChanges);
    for (SPendingChange& change : changes) {
        if (change.add) {
            if (findReceiver(change.receiver.get()) < 0)
                insertReceiver(change.receiver, change.priority);
        } else {
            eraseReceiver(change.receiver.get());
        }
    }
}

bool CIrrDeviceStub::sendToChildren(s32 mode, CEvent* msg)
{
    if (!msg)
        return false;
    ++deliveryDepth;
    bool consumed = false;
    // The list does not change while any delivery runs (changes wait), so it
    // can be walked by index, even by nested deliveries.
    for (size_t i = 0; i < receivers.size() && !consumed; ++i)
        consumed = IEventHandler::dispatchTo(receivers[i].receiver.get(), mode, msg);
    if (--deliveryDepth == 0)
        applyPendingReceiverChanges();
    return consumed;
}

bool CIrrDeviceStub::sendDeviceMessage(CEvent* msg)
{
    return dispatch(EDM_SELF_THEN_CHILDREN, msg);
}

} // namespace corvado
