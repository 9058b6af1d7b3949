#pragma once
// A level run headless, the way the game runs it: the process device on its
// NULL video driver without a window or an audio driver, a content manager
// over an assets folder, the level's scene manager hung under a root node
// where the play scene would stand, the level loaded and set up by the level
// scene's own set-up, and time and drawing delivered through the device's
// receivers in 10 ms steps as the frame loop delivers them. A recorder notes
// every game message that reaches the level or rises above it and every cue
// the model plays. No player profile is read or written. One runner at a
// time (it owns the process device while it lives); main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "engine/core/Types.h"
#include "tools/levelsim/GLevelScript.h"

#include <string>
#include <vector>

namespace corvado {
class BaseNode;
class CContentManager;
class CIrrDeviceLinux;
class CTimersManager;
class IContent;
class IEventHandler;
class IRenderBatch;
class SceneManager;
} // namespace corvado

namespace quorvane {

class GBuildingsConfiguration;
class GGameLevelScene;
class GLevelRecorder;
class GUpgradesConfiguration;

struct SLevelRunOptions {
    // The assets folder and the level's folder under "levels/" ("level1").
    std::string assetsFolder;
    std::string level;
    corvado::u32 seed = 1;
    // Upgrade names that count as bought; the price-0 upgrades always do.
    std::vector<std::string> bought;
    // The commands of the run (GLevelScript.h); empty: none.
    std::string scriptFile;
    // A render message after every this many steps, as a frame loop whose
    // frames take 200 ms delivers them (the most steps its backlog bound
    // lets through); 1 draws after every step. 0 counts as 1.
    corvado::u32 renderEvery = 20;
};

// A game message as the recorder saw it.
struct SRecordedMessage {
    corvado::u32 step;
    corvado::s32 type;
    // At the level (its pre-handler) or above it (the root node).
    bool atLevel;
};

class GLevelRunner {
public:
    static constexpr corvado::u32 stepMs = 10;

    GLevelRunner();
    // The recorder leaves the level first, then the level, the managers and
    // the device go.
    ~GLevelRunner();
    GLevelRunner(const GLevelRunner&) = delete;
    GLevelRunner& operator=(const GLevelRunner&) = delete;

    // Builds the machine, loads the catalogues, the scores, the level's
    // documents and sets the level up, then reads the script. False, with a
    // logged error, when a file fails to load or the level cannot be shown;
    // once only.
    bool load(const SLevelRunOptions& options);
    // The loaded data hangs together: every building type has its picture
    // and "BuildingPlace" exists; the paths' cars are car templates; every
    // place has a path of two points or more; the operations' templates are
    // there, of their kinds, with the states the operations wait for. False
    // with one error naming each item that fails; false before a load.
    bool checkData() const;
    // The last load failed on a bought name that is no upgrade.
    bool isUnknownUpgradeBought() const { return unknownUpgrade; }

    // The script's commands due by the step's end, then one elapsed-time
    // message of stepMs and, after every renderEvery steps, one render message.
    void step();
    // As many steps as fit into ms.
    void run(corvado::u32 ms);

    corvado::u32 getStepCount() const { return steps; }
    const GLevelScript& getScript() const { return script; }
    // Lent; null before a successful load.
    GGameLevelScene* getLevel() const { return level.get(); }
    corvado::SceneManager* getSceneManager() const { return sceneManager.get(); }
    corvado::CTimersManager* getTimersManager() const { return timers.get(); }

    const std::vector<SRecordedMessage>& getMessages() const;
    // The cues played, in order.
    const std::vector<corvado::CStringId>& getCues() const;
    // One line per game message, per day end and per script command, in order.
    const std::vector<std::string>& getLines() const;
    // Empties getLines (the messages and cues stay).
    void forgetLines();

    // The level's name as the messages' lines write it.
    static const char* messageName(corvado::s32 type);

private:
    bool createMachine(const SLevelRunOptions& options);
    bool loadCatalogues();
    bool loadLevel(const SLevelRunOptions& options);

    corvado::CSharedRef<corvado::CIrrDeviceLinux> device;
    corvado::CSharedRef<corvado::CContentManager> content;
    corvado::CSharedRef<corvado::CTimersManager> timers;
    corvado::CSharedRef<corvado::BaseNode> root;
    corvado::CSharedRef<corvado::SceneManager> sceneManager;
    corvado::CSharedRef<corvado::IEventHandler> renderer;
    corvado::CSharedRef<corvado::IRenderBatch> discardingBatch;
    std::vector<corvado::CSharedRef<corvado::IContent>> atlases;
    corvado::CSharedRef<GBuildingsConfiguration> catalogue;
    corvado::CSharedRef<GUpgradesConfiguration> upgrades;
    corvado::CSharedRef<GGameLevelScene> level;
    corvado::CSharedRef<GLevelRecorder> recorder;
    GLevelScript script;
    corvado::u32 steps;
    corvado::u32 renderEvery = 20;
    bool loaded;
    bool unknownUpgrade = false;
};

} // namespace quorvane
