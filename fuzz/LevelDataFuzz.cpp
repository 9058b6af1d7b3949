// The readers of a level's data over any bytes: the configuration with its
// properties, objectives and random requests, the paths, the building and
// upgrade catalogues and the level scores. The requests read are started on a
// clock and run a while, so their drawn ranges are used too; the paths are
// picked from a while; the objectives read answer on an empty level; the catalogues' modifiers are applied to the
// configuration and their costs, guests and upgrade effects asked for, the
// effects again after the upgrades were read anew; the bytes are also read
// as a level to play and as a stored progress list.
#include "FuzzSupport.h"
#include "engine/core/CProperties.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/IEventHandler.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/files/XMLFactory.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GLevelProgress.h"
#include "game/model/GLevelScores.h"
#include "game/model/GLevelUpgradeEffects.h"
#include "game/model/GUpgradesConfiguration.h"
#include "game/nodes/GLevelPaths.h"

using namespace corvado;
using namespace quorvane;

namespace {

// Takes every message, as the level does.
class FuzzReceiver : public IEventHandler {
public:
    bool handleMessage(CEvent*) override { return true; }
};

CSharedRef<IXMLReader> readerOver(const uint8_t* data, size_t size, const char* name)
{
    CSharedRef<IReadFile> file = fuzz::inputFile(data, size, name);
    return CSharedRef<IXMLReader>(createXMLReader(file.get()));
}

CSharedRef<GLevelConfiguration> readConfiguration(const uint8_t* data, size_t size)
{
    CSharedRef<IXMLReader> reader = readerOver(data, size, "LevelConfiguration.xml");
    CSharedRef<GLevelConfiguration> configuration(new GLevelConfiguration());
    configuration->load(reader.get());
    configuration->getRatingThreshold(7);

    CSharedRef<FuzzReceiver> receiver(new FuzzReceiver());
    CSharedRef<CTimersManager> timers(new CTimersManager());
    configuration->randomEvents.start(receiver.get(), timers.get());
    // A minute in two catch-up steps: 120 ticks a request.
    timers->update(30000);
    timers->update(30000);
    configuration->randomEvents.stop();
    return configuration;
}

// The start's stricter read, and the bytes as a stored progress list read
// field by field and written back.
void readAsLevelToPlayAndAsProgress(const uint8_t* data, size_t size)
{
    CSharedRef<GLevelConfiguration> whole(new GLevelConfiguration());
    whole->loadWhole(readerOver(data, size, "LevelConfiguration.xml").get(), "LevelConfiguration.xml");
    CSharedRef<CProperties> profile(new CProperties());
    profile->setString(kScoresKey, core::stringc(reinterpret_cast<const c8*>(data), static_cast<u32>(size)));
    const core::array<s32> scores = readProgressList(*profile, kScoresKey, 4);
    writeProgressList(*profile, kScoresKey, scores);
    readProgressList(*profile, kScoresKey);
}

void askObjectives(GLevelConfiguration& configuration)
{
    CSharedRef<GGameLevelScene> level(new GGameLevelScene(CContentKey(), nullptr, nullptr));
    configuration.objectives.reset();
    for (u32 i = 0; i < configuration.objectives.getCount(); ++i) {
        GObjective* objective = configuration.objectives.getObjective(i);
        objective->getInfoText(true);
        objective->getInfoText(false);
        objective->getCompletionHint();
        objective->isComplete(*level);
        objective->fillPanelLine(*level);
    }
}

void readPaths(const uint8_t* data, size_t size)
{
    CSharedRef<IXMLReader> reader = readerOver(data, size, "LevelPaths.xml");
    CSharedRef<GLevelPaths> paths(new GLevelPaths());
    paths->load(reader.get());
    for (int i = 0; i < 8; ++i) {
        const GLevelPath* path = paths->getRandomPedestrianPath();
        if (path)
            paths->getRandomPath(path->id);
    }
    paths->getRandomPath(CStringId("NeutralCar"));
}

void askBuildingType(const GBuildingType& type, const GLevelConfiguration* configuration,
                     const GLevelUpgradeEffects& effects)
{
    type.getBuildMaterialsCost(configuration);
    type.getBuildWorkersCost(configuration);
    type.getRepairMaterialsCost(configuration);
    type.getRepairWorkersCost(configuration);
    type.getDestroyWorkersCost(configuration);
    type.getGuestsCount(configuration);
    effects.isBuildingAllowed(type.name);
    for (u32 i = 0; i <= type.activeFeatures.size(); ++i)
        effects.isFeatureAllowed(type.name, i);
}

void readCatalogues(const uint8_t* data, size_t size, GLevelConfiguration& configuration)
{
    CSharedRef<GBuildingsConfiguration> buildings(new GBuildingsConfiguration());
    buildings->load(readerOver(data, size, "BuildingsConfiguration.xml").get());
    CSharedRef<GUpgradesConfiguration> upgrades(new GUpgradesConfiguration());
    upgrades->load(readerOver(data, size, "UpgradesConfiguration.xml").get());

    // Every upgrade bought, and a name the catalogue lacks.
    core::array<CStringId> bought;
    for (const auto& entry : upgrades->getUpgrades())
        bought.push_back(entry.first);
    bought.push_back(CStringId("FuzzMissingUpgrade"));
    // A configuration read from these bytes seldom lists buildings for build,
    // so the effects are also gathered without it.
    CSharedRef<GLevelUpgradeEffects> effects(new GLevelUpgradeEffects());
    effects->collect(upgrades.get(), &configuration, configuration.levelNumber, bought);
    effects->collect(upgrades.get(), nullptr, configuration.levelNumber, bought);

    // The recalculation's order: the upgrades, then each type and its features.
    configuration.modifierValues.reset();
    effects->apply(configuration);
    for (const auto& entry : buildings->getTypes()) {
        const GBuildingType& type = *entry.second;
        if (type.levelModifiers)
            type.levelModifiers->apply(configuration);
        for (u32 i = 0; i < type.activeFeatures.size(); ++i)
            if (type.activeFeatures[i].levelModifiers)
                type.activeFeatures[i].levelModifiers->apply(configuration);
    }
    for (const auto& entry : buildings->getTypes()) {
        askBuildingType(*entry.second, &configuration, *effects);
        askBuildingType(*entry.second, nullptr, *effects);
    }

    // The developer reload, while the effects still hold the old lists.
    upgrades->load(readerOver(data, size, "UpgradesConfiguration.xml").get());
    effects->apply(configuration);
}

void readScores(const uint8_t* data, size_t size)
{
    CSharedRef<GLevelScores> scores(new GLevelScores());
    scores->load(readerOver(data, size, "LevelScores.xml").get());
    SLevelScore score;
    scores->findScore("level1", score);
    scores->getScore("FuzzMissingLevel");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (fuzz::silenceLog(), true);
    (void)quiet;
    CSharedRef<GLevelConfiguration> configuration = readConfiguration(data, size);
    askObjectives(*configuration);
    readPaths(data, size);
    readCatalogues(data, size, *configuration);
    readScores(data, size);
    readAsLevelToPlayAndAsProgress(data, size);
    return 0;
}
