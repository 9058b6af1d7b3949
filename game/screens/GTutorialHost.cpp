/*
 * Runs one scripted tutorial for a host node: open() loads it and hooks it in as a pre-handler,
 * update() steps it and release() undoes the hooks. The tutorial reference doubles as the running
 * state, so update(), skip() and release() do nothing while it is null. The flag name survives a
 * release, so clearFlag() still works afterwards.
 */
#include "game/screens/GTutorialHost.h"

#include "engine/core/IXMLReader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "game/screens/GServiceLookup.h"
#include "game/screens/IGameServices.h"

namespace quorvane {

using namespace corvado;

GTutorialHost::GTutorialHost(SceneNode& hostScene) : host(hostScene)
{
}

GTutorialHost::~GTutorialHost()
{
    release();
}

TemplateCollectionNode* GTutorialHost::findScreenTemplates(const SceneNode& host)
{
    SceneManager* screens = host.getSceneManager();
    if (!screens) {
        IGameServices* services = IGameServices::getInstance();
        screens = services ? services->getScreenSceneManager() : nullptr;
    }
    return screens ? screens->getTemplateCollection() : nullptr;
}

bool GTutorialHost::open(const char* scriptPath, const char* playerFlag, const STutorialPlace& place)
{
    IGameServices* services = IGameServices::getInstance();
    IFileSystem* files = findFileSystem();
    if (!files || !files->existFile(scriptPath))
        return false;
    CSharedRef<IXMLReader> reader(files->createXMLReader(scriptPath));
    if (!reader)
        return false;
    // Stored before the checks below, so clearFlag() has a flag to clear even when open() returns
    // true without making a tutorial.
    flagName = playerFlag;
    BaseNode* owner = host.findChild(CStringId(place.ownerName), 1);
    if (!owner || !services)
        return true;
    CContentManager* content = services->getContentManager();
    CSharedRef<ITutorial> made(services->createTutorial(owner, findScreenTemplates(host), content));
    if (!made)
        return true;
    // A script cut short still runs the hints read (the tutorial logs it).
    made->load(reader.get(), place.requestTarget);
    // Must come before the assignment: release() unhooks whatever the member points at and empties
    // watched, which the loop below refills.
    release();
    tutorial = made;
    host.addPreHandler(tutorial.get());
    for (const CSharedRef<BaseNode>& node : place.watched) {
        if (!node)
            continue;
        // Only non-null nodes get in, so release() can call each one unchecked.
        watched.push_back(node);
        node->addPreHandler(tutorial.get());
    }
    return true;
}

void GTutorialHost::update(u32 periodMs)
{
    if (tutorial && !tutorial->update(periodMs))
        release();
}

void GTutorialHost::release()
{
    if (!tutorial)
        return;
    // This reference keeps the tutorial alive until finish() returns; with the member already
    // null, a nested release() returns at once.
    const CSharedRef<ITutorial> leaving = tutorial;
    tutorial.reset();
    host.removePreHandler(leaving.get());
    for (const CSharedRef<BaseNode>& node : watched)
        node->removePreHandler(leaving.get());
    watched.clear();
    leaving->finish();
}

void GTutorialHost::skip()
{
    if (!tutorial)
        return;
    // The tutorial stays hooked here; release() follows once a later update() step reports the
    // end.
    tutorial->finish();
    if (CProfileProperties* player = CProfileManager::Instance().activeProfile)
        player->setBool("ShowTutorialOn", false);
}

void GTutorialHost::clearFlag()
{
    CProfileManager& profiles = CProfileManager::Instance();
    if (flagName.empty() || !profiles.activeProfile)
        return;
    profiles.activeProfile->setBool(flagName, false);
    profiles.save();
}

} // namespace quorvane
