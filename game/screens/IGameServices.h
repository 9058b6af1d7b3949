#pragma once
// What the game's screens use of the application object: its content and
// sound managers, dictionary, file system, the level scene manager and the
// configurations it owns. The application implements it and installs itself
// once at start-up (tests install a fake); every getter may answer null, and
// a screen then skips the work that needs it. Main thread only.
#include "engine/core/Types.h"

namespace corvado {
class CContentManager;
class CDictionary;
class CSoundManager;
class IFileSystem;
class SceneManager;
} // namespace corvado

namespace quorvane {

class GBuildingsConfiguration;
class GComicsConfiguration;
class GLevelScores;
class GLogosList;
class GResultsStore;
class GUpgradesConfiguration;

class IGameServices {
public:
    virtual ~IGameServices() = default;

    // The installed services, or null before the application installs itself.
    // Not counted: the installer outlives every screen and uninstalls itself
    // (null) before it goes.
    static IGameServices* getInstance();
    static void setInstance(IGameServices* services);

    // All lent.
    virtual corvado::CContentManager* getContentManager() = 0;
    virtual corvado::CSoundManager* getSoundManager() = 0;
    virtual corvado::CDictionary* getDictionary() = 0;
    virtual corvado::IFileSystem* getFileSystem() = 0;
    // The second scene manager, which holds the running level.
    virtual corvado::SceneManager* getLevelSceneManager() = 0;
    virtual GLogosList* getLogosList() = 0;
    virtual GBuildingsConfiguration* getBuildingsConfiguration() = 0;
    virtual GUpgradesConfiguration* getUpgradesConfiguration() = 0;
    virtual GLevelScores* getLevelScores() = 0;
    virtual GComicsConfiguration* getComicsConfiguration() = 0;
    virtual GResultsStore* getResultsStore() = 0;

    // A screen that the start-up needs did not load: the frame loop ends and
    // the program ends with the start-up's failure.
    virtual void abandonStartup() = 0;
};

} // namespace quorvane
