#include "tests/support/PreparedPlayer.h"

#include "engine/core/CSharedRef.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "game/app/GGameApplication.h"

namespace quorvane {
namespace testing {

using namespace corvado;

bool writePreparedPlayer(IDevice& device, const wchar_t* name)
{
    if (!device.settings || !device.fileSystem)
        return false;
    GGameApplication::writeEngineSettings(*device.settings);
    CSharedRef<CProfileManager> store(new CProfileManager);
    store->setFileSystem(device.fileSystem.get());
    if (!store->addProfile(name))
        return false;
    store->setActiveProfile(store->getProfileCount() - 1);
    return store->save();
}

void resetProfileStore()
{
    CProfileManager& store = CProfileManager::Instance();
    store.profiles.clear();
    store.activeProfile = nullptr;
    for (CSharedRef<CProfileProperties>* bag :
         {&store.commonDefaults, &store.playerDefaults, &store.globalProfile, &store.commonProfile})
        *bag = CSharedRef<CProfileProperties>(new CProfileProperties(&store));
}

} // namespace testing
} // namespace quorvane
