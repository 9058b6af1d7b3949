/*
 * Runs the shared loading in small pieces from the scene's timer, so that the progress bar can be
 * redrawn between two pieces. Each due tick takes the next row of the step table, calls it and
 * raises the target by its weight, while the shown value follows at a fixed rate and sets the
 * bar's width. The steps reach the managers and configurations through IGameServices and pass over
 * what is absent, so a missing atlas or sound pack does not stop the sequence. The table's order
 * matters, since the node classes have to be registered before documents that use them are loaded.
 * When the table is used up and the bar has caught up, the main menu is opened once, or the
 * start-up is ended with a logged error.
 */
#include "game/app/GIntroScene.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventNode.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/AtlasTextureCollection.h"
#include "engine/platform/particles/ParticleCollection.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "engine/platform/sound/CSoundPack.h"
#include "game/minigames/GMiniGameAuctionScene.h"
#include "game/minigames/GMiniGameHidden2Scene.h"
#include "game/minigames/GMiniGameHiddenScene.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GComicsConfiguration.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GLevelScores.h"
#include "game/model/GResultsStore.h"
#include "game/model/GUpgradesConfiguration.h"
#include "game/model/GXmlReading.h"
#include "game/model/OnceSpawnerNode.h"
#include "game/nodes/GBaloonNode.h"
#include "game/nodes/GBirdNode.h"
#include "game/nodes/GCarNode.h"
#include "game/nodes/GCircularBirdNode.h"
#include "game/nodes/GEllipseSectorNode.h"
#include "game/nodes/GFireworkNode.h"
#include "game/nodes/GHOHintParticlesNode.h"
#include "game/nodes/GLakeWaveNode.h"
#include "game/nodes/GPathMovableNode.h"
#include "game/nodes/GPedestrianNode.h"
#include "game/nodes/GPicEffectNode.h"
#include "game/nodes/GRectangleNode.h"
#include "game/nodes/GSelectGridNode.h"
#include "game/nodes/GShieldEffectNode.h"
#include "game/nodes/GSpiralMovableNode.h"
#include "game/nodes/GTextTrailNode.h"
#include "game/nodes/GWeatherParticlesNode.h"
#include "game/play/GGamePlayScene.h"
#include "game/screens/GAchievementUnlockedScene.h"
#include "game/screens/GAchievementsScene.h"
#include "game/screens/GComicsScene.h"
#include "game/screens/GCreditsScene.h"
#include "game/screens/GInGameMenuScene.h"
#include "game/screens/GLevelCompletedScene.h"
#include "game/screens/GLevelObjectivesScene.h"
#include "game/screens/GLoadingLevelScene.h"
#include "game/screens/GMainMenuBikeNode.h"
#include "game/screens/GMainMenuCarNode.h"
#include "game/screens/GMainMenuCloudNode.h"
#include "game/screens/GMainMenuPedestrianNode.h"
#include "game/screens/GMainMenuScene.h"
#include "game/screens/GMapLocationButton.h"
#include "game/screens/GMapScene.h"
#include "game/screens/GMiniCompletedScene.h"
#include "game/screens/GOptionsScene.h"
#include "game/screens/GSelectPlayerScene.h"
#include "game/screens/GShopButton.h"
#include "game/screens/GShopScene.h"
#include "game/screens/IGameServices.h"

namespace quorvane {

using namespace corvado;

namespace {

// A screen the start-up needs did not load: said once, and the start ends.
void endStartUp(const char* text, const char* path)
{
    CEngineLog::Instance().log(text, path, ELS_ERROR);
    // The application's abandonStartup closes the device, which makes its run give false. Without
    // services the failure is only logged.
    if (IGameServices* services = IGameServices::getInstance())
        services->abandonStartup();
}

} // namespace

// Only the ratio of a weight to the sum counts: the weights add up to 160, so the first step is
// worth 10/160 of the bar. The array's size is fixed by stepCount, so a row removed without
// lowering stepCount still compiles and leaves a null method pointer at the end, which onTimer
// would call. Registration stays first, because the later steps load node documents.
const GIntroScene::SLoadingStep GIntroScene::loadingSteps[GIntroScene::stepCount] = {
    {&GIntroScene::registerNodeClasses, 10.f},   {&GIntroScene::loadSounds, 20.f},
    {&GIntroScene::loadBuildingsAtlas, 10.f},    {&GIntroScene::loadEnvironmentAtlases, 10.f},
    {&GIntroScene::loadMiniGameAtlases, 10.f},   {&GIntroScene::loadMainMenuAtlas, 10.f},
    {&GIntroScene::loadGameMenuAtlas, 10.f},     {&GIntroScene::loadMenuAtlases, 10.f},
    {&GIntroScene::loadScreenCollections, 30.f}, {&GIntroScene::loadLevelCollections, 30.f},
    {&GIntroScene::loadConfigurations, 5.f},     {&GIntroScene::loadComicsConfiguration, 5.f},
};

// The table is built on the first call and kept for the life of the program, so the returned
// reference stays valid.
const std::vector<GNodeClassRow>& GIntroScene::getNodeClassRows()
{
    // Each game class adds its row here as it joins the game, in registration
    // order (nodeClassRow<GMainMenuScene>(), ...), and its expected row to
    // the intro's class-row test.
    static const std::vector<GNodeClassRow> rows = {
        nodeClassRow<GComicsScene>(),          nodeClassRow<GLoadingLevelScene>(),
        nodeClassRow<GGamePlayScene>(),
        nodeClassRow<GLevelObjectivesScene>(), nodeClassRow<GEllipseSectorNode>(),
        nodeClassRow<GRectangleNode>(),        nodeClassRow<GLevelCompletedScene>(),
        nodeClassRow<GMiniCompletedScene>(),
        nodeClassRow<GMiniGameHiddenScene>(),
        nodeClassRow<GMiniGameHidden2Scene>(),
        nodeClassRow<GMiniGameAuctionScene>(),
        nodeClassRow<GBuildingNode>(),
        nodeClassRow<GGameLevelScene>(),
        nodeClassRow<GPathMovableNode>(),
        nodeClassRow<GSpiralMovableNode>(),
        nodeClassRow<GBaloonNode>(),
        nodeClassRow<GPicEffectNode>(),
        nodeClassRow<GShieldStarNode>(),
        nodeClassRow<GShieldEffectNode>(),
        nodeClassRow<GLakeWaveNode>(),
        nodeClassRow<GBirdNode>(),
        nodeClassRow<GCircularBirdNode>(),
        nodeClassRow<GCarNode>(),
        nodeClassRow<GPedestrianNode>(),
        nodeClassRow<GTextTrailNode>(),
        nodeClassRow<GFireworkNode>(),
        nodeClassRow<OnceSpawnerNode>(),
        nodeClassRow<GHOHintParticlesNode>(),
        nodeClassRow<GWeatherParticlesNode>(),
        nodeClassRow<GSelectGridNode>(),
        nodeClassRow<GMainMenuScene>(),
        nodeClassRow<GMainMenuPedestrianNode>(),
        nodeClassRow<GMainMenuCarNode>(),
        nodeClassRow<GMainMenuBikeNode>(),
        nodeClassRow<GMainMenuCloudNode>(),
        nodeClassRow<GSelectPlayerScene>(),
        nodeClassRow<GSelectPlayerInputNameScene>(),
        nodeClassRow<GShopButton>(),
        nodeClassRow<GShopScene>(),
        nodeClassRow<GMapLocationButton>(),
        nodeClassRow<GMapScene>(),
        nodeClassRow<GAchievementUnlockedScene>(),
        nodeClassRow<GAchievementsScene>(),
        nodeClassRow<GHelpScene>(),
        nodeClassRow<GCreditsScene>(),
        nodeClassRow<GInGameMenuScene>(),
        nodeClassRow<GOptionsScene>(),
    };
    return rows;
}

// With totalWeight at 0 until onLoaded has summed the table, updateProgressBar returns early and
// cannot divide by zero.
GIntroScene::GIntroScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), shownProgress(0.f), targetProgress(0.f), totalWeight(0.f), stepIndex(0),
      stepAccumulatorMs(0), menuRequested(false)
{
}

GIntroScene::~GIntroScene() = default;

void GIntroScene::onLoaded()
{
    GBaseSceneNode::onLoaded();
    // Either node may stay null when the document lacks it. The steps and the progress count go on
    // then, and only the drawing of the bar is left out.
    const BaseNode* scene = findChild(CStringId("Scene"), 1);
    progressBg = CSharedRef<BaseNode>::share(scene ? scene->findChild(CStringId("ProgressBg"), 1) : nullptr);
    progressBar = CSharedRef<BaseNode>::share(scene ? scene->findChild(CStringId("Progress"), 1) : nullptr);
    // Cleared before the sum, so that a second call gives 160 again and not 320.
    totalWeight = 0.f;
    for (const SLoadingStep& step : loadingSteps)
        totalWeight += step.weight;
}

bool GIntroScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    GBaseSceneNode::onTransitionStart(msg);
    return msg->to == this;
}

bool GIntroScene::onTransitionEnd(CEventSceneTransitionEnd* msg)
{
    GBaseSceneNode::onTransitionEnd(msg);
    if (msg->to != this)
        return false;
    // Time gathered before the entry does not count, so the next step waits for a full interval.
    // stepIndex is kept, so steps already run are not repeated.
    stepAccumulatorMs = 0;
    return true;
}

// One call runs at most one step and then moves the bar, so a step's weight already draws the bar
// on in the tick that ran it. The menu is also asked for only on a tick where the interval has
// passed, which can be a little after the bar is full.
bool GIntroScene::onTimer(u32 periodMs)
{
    GBaseSceneNode::onTimer(periodMs);
    stepAccumulatorMs += periodMs;
    // The comparison is strict: with ticks of 30 ms the sum is 30, which is too little, then 60,
    // which runs a step.
    if (stepAccumulatorMs > stepIntervalMs) {
        // The surplus is dropped, not carried over. After one long tick of 200 ms a single step
        // runs and the count starts again from 0, so a slow load is not followed by a burst of
        // steps.
        stepAccumulatorMs = 0;
        if (stepIndex < stepCount) {
            const SLoadingStep& step = loadingSteps[stepIndex];
            (this->*step.run)();
            targetProgress += step.weight;
            // Comparing the floats for equality works because updateProgressBar sets the shown
            // value to the target itself once it would pass it.
            ++stepIndex;
        } else if (shownProgress == targetProgress && !menuRequested) {
            // Opened or not, the intro's work ends here: a menu that did not
            // load is not asked for again.
            menuRequested = true;
            // The ticks end here, before any screen is loaded, and the return below leaves out the
            // bar, which is already full.
            setManager(nullptr);
            // Checked before the menu is opened, so that a failure here ends the start-up without
            // the menu having been shown.
            if (!playerScreensLoad())
                endStartUp("The player screens did not load; the start-up ends", GSelectPlayerScene::documentPath);
            else if (!openScreen<GMainMenuScene>(mainMenuPath, false, SceneManager::stateNavFrom(),
                                                 SceneManager::stateNavTo()))
                endStartUp("The main menu did not load; the start-up ends", mainMenuPath);
            return true;
        }
    }
    updateProgressBar();
    return true;
}

// A trial load: both screens are loaded, their needed nodes are looked at, and the references are
// dropped on return. Nothing is opened here.
bool GIntroScene::playerScreensLoad() const
{
    if (CProfileManager::Instance().activeProfile)
        return true;
    const CSharedRef<GSelectPlayerScene> list = loadScreen<GSelectPlayerScene>(GSelectPlayerScene::documentPath);
    const CSharedRef<GSelectPlayerInputNameScene> entry =
        loadScreen<GSelectPlayerInputNameScene>(GSelectPlayerScene::inputNamePath);
    // A document that loads is not enough. The list needs its players, OK and new player controls,
    // and the name entry needs its edit field and OK button.
    return list && list->playersList && list->okButton && list->newPlayerButton && entry && entry->nameEdit &&
           entry->okButton;
}

void GIntroScene::updateProgressBar()
{
    // The first test also guards the division below. The second is the resting state, when the bar
    // has reached the steps run so far.
    if (totalWeight == 0.f || shownProgress == targetProgress)
        return;
    // With a sum of 160 this adds 3.2 a tick. After the first step the target is 10, so the bar
    // would show 3.2, 6.4 and 9.6, and then stop at 10 and not 12.8 if no other step had run.
    shownProgress += totalWeight / barTicks;
    if (shownProgress > targetProgress)
        shownProgress = targetProgress;
    // The shown value has moved by now even without the nodes, so a scene lacking its bar still
    // reaches the menu.
    if (!progressBg || !progressBar)
        return;
    // The width is taken afresh from the background each time, not from the bar's last width, so
    // no error builds up. At 80 of 160 the bar is half as wide as the background.
    core::vector3df size = progressBg->getBounds();
    size.X *= shownProgress / totalWeight;
    progressBar->setBounds(size);
    progressBar->updateAbsoluteTransform();
}

// ---- Steps ------------------------------------------------------------------

void GIntroScene::registerNodeClasses()
{
    registerNodeClassRows(CNodeFactory::Instance(), getNodeClassRows());
}

void GIntroScene::loadSounds()
{
    CSharedRef<IContent> pack = fetch(soundPackContentType, "sounds/SoundPack.xml");
    // The static_cast below checks nothing, so the content's type has to be confirmed first.
    if (!pack || pack->getContentType() != soundPackContentType)
        return;
    CSoundManager* sounds = findSoundManager();
    if (sounds)
        static_cast<CSoundPack*>(pack.get())->registerCues(sounds);
}

void GIntroScene::loadBuildingsAtlas()
{
    // Atlases that do not load are skipped, and the step still adds its full weight to the bar.
    holdAtlases({"atlases/Buildings.xml"});
}

void GIntroScene::loadEnvironmentAtlases()
{
    holdAtlases({"atlases/Env1.xml", "atlases/Env2.xml"});
}

void GIntroScene::loadMiniGameAtlases()
{
    holdAtlases({"atlases/Minigame1.xml", "atlases/Minigame2.xml", "atlases/Minigame3.xml", "atlases/Minigame4.xml"});
}

void GIntroScene::loadMainMenuAtlas()
{
    holdAtlases({"atlases/MainMenu.xml"});
}

void GIntroScene::loadGameMenuAtlas()
{
    holdAtlases({"atlases/GameMenu.xml"});
}

void GIntroScene::loadMenuAtlases()
{
    holdAtlases({"atlases/ObjMenu.xml", "atlases/ShopMenu.xml", "atlases/MapMenu.xml"});
}

void GIntroScene::loadScreenCollections()
{
    if (CSharedRef<IContent> particles = fetch(particleCollectionContentType, "scenes/ParticleCollection.xml"))
        heldParticleCollections.push_back(particles);
    CSharedRef<TemplateCollectionNode> templates = fetchTemplates("scenes/TemplateCollection.qscn");
    // These templates go to the manager of this scene, while those of the next step go to the
    // level manager.
    if (templates && getSceneManager())
        getSceneManager()->setTemplateCollection(templates.get());
}

void GIntroScene::loadLevelCollections()
{
    if (CSharedRef<IContent> particles =
            fetch(particleCollectionContentType, "levels/common/ParticleCollection.xml"))
        heldParticleCollections.push_back(particles);
    CSharedRef<TemplateCollectionNode> templates = fetchTemplates("levels/common/TemplateCollection.qscn");
    // Without the collection there is nothing to add the fireworks to, so they are not loaded
    // either.
    if (!templates)
        return;
    IGameServices* services = IGameServices::getInstance();
    if (SceneManager* level = services ? services->getLevelSceneManager() : nullptr)
        level->setTemplateCollection(templates.get());
    static const char* const fireworks[] = {
        "levels/common/Fireworks/1/f.qscn",
        "levels/common/Fireworks/2/f.qscn",
        "levels/common/Fireworks/3/f.qscn",
        "levels/common/Fireworks/4/f.qscn",
    };
    CContentManager* content = findContentManager();
    if (!content)
        return;
    // The fireworks join the collection already given to the level manager, as it is the same
    // object. One that does not load is left out and the others are still added.
    for (const char* path : fireworks) {
        CSharedRef<BaseNode> firework(content->getSceneNode(path, true));
        if (firework)
            templates->addTemplate(firework.get());
    }
}

void GIntroScene::loadConfigurations()
{
    IGameServices* services = IGameServices::getInstance();
    if (!services)
        return;
    IFileSystem* files = findFileSystem();
    loadDocument(files, services->getBuildingsConfiguration(), GBuildingsConfiguration::documentPath);
    loadDocument(files, services->getUpgradesConfiguration(), GUpgradesConfiguration::documentPath);
    loadDocument(files, services->getLevelScores(), GLevelScores::documentPath);
}

void GIntroScene::loadComicsConfiguration()
{
    IGameServices* services = IGameServices::getInstance();
    if (!services)
        return;
    loadDocument(findFileSystem(), services->getComicsConfiguration(), GComicsConfiguration::documentPath);
    // The results are loaded at the end of the last step, after the buildings, upgrades, level
    // scores and comics documents have been read.
    if (GResultsStore* results = services->getResultsStore())
        results->load();
}

// ---- Helpers -----------------------------------------------------------------

CContentManager* GIntroScene::findContentManager() const
{
    // The application's manager comes first. The one found from this scene's own content key
    // serves when there are no services or they have none.
    if (IGameServices* services = IGameServices::getInstance()) {
        if (CContentManager* content = services->getContentManager())
            return content;
    }
    return CContentManager::fromKey(getContentKey());
}

CSharedRef<IContent> GIntroScene::fetch(u32 type, const char* path) const
{
    CContentManager* content = findContentManager();
    // The reference that comes with the content is taken over here, not added to, so the caller's
    // copy is the one that releases it.
    return CSharedRef<IContent>(content ? content->getContentByPath(type, path, true) : nullptr);
}

void GIntroScene::holdAtlases(std::initializer_list<const char*> paths)
{
    for (const char* path : paths) {
        if (CSharedRef<IContent> atlas = fetch(atlasTextureCollectionContentType, path))
            heldAtlases.push_back(atlas);
    }
}

CSharedRef<TemplateCollectionNode> GIntroScene::fetchTemplates(const char* path) const
{
    CContentManager* content = findContentManager();
    CSharedRef<BaseNode> root(content ? content->getSceneNode(path, true) : nullptr);
    // share adds a reference for the result before root gives up its own at the end of the
    // function. When the cast fails, root holds the only one taken here and drops it.
    return CSharedRef<TemplateCollectionNode>::share(nodeCast<TemplateCollectionNode>(root.get()));
}

IFileSystem* GIntroScene::findFileSystem() const
{
    IGameServices* services = IGameServices::getInstance();
    if (IFileSystem* files = services ? services->getFileSystem() : nullptr)
        return files;
    CContentManager* content = findContentManager();
    return content ? content->getFileSystem() : nullptr;
}

} // namespace quorvane
