/*
 * Empties the content cache and at once reads a fixed set of atlas and particle collections back
 * into it, atlases first. The caller's list receives the references to what was read, so it must
 * live as long as the collections are to be held.
 */
#include "game/screens/GSharedContent.h"

#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/AtlasTextureCollection.h"
#include "engine/platform/particles/ParticleCollection.h"
#include "game/screens/GServiceLookup.h"
#include "game/screens/IGameServices.h"

namespace quorvane {

using namespace corvado;

namespace {

// The collections the intro loads for every screen, in its order.
const char* const sharedAtlases[] = {
    "atlases/Buildings.xml", "atlases/Env1.xml",      "atlases/Env2.xml",     "atlases/Minigame1.xml",
    "atlases/Minigame2.xml", "atlases/Minigame3.xml", "atlases/Minigame4.xml", "atlases/MainMenu.xml",
    "atlases/GameMenu.xml",  "atlases/ObjMenu.xml",   "atlases/ShopMenu.xml",  "atlases/MapMenu.xml",
};
const char* const sharedParticles[] = {"scenes/ParticleCollection.xml", "levels/common/ParticleCollection.xml"};

bool fileExists(const char* path)
{
    IFileSystem* files = findFileSystem();
    return files && files->existFile(path);
}

} // namespace

void emptyContentCache(CContentManager* content, std::vector<CSharedRef<IContent>>& held)
{
    if (!content)
        return;
    // The old references go before the cache is cleared, so the caller does not keep old
    // collections alive beside the fresh ones. With a null content the function has already
    // returned and held is untouched.
    held.clear();
    content->clearCache();
    auto reload = [&](u32 type, const char* path) {
        if (!fileExists(path))
            return;
        CSharedRef<IContent> made(content->getContentByPath(type, path, false));
        if (made)
            held.push_back(made);
    };
    for (const char* path : sharedAtlases)
        reload(atlasTextureCollectionContentType, path);
    for (const char* path : sharedParticles)
        reload(particleCollectionContentType, path);
}

} // namespace quorvane
