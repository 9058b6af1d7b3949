// The game idling as a player leaves it: the game program of the build's run
// folder is started as a child process on a private Xvfb (with a player
// already made, the null sound backend, a fresh per-user folder), led to a
// screen with clicks where it takes them, and once the screen has shown and
// settled nobody touches it for 20 s. The screens: the main menu, whose town
// moves for as long as it is shown; the options screen opened from it, in
// front of the menu, which has slid out of sight and keeps running; the map;
// the play screen of level 1 with its tutorial's first hint waiting, and of
// level 1 running without the tutorial, its frames apart while the level's
// rain falls and while it does not; the auction waiting for its first click,
// and running after it.
//
// Each screen's floors, in the same run and taking turns with the game: this
// program started again as a bare window of the device that pumps its events
// and draws nothing; as one that clears and copies to the window, 60 times a
// second, one region as large as the screen's mean changed area; and as one
// that draws into that region the screen's background and as many moving
// sprites as the screen's frames drew anew. Then, with --base=PROGRAM,
// another build's game on the same road; then the game once more with its
// frames read back, counting the frames whose pixels all equal the frame
// before.
//
// Prints per screen, for scripts, "idle SCREEN: share S % floor F % ratio R"
// (the game process's CPU against the sprites floor's, share of one core),
// "idle SCREEN: frames N unchanged U" and "idle SCREEN: draws D binds B
// copies C a frame" (the quad batch's draw calls, those that bound another
// texture than the draw before, and the copies to the window, means of the
// frames shown), and a line of details: the main,
// drawing and other threads, the X server, frames a second, region frames and
// their share of the window, the floors, the other build and the load.
#include "bench/support/BenchSupport.h"
#include "bench/support/GameChild.h"
#include "engine/core/CEventSystem.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/os/CSingleInstanceGuard.h"
#include "engine/platform/os/OsPaths.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "game/app/GGameIdentity.h"
#include "tests/support/PreparedPlayer.h"
#include "tests/support/X11TestClient.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace corvado;

namespace {

constexpr double defaultIdleSeconds = 20.0;
// After its first frame a screen's entering transition and fades end.
constexpr double settleSeconds = 3.0;
constexpr double screenLimitSeconds = 60.0;
const char* const menuScreen = "MainMenu";

// A click at (x, y) of the design screen, then the screen it leads to (or
// stays on).
struct SClick {
    s32 x;
    s32 y;
    const char* screen;
};

// The centres of the buttons the roads click: the menu's options and new
// game buttons, the map's play button, the objectives' OK, the auction's
// first lot.
const SClick optionsClick{512, 400, "Options"};
const SClick newGameClick{512, 260, "MapScene"};
// A player who has completed no location goes from there to the first level.
const SClick newGameToLevelClick{512, 260, "LevelObjectives"};
const SClick mapToAuctionClick{856, 718, "MiniGameAuction"};
const SClick objectivesOkClick{512, 572, "GamePlay"};
const SClick firstLotClick{202, 335, "MiniGameAuction"};

struct SScreen {
    // The name the figures go under; the running level's rain goes under rainKey.
    const char* key;
    const char* rainKey;
    const char* title;
    // The screen measured.
    const char* screen;
    // The player the game starts with.
    quorvane::testing::PlayerValues player;
    // From the settled menu, each click after the screen before has settled.
    std::vector<SClick> road;
    double goalPercent;
    // The floors' background, a picture of the assets; none: an opaque rectangle.
    const char* background;
};

void newPlayer(CProfileProperties& player)
{
    quorvane::testing::setNewPlayerWithoutTutorials(player);
}

// The first location completed: the menu's new game opens the map.
void mapPlayer(CProfileProperties& player)
{
    quorvane::testing::setNewPlayerWithoutTutorials(player);
    player.setInt("MaxUnlockedLevelIndex", 0);
    player.setInt("LevelIndex", 0);
}

// Before the first level with its tutorial due.
void tutorialPlayer(CProfileProperties& player)
{
    quorvane::testing::setNewPlayerWithoutTutorials(player);
    player.setBool("ShowTutorialOn", true);
    player.setInt("ShowTutorialLevel", -1);
}

// Locations 0 to 5 completed, the auction (location 7) chosen.
void auctionPlayer(CProfileProperties& player)
{
    quorvane::testing::setNewPlayerWithoutTutorials(player);
    player.setInt("MaxUnlockedLevelIndex", 6);
    player.setInt("LevelIndex", 7);
}

// Waits until screen has shown for settleSeconds.
bool waitForSettled(bench::CGameChild& child, const char* screen)
{
    double shownAt = -1;
    return child.readUntil(
        [&](const std::string& name, double at) {
            if (name == screen && shownAt < 0)
                shownAt = at;
            return shownAt >= 0 && at - shownAt >= settleSeconds;
        },
        bench::monotonicSeconds() - child.startSeconds + screenLimitSeconds);
}

// The game's window as its instance lock holds it; 0 when not known.
u64 gameWindow()
{
    core::stringc folder = osGetUserDataHome();
    folder += "/";
    folder += quorvane::gameIdentity::publisher;
    folder += "/";
    folder += quorvane::gameIdentity::title;
    const CSingleInstanceGuard running(quorvane::gameIdentity::instanceLockName, folder.c_str());
    return running.isAnotherInstanceRunning() ? running.getRunningInstanceWindow() : 0;
}

// A click on the game's window at (x, y): the pointer moves there, rests,
// then the button goes down and up.
bool clickAt(s32 x, s32 y)
{
    test::X11TestClient client;
    const u64 window = gameWindow();
    if (!window || !client.connect() || !client.hasXTest() || !client.movePointerTo(window, x, y))
        return false;
    ::usleep(100000);
    return client.pressButton(1, true) && client.pressButton(1, false);
}


// What a stretch of idling cost and showed.
struct SIdle {
    bool shown = false;
    double wall = 0;
    double cpu = 0;
    bench::SThreadCpu threads;
    double server = 0;
    u64 frames = 0;
    u64 partialFrames = 0;
    u64 partialPixels = 0;
    // Every frame's changed pixels (a whole frame's: the window's).
    double changedPixels = 0;
    u64 moved = 0;
    bool otherScreen = false;
    // The part of it while the level's weather had particles.
    double rainWall = 0;
    double rainCpu = 0;
    u64 rainFrames = 0;
    u64 rainUnchanged = 0;
    double rainChangedPixels = 0;
    u64 unchanged = 0;
    // The frames' quad batch draws, texture switches and copies to the
    // window, and the rain's part of them.
    u64 draws = 0;
    u64 switches = 0;
    u64 copies = 0;
    u64 rainDraws = 0;
    u64 rainSwitches = 0;
    u64 rainCopies = 0;
};

constexpr double windowPixels = 1024.0 * 768.0;

double share(double cpu, double wall)
{
    return wall > 0 ? 100.0 * cpu / wall : 0.0;
}

// Reads the child's frames for seconds: the CPU of the process and its
// threads, of the server, the frames, and the time and CPU of the stretches
// that ended with a raining frame.
SIdle watchIdle(bench::CGameChild& child, const test::XvfbServer& server, const char* screen, double seconds)
{
    SIdle idle;
    idle.shown = true;
    const double gameCpu = bench::processCpuSeconds(child.pid());
    const bench::SThreadCpu threadCpu = bench::threadCpuSeconds(child.pid());
    const double serverCpu = bench::processCpuSeconds(server.processId());
    const double wallStart = bench::monotonicSeconds();
    double lastAt = wallStart - child.startSeconds;
    double lastCpu = gameCpu;
    child.readUntil(
        [&](const std::string& name, double at) {
            ++idle.frames;
            const u64 pixels = child.getLastFramePixels();
            if (pixels) {
                ++idle.partialFrames;
                idle.partialPixels += pixels;
                idle.moved += child.getLastFrameMoved();
            }
            idle.changedPixels += pixels ? double(pixels) : windowPixels;
            const bool same = child.lastFrameHas('s');
            idle.unchanged += same ? 1 : 0;
            idle.draws += child.getLastFrameDraws();
            idle.switches += child.getLastFrameSwitches();
            idle.copies += child.getLastFrameCopies();
            const double cpu = bench::processCpuSeconds(child.pid());
            if (child.lastFrameHas('r')) {
                idle.rainDraws += child.getLastFrameDraws();
                idle.rainSwitches += child.getLastFrameSwitches();
                idle.rainCopies += child.getLastFrameCopies();
                idle.rainWall += at - lastAt;
                idle.rainCpu += cpu - lastCpu;
                ++idle.rainFrames;
                idle.rainUnchanged += same ? 1 : 0;
                idle.rainChangedPixels += pixels ? double(pixels) : windowPixels;
            }
            lastAt = at;
            lastCpu = cpu;
            idle.otherScreen = idle.otherScreen || (screen && name != screen);
            return false;
        },
        wallStart - child.startSeconds + seconds);
    idle.wall = bench::monotonicSeconds() - wallStart;
    idle.cpu = bench::processCpuSeconds(child.pid()) - gameCpu;
    const bench::SThreadCpu threadNow = bench::threadCpuSeconds(child.pid());
    idle.threads.main = threadNow.main - threadCpu.main;
    idle.threads.drawing = threadNow.drawing - threadCpu.drawing;
    idle.threads.other = threadNow.other - threadCpu.other;
    idle.server = bench::processCpuSeconds(server.processId()) - serverCpu;
    return idle;
}

// Starts the game with the screen's player, follows its road from the
// settled menu, lets the screen settle, then watches it for idleSeconds.
// Not shown when the screen never showed.
SIdle measureIdle(const std::string& game, const test::XvfbServer& server, const SScreen& measured,
                  double idleSeconds, bool checkPixels)
{
    const char* screen = measured.screen;
    if (!quorvane::testing::writePreparedPlayer(IDevice::Instance(), quorvane::testing::preparedPlayerName,
                                                measured.player)) {
        std::printf("Idle frame loop benchmark failed: the player for the %s could not be written\n",
                    measured.title);
        return SIdle();
    }
    if (checkPixels)
        ::setenv("QUORVANE_FRAME_CHECK", "1", 1);
    bench::CGameChild child;
    bool shown = child.start(game);
    ::unsetenv("QUORVANE_FRAME_CHECK");
    shown = shown && waitForSettled(child, menuScreen);
    for (const SClick& click : measured.road) {
        shown = shown && clickAt(click.x, click.y) && waitForSettled(child, click.screen);
    }
    shown = shown && waitForSettled(child, screen);
    if (!shown) {
        std::printf("Idle frame loop benchmark failed: %s did not show its %s\n", game.c_str(), measured.title);
        return SIdle();
    }
    // A settled still screen may draw nothing for a while: the wait starts now.
    SIdle idle = watchIdle(child, server, screen, idleSeconds);
    child.stop();
    return idle;
}

// ---- The floors -------------------------------------------------------------

const char* const floorArgument = "--floor";

enum EFloor { FLOOR_BARE, FLOOR_CLEAR, FLOOR_SPRITES };

// A window of the device drawing its floor: nothing; a cleared region; the
// background and moving sprites in the region. Each frame shown is reported
// as the game reports its own.
class CFloorDrawer : public IEventHandler {
public:
    CFloorDrawer(EFloor kind, const core::recti& drawn, u32 sprites, const std::string& picture, int fd)
        : floor(kind), region(drawn), spriteCount(sprites), picturePath(picture), report(fd)
    {
        setEventMask(EEC_FLOW);
        regions.push_back(region);
    }

    bool handleMessage(CEvent* msg) override
    {
        IDevice& device = IDevice::Instance();
        if (floor == FLOOR_BARE)
            return false;
        if (msg->getType() == EET_TIME_ELAPSED) {
            // Something moves all the time, 60 frames a second.
            dueMs += static_cast<CEventTimeElapsed*>(msg)->elapsedMs;
            if (dueMs >= frameMs) {
                dueMs = std::fmod(dueMs, frameMs);
                device.markSceneChanged();
            }
            return false;
        }
        video::IVideoDriver* driver = device.getVideoDriver();
        if (msg->getType() != EET_REPAINT || !driver)
            return false;
        if (!prepared)
            prepare(driver);
        device.setDrawRegion(&region);
        const bool clear = floor == FLOOR_CLEAR;
        if (!driver->beginScene(clear, clear, video::SColor(0)))
            return false;
        if (floor == FLOOR_SPRITES) {
            if (background)
                driver->draw2DImage(background, core::position2di(0, 0));
            else
                driver->draw2DRectangle(video::SColor(0xffffffff), core::recti(0, 0, 1024, 768));
            ++frame;
            for (u32 i = 0; i < spriteCount; ++i) {
                // Each sprite sways across the region at its own pace.
                const f64 t = frame * (0.02 + 0.003 * i) + i;
                const s32 w = std::max(1, region.getWidth() - spriteSize);
                const s32 h = std::max(1, region.getHeight() - spriteSize);
                const core::position2di at(region.UpperLeftCorner.X + s32((0.5 + 0.5 * std::sin(t)) * w),
                                           region.UpperLeftCorner.Y + s32((0.5 + 0.5 * std::cos(1.3 * t)) * h));
                driver->draw2DImage(sprite, at, core::recti(0, 0, spriteSize, spriteSize), nullptr,
                                    video::SColor(0xffffffff), true);
            }
        }
        device.setDrawRegion(nullptr);
        device.presentFrame(&regions);
        timespec now;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const std::string line = "floor " + std::to_string(int64_t(now.tv_sec) * 1000000000 + now.tv_nsec) + " " +
                                 std::to_string(region.getArea()) + " " + std::to_string(spriteCount) + " -\n";
        if (report >= 0 && ::write(report, line.data(), line.size()) < 0)
            report = -1;
        return false;
    }

private:
    static constexpr s32 spriteSize = 32;
    static constexpr f64 frameMs = 1000.0 / 60.0;

    void prepare(video::IVideoDriver* driver)
    {
        prepared = true;
        if (!picturePath.empty())
            background = driver->getTexture(picturePath.c_str());
        // A soft disc, its edge blended.
        video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(spriteSize, spriteSize));
        for (s32 y = 0; y < spriteSize; ++y) {
            for (s32 x = 0; x < spriteSize; ++x) {
                const f64 d = std::hypot(x - spriteSize / 2 + 0.5, y - spriteSize / 2 + 0.5) / (spriteSize / 2);
                const u32 alpha = d >= 1 ? 0 : u32(255 * std::min(1.0, 4 * (1 - d)));
                image->setPixel(u32(x), u32(y), video::SColor(alpha, 200, 60 + 5 * x, 40 + 5 * y));
            }
        }
        sprite = driver->addTexture("floor sprite", image);
        image->drop();
    }

    EFloor floor;
    core::recti region;
    std::vector<core::recti> regions;
    u32 spriteCount;
    std::string picturePath;
    int report;
    bool prepared = false;
    video::ITexture* background = nullptr;
    video::ITexture* sprite = nullptr;
    u64 frame = 0;
    f64 dueMs = 0;
};

// This program as a floor: argv after --floor, KIND WIDTH HEIGHT SPRITES [PICTURE].
int runFloor(int argc, char** argv)
{
    if (argc < 6)
        return 2;
    const EFloor kind = std::strcmp(argv[2], "bare") == 0    ? FLOOR_BARE
                        : std::strcmp(argv[2], "clear") == 0 ? FLOOR_CLEAR
                                                             : FLOOR_SPRITES;
    const s32 width = std::max(1, std::min(1024, std::atoi(argv[3])));
    const s32 height = std::max(1, std::min(768, std::atoi(argv[4])));
    const u32 sprites = u32(std::max(0, std::atoi(argv[5])));
    const std::string picture = argc > 6 ? argv[6] : "";
    const char* fd = std::getenv("QUORVANE_FRAME_REPORT_FD");
    CEngineLog::Instance().setSink(bench::logOnce);
    SCreationParameters parameters;
    parameters.driverType = EDDT_OPENGL;
    parameters.windowSize = core::dimension2d<s32>(1024, 768);
    parameters.bits = 32;
    IDevice& device = IDevice::Instance();
    if (!device.resetDevice(parameters))
        return 1;
    // The game's steps.
    device.setFramePeriodMs(10);
    device.setFrameStepMs(10);
    // Centred in the window.
    const core::recti region((1024 - width) / 2, (768 - height) / 2, (1024 - width) / 2 + width,
                             (768 - height) / 2 + height);
    CSharedRef<CFloorDrawer> drawer(new CFloorDrawer(kind, region, sprites, picture, fd ? std::atoi(fd) : -1));
    device.addMessageReceiver(drawer.get(), 2);
    device.run();
    return 0;
}

// "idle SCREEN: draws D binds B copies C a frame": the means of the frames shown.
void printDrawing(const char* key, u64 draws, u64 switches, u64 copies, u64 frames)
{
    const double n = frames ? double(frames) : 1.0;
    std::printf("idle %s: draws %.1f binds %.1f copies %.2f a frame\n", key, double(draws) / n, double(switches) / n,
                double(copies) / n);
}

SIdle measureFloor(const std::string& self, const test::XvfbServer& server, EFloor kind, double area, u32 sprites,
                   const std::string& picture, double seconds)
{
    // As wide as four thirds of its height, like the window.
    const s32 height = std::max(1, std::min(768, s32(std::lround(std::sqrt(std::max(1.0, area) * 0.75)))));
    const s32 width = std::max(1, std::min(1024, s32(std::lround(std::max(1.0, area) / height))));
    const char* kinds[] = {"bare", "clear", "sprites"};
    std::vector<std::string> args = {floorArgument, kinds[kind], std::to_string(width), std::to_string(height),
                                     std::to_string(sprites)};
    if (!picture.empty())
        args.push_back(picture);
    bench::CGameChild child;
    if (!child.start(self, args))
        return SIdle();
    // The window is up and its first frames are drawn.
    ::usleep(1500000);
    SIdle idle = watchIdle(child, server, nullptr, seconds);
    child.stop();
    return idle;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], floorArgument) == 0)
        return runFloor(argc, argv);
    // The idle stretch in seconds: the first argument, else 20. The second
    // picks screens by a word of their title or their name; --base=PROGRAM
    // anywhere measures another build's game too.
    std::string baseGame;
    std::vector<const char*> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--base=", 7) == 0)
            baseGame = argv[i] + 7;
        else
            positional.push_back(argv[i]);
    }
    const double idleSeconds =
        !positional.empty() && std::atof(positional[0]) > 0 ? std::atof(positional[0]) : defaultIdleSeconds;
    const char* pick = positional.size() > 1 ? positional[1] : nullptr;
    // The floors and the frame count take half the stretch.
    const double shortSeconds = std::max(5.0, idleSeconds / 2);
    const std::string game = QUORVANE_BENCH_RUN_DIR "/quorvane";
    const std::string assets = QUORVANE_BENCH_ASSETS_DIR "/";
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    self[length] = '\0';
    test::XvfbServer server;
    if (!bench::prepareGameRun(server, game, "Idle frame loop benchmark"))
        return 0;
    // The goals hold pinned to two cores; the options screen has none of its
    // own, the auction's is to cost no more than it did.
    const std::string menuPicture = assets + "scenes/images/Intro/Background.png";
    const std::string mapPicture = assets + "scenes/images/Map/Map.png";
    const std::string levelPicture = assets + "levels/level1/Background.png";
    const SScreen screens[] = {
        {"menu", nullptr, "main menu", menuScreen, newPlayer, {}, 5.0, menuPicture.c_str()},
        {"options", nullptr, "options screen", "Options", newPlayer, {optionsClick}, 5.0, menuPicture.c_str()},
        {"map", nullptr, "map", "MapScene", mapPlayer, {newGameClick}, 3.0, mapPicture.c_str()},
        {"play-hint", nullptr, "play screen, level 1 with its first hint waiting", "GamePlay", tutorialPlayer,
         {newGameToLevelClick, objectivesOkClick}, 7.0, levelPicture.c_str()},
        {"play-running", "play-rain", "play screen, level 1 running without the tutorial", "GamePlay", newPlayer,
         {newGameToLevelClick, objectivesOkClick}, 6.5, levelPicture.c_str()},
        {"auction-waiting", nullptr, "auction waiting for its first click", "MiniGameAuction", auctionPlayer,
         {newGameClick, mapToAuctionClick}, 12.0, nullptr},
        {"auction-running", nullptr, "auction running", "MiniGameAuction", auctionPlayer,
         {newGameClick, mapToAuctionClick, firstLotClick}, 12.0, nullptr},
    };
    bool measured = true;
    for (const SScreen& screen : screens) {
        if (pick && std::string(screen.title).find(pick) == std::string::npos &&
            std::string(screen.key).find(pick) == std::string::npos)
            continue;
        // The auction ends within 20 s of its first click.
        const double seconds = screen.road.size() == 3 ? std::min(idleSeconds, 10.0) : idleSeconds;
        const SIdle idle = measureIdle(game, server, screen, seconds, false);
        if (!idle.shown) {
            measured = false;
            continue;
        }
        const double load = bench::loadAverage();
        // The dry part apart from the rain's.
        const double dryWall = idle.wall - idle.rainWall;
        const double dryCpu = idle.cpu - idle.rainCpu;
        const u64 dryFrames = idle.frames - idle.rainFrames;
        const double meanArea = dryFrames ? (idle.changedPixels - idle.rainChangedPixels) / double(dryFrames) : 0.0;
        const u32 moved = idle.partialFrames ? u32(std::lround(double(idle.moved) / double(idle.partialFrames))) : 0;
        const std::string picture = screen.background ? screen.background : "";
        const SIdle bare = measureFloor(self, server, FLOOR_BARE, 0, 0, "", shortSeconds);
        const SIdle clear = measureFloor(self, server, FLOOR_CLEAR, meanArea, 0, "", shortSeconds);
        const SIdle sprites = measureFloor(self, server, FLOOR_SPRITES, meanArea, moved, picture, shortSeconds);
        SIdle base;
        if (!baseGame.empty())
            base = measureIdle(baseGame, server, screen, seconds, false);
        const SIdle counted = measureIdle(game, server, screen, shortSeconds, true);
        const double floorShare = share(sprites.cpu, sprites.wall);
        const double gameShare = share(dryCpu, dryWall);
        std::printf("Idle %s, the game program on Xvfb (OpenGL, 1024x768), %.1f s after it settled: "
                    "game process %.2f %% of one core (goal %.1f %%; main thread %.2f %%, the driver's drawing "
                    "threads %.2f %%, the other threads %.2f %%), X server %.2f %%, %.2f frames a second (%llu "
                    "frames, %llu of them in regions of %.1f %% of the window on average, %u entries drawn anew "
                    "a region frame); floors: bare window %.2f %%, clear and copy %.2f %%, background and %u "
                    "sprites %.2f %% (region %.0f pixels, %.1f frames a second)",
                    screen.title, idle.wall, share(idle.cpu, idle.wall), screen.goalPercent,
                    share(idle.threads.main, idle.wall), share(idle.threads.drawing, idle.wall),
                    share(idle.threads.other, idle.wall), share(idle.server, idle.wall),
                    double(idle.frames) / idle.wall, static_cast<unsigned long long>(idle.frames),
                    static_cast<unsigned long long>(idle.partialFrames),
                    idle.partialFrames
                        ? 100.0 * double(idle.partialPixels) / double(idle.partialFrames) / windowPixels
                        : 0.0,
                    moved, share(bare.cpu, bare.wall), share(clear.cpu, clear.wall), moved, floorShare, meanArea,
                    sprites.wall > 0 ? double(sprites.frames) / sprites.wall : 0.0);
        if (idle.rainWall > 0)
            std::printf("; raining %.1f s of it, %.2f %%, %llu frames; dry %.2f %%", idle.rainWall,
                        share(idle.rainCpu, idle.rainWall), static_cast<unsigned long long>(idle.rainFrames),
                        gameShare);
        if (base.shown)
            std::printf("; the other build %.2f %% (dry %.2f %%, raining %.2f %% for %.1f s)",
                        share(base.cpu, base.wall), share(base.cpu - base.rainCpu, base.wall - base.rainWall),
                        share(base.rainCpu, base.rainWall), base.rainWall);
        std::printf("; load %.1f%s\n", load, idle.otherScreen ? "; ANOTHER SCREEN WAS SHOWN" : "");
        std::printf("idle %s: share %.2f %% floor %.2f %% ratio %.2f\n", screen.key, gameShare, floorShare,
                    floorShare > 0 ? gameShare / floorShare : 0.0);
        std::printf("idle %s: frames %llu unchanged %llu\n", screen.key,
                    static_cast<unsigned long long>(counted.frames - counted.rainFrames),
                    static_cast<unsigned long long>(counted.unchanged - counted.rainUnchanged));
        printDrawing(screen.key, idle.draws - idle.rainDraws, idle.switches - idle.rainSwitches,
                     idle.copies - idle.rainCopies, dryFrames);
        if (screen.rainKey) {
            const double rainShare = share(idle.rainCpu, idle.rainWall);
            std::printf("idle %s: share %.2f %% floor %.2f %% ratio %.2f\n", screen.rainKey, rainShare, floorShare,
                        floorShare > 0 ? rainShare / floorShare : 0.0);
            std::printf("idle %s: frames %llu unchanged %llu\n", screen.rainKey,
                        static_cast<unsigned long long>(counted.rainFrames),
                        static_cast<unsigned long long>(counted.rainUnchanged));
            printDrawing(screen.rainKey, idle.rainDraws, idle.rainSwitches, idle.rainCopies, idle.rainFrames);
        }
        std::fflush(stdout);
    }
    IDevice::Instance().closeDevice();
    return measured ? 0 : 1;
}
