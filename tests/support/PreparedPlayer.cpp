/*
 * Writes and reads player files through short-lived profile managers, apart from the process-wide
 * store. The two writers share writePlayers, which like readStoredPlayers gets its manager from
 * storeOver, so both directions work with the same engine settings and file system. Only
 * resetProfileStore touches the shared instance.
 */
#include "tests/support/PreparedPlayer.h"

#include "engine/core/CSharedRef.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "game/app/GGameApplication.h"

namespace quorvane {
namespace testing {

using namespace corvado;

namespace {

// A store of its own over the device's file system, once the device's
// settings name the game's folder; null without settings or file system.
CSharedRef<CProfileManager> storeOver(IDevice& device)
{
    if (!device.getSettings() || !device.getFileSystem())
        return CSharedRef<CProfileManager>();
    GGameApplication::writeEngineSettings(*device.getSettings());
    CSharedRef<CProfileManager> store(new CProfileManager);
    store->setFileSystem(device.getFileSystem());
    return store;
}

// The players in that order, the last one active with its own values.
bool writePlayers(IDevice& device, std::initializer_list<const wchar_t*> names, const PlayerValues& values)
{
    CSharedRef<CProfileManager> store = storeOver(device);
    // An empty list is refused because the index below, count minus one, would name no player.
    if (!store || names.size() == 0)
        return false;
    for (const wchar_t* name : names)
        if (!store->addProfile(name))
            return false;
    // Three names in the new store give index 2, the last one added.
    store->setActiveProfile(store->getProfileCount() - 1);
    // The values need the active profile, so they come after the activation, and before save so
    // that the file holds them.
    if (values)
        values(*store->activeProfile);
    return store->save();
}

} // namespace

bool writePreparedPlayer(IDevice& device, const wchar_t* name, const PlayerValues& values)
{
    return writePlayers(device, {name}, values);
}

bool writePreparedPlayers(IDevice& device, std::initializer_list<const wchar_t*> names)
{
    return writePlayers(device, names, PlayerValues());
}

CSharedRef<CProfileManager> readStoredPlayers(IDevice& device)
{
    CSharedRef<CProfileManager> store = storeOver(device);
    if (!store || !store->loadProfiles())
        return CSharedRef<CProfileManager>();
    return store;
}

void setNewPlayerWithoutTutorials(CProfileProperties& player)
{
    // -1 lies below the first level index, 0, so not even the first level counts as completed.
    player.setInt("MaxUnlockedLevelIndex", -1);
    player.setInt("LevelIndex", 0);
    player.setBool("ShowTutorialOn", false);
}

void resetProfileStore()
{
    CProfileManager& store = CProfileManager::Instance();
    store.profiles.clear();
    // The active reference goes along with the list, or a removed player would stay active.
    store.activeProfile = nullptr;
    // The bags are replaced rather than emptied, so none of their old values can carry over.
    for (CSharedRef<CProfileProperties>* bag :
         {&store.commonDefaults, &store.playerDefaults, &store.globalProfile, &store.commonProfile})
        *bag = CSharedRef<CProfileProperties>(new CProfileProperties(&store));
}

} // namespace testing
} // namespace quorvane
