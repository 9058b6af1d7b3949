#pragma once
// What the game's screens use of the application object: the device, its
// content and sound managers, dictionary, file system, the level scene
// manager, the configurations and achievements it owns, its sound settings,
// its device parameters, its last time step, the developer mode and the
// tutorials it makes for the screens that host one. The application implements
// it and installs itself once at start-up (tests install a fake); every
// getter may answer null, and a screen then skips the work that needs it.
// Main thread only.
#include "engine/core/Types.h"

namespace corvado {
class CContentManager;
class CDictionary;
class CSoundManager;
class IDevice;
class BaseNode;
class IFileSystem;
class SceneManager;
class TemplateCollectionNode;
struct SCreationParameters;
} // namespace corvado

namespace quorvane {

class GAchievements;
class GBuildingsConfiguration;
class GComicsConfiguration;
class GLevelScores;
class GLogosList;
class GResultsStore;
class GUpgradesConfiguration;
class ITutorial;

class IGameServices {
public:
    virtual ~IGameServices() = default;

    // The installed services, or null before the application installs itself.
    // Not counted: the installer outlives every screen and uninstalls itself
    // (null) before it goes.
    static IGameServices* getInstance();
    static void setInstance(IGameServices* services);

    // All lent.
    // The device the screens open addresses, show the cursor and close the
    // game through.
    virtual corvado::IDevice* getDevice() = 0;
    virtual corvado::CContentManager* getContentManager() = 0;
    virtual corvado::CSoundManager* getSoundManager() = 0;
    virtual corvado::CDictionary* getDictionary() = 0;
    virtual corvado::IFileSystem* getFileSystem() = 0;
    // The first scene manager, which shows the screens.
    virtual corvado::SceneManager* getScreenSceneManager() = 0;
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
    // The active player's progress, loaded when a player is chosen.
    virtual GAchievements* getAchievements() = 0;

    // The active player's sound values on the groups, the music started or
    // stopped; nothing without an active player.
    virtual void applySoundSettings() = 0;
    // The parameters the device was last reset with; a screen that resets the
    // device changes them, resets it and then fits the letterbox again.
    virtual corvado::SCreationParameters* getDeviceParameters() = 0;
    virtual void updateLetterbox() = 0;
    // Milliseconds of the last time step.
    virtual corvado::u32 getLastStepMs() = 0;

    // The developer keys are on.
    virtual bool isDeveloperMode() = 0;
    // A new tutorial whose window and arrows hang under owner, made from the
    // templates and content given (all lent); the caller holds the one
    // reference. Null when the game makes none: the host then ignores its
    // script.
    virtual ITutorial* createTutorial(corvado::BaseNode* owner, corvado::TemplateCollectionNode* templates,
                                      corvado::CContentManager* content) = 0;
};

} // namespace quorvane
