/*
 * Plays one game level without a window or sound, at a fixed time step, and records what happens
 * in it. Loading seeds the random numbers, builds the device, scene manager and templates, reads
 * the catalogues, and sets the level up with a recorder already attached. Each step then applies
 * the script commands that are due, sends the elapsed time through the device and, at a chosen
 * interval, a repaint. The recorder reads the runner's step counter by reference, so its lines
 * carry the current step. Loading works once per runner, and the destructor takes everything down
 * in a fixed order, even after a load that failed halfway.
 */
#include "tools/levelsim/GLevelRunner.h"

#include "engine/core/BaseNode.h"
#include "engine/core/CEngineLog.h"
#include "engine/core/IContent.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/CRandom.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/IRenderBatch.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/device/CDeviceClock.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/device/SDevicePlatform.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/AtlasTextureCollection.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/widgets/WidgetClasses.h"
#include "game/app/GGameApplication.h"
#include "game/app/GIntroScene.h"
#include "game/app/GNodeClassRow.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GCue.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GGameMessage.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GLevelScores.h"
#include "game/model/GLevelUpgradeEffects.h"
#include "game/model/GUpgradesConfiguration.h"
#include "game/model/GXmlReading.h"
#include "game/nodes/GLevelPaths.h"

#include <irrlicht/IVideoDriver.h>

#include <cstdio>

namespace quorvane {

using namespace corvado;

namespace {

// The device priorities the game gives its receivers.
constexpr s32 renderPriority = 0;
constexpr s32 contentPriority = 1;
constexpr s32 timersPriority = 2;

const char* const templatesPath = "levels/common/TemplateCollection.qscn";
const char* const buildingsPath = "levels/common/BuildingsConfiguration.xml";
const char* const upgradesPath = "levels/common/UpgradesConfiguration.xml";
const char* const scoresPath = "levels/common/LevelScores.xml";
const char* const dictionaryPath = "strings/Dictionary.xml";
const char* const mapPath = "scenes/MapScene.qscn";
const char* const atlasPaths[] = {"atlases/MainMenu.xml", "atlases/GameMenu.xml", "atlases/ObjMenu.xml"};

// Gives false so that a loading step can log and leave in one return statement.
bool fail(const char* text, const core::stringc& hint)
{
    CEngineLog::Instance().log(text, hint.c_str(), ELS_ERROR);
    return false;
}

// Gives an empty reference when there is no file system or no reader for the path, so callers test
// the result before reading.
CSharedRef<IXMLReader> openReader(const core::stringc& path)
{
    IFileSystem* files = IDevice::Instance().getFileSystem();
    return CSharedRef<IXMLReader>(files ? files->createXMLReader(path) : nullptr);
}

// Reads a catalogue, or logs the file that failed.
template <class Catalogue>
bool loadFile(Catalogue& into, const char* path)
{
    // A file that does not open and one that does not parse end in the same log line; fail() is
    // reached only in these two cases.
    CSharedRef<IXMLReader> reader = openReader(path);
    return (reader && into.load(reader.get())) || fail("Unable to load file", path);
}

// The map's location index of business level n (1 first): the mini-games
// stand at every eighth place.
s32 locationOfLevel(s32 levelNumber)
{
    const s32 n = levelNumber > 0 ? levelNumber - 1 : 0;
    // Level 7 gives 6 + 0 = 6 and level 8 gives 7 + 1 = 8, so index 7 is left out; level 15 gives
    // 14 + 2 = 16 and leaves out 15. Numbers below 1 count as level 1, index 0.
    return n + n / 7;
}

// The index of the map's location that plays the level folder, as the map
// gives it to the play scene; -1 when no location names it.
s32 mapLocationOf(const std::string& level)
{
    // Reads the map document as a stream and counts location buttons on the way, without building
    // the map's nodes. A map that cannot be opened gives -1 as well, and loadLevel() then works
    // the index out from the level number.
    CSharedRef<IXMLReader> map = openReader(mapPath);
    const core::stringw wanted(level.c_str());
    s32 index = -1;
    bool inLocation = false;
    while (map && map->read()) {
        if (map->getNodeType() != EXN_ELEMENT)
            continue;
        if (map->getNodeName() == L"SceneNode") {
            // A scene node of another class switches this off, so a button's level name is found
            // only when it comes before such a node inside the button.
            inLocation = map->getAttributeValue(L"ClassOverride") == L"GMapLocationButton";
            // Adds 1 for a location button and 0 for other nodes. Starting from -1, the first
            // button gets index 0.
            index += inLocation;
        } else if (inLocation && map->getNodeName() == L"string" &&
                   map->getAttributeValue(L"Name") == L"AssociatedLevelName") {
            if (map->getAttributeValue(L"Value") == wanted)
                return index;
            // Only the first level name after each button is compared.
            inLocation = false;
        }
    }
    return -1;
}

// Draws the level's scene manager through the device's driver on every
// render message, as the application draws its screens' manager.
class GRunnerRenderer : public IEventHandler {
public:
    explicit GRunnerRenderer(SceneManager* drawn) : manager(CSharedRef<SceneManager>::share(drawn)) { mask = EEC_FLOW; }

    // Answers false even after drawing, so the repaint is not consumed here.
    bool handleMessage(CEvent* msg) override
    {
        if (!msg || msg->getType() != EET_REPAINT)
            return false;
        IDevice& device = IDevice::Instance();
        video::IVideoDriver* driver = device.getVideoDriver();
        if (!driver || !driver->beginScene(true, true, video::SColor(0)))
            return false;
        manager->render(driver);
        // The manager has a batch of its own, set in createMachine(). The device's batch is
        // flushed as well, before endScene(), so that whatever was put there belongs to this
        // frame.
        if (IRenderBatch* batch = device.getRenderBatch(driver))
            batch->flush();
        driver->endScene();
        return false;
    }

private:
    CSharedRef<SceneManager> manager;
};

// The level's drawing on the NULL driver shows nothing: every node still
// registers and renders, but its quads and meshes are dropped here instead
// of being sorted into draws that the driver then ignores.
class GDiscardingQuadBatch : public CQuadBatch {
public:
    using CQuadBatch::CQuadBatch;

    // Both addQuad overloads and addMeshBuffer have to be replaced together: one left out would
    // fall through to CQuadBatch and be sorted and drawn again.
    void addQuad(const SQuad&) override {}
    void addQuad(const video::SMaterial*, const core::vector2df&, const core::vector2df&, const core::vector2df&,
                 const core::vector2df&, const core::vector2df&, const core::vector2df&, const core::vector2df&,
                 const core::vector2df&, f32, video::SColor) override
    {
    }
    void addMeshBuffer(const C2DMeshBuffer*) override {}
};

} // namespace

// Watches the level (a pre-handler) and the root above it, and hears the
// model's cues. It consumes nothing. Attached for the run; it leaves every
// list before it goes.
class GLevelRecorder : public virtual IReferenceCounted, public IGCueRecorder {
public:
    // Keeps a reference to the counter, not its value, so the counter's owner must outlive the
    // recorder.
    explicit GLevelRecorder(const u32& stepCounter) : steps(stepCounter) {}
    // A second detach() after the runner's own does no harm: the level and root references are
    // empty by then.
    ~GLevelRecorder() override { detach(); }

    // Two watches are made so that record() can tell a message met at the level from one that
    // reaches the root. The cue recorder is a single shared slot, so the recorder set last is the
    // one that hears the cues.
    void attach(GGameLevelScene* watchedLevel, BaseNode* watchedRoot)
    {
        level = CSharedRef<GGameLevelScene>::share(watchedLevel);
        root = CSharedRef<BaseNode>::share(watchedRoot);
        atLevel = CSharedRef<SWatch>(new SWatch(*this, true));
        above = CSharedRef<SWatch>(new SWatch(*this, false));
        level->addPreHandler(atLevel.get());
        root->addPreHandler(above.get());
        setCueRecorder(this);
    }

    void detach()
    {
        // The slot is cleared only while it still holds this recorder, so one attached later by
        // another runner stays in place.
        if (getCueRecorder() == this)
            setCueRecorder(nullptr);
        if (level)
            level->removePreHandler(atLevel.get());
        if (root)
            root->removePreHandler(above.get());
        // Released only after the handlers are off, as the references keep both nodes alive for
        // the removal.
        level.reset();
        root.reset();
    }

    void onCue(CStringId cue, bool) override { cues.push_back(cue); }

    // The script's command in the message lines' columns, with its answer.
    void recordCommand(const SScriptCommand& command, const SCommandAnswer& answer)
    {
        char line[256];
        // A refusal wins over the done flag and is printed with its reason; otherwise the answer
        // is plain true or false.
        const std::string said =
            answer.refusal ? std::string("refused: ") + answer.refusal : answer.done ? "true" : "false";
        // step() applies commands before it raises the counter, hence the + 1: a command applied
        // while steps is 9 is printed under step 10, like the messages that this step causes.
        // snprintf cuts a command too long for the buffer.
        std::snprintf(line, sizeof line, "%7u %9u %-5s %s %s", steps + 1, (steps + 1) * GLevelRunner::stepMs, "cmd",
                      command.text.c_str(), said.c_str());
        lines.push_back(line);
    }

    // A game message adds one entry here and one line below. The lines also hold script commands
    // and day summaries, so the two lists do not share indices.
    std::vector<SRecordedMessage> messages;
    std::vector<CStringId> cues;
    std::vector<std::string> lines;

private:
    // Holds a plain reference to the recorder, so a watch must be off its node's handler list
    // before the recorder is destroyed; detach() sees to that.
    struct SWatch : public IEventHandler {
        SWatch(GLevelRecorder& into, bool level) : recorder(into), isLevel(level) {}
        bool handleMessage(CEvent* msg) override
        {
            // Lets through only messages with the game category bit, which keeps time and repaint
            // traffic out of the record.
            if (msg && (msg->category & EEC_GAME) != 0)
                recorder.record(msg->getType(), isLevel);
            return false;
        }
        GLevelRecorder& recorder;
        bool isLevel;
    };

    void record(s32 type, bool isLevel)
    {
        messages.push_back(SRecordedMessage{steps, type, isLevel});
        char line[160];
        std::snprintf(line, sizeof line, "%7u %9u %-5s %d %s", steps, steps * GLevelRunner::stepMs,
                      isLevel ? "level" : "up", type, GLevelRunner::messageName(type));
        lines.push_back(line);
        // Only the sighting above the level counts a day, so a day-ended message that passes both
        // watches adds one day, not two. The summary reads the level's fields, so it also needs
        // the recorder to be attached.
        if (type != EGM_DAY_ENDED || isLevel || !level)
            return;
        ++days;
        const GGameLevelScene& l = *level;
        std::snprintf(line, sizeof line,
                      "%7u %9u day   %u money %.2f income %.2f guests %d rating %.2f materials %.2f workers %d/%d",
                      steps, steps * GLevelRunner::stepMs, days, l.money, l.dailyIncome, l.guests, l.rating,
                      l.materials, l.freeWorkers, l.totalWorkers);
        lines.push_back(line);
    }

    const u32& steps;
    u32 days = 0;
    CSharedRef<GGameLevelScene> level;
    CSharedRef<BaseNode> root;
    CSharedRef<SWatch> atLevel;
    CSharedRef<SWatch> above;
};

GLevelRunner::GLevelRunner() : steps(0), loaded(false) {}

// Also runs after a failed load, so each member is tested before use. The order matters: first
// whatever points into the level, then the scene, then the contents, and the device last.
GLevelRunner::~GLevelRunner()
{
    // Comes first because the handlers sit on the level and the root, and so that messages
    // delivered during the teardown below are not recorded.
    if (recorder)
        recorder->detach();
    recorder.reset();
    if (sceneManager) {
        sceneManager->setScene(nullptr);
        // A queued message holds its receiver, the manager here: the queue is
        // delivered, and the level removed with it, so that both can go.
        for (int round = 0; round < 16 && (round == 0 || sceneManager->getQueuedMessageCount() > 0); ++round)
            sceneManager->onTimer(stepMs);
    }
    level.reset();
    if (device) {
        // Receivers are taken off the device before their references go, here and for the content
        // manager below.
        if (renderer)
            device->removeMessageReceiver(renderer.get());
        if (timers)
            device->removeMessageReceiver(timers.get());
    }
    renderer.reset();
    if (root && sceneManager)
        root->removeChild(sceneManager.get());
    // The manager lets go of the batch before the batch is released; the batch in turn was built
    // on the device's driver and has to go before the device.
    if (sceneManager)
        sceneManager->setRenderBatch(nullptr);
    sceneManager.reset();
    discardingBatch.reset();
    root.reset();
    timers.reset();
    catalogue.reset();
    upgrades.reset();
    atlases.clear();
    if (content) {
        if (device)
            device->removeMessageReceiver(content.get());
        // Done after the scene, catalogues and atlases have been released, so this object's own
        // references to loaded content are gone when the cache is emptied.
        content->clearCache();
    }
    content.reset();
    device.reset();
}

// The position in the table is the message's distance from EGM_GAME_MESSAGE, so a new name must go
// in at its message's place, and an unused number needs a filler to keep the later ones aligned.
const char* GLevelRunner::messageName(s32 type)
{
    static const char* const names[] = {
        "LevelCompleted",   "DayEnded",          "BuildingSelected",   "Unused",
        "LevelChanged",     "BuildingConstructed", "BuildingRepaired", "BuildingCleaned",
        "ServiceReceived",  "Building",          "BuildingIncome",     "FeatureEnded",
        "BuildingDestroyed", "OperationDone",    "Request",            "SellBuildingRequest",
        "BrokenBuildingRequest", "DirtyBuildingRequest", "CafeBuildingRequest", "LetterRequest",
        "TutorialMode",     "BuildingsExistQuery", "Rain"};
    // EGM_GAME_MESSAGE + 1 gives index 1, "DayEnded". The table has 23 names, so an index of 23 or
    // more, or a negative one, gives "Unknown".
    const s32 index = type - EGM_GAME_MESSAGE;
    return index >= 0 && index < s32(sizeof names / sizeof names[0]) ? names[index] : "Unknown";
}

const std::vector<SRecordedMessage>& GLevelRunner::getMessages() const
{
    // Stands in until loadLevel() makes the recorder, so callers get a valid reference at any
    // time. With a recorder the reference leads into its live list, which grows as the level runs:
    // iterators into it may not survive the next step.
    static const std::vector<SRecordedMessage> none;
    return recorder ? recorder->messages : none;
}

const std::vector<CStringId>& GLevelRunner::getCues() const
{
    static const std::vector<CStringId> none;
    return recorder ? recorder->cues : none;
}

const std::vector<std::string>& GLevelRunner::getLines() const
{
    static const std::vector<std::string> none;
    return recorder ? recorder->lines : none;
}

// Swapping with an empty vector also gives the memory back, which clear() need not do; this
// matters on long runs. Messages and cues are kept.
void GLevelRunner::forgetLines()
{
    if (recorder)
        std::vector<std::string>().swap(recorder->lines);
}

// Each stage uses what the one before it built, so their order is fixed. The flag is set only at
// the end, so step() does nothing after a failed load.
bool GLevelRunner::load(const SLevelRunOptions& options)
{
    // The device is tested too, because a failed load can leave one behind: such a runner cannot
    // be loaded again, and a new one is needed.
    if (loaded || device)
        return false;
    // Before anything draws a number: the level's requests draw theirs at set-up.
    CRandom::Instance().seed(options.seed);
    // Zero would make step() divide by zero in its remainder, so it counts as drawing on every
    // step.
    renderEvery = options.renderEvery > 0 ? options.renderEvery : 1;
    if (!createMachine(options) || !loadCatalogues() || !loadLevel(options))
        return false;
    // Comes after loadLevel() because the script is loaded against the finished level. An empty
    // file name means a run without commands.
    if (!options.scriptFile.empty() && !script.load(options.scriptFile, *level))
        return false;
    loaded = true;
    return true;
}

// Builds the surroundings a level needs, from the bottom up: node classes, device, content,
// timers, scene manager, atlases, templates. The classes are registered before the first scene
// document is read, since its nodes are made from them.
bool GLevelRunner::createMachine(const SLevelRunOptions& options)
{
    CNodeFactory& factory = CNodeFactory::Instance();
    registerWidgetClasses(factory);
    registerNodeClassRows(factory, GGameApplication::getNodeClassRows());
    registerNodeClassRows(factory, GIntroScene::getNodeClassRows());

    SCreationParameters parameters;
    parameters.driverType = EDDT_NULL;
    parameters.windowSize = core::dimension2d<s32>(static_cast<s32>(GGameApplication::designWidth),
                                                   static_cast<s32>(GGameApplication::designHeight));
    parameters.sdkVersion = CIrrDeviceStub::engineVersion;
    // No sound card and no sound pack: a cue of several sounds would draw from
    // the shared Twister and shift the level's draws.
    SDevicePlatform platform;
    platform.audioDriverType = EDADT_NULL;
    device = CSharedRef<CIrrDeviceLinux>(new CIrrDeviceLinux(parameters, platform));
    device->setFramePeriodMs(stepMs);
    device->setFrameStepMs(stepMs);
    if (!device->getVideoDriver() || !device->getFileSystem())
        return fail("Unable to create the headless device", "");
    device->getFileSystem()->setAssetNamesConfined(true);
    if (!device->getFileSystem()->addFileArchive(options.assetsFolder.c_str(), false, false))
        return false;

    content = CSharedRef<CContentManager>(device->createContentManager());
    device->addMessageReceiver(content.get(), contentPriority);
    // The dictionary is optional: without the file the run goes on, and nothing is logged here.
    if (device->getDictionary() && device->getFileSystem()->existFile(dictionaryPath))
        device->getDictionary()->load(dictionaryPath);

    timers = CSharedRef<CTimersManager>(device->createTimersManager());
    device->addMessageReceiver(timers.get(), timersPriority);
    // Stands above the scene manager, which gives the recorder a place to watch for messages that
    // travel up out of the level.
    root = CSharedRef<BaseNode>(new BaseNode(CContentKey(content.get(), "LevelRunnerRoot")));
    sceneManager = CSharedRef<SceneManager>(device->createSceneManager());
    sceneManager->sortRenderList = true;
    sceneManager->setTimersManager(timers.get());
    root->addChild(sceneManager.get());
    discardingBatch = CSharedRef<IRenderBatch>(new GDiscardingQuadBatch(device->getVideoDriver()));
    sceneManager->setRenderBatch(discardingBatch.get());
    // Every frame is drawn whole here, never in layers.
    sceneManager->setLayeredFrames(false);
    renderer = CSharedRef<IEventHandler>(new GRunnerRenderer(sceneManager.get()));
    device->addMessageReceiver(renderer.get(), renderPriority);

    // The atlases the intro holds for the game's screens: the templates'
    // pictures come from them.
    for (const char* path : atlasPaths)
        if (CSharedRef<IContent> atlas{content->getContentByPath(atlasTextureCollectionContentType, path, true)})
            atlases.push_back(atlas);
    CSharedRef<BaseNode> templates(content->getSceneNode(templatesPath, false));
    TemplateCollectionNode* collection = nodeCast<TemplateCollectionNode>(templates.get());
    // Covers both a document that did not load and one whose top node is of another class.
    if (!collection)
        return fail("Unable to load file", templatesPath);
    sceneManager->setTemplateCollection(collection);
    return true;
}

// Stops at the first file that fails, so a broken buildings file hides a fault in the upgrades
// file until it is mended.
bool GLevelRunner::loadCatalogues()
{
    catalogue = CSharedRef<GBuildingsConfiguration>(new GBuildingsConfiguration);
    upgrades = CSharedRef<GUpgradesConfiguration>(new GUpgradesConfiguration);
    return loadFile(*catalogue, buildingsPath) && loadFile(*upgrades, upgradesPath);
}

// Reads the level's own documents, joins them with the shared scores and the bought upgrades, and
// hands everything to setUp() at the end. The configuration and effects must be complete by then.
bool GLevelRunner::loadLevel(const SLevelRunOptions& options)
{
    const core::stringc folder = core::stringc("levels/") + options.level.c_str() + "/";
    const core::stringc documentPath = folder + "Level.qscn";
    CSharedRef<BaseNode> document(content->getSceneNode(documentPath, false));
    // The level is the document's top node, held by a reference of its own so that it stays when
    // the local one goes. A missing file and a top node of another class both leave it empty.
    level = CSharedRef<GGameLevelScene>::share(nodeCast<GGameLevelScene>(document.get()));
    if (!level)
        return fail("Unable to load the level", documentPath);
    if (const c8* fault = level->getPlacesFault())
        return fail(fault, documentPath);

    CSharedRef<GLevelScores> scores(new GLevelScores);
    if (!loadFile(*scores, scoresPath))
        return false;
    CSharedRef<IXMLReader> reader = openReader(folder + "LevelConfiguration.xml");
    if (!reader)
        return fail("Unable to find configuration for the level", folder);
    CSharedRef<GLevelConfiguration> configuration(new GLevelConfiguration);
    // Its line is the reader's.
    if (!configuration->loadWhole(reader.get(), (folder + "LevelConfiguration.xml").c_str()))
        return false;
    // The key is the word level followed by the configuration's name, so a configuration named 12
    // looks up level12. The three values are copied into the configuration, which is how the level
    // receives them.
    const SLevelScore score = scores->getScore(core::stringc("level") + core::stringc(configuration->name.c_str()));
    configuration->score = score.score;
    configuration->expertScore = score.expertScore;
    configuration->levelTime = score.time;

    // Optional, as in the game: a missing or unreadable one is logged and the
    // level runs without paths; one that does not read stops the run.
    CSharedRef<GLevelPaths> paths(new GLevelPaths);
    const core::stringc pathsPath = folder + "LevelPaths.xml";
    // With no reader the paths object stays empty but is still passed to setUp().
    reader = openConfigurationDocument(device->getFileSystem(), pathsPath.c_str());
    if (reader && !paths->load(reader.get()))
        return fail("Unable to load file", pathsPath);

    core::array<CStringId> bought;
    for (const std::string& name : options.bought) {
        bought.push_back(CStringId(name.c_str()));
        if (!upgrades->findUpgrade(bought.getLast())) {
            // Lets the caller tell a wrong upgrade name from other load failures, which return the
            // same false.
            unknownUpgrade = true;
            return fail("No upgrade of this name to buy", name.c_str());
        }
    }
    CSharedRef<GLevelUpgradeEffects> effects(new GLevelUpgradeEffects);
    const s32 location = mapLocationOf(options.level);
    // The map's own index is preferred; only a level the map does not name falls back on the
    // number. Level number 8 would then count as location 8, because index 7 is skipped.
    effects->collect(upgrades.get(), configuration.get(),
                     location >= 0 ? location : locationOfLevel(configuration->levelNumber), bought);

    recorder = CSharedRef<GLevelRecorder>(new GLevelRecorder(steps));
    // Attached before setUp(), so that messages and cues sent during set-up are recorded too,
    // under step 0.
    recorder->attach(level.get(), root.get());
    if (!level->setUp(catalogue.get(), configuration.get(), effects.get(), paths.get(), sceneManager.get()))
        return fail("Unable to show the level", documentPath);
    return true;
}

// Moves the level on by one stepMs: commands first, then time, then perhaps a drawing. Changing
// this order would change what a script's command meets when it is applied.
void GLevelRunner::step()
{
    if (!loaded)
        return;
    // Commands are matched against the time this step will reach. With steps at 4, those due by 5
    // * stepMs are applied now, before that time passes in the level.
    script.applyDue((steps + 1) * stepMs, *level, [this](const SScriptCommand& command, const SCommandAnswer& answer) {
        if (recorder)
            recorder->recordCommand(command, answer);
    });
    // Raised before the dispatch, so messages sent while time passes carry the number of the step
    // that caused them.
    ++steps;
    CSharedRef<CEventTimeElapsed> elapsed(new CEventTimeElapsed(stepMs));
    device->dispatch(EDM_SELF_THEN_CHILDREN, elapsed.get());
    // With renderEvery at 5, steps 5, 10 and 15 are drawn and the others only pass time.
    if (steps % renderEvery != 0)
        return;
    CSharedRef<CEventRepaint> repaint(new CEventRepaint);
    device->dispatch(EDM_SELF_THEN_CHILDREN, repaint.get());
}

void GLevelRunner::run(u32 ms)
{
    // Whole steps only: the division drops the remainder, so a time of two and a half steps runs
    // two, and one shorter than stepMs runs none.
    for (u32 i = 0; i < ms / stepMs; ++i)
        step();
}

} // namespace quorvane
