/*
 * Holds the game's application object, from start-up through each frame to teardown. Start-up
 * writes settings and profile defaults, loads the profiles, mounts the assets, starts the video
 * driver, builds the content, timer and scene managers, and shows the logos scene. After that the
 * device drives it with messages, which a static map routes to handlers that keep play time, the
 * letterbox, the sound groups and the developer keys. Rendering picks the cheapest way that fits
 * the frame: skip it, redraw layers or changed regions, or draw it whole. The screen scene
 * manager's prepare, commit and discard calls, and its committed frame count, tie these ways
 * together.
 */
#include "game/app/GGameApplication.h"

#include "engine/core/BaseNode.h"
#include "engine/core/CEngineLog.h"
#include "engine/core/CEventInput.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CMessageMap.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataFloat.h"
#include "engine/core/CPropertyDataStringW.h"
#include "engine/core/CRandom.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/ICursorControl.h"
#include "engine/core/RegionMerge.h"
#include "engine/core/RenderList.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/device/CDeviceClock.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/files/EngineSettings.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/CFrameUnderlay.h"
#include "engine/platform/graphics/CImagePrefetch.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/platform/graphics/ImageContent.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/platform/sound/IAudioDriver.h"
#include "engine/widgets/WidgetClasses.h"
#include "game/app/GAssetsCryptKey.h"
#include "game/app/GGameIdentity.h"
#include "game/app/GIntroScene.h"
#include "game/app/GLogosList.h"
#include "game/app/GLogosScene.h"
#include "game/model/GAchievements.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GComicsConfiguration.h"
#include "game/model/GLevelScores.h"
#include "game/model/GResultsStore.h"
#include "game/model/GSoundCueNames.h"
#include "game/play/GTutorial.h"
#include "game/nodes/GRectangleNode.h"
#include "game/model/GUpgradesConfiguration.h"
#include "game/model/GXmlReading.h"
#include "game/screens/GBaseSceneNode.h"
#include "game/screens/GInGameMenuScene.h"

#include <irrlicht/IImage.h>
#include <irrlicht/IVideoDriver.h>

#include <algorithm>
#include <cmath>

#ifndef QUORVANE_DEVELOPER_SEQUENCE
// A build may define its own text here. Only one that isDeveloperSequence accepts has an effect;
// with any other the developer keys cannot be reached.
#define QUORVANE_DEVELOPER_SEQUENCE ""
#endif

namespace quorvane {

using namespace corvado;

namespace {

// Both the length a sequence must have and the number of typed characters trackTypedKey keeps. The
// two must agree, because the comparison is between whole strings.
constexpr u32 developerSequenceLength = 8;
constexpr s32 musicGroup = 1;
constexpr s32 effectsGroup = 0;
constexpr s32 ambienceGroup = 2;
constexpr u32 screenshotKey = 83; // 'S'
constexpr u32 reloadKey = 82;     // 'R'
constexpr s32 screenPriority = 2;
constexpr s32 contentPriority = 1;
// The template tellSaveFailure asks the scene manager for. The box is opened with a single button,
// so the template has to suit one.
constexpr const char* saveFailureBoxTemplate = "MessageBox1Button";
// The volume sliders' range and the players' default.
constexpr f32 maxVolume = 100.f;
// On the sliders' scale, so applySoundSettings turns it into a group volume of 0.5. It also
// replaces a stored NaN.
constexpr f32 defaultVolume = 50.f;

// The groups init configures: {group, overflow policy, fade-out, fade-in, most instances}.
struct SGroupRow {
    s32 group;
    s32 policy;
    s32 fadeOutMs;
    s32 fadeInMs;
    s32 maxInstances;
};
// One row per group, applied by configureSoundGroups. The music row allows a single instance and
// is the only one with a fade-in: 1000 ms out and 2000 ms in.
constexpr SGroupRow soundGroupRows[] = {
    {musicGroup, ESOP_FADE_OUT_OLDEST, 1000, 2000, 1},
    {effectsGroup, ESOP_FADE_OUT_OLDEST, 1000, 0, 8},
    {ambienceGroup, ESOP_FADE_OUT_OLDEST, 1000, 0, 16},
};

void setWideSetting(CProperties& settings, const c8* key, const core::stringw& value)
{
    settings.set(key, CPropertyRef(CPropertyDataStringW::create(value)));
}

// Maps one byte to one wide character. The step through unsigned char matters: where char is
// signed, the byte 0xE9 would otherwise be widened as a negative number and not as 0xE9.
core::stringw widen(const core::stringc& text)
{
    core::stringw wide;
    for (u32 i = 0; i < text.size(); ++i)
        wide.append(static_cast<wchar_t>(static_cast<unsigned char>(text[i])));
    return wide;
}

// A missing key and a value of another type both read as 0, so callers cannot tell either from a
// stored zero. For a volume that means silence.
f32 readFloat(const CProperties& bag, const c8* key)
{
    const CPropertyRef value = bag.get(key);
    if (const CPropertyDataFloat* number = propertyCast<CPropertyDataFloat>(value))
        return number->getValue();
    return 0.f;
}

// A player's volumes outside the sliders' range (or no number at all) come
// only from a damaged or hand-made store: clamped to it, NaN to the default.
void clampStoredVolumes(CProfileManager& profiles)
{
    // Runs over every profile and not just the active one, so a player chosen later has a volume
    // in range too.
    for (u32 i = 0; i < profiles.getProfileCount(); ++i) {
        CProfileProperties* player = profiles.getProfile(i);
        for (const c8* key : {"SoundVolume", "MusicVolume"}) {
            // A player who holds no value of their own is left alone; nothing is written for them.
            if (player->indexOf(key) < 0)
                continue;
            const f32 stored = readFloat(*player, key);
            // For example 250 becomes 100, -3 becomes 0 and NaN becomes 50. NaN needs its own test
            // because std::clamp compares, and every comparison with NaN is false, so it would
            // come back unchanged.
            const f32 clamped = std::isnan(stored) ? defaultVolume : std::clamp(stored, 0.f, maxVolume);
            // Keeps values already in range from being written and logged. A NaN gets past this
            // test, since it equals nothing, and is replaced below.
            if (clamped == stored)
                continue;
            player->setFloat(key, clamped);
            const core::stringc where = core::stringc(player->getName()) + ": " + key;
            CEngineLog::Instance().log("Stored volume out of range, clamped", where.c_str(), ELS_WARNING);
        }
    }
}

// Accepts exactly eight letters from a to z, so "abcdefgh" passes while "Abcdefgh" and "abcdefg1"
// do not. Capitals are refused because trackTypedKey lowers what is typed, and a capital in the
// sequence could never match.
bool isDeveloperSequence(const c8* text)
{
    if (!text)
        return false;
    u32 length = 0;
    for (; text[length]; ++length) {
        if (text[length] < 'a' || text[length] > 'z')
            return false;
    }
    return length == developerSequenceLength;
}

} // namespace

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. A new node class of the game needs a row here before a document can create it through the
// factory.
const std::vector<GNodeClassRow>& GGameApplication::getNodeClassRows()
{
    static const std::vector<GNodeClassRow> rows = {nodeClassRow<GDebugStatsScene>(), nodeClassRow<GLogosScene>(),
                                                    nodeClassRow<GIntroScene>(), nodeClassRow<GQuitConfirmationScene>(),
                                                    nodeClassRow<GRectangleNode>()};
    return rows;
}

// Both bars start without width at the sides of a 1024 by 768 frame, so they draw nothing until
// updateLetterbox has a real screen size. No device is touched here; that work waits for init.
GGameApplication::GGameApplication()
    : letterboxBars{core::recti(0, 0, 0, 768), core::recti(1024, 0, 1024, 768)},
      logosList(new GLogosList), comicsConfiguration(new GComicsConfiguration), levelScores(new GLevelScores),
      buildingsConfiguration(new GBuildingsConfiguration), upgradesConfiguration(new GUpgradesConfiguration),
      achievements(new GAchievements), resultsStore(new GResultsStore), lastStepMs(0)
{
    // System, flow, keyboard and mouse.
    setEventMask(EEC_SYSTEM | EEC_FLOW | EEC_KEYBOARD | EEC_MOUSE);
    setDeveloperSequence(QUORVANE_DEVELOPER_SEQUENCE);
}

GGameApplication::~GGameApplication()
{
    // Cleared only while it still points here, so that destroying this object does not remove
    // another one that has taken its place.
    if (IGameServices::getInstance() == this)
        IGameServices::setInstance(nullptr);
    // The callback captures this object and must not outlive it. The flag is set only once init
    // has installed the callback, so an application that never got that far leaves the profile
    // manager alone.
    if (watchingSaves)
        CProfileManager::Instance().setSaveFailedCallback(nullptr);
    screenTimers.reset();
    levelTimers.reset();
    // The scene managers go before the content manager, which supplied the nodes they show.
    screenSceneManager.reset();
    levelSceneManager.reset();
    contentManager.reset();
    logosList.reset();
    comicsConfiguration.reset();
    levelScores.reset();
    buildingsConfiguration.reset();
    upgradesConfiguration.reset();
    achievements.reset();
    // The store is closed explicitly before this reference is given up, so closing does not depend
    // on who else may still hold it.
    if (resultsStore)
        resultsStore->close();
    resultsStore.reset();
}

// ---- Start-up -------------------------------------------------------------------

bool GGameApplication::init()
{
    // The order of the steps below matters: settings before the assets are mounted, defaults and
    // profiles before the device parameters, node classes before the first scene document, and
    // managers only after the driver is up. False means that either the device could not be reset
    // or the logos scene could not be shown.
    IDevice& device = IDevice::Instance();
    // Without a timer the seed is 0, and the run then repeats the same random numbers each time.
    CRandom::Instance().seed(device.getTimer() ? device.getTimer()->getRealTime() : 0);
    device.setFramePeriodMs(frameStepMs);
    device.setFrameStepMs(frameStepMs);
    if (device.getSettings())
        writeEngineSettings(*device.getSettings());
    writeProfileDefaults();

    CProfileManager& profiles = CProfileManager::Instance();
    // Loading goes through this file system, so it has to be set first.
    profiles.setFileSystem(device.getFileSystem());
    profiles.load();
    clampStoredVolumes(profiles);
    // Only raises a flag, because a save can fail at a moment when no box may be opened;
    // tellSaveFailure does that on a later time step. Once the player has been told, further
    // failures leave the flag down for the rest of the run.
    profiles.setSaveFailedCallback([this] { saveFailureUntold = !saveFailureTold; });
    watchingSaves = true;

    registerWidgetClasses(CNodeFactory::Instance());
    registerNodeClassRows(CNodeFactory::Instance(), getNodeClassRows());

    IGameServices::setInstance(this);
    device.addMessageReceiver(this, 0);

    // Reads the common profile, so it has to follow the load above.
    fillDeviceParameters();
    // The first logo decodes on a worker while the video driver starts: the
    // assets and the logos list come first for it.
    mountAssets(device);
    readLogosList(device);
    // Lives on the stack across the driver start. The image is handed over only at adopt below, as
    // the content manager that takes it does not exist yet.
    CImagePrefetch firstLogo;
    if (!logosList->logos.empty())
        firstLogo.start(device.getFileSystem(), logosList->logos.front().image);
    if (!device.resetDevice(deviceParameters))
        return false;

    createManagers(device);
    firstLogo.adopt(contentManager.get());
    if (device.getAudioDriver())
        device.getAudioDriver()->setStreamingThreshold(streamingThresholdBytes);
    configureSoundGroups(device);
    if (profiles.activeProfile) {
        applySoundSettings();
        achievements->load(profiles.activeProfile->getString(GAchievements::profileKey));
    }

    // With the option on, the system's own pointer image stays in use.
    if (!profiles.commonProfile->getBool("WindowsCursor"))
        setCursorImage(device);
    // The player always has a pointer: the system's until a screen shows its
    // own cursor node.
    if (ICursorControl* cursor = device.getCursorControl()) {
        cursor->setNodeCursorEnabled(false);
        cursor->setVisible(true);
    }

    if (!showLogosScene())
        return false;
    // Called again here because the driver message may have come during resetDevice, when there
    // was no screen scene manager yet and updateLetterbox returned without doing anything.
    updateLetterbox();
    return true;
}

bool GGameApplication::run()
{
    // The device runs its step first and the flag is looked at afterwards, so an abandonment
    // during this very step already ends the loop.
    const bool ran = IDevice::Instance().run();
    return ran && !startupAbandoned;
}

void GGameApplication::abandonStartup()
{
    // Once set it is not taken back here, so run answers false from now on whatever the device
    // reports.
    startupAbandoned = true;
    IDevice::Instance().closeDevice();
}

// Has to run before mountAssets, which reads the assets folder back from these settings, and
// before the driver message, which takes the window title from them.
void GGameApplication::writeEngineSettings(CProperties& settings)
{
    setWideSetting(settings, engineSettings::publisherName.key, widen(gameIdentity::publisher));
    setWideSetting(settings, engineSettings::titleName.key, widen(gameIdentity::title));
    setWideSetting(settings, engineSettings::assetsCryptKey.key, widen(getBuiltInAssetsCryptKey()));
    setWideSetting(settings, engineSettings::assetsFolder.key, widen(assetsFolder));
}

void GGameApplication::writeProfileDefaults()
{
    CProfileManager& profiles = CProfileManager::Instance();
    CProfileProperties& options = *profiles.commonDefaults;
    options.setBool("FullScreen", true);
    options.setBool("WindowsCursor", false);
    options.setBool("VSync", true);
    options.setInt("AntiAlias", 0);
    // The same kind that fillDeviceParameters falls back to for a stored number out of range.
    options.setInt("VideoDriver", EDDT_DIRECT3D8);

    CProfileProperties& player = *profiles.playerDefaults;
    player.setBool("SoundOn", true);
    player.setBool("MusicOn", true);
    player.setFloat("SoundVolume", defaultVolume);
    player.setFloat("MusicVolume", defaultVolume);
    player.setInt("MaxUnlockedLevelIndex", -1);
    player.setInt("LevelIndex", -1);
    player.setString("LevelProgressFilename", "");
    player.setString("Scores", "");
    player.setString("Times", "");
    player.setString("BoughtUpgrades", "");
    player.setBool("ShowTutorialOn", true);
    player.setBool("ShowTutorialMap1", true);
    player.setBool("ShowTutorialMap2", true);
    player.setBool("ShowTutorialShop1", true);
    player.setBool("ShowTutorialShop2", true);
    player.setInt("ShowTutorialLevel", -1);
    player.setString("AchievementsProgress", "");
    player.setBool("ShowFinalCredits", true);
}

void GGameApplication::fillDeviceParameters()
{
    const CProfileProperties& options = *CProfileManager::Instance().commonProfile;
    // A stored number outside the known kinds, as from an edited options file, must not be cast to
    // a driver type as it is, so the range is checked below.
    const s32 driver = options.getInt("VideoDriver");
    // The stored value stays as it is; the device turns both Direct3D kinds into OpenGL.
    deviceParameters.driverType =
        driver >= s32(EDDT_DIRECT3D8) && driver <= s32(EDDT_OPENGL) ? static_cast<u32>(driver) : EDDT_DIRECT3D8;
    deviceParameters.fullscreen = options.getBool("FullScreen");
    const s32 antiAlias = options.getInt("AntiAlias");
    // Limited before the cast, which would otherwise wrap: 300 would become 44 and -1 would become
    // 255. As written they give 255 and 0.
    deviceParameters.antiAlias = static_cast<u8>(antiAlias < 0 ? 0 : (antiAlias > 255 ? 255 : antiAlias));
    deviceParameters.vsync = options.getBool("VSync");
    deviceParameters.windowSize = core::dimension2d<s32>(static_cast<s32>(designWidth), static_cast<s32>(designHeight));
    deviceParameters.bits = 32;
    deviceParameters.desktopSizeInFullscreen = true;
}

// Needs a device whose driver has started. Each reference takes over the object the device
// creates, and the device is also given the object as a message receiver, apart from the level
// scene manager.
void GGameApplication::createManagers(IDevice& device)
{
    contentManager = CSharedRef<CContentManager>(device.createContentManager());
    device.addMessageReceiver(contentManager.get(), contentPriority);
    screenTimers = CSharedRef<CTimersManager>(device.createTimersManager());
    device.addMessageReceiver(screenTimers.get(), screenPriority);
    // The level has timers of its own, so its scene manager does not share them with the screens'.
    levelTimers = CSharedRef<CTimersManager>(device.createTimersManager());
    device.addMessageReceiver(levelTimers.get(), screenPriority);

    screenSceneManager = CSharedRef<SceneManager>(device.createSceneManager());
    screenSceneManager->sortRenderList = true;
    screenSceneManager->setTimersManager(screenTimers.get());
    device.addMessageReceiver(screenSceneManager.get(), screenPriority);

    // Hung into the play scene later; it inherits the screen manager's placement there.
    levelSceneManager = CSharedRef<SceneManager>(device.createSceneManager());
    levelSceneManager->sortRenderList = true;
    levelSceneManager->setTimersManager(levelTimers.get());
    levelSceneManager->setPosition(core::vector3df(0.f, 0.f, -4000.f));
}

// Mounts the asset folder, its archive or both. It must come before the first document is read,
// which in init is the logos list.
void GGameApplication::mountAssets(IDevice& device)
{
    if (!device.getFileSystem() || !device.getSettings())
        return;
    // From here on a document names files of the assets only.
    device.getFileSystem()->setAssetNamesConfined(true);
    const core::stringc folder = device.getSettings()->getString(engineSettings::assetsFolder.key);
    if (folder.empty())
        return;
    // Either the folder or the archive is enough: one that is not there is
    // only noted, and it is an error when neither opens. The file system
    // logs one that is there but cannot be mounted.
    IFileSystem* files = device.getFileSystem();
    bool mounted = false;
    for (const core::stringc& source : {folder, folder + ".qca"}) {
        if (!files->existFile(source, false)) {
            CEngineLog::Instance().log("Assets not found here; the other source is used", source.c_str(),
                                       ELS_INFORMATION);
            continue;
        }
        // The call stands to the left of the "or" on purpose: the other way round, a folder that
        // mounted would keep the archive from being tried at all.
        mounted = files->addFileArchive(source, false, false) != nullptr || mounted;
    }
    if (!mounted)
        CEngineLog::Instance().log("No assets: neither the folder nor its archive opens", folder.c_str(), ELS_ERROR);
}

// Without a sound manager the game simply runs silent. The volumes are not set here; they belong
// to the player and come from applySoundSettings.
void GGameApplication::configureSoundGroups(IDevice& device)
{
    if (!device.getSoundManager())
        return;
    for (const SGroupRow& row : soundGroupRows) {
        SoundGroupSettings* settings = device.getSoundManager()->getGroupSettings(row.group);
        settings->OverflowPolicy = row.policy;
        settings->FadeOutMs = row.fadeOutMs;
        settings->FadeInMs = row.fadeInMs;
        settings->MaxInstances = row.maxInstances;
    }
}

// Has to follow createManagers, since the image comes from the content manager. The content type
// is checked before the cast because static_cast itself checks nothing.
void GGameApplication::setCursorImage(IDevice& device)
{
    ICursorControl* cursor = device.getCursorControl();
    if (!cursor || !contentManager)
        return;
    CSharedRef<IContent> image(contentManager->getContentByPath(imageContentType, cursorImagePath, false));
    // A missing image leaves the system arrow.
    if (image && image->getContentType() == imageContentType)
        cursor->setCursorImage(static_cast<ImageContent*>(image.get())->getImage(), 2, 2);
}

void GGameApplication::readLogosList(IDevice& device)
{
    // The result is not looked at: if the list holds no logo, init just skips fetching the first
    // image ahead.
    loadDocument(device.getFileSystem(), logosList.get(), logosListPath);
}

bool GGameApplication::showLogosScene()
{
    if (!contentManager || !screenSceneManager)
        return false;
    // The reference keeps the node tree alive until setScene has it; on the failure path it lets
    // the tree go.
    CSharedRef<BaseNode> root(contentManager->getSceneNode(GLogosScene::documentPath, false));
    SceneNode* scene = nodeCast<SceneNode>(root.get());
    if (!scene) {
        if (root)
            CEngineLog::Instance().log("The logos document holds no scene", GLogosScene::documentPath, ELS_ERROR);
        return false;
    }
    return screenSceneManager->setScene(scene);
}

// ---- Screen ----------------------------------------------------------------------

void GGameApplication::updateLetterbox()
{
    // Fits the design area to the window in one of three ways: stretched to fill when the shapes
    // are close, else scaled evenly with bars above and below, or with bars left and right. The
    // bars are in window pixels, and the manager's position and scale carry the same result to the
    // screens.
    IDevice& device = IDevice::Instance();
    if (!screenSceneManager || !device.getVideoDriver())
        return;
    const core::dimension2d<u32> screen = device.getVideoDriver()->getScreenSize();
    // A minimised or driverless window: no ratio to fit to.
    if (screen.Width == 0 || screen.Height == 0)
        return;
    // onRender compares the driver's size with this one to notice a resize that no message
    // announced.
    letterboxScreenSize = screen;
    const f32 w = static_cast<f32>(screen.Width);
    const f32 h = static_cast<f32>(screen.Height);
    const s32 width = static_cast<s32>(screen.Width);
    const s32 height = static_cast<s32>(screen.Height);
    const f32 aspect = designWidth / designHeight;
    // The relative distance from the design's 4:3. A window of 1280 by 1024 has the ratio 1.25 and
    // differs by about 0.06, so it is stretched; 1920 by 1080 differs by about 0.33 and gets bars.
    const f32 difference = std::fabs(w / h - aspect) / aspect;

    if (difference < 0.1f) {
        letterboxBars[0] = core::recti(0, 0, 0, height);
        letterboxBars[1] = core::recti(width, 0, width, height);
        screenSceneManager->setPosition(core::vector3df(0.f, 0.f, 0.f));
        screenSceneManager->setScale(core::vector3df(w / designWidth, h / designHeight, 1.f));
        return;
    }
    // The products and quotients keep the single-precision aspect but are
    // truncated from the exact value: 800 / 1.33333337 gives 599, where a
    // quotient rounded to single precision would give 600.
    const f64 exactAspect = aspect;
    // The width the design would take at the full window height. If that is more than the window
    // has, the width decides the scale, else the height. At 1920 by 1080 it is 1440, which leaves
    // bars of 240 pixels at each side.
    const s32 fitWidth = static_cast<s32>(static_cast<f64>(h) * exactAspect);
    if (fitWidth > width) {
        const f32 s = w / designWidth;
        // A 1080 by 1920 window gives 809 here, as the quotient lies just under 810. The top is
        // then (1920 - 809) / 2 = 555, and the lower bar runs from 1364 to 1920: the second bar
        // reaches the window's edge and takes up the odd pixel.
        const s32 contentHeight = static_cast<s32>(static_cast<f64>(w) / exactAspect);
        const s32 top = (height - contentHeight) / 2;
        letterboxBars[0] = core::recti(0, 0, width, top);
        letterboxBars[1] = core::recti(0, top + contentHeight, width, height);
        screenSceneManager->setPosition(core::vector3df(0.f, static_cast<f32>(top), 0.f));
        screenSceneManager->setScale(core::vector3df(s, s, 1.f));
    } else {
        const f32 s = h / designHeight;
        const s32 left = (width - fitWidth) / 2;
        letterboxBars[0] = core::recti(0, 0, left, height);
        letterboxBars[1] = core::recti(left + fitWidth, 0, width, height);
        screenSceneManager->setPosition(core::vector3df(static_cast<f32>(left), 0.f, 0.f));
        screenSceneManager->setScale(core::vector3df(s, s, 1.f));
    }
}

// ---- Sound ------------------------------------------------------------------------

void GGameApplication::applySoundSettings()
{
    // Without an active player or a sound manager there is nothing to apply. It can be called
    // again after any change of the player's sound options.
    CProfileProperties* player = CProfileManager::Instance().activeProfile;
    CSoundManager* sounds = getSoundManager();
    if (!player || !sounds)
        return;
    const bool soundOn = player->getBool("SoundOn");
    const bool musicOn = player->getBool("MusicOn");
    // Turns the sliders' 0 to 100 into 0 to 1. The ambience has no setting of its own and follows
    // the effects' switch and volume.
    const f32 effects = soundOn ? readFloat(*player, "SoundVolume") * 0.01f : 0.f;
    sounds->setGroupVolume(effects, effectsGroup);
    sounds->setGroupVolume(effects, ambienceGroup);
    const f32 music = musicOn ? readFloat(*player, "MusicVolume") * 0.01f : 0.f;
    sounds->setGroupVolume(music, musicGroup);

    if (musicOn)
        playMusic(*sounds);
    else
        sounds->stopGroup(musicGroup);
    // Comes after playMusic, so that anything it has just started in these two groups is stopped
    // again when the sound is off.
    if (!soundOn) {
        sounds->stopGroup(effectsGroup);
        sounds->stopGroup(ambienceGroup);
    }
}

void GGameApplication::playMusic(CSoundManager& sounds)
{
    // The chain of previous scenes is bounded by the number of scenes a
    // manager can hold; a loop of links is cut by the step limit.
    constexpr u32 maxChainSteps = 4096;
    // Looks from the current scene back through the previous ones and plays the first music cue a
    // screen names as its own. A screen without one, such as a box opened over another, so keeps
    // the music of the scene beneath it.
    const SceneNode* scene = screenSceneManager ? screenSceneManager->getCurrentScene() : nullptr;
    for (u32 steps = 0; scene && steps < maxChainSteps; ++steps) {
        CStringId cue;
        const GBaseSceneNode* screen = nodeCast<GBaseSceneNode>(scene);
        if (screen && screen->getOwnMusicCue(cue)) {
            sounds.playCue(cue, true, 0);
            return;
        }
        scene = scene->getPreviousScene();
    }
    // Reached when no scene in the chain names a cue, or when there is no scene yet: the menu's
    // music and its ambient sound play together.
    static const CStringId menuMusic(soundCueName::menuMusic);
    static const CStringId menuAmbient(soundCueName::mainMenuAmbient);
    sounds.playCue(menuMusic, true, 0);
    sounds.playCue(menuAmbient, true, 0);
}

void GGameApplication::onLevelChange(const c8* levelName)
{
}

ITutorial* GGameApplication::createTutorial(BaseNode* owner, TemplateCollectionNode* templates,
                                            CContentManager* content)
{
    // A new object on each call; nothing here keeps a pointer to it, so it is the caller's to
    // release.
    return new GTutorial(owner, templates, content);
}

// ---- Developer keys -----------------------------------------------------------------

void GGameApplication::setDeveloperSequence(const c8* sequence)
{
    // An accepted sequence leaves the developer mode as it is. A refused one clears the sequence
    // and also ends a mode already reached.
    if (isDeveloperSequence(sequence)) {
        developerSequence = sequence;
        return;
    }
    developerSequence.clear();
    developerMode = false;
}

// Keeps the last eight typed characters as a sliding window, so the sequence is found wherever it
// ends, whatever was typed before it. Letter case does not matter.
void GGameApplication::trackTypedKey(u32 character)
{
    // Only plain ASCII is lowered; anything wider becomes a character no
    // sequence holds, so that cutting it to a byte cannot forge a letter.
    c8 typed = '?';
    // For example 0x161 cut to a byte would be 0x61, the letter a; here it stays a question mark.
    if (character < 0x80) {
        typed = static_cast<c8>(character);
        if (typed >= 'A' && typed <= 'Z')
            typed = static_cast<c8>(typed - 'A' + 'a');
    }
    typedKeys.push_back(typed);
    if (typedKeys.size() > developerSequenceLength)
        typedKeys.erase(0, typedKeys.size() - developerSequenceLength);
    if (!developerSequence.empty() && typedKeys == developerSequence) {
        developerMode = true;
        typedKeys.clear();
    }
}

// Returns the path of the saved file, or an empty string when nothing was saved.
core::stringc GGameApplication::saveScreenshot()
{
    IDevice& device = IDevice::Instance();
    if (!device.getVideoDriver() || !device.getFileSystem() || !contentManager)
        return core::stringc();
    const core::stringc folder = device.getFileSystem()->getUserDataFolder();
    if (folder.empty())
        return core::stringc();
    video::IImage* shot = device.createFrameShot();
    if (!shot) {
        CEngineLog::Instance().log("Could not read the frame: no screenshot", "", ELS_WARNING);
        return core::stringc();
    }
    core::stringc path;
    // Takes the first free number, so earlier pictures are not overwritten: with screenshot0.jpg
    // and screenshot1.jpg present, the new one is screenshot2.jpg.
    for (u32 number = 0;; ++number) {
        path = folder + "/screenshot" + core::stringc(number) + ".jpg";
        if (!device.getFileSystem()->existFile(path, false))
            break;
    }
    CSharedRef<ImageContent> content(new ImageContent(CContentKey(contentManager.get(), path.c_str()), shot));
    // Gives up the reference that createFrameShot returned; from here on the content object keeps
    // the image alive.
    shot->drop();
    if (!contentManager->saveImage(content.get(), path, 0))
        return core::stringc();
    CEngineLog::Instance().log("Screenshot saved", path.c_str(), ELS_INFORMATION);
    return path;
}

void GGameApplication::reloadConfigurations()
{
    // Loads into the existing objects, so pointers others hold to them stay valid. The logos list
    // is not among them.
    IFileSystem* files = getFileSystem();
    loadDocument(files, buildingsConfiguration.get(), GBuildingsConfiguration::documentPath);
    loadDocument(files, upgradesConfiguration.get(), GUpgradesConfiguration::documentPath);
    loadDocument(files, comicsConfiguration.get(), GComicsConfiguration::documentPath);
    loadDocument(files, levelScores.get(), GLevelScores::documentPath);
}

// ---- Messages ----------------------------------------------------------------------

const CMessageMap& GGameApplication::getMessageMap()
{
    // Derived once, on the first call, from the base class's map. A new handler must be added here
    // or it is never called. The handlers all return false, so none of them claims its message.
    static const CMessageMap& map = CMessageMap::derive(IEventHandler::getMessageMap())
                                        .on<&GGameApplication::onVideoDriverCreated>()
                                        .on<&GGameApplication::onTimeElapsed>()
                                        .on<&GGameApplication::onRender>()
                                        .on<&GGameApplication::onWindowFocus>()
                                        .on<&GGameApplication::onCloseRequest>()
                                        .on<&GGameApplication::onKeyDown>();
    return map;
}

bool GGameApplication::handleMessage(CEvent* msg)
{
    return handleWithMap(getMessageMap(), msg);
}

bool GGameApplication::onVideoDriverCreated(CEventVideoDriverCreated* msg)
{
    IDevice& device = IDevice::Instance();
    video::IVideoDriver* driver = msg->driver ? msg->driver : device.getVideoDriver();
    // The flag affects only textures created after it is set, so it has to be set as soon as a
    // driver exists. A new driver starts with its own flags, hence once for each driver message.
    if (driver)
        driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
    if (device.getSettings()) {
        const CPropertyRef title = device.getSettings()->get(engineSettings::titleName.key);
        if (const CPropertyDataStringW* text = propertyCast<CPropertyDataStringW>(title))
            device.setWindowCaption(text->getValue().c_str());
    }
    updateLetterbox();
    return false;
}

bool GGameApplication::onTimeElapsed(CEventTimeElapsed* msg)
{
    lastStepMs = msg->elapsedMs;
    if (resultsStore)
        resultsStore->addPlayTime(msg->elapsedMs);
    tellSaveFailure();
    return false;
}

void GGameApplication::tellSaveFailure()
{
    // The notice waits for a current scene that is neither in transition nor itself a message box.
    // Until then the flag stays up and each time step tries again.
    SceneManager* manager = screenSceneManager.get();
    SceneNode* current = manager ? manager->getCurrentScene() : nullptr;
    if (!saveFailureUntold || !current || manager->isInTransition(current)
        || current->isKindOf(ENT_MESSAGE_BOX_NODE))
        return;
    core::array<core::stringw> buttons;
    buttons.push_back(L"%Profile_CannotSaveOk%");
    if (!manager->openMessageBox(current, CStringId(saveFailureBoxTemplate), buttons, core::stringw(),
                                 L"%Profile_CannotSave%"))
        return;
    // Changed only after the box has really opened; a failed attempt above leaves both flags as
    // they were, so the next step tries again.
    saveFailureUntold = false;
    saveFailureTold = true;
    CEngineLog::Instance().log("The player is told that the progress cannot be saved", "", ELS_WARNING);
}

bool GGameApplication::onRender(CEventRepaint* msg)
{
    // Tries the ways to draw from the cheapest on: skip an unchanged frame, skip one whose changes
    // show nothing, draw layers, draw changed regions, and at last draw the whole frame. A resize
    // or a visible cursor node goes straight to the whole frame, since the partial ways cover only
    // the screens and the bars.
    IDevice& device = IDevice::Instance();
    video::IVideoDriver* driver = device.getVideoDriver();
    if (!driver)
        return false;
    // A window manager may resize the window after the driver was made
    // (full screen placement): the driver then has the new size, and no
    // driver message comes.
    const bool resized = driver->getScreenSize() != letterboxScreenSize;
    if (resized)
        updateLetterbox();
    ICursorControl* cursor = device.getCursorControl();
    BaseNode* cursorNode = cursor ? cursor->getCursorNode() : nullptr;
    const bool cursorShown = cursorNode && cursor->isCursorNodeShown();
    // The screens are all the frame shows besides the bars and the cursor.
    if (msg->nodesOnly && !resized && !cursorShown && screenSceneManager) {
        if (screenSceneManager->prepareFrame(driver)) {
            msg->unchanged = true;
            // When the caller wants an unchanged frame drawn all the same, the prepared frame is
            // kept and the whole-frame path below draws it.
            if (!msg->drawUnchanged) {
                screenSceneManager->discardFrame();
                msg->skipped = true;
                return false;
            }
        } else if (screenSceneManager->changesNothingShown() && !msg->drawUnchanged) {
            // Nothing to draw: the driver and its threads are left asleep.
            msg->unchanged = true;
            // What changed drew no pixel: the underlay still holds the frame's.
            const bool underlayCurrent = underlayFrame == screenSceneManager->getCommittedFrameCount();
            // Committing moves the count that renderLayered compares with underlayFrame, so an
            // underlay that was current has to be moved along or it would be rebuilt for nothing.
            screenSceneManager->commitFrame();
            if (underlayCurrent)
                underlayFrame = screenSceneManager->getCommittedFrameCount();
            msg->skipped = true;
            return false;
        } else if (device.presentsRegions() && screenSceneManager->hasLayeredFrame() && renderLayered(driver)) {
            return false;
        } else if (device.presentsRegions() && !screenSceneManager->getChangedRegions().empty()) {
            renderRegions(driver);
            return false;
        }
    }
    // Under an opaque entry over the whole target the clear would be painted over.
    bool clear = true;
    if (screenSceneManager) {
        // The frame is not yet prepared when the block above was passed over, as after a resize or
        // with the cursor node shown.
        if (!screenSceneManager->isFramePrepared())
            screenSceneManager->prepareWholeFrame(driver);
        const core::dimension2du target = driver->getCurrentRenderTargetSize();
        clear = !screenSceneManager->isRegionCovered(core::recti(0, 0, s32(target.Width), s32(target.Height)));
    }
    if (!driver->beginScene(clear, clear, video::SColor(0))) {
        // A frame that was not drawn must not count as shown, so its preparation is dropped.
        if (screenSceneManager)
            screenSceneManager->discardFrame();
        return false;
    }
    CQuadBatch* batch = device.getQuadBatch();
    if (screenSceneManager)
        screenSceneManager->render(driver);
    // The batch still holds queued quads; flushed after the bars, they would be painted over them.
    if (batch)
        batch->flush();
    drawLetterboxBars(driver);

    if (cursorShown) {
        // Takes a reference of its own, because the list below keeps plain node pointers that must
        // stay valid until the drawing is done. The cursor comes last and so lies above screens
        // and bars.
        CSharedRef<BaseNode> held = CSharedRef<BaseNode>::share(cursorNode);
        RenderList list;
        held->registerForRender(&list);
        if (batch)
            batch->begin();
        for (u32 i = 0; i < list.size(); ++i)
            list[i].node->render(driver, nullptr);
        if (batch) {
            batch->end();
            batch->flush();
        }
    }
    device.presentFrame();
    return false;
}

void GGameApplication::drawLetterboxBars(video::IVideoDriver* driver, const core::recti* region)
{
    // Without a region both bars are drawn, as for a whole frame. With one, a bar that does not
    // meet it is left out.
    const video::SColor black(0xff000000);
    for (const core::recti& bar : letterboxBars) {
        // An empty bar, or one beside the region drawn, draws no pixel.
        if (!isEmptyRect(bar) && (!region || meets(bar, *region)))
            driver->draw2DRectangle(black, bar);
    }
}

void GGameApplication::renderRegions(video::IVideoDriver* driver)
{
    // Draws each changed region as a small frame of its own, with the draw region set to it, then
    // presents them together. The regions of one frame share a single present call.
    IDevice& device = IDevice::Instance();
    CQuadBatch* batch = device.getQuadBatch();
    // The manager's own: they go when the frame is committed, after it is shown.
    const std::vector<core::recti>& regions = screenSceneManager->getChangedRegions();
    // Has to come before the loop: it may draw the backdrop into its copy, and it fills all the
    // regions at once. When it cannot, each region is cleared instead, unless an opaque entry
    // covers it.
    const bool overBackdrop = restoreBackdrop(driver, regions);
    for (const core::recti& region : regions) {
        // The clear, too, keeps to the region; under an opaque entry it
        // would be painted over.
        device.setDrawRegion(&region);
        const bool clear = !overBackdrop && !screenSceneManager->isRegionCovered(region);
        if (!driver->beginScene(clear, clear, video::SColor(0))) {
            device.setDrawRegion(nullptr);
            screenSceneManager->discardFrame();
            // Some regions may be drawn: the next frame is drawn whole.
            device.markSceneChanged();
            return;
        }
        screenSceneManager->renderRegion(driver, region, overBackdrop);
        if (batch)
            batch->flush();
        drawLetterboxBars(driver, &region);
    }
    backdropFrames += overBackdrop ? 1 : 0;
    // The draw region is the device's own state and would cut off later drawing if it stayed set;
    // the early return above lifts it too.
    device.setDrawRegion(nullptr);
    device.presentFrame(&regions);
    // The underlay is not drawn on this path and underlayFrame is not moved along, so the next
    // layered frame finds it out of date and builds it anew.
    screenSceneManager->commitFrame();
}

bool GGameApplication::prepareBackdropCopy(video::IVideoDriver* driver)
{
    // True means that the copy holds the current backdrop at the screen's size. It may begin a
    // scene and draw to reach that, so callers ask before they begin drawing their own regions.
    IDevice& device = IDevice::Instance();
    CQuadBatch* batch = device.getQuadBatch();
    CFrameUnderlay* copy = device.getBackdropCopy();
    SceneManager& screens = *screenSceneManager;
    const core::dimension2du size = driver->getScreenSize();
    // The copy is laid out for the whole screen, so it is no use while the render target has
    // another size.
    if (!batch || !copy || !screens.hasBackdrop() || driver->getCurrentRenderTargetSize() != size)
        return false;
    if (copy->hasCopy() && copy->getSize() == size && screens.isBackdropCopied())
        return true;
    // A backdrop drawn once into its copy: it stays there while it is unchanged.
    screens.forgetBackdropCopy();
    if (!driver->beginScene(false, false, video::SColor(0)) || !copy->bind(size))
        return false;
    copy->clear();
    screens.renderBackdrop(driver);
    // The queued quads must reach the copy while it is still bound; after unbind they would land
    // on the frame.
    batch->flush();
    copy->unbind();
    // Noted only once the drawing is done, so a failure above leaves the copy marked as missing
    // and the next call tries again.
    screens.noteBackdropCopied();
    return true;
}

bool GGameApplication::restoreBackdrop(video::IVideoDriver* driver, const std::vector<core::recti>& regions)
{
    if (!prepareBackdropCopy(driver))
        return false;
    IDevice::Instance().getBackdropCopy()->restore(regions);
    return true;
}

bool GGameApplication::renderLayered(video::IVideoDriver* driver)
{
    // Keeps everything below the moving pieces in the underlay, so that a moved piece costs only
    // restoring its places and drawing the pieces and what lies above. True means the frame is
    // dealt with, even if the scene could not begin; false lets onRender go on to regions or a
    // whole frame.
    IDevice& device = IDevice::Instance();
    CQuadBatch* batch = device.getQuadBatch();
    CFrameUnderlay* underlay = device.getFrameUnderlay();
    SceneManager& screens = *screenSceneManager;
    const core::dimension2du size = driver->getScreenSize();
    if (!batch || !underlay || driver->getCurrentRenderTargetSize() != size)
        return false;
    // The underlay can be reused only if it has the screen's size and was brought up to date with
    // the last committed frame. A frame drawn another way in between breaks the match.
    const bool current = underlay->hasCopy() && underlay->getSize() == size &&
                         underlayFrame == screens.getCommittedFrameCount();
    // Marks the underlay as out of date until this frame has been shown, so any return on the way
    // leaves it to be rebuilt.
    underlayFrame = 0;
    if (!driver->beginScene(false, false, video::SColor(0))) {
        screens.discardFrame();
        device.markSceneChanged();
        return true;
    }
    // Where the layer below changed, its backdrop is put back from its own copy.
    const std::vector<core::recti>& below = screens.getUnderlayRegions();
    const bool overBackdrop = current && !below.empty() && prepareBackdropCopy(driver);
    if (overBackdrop)
        device.getBackdropCopy()->copyInto(*underlay, below);
    // Without a copy the frame is drawn as any other.
    if (!underlay->bind(size))
        return false;
    // The layer below the pieces, where it changed, or whole into a new copy.
    if (current) {
        for (const core::recti& region : below) {
            underlay->setRegion(&region);
            if (!overBackdrop)
                underlay->clear();
            screens.renderLayer(driver, &region, SceneManager::EL_BELOW, overBackdrop);
        }
        // Lifted before the underlay is used further; a region left set would limit later drawing
        // into it.
        underlay->setRegion(nullptr);
    } else {
        underlay->clear();
        screens.renderLayer(driver, nullptr, SceneManager::EL_BELOW);
    }
    // Must come before unbind, or the queued quads would be drawn on the frame and be missing from
    // the underlay.
    batch->flush();
    underlay->unbind();

    // On the frame: the places put back, the pieces and what lies above them.
    const std::vector<core::recti>& moved = screens.getMovedPieces();
    const std::vector<core::recti>& regions = screens.getLayerRegions();
    // A member used again for each frame, so its storage is kept. It joins the pieces' places with
    // the changed regions, and all of them are put back from the underlay in one call.
    restoredPlaces.assign(moved.begin(), moved.end());
    restoredPlaces.insert(restoredPlaces.end(), regions.begin(), regions.end());
    underlay->restore(restoredPlaces);
    // When a piece moved, the pieces are drawn over their whole area. When none did, only those
    // within a changed region were wiped by the restore and need drawing again.
    if (!moved.empty()) {
        for (const core::recti& area : screens.getPiecesArea()) {
            device.setDrawRegion(&area);
            screens.renderLayer(driver, &area, SceneManager::EL_PIECES);
        }
    } else {
        for (const core::recti& region : regions) {
            if (!screens.hasPiecesIn(region))
                continue;
            device.setDrawRegion(&region);
            screens.renderLayer(driver, &region, SceneManager::EL_PIECES);
        }
    }
    // The upper layer comes after all the pieces, so that no piece covers what belongs above it.
    for (const core::recti& region : regions) {
        device.setDrawRegion(&region);
        screens.renderLayer(driver, &region, SceneManager::EL_ABOVE);
    }
    device.setDrawRegion(nullptr);
    batch->flush();

    // The bars are opaque: drawn again whole over any place put back.
    drawLetterboxBars(driver);

    shownPlaces.assign(regions.begin(), regions.end());
    if (!moved.empty()) {
        // The moved places are joined into one enclosing box for presenting: places 10 to 20 and
        // 100 to 120 across give a box from 10 to 120. The changed regions stay separate entries.
        core::recti box = moved.front();
        for (const core::recti& piece : moved)
            box = unionOf(box, piece);
        shownPlaces.push_back(box);
    }
    device.presentFrame(&shownPlaces);
    screens.commitFrame();
    // Read after the commit, so that it names the frame just shown; the next layered frame may
    // then reuse the underlay.
    underlayFrame = screens.getCommittedFrameCount();
    ++layeredFrames;
    return true;
}

bool GGameApplication::onWindowFocus(CEventWindowFocus* msg)
{
    CEngineLog::Instance().log("Window focus", msg->active ? "true" : "false", ELS_INFORMATION);
    if (CSoundManager* sounds = getSoundManager()) {
        // Music and effects pause when the window loses the focus and go on when it returns. The
        // ambience group is not touched here.
        sounds->setGroupPaused(!msg->active, musicGroup);
        sounds->setGroupPaused(!msg->active, effectsGroup);
    }
    return false;
}

bool GGameApplication::onCloseRequest(CEventSystemFlowCloseRequest* msg)
{
    // Only noted in the log; this handler neither closes the device nor holds the request back.
    CEngineLog::Instance().log("CEventSystemFlowCloseRequest event received", "", ELS_INFORMATION);
    return false;
}

bool GGameApplication::onKeyDown(CEventKeyDown* msg)
{
    // Tracked before the check below, since typing the sequence is what turns the developer mode
    // on. The two commands then also need Control and Shift held.
    trackTypedKey(msg->character);
    if (!developerMode || !msg->control || !msg->shift)
        return false;
    if (msg->key == screenshotKey)
        saveScreenshot();
    else if (msg->key == reloadKey)
        reloadConfigurations();
    return false;
}

// ---- Services ----------------------------------------------------------------------

IDevice* GGameApplication::getDevice()
{
    return &IDevice::Instance();
}

CSoundManager* GGameApplication::getSoundManager()
{
    // Asked of the device on each call and not kept, so the answer follows the device. It can be
    // null, which applySoundSettings and onWindowFocus check for.
    return IDevice::Instance().getSoundManager();
}

CDictionary* GGameApplication::getDictionary()
{
    return IDevice::Instance().getDictionary();
}

IFileSystem* GGameApplication::getFileSystem()
{
    return IDevice::Instance().getFileSystem();
}

} // namespace quorvane
