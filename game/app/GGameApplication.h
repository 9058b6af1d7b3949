#pragma once
// The game's application object: starts the device with the game's settings
// and player defaults, owns the content manager, the two scene managers with
// their timers managers and the game's configurations, and stays the first
// device receiver (priority 0) to draw every frame, pause the sound while the
// window has no focus, count play time and serve the developer keys.
// Counted: the entry point holds one reference, the device's receiver list
// another. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/IEventHandler.h"
#include "engine/platform/device/SCreationParameters.h"
#include "game/app/GNodeClassRow.h"
#include "game/screens/IGameServices.h"

#include <irrlicht/dimension2d.h>
#include <irrlicht/rect.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace corvado {
class CEventKeyDown;
class CEventRepaint;
class CEventSystemFlowCloseRequest;
class CEventTimeElapsed;
class CEventVideoDriverCreated;
class CEventWindowFocus;
class CMessageMap;
class CProperties;
class CTimersManager;
class IDevice;
} // namespace corvado

namespace quorvane {

class GGameApplication : public corvado::IEventHandler, public IGameServices {
public:
    // The design screen every scene is laid out for.
    static constexpr corvado::f32 designWidth = 1024.f;
    static constexpr corvado::f32 designHeight = 768.f;
    static constexpr const char* logosListPath = "logos/Logos.xml";
    static constexpr const char* cursorImagePath = "scenes/images/Cursor.png";
    // Beside the program, as a folder and as the archive of that name with ".qca".
    static constexpr const char* assetsFolder = "assets";
    static constexpr corvado::u32 streamingThresholdBytes = 131072;
    // Screen steps and the frame period, in milliseconds.
    static constexpr corvado::u32 frameStepMs = 10;

    // The node classes init registers, in registration order: those a screen
    // needs before the intro has registered the others.
    static const std::vector<GNodeClassRow>& getNodeClassRows();

    // Members as at construction; the owned objects are made here, in order.
    GGameApplication();
    // Drops the timers, scene and content managers, then the owned objects;
    // the results store is closed first.
    ~GGameApplication() override;

    // The game's engine settings: publisher and title (which name the
    // per-user data folder), the asset key and the asset folder.
    static void writeEngineSettings(corvado::CProperties& settings);

    // The start-up: settings, profile defaults, profiles, node classes,
    // assets and logos list (the first logo then decodes on a worker), the
    // device with the player's video options, managers (the first logo's image
    // joins the content cache), sound groups, cursor (the system pointer
    // shown, no cursor node yet) and the logos scene. False when the device
    // cannot be reset or the logos scene cannot be made.
    bool init();
    // The device's frame loop until it ends; its result, false when the
    // start-up was abandoned meanwhile.
    bool run();
    // Fits the design screen into the video driver's screen: stretched when
    // the aspects differ by less than a tenth, else scaled to fit between two
    // black bars. Nothing without the screen scene manager or for a screen
    // width or height of 0. The render pass calls it again whenever the
    // screen's size has changed since.
    void updateLetterbox() override;
    // The active player's sound values on the groups, and the music started
    // or stopped. Nothing without an active player.
    void applySoundSettings() override;
    // Called when a level starts or a mini-game ends; nothing to do.
    void onLevelChange(const corvado::c8* levelName);

    // The typed sequence that turns developer mode on: eight lower-case
    // letters. Any other value (the empty text too) turns it off: the
    // sequence then matches nothing and the developer mode is cleared. The
    // constructor sets the build's sequence.
    void setDeveloperSequence(const corvado::c8* sequence);
    const std::string& getDeveloperSequence() const { return developerSequence; }
    // The last typed characters, lower case, at most eight.
    const std::string& getTypedKeys() const { return typedKeys; }

    // EET_VIDEO_DRIVER_CREATED, EET_TIME_ELAPSED, EET_REPAINT,
    // EET_WINDOW_FOCUS, EET_CLOSE_REQUEST and EET_KEY_DOWN; no handler
    // consumes.
    static const corvado::CMessageMap& getMessageMap();
    bool handleMessage(corvado::CEvent* msg) override;
    virtual bool onVideoDriverCreated(corvado::CEventVideoDriverCreated* msg);
    virtual bool onTimeElapsed(corvado::CEventTimeElapsed* msg);
    virtual bool onRender(corvado::CEventRepaint* msg);
    virtual bool onWindowFocus(corvado::CEventWindowFocus* msg);
    virtual bool onCloseRequest(corvado::CEventSystemFlowCloseRequest* msg);
    virtual bool onKeyDown(corvado::CEventKeyDown* msg);

    // The developer keys' work: a numbered JPEG screenshot in the per-user
    // data folder (its path, empty when none was written), and the reload of
    // the four configurations.
    corvado::core::stringc saveScreenshot();
    void reloadConfigurations();

    // IGameServices: all lent.
    corvado::IDevice* getDevice() override;
    corvado::CContentManager* getContentManager() override { return contentManager.get(); }
    corvado::CSoundManager* getSoundManager() override;
    corvado::CDictionary* getDictionary() override;
    corvado::IFileSystem* getFileSystem() override;
    corvado::SceneManager* getScreenSceneManager() override { return screenSceneManager.get(); }
    corvado::SceneManager* getLevelSceneManager() override { return levelSceneManager.get(); }
    GLogosList* getLogosList() override { return logosList.get(); }
    GBuildingsConfiguration* getBuildingsConfiguration() override { return buildingsConfiguration.get(); }
    GUpgradesConfiguration* getUpgradesConfiguration() override { return upgradesConfiguration.get(); }
    GLevelScores* getLevelScores() override { return levelScores.get(); }
    GComicsConfiguration* getComicsConfiguration() override { return comicsConfiguration.get(); }
    GResultsStore* getResultsStore() override { return resultsStore.get(); }
    // Closes the device; run then gives false and hasAbandonedStartup true.
    void abandonStartup() override;
    bool hasAbandonedStartup() const { return startupAbandoned; }
    GAchievements* getAchievements() override { return achievements.get(); }
    corvado::SCreationParameters* getDeviceParameters() override { return &deviceParameters; }
    corvado::u32 getLastStepMs() override { return lastStepMs; }
    bool isDeveloperMode() override { return developerMode; }
    // A GTutorial (game/play/GTutorial.h).
    ITutorial* createTutorial(corvado::BaseNode* owner, corvado::TemplateCollectionNode* templates,
                              corvado::CContentManager* content) override;

    // The left or top bar, then the right or bottom bar (x0, y0, x1, y1).
    using LetterboxBars = std::array<corvado::core::recti, 2>;
    const LetterboxBars& getLetterboxBars() const { return letterboxBars; }
    corvado::SceneManager* getScreenSceneManager() const { return screenSceneManager.get(); }
    // How many frames were drawn in layers over the device's underlay.
    corvado::u64 getLayeredFrameCount() const { return layeredFrames; }
    // How many frames drawn in regions had their backdrop put back there
    // from the device's copy of it.
    corvado::u64 getBackdropFrameCount() const { return backdropFrames; }
    corvado::CTimersManager* getScreenTimers() const { return screenTimers.get(); }
    corvado::CTimersManager* getLevelTimers() const { return levelTimers.get(); }

private:
    void writeProfileDefaults();
    void fillDeviceParameters();
    void createManagers(corvado::IDevice& device);
    void mountAssets(corvado::IDevice& device);
    void configureSoundGroups(corvado::IDevice& device);
    void setCursorImage(corvado::IDevice& device);
    void readLogosList(corvado::IDevice& device);
    bool showLogosScene();
    void playMusic(corvado::CSoundManager& sounds);
    void trackTypedKey(corvado::u32 character);
    // The bars that draw pixels; with a region, only those meeting it.
    void drawLetterboxBars(irr::video::IVideoDriver* driver, const irr::core::recti* region = nullptr);
    // The prepared frame drawn and shown in its changed regions only.
    void renderRegions(irr::video::IVideoDriver* driver);
    // The prepared frame's backdrop put back in regions from the device's
    // copy, made first where it holds another. False, with nothing drawn,
    // when the frame has no backdrop or the copy cannot be used.
    bool restoreBackdrop(irr::video::IVideoDriver* driver, const std::vector<irr::core::recti>& regions);
    // The device's copy of the backdrop holds the prepared frame's, drawn
    // there first where it holds another; false when it cannot.
    bool prepareBackdropCopy(irr::video::IVideoDriver* driver);
    // The prepared frame drawn in layers over the device's underlay (the
    // entries below the scattered pieces kept there) and shown in the places
    // it changed. False, with nothing drawn, when the underlay cannot be used.
    bool renderLayered(irr::video::IVideoDriver* driver);
    // A failed save of the players' store, told once in a message box over
    // the current screen as soon as one can open there.
    void tellSaveFailure();

    LetterboxBars letterboxBars;
    corvado::SCreationParameters deviceParameters;
    corvado::CSharedRef<corvado::CTimersManager> screenTimers;
    corvado::CSharedRef<corvado::CTimersManager> levelTimers;
    corvado::CSharedRef<corvado::SceneManager> screenSceneManager;
    corvado::CSharedRef<corvado::SceneManager> levelSceneManager;
    corvado::CSharedRef<corvado::CContentManager> contentManager;
    std::unique_ptr<GLogosList> logosList;
    std::unique_ptr<GComicsConfiguration> comicsConfiguration;
    corvado::CSharedRef<GLevelScores> levelScores;
    corvado::CSharedRef<GBuildingsConfiguration> buildingsConfiguration;
    corvado::CSharedRef<GUpgradesConfiguration> upgradesConfiguration;
    corvado::CSharedRef<GAchievements> achievements;
    corvado::CSharedRef<GResultsStore> resultsStore;
    corvado::u32 lastStepMs;
    // The developer keys are on; never switched off again by typing.
    bool developerMode = false;
    std::string typedKeys;
    std::string developerSequence;
    bool startupAbandoned = false;
    // A save failed and the player has not been told yet; told already.
    bool saveFailureUntold = false;
    bool saveFailureTold = false;
    bool watchingSaves = false;
    // The screen manager's committed frame whose lower layer the device's
    // underlay holds (0: none).
    corvado::u64 underlayFrame = 0;
    corvado::u64 layeredFrames = 0;
    corvado::u64 backdropFrames = 0;
    std::vector<corvado::core::recti> restoredPlaces;
    std::vector<corvado::core::recti> shownPlaces;
    // The screen size the letterbox was last fitted to.
    corvado::core::dimension2d<corvado::u32> letterboxScreenSize;
};

} // namespace quorvane
