#include "tools/levelsim/GLevelScript.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventNode.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GGameMessages.h"
#include "game/model/GPlayMenuRules.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quorvane {

using namespace corvado;

namespace {

// How a command's arguments read.
enum EArguments { EA_PLACE, EA_PLACE_TYPE, EA_PLACE_NUMBER, EA_NUMBER, EA_CLICKED, EA_SWITCH, EA_RANGE };

struct SVerb {
    const char* name;
    EArguments arguments;
};

const SVerb scriptVerbs[] = {
    {"build", EA_PLACE_TYPE}, {"upgrade", EA_PLACE},     {"destroy", EA_PLACE},    {"repair", EA_PLACE},
    {"clean", EA_PLACE},      {"restore", EA_PLACE},     {"serve", EA_PLACE},      {"feature", EA_PLACE_NUMBER},
    {"sell", EA_PLACE},       {"buy", EA_PLACE},         {"forsale", EA_PLACE},    {"decline", EA_PLACE},
    {"materials", EA_NUMBER}, {"workers", EA_NUMBER},    {"click", EA_CLICKED},    {"cancel", EA_PLACE},
    {"tutorial", EA_SWITCH},  {"rain", EA_RANGE},        {"condition", EA_PLACE_NUMBER},
};

bool readScriptNumber(const std::string& word, u32& out)
{
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 9)
        return false;
    out = static_cast<u32>(std::strtoul(word.c_str(), nullptr, 10));
    return true;
}

s32 placeIndex(const GGameLevelScene& level, const std::string& name)
{
    for (u32 i = 0; i < level.getBuildingCount(); ++i)
        if (level.getBuilding(i)->getName().getString() == name.c_str())
            return static_cast<s32>(i);
    return -1;
}

// Fills the command from its words; false when they do not read.
bool resolve(SScriptCommand& command, const std::vector<std::string>& args, const GGameLevelScene& level)
{
    const SVerb* verb = nullptr;
    for (const SVerb& known : scriptVerbs)
        if (command.verb == known.name)
            verb = &known;
    if (!verb)
        return false;
    const size_t wanted = verb->arguments == EA_PLACE_TYPE || verb->arguments == EA_PLACE_NUMBER ||
                                  verb->arguments == EA_RANGE
                              ? 2
                              : 1;
    if (args.size() != wanted)
        return false;
    switch (verb->arguments) {
    case EA_NUMBER: {
        const GLevelConfiguration* configuration = level.getLevelConfiguration();
        const size_t offers = !configuration ? 0
                              : command.verb == "materials" ? configuration->materialsOffers.size()
                                                            : configuration->workersOffers.size();
        return readScriptNumber(args[0], command.first) && command.first < offers;
    }
    case EA_SWITCH:
        command.first = args[0] == "on";
        return args[0] == "on" || args[0] == "off";
    case EA_RANGE:
        return readScriptNumber(args[0], command.first) && readScriptNumber(args[1], command.second) &&
               command.first <= command.second;
    case EA_CLICKED:
        if (args[0] == "level")
            return true;
        break;
    default:
        break;
    }
    command.building = placeIndex(level, args[0]);
    if (command.building < 0)
        return false;
    if (verb->arguments == EA_PLACE_TYPE) {
        const GBuildingsConfiguration* catalogue = level.getBuildingsConfiguration();
        command.type = catalogue ? catalogue->findType(CStringId(args[1].c_str())) : nullptr;
        return command.type != nullptr;
    }
    if (verb->arguments == EA_PLACE_NUMBER)
        return readScriptNumber(args[1], command.first);
    return true;
}

bool scriptFailure(const char* text, const std::string& hint)
{
    CEngineLog::Instance().log(text, hint.c_str(), ELS_ERROR);
    return false;
}

} // namespace

bool GLevelScript::load(const std::string& path, const GGameLevelScene& level)
{
    commands.clear();
    next = 0;
    std::ifstream file(path);
    if (!file)
        return scriptFailure("Unable to open the script", path);
    std::string text;
    for (u32 number = 1; std::getline(file, text); ++number) {
        const size_t comment = text.find('#');
        if (comment != std::string::npos)
            text.erase(comment);
        std::istringstream words(text);
        std::vector<std::string> all;
        for (std::string word; words >> word;)
            all.push_back(word);
        if (all.empty())
            continue;
        SScriptCommand command;
        command.line = number;
        for (size_t i = 1; i < all.size(); ++i)
            command.text += (i > 1 ? " " : "") + all[i];
        if (all.size() >= 2)
            command.verb = all[1];
        if (all.size() < 2 || !readScriptNumber(all[0], command.ms) ||
            !resolve(command, std::vector<std::string>(all.begin() + 2, all.end()), level)) {
            commands.clear();
            return scriptFailure("Unable to read the script line", path + ":" + std::to_string(number) + ": " + text);
        }
        commands.push_back(command);
    }
    std::stable_sort(commands.begin(), commands.end(),
                     [](const SScriptCommand& a, const SScriptCommand& b) { return a.ms < b.ms; });
    return true;
}

void GLevelScript::applyDue(u32 ms, GGameLevelScene& level,
                            const std::function<void(const SScriptCommand&, const SCommandAnswer&)>& report)
{
    while (next < commands.size() && commands[next].ms <= ms) {
        const SScriptCommand& command = commands[next++];
        report(command, apply(command, level));
    }
}

bool GLevelScript::isPlayerVerb(const std::string& verb)
{
    return verb != "tutorial" && verb != "rain" && verb != "condition";
}

namespace {

// The commands on one building: the menu's rule that offers it and the
// level's command it runs (none: the script runs it itself).
struct SBuildingCommand {
    const char* verb;
    EMenuRefusal (*refusal)(const GGameLevelScene&, const GBuildingNode*);
    bool (GGameLevelScene::*command)(GBuildingNode*);
};

const SBuildingCommand buildingCommands[] = {
    {"upgrade", upgradeRefusal, &GGameLevelScene::upgradeBuilding},
    {"destroy", destroyRefusal, &GGameLevelScene::destroyBuilding},
    {"repair", repairRefusal, &GGameLevelScene::repairBuilding},
    {"clean", cleanRefusal, &GGameLevelScene::cleanBuilding},
    {"restore", restoreRefusal, &GGameLevelScene::restoreBuilding},
    {"serve", serveRefusal, &GGameLevelScene::serveRequest},
    {"sell", offerAnswerRefusal, &GGameLevelScene::sellBuilding},
    {"buy", buyRefusal, &GGameLevelScene::buyBuilding},
    {"decline", offerAnswerRefusal, nullptr},
    {"forsale", sellToggleRefusal, nullptr},
    {"cancel", abortRefusal, nullptr},
};

const SBuildingCommand* buildingCommand(const std::string& verb)
{
    for (const SBuildingCommand& known : buildingCommands)
        if (verb == known.verb)
            return &known;
    return nullptr;
}

// Why the play screen would not let the player give the command; EMR_NONE
// when it would.
EMenuRefusal menuRefusal(const SScriptCommand& command, const GGameLevelScene& level, const GBuildingNode* building)
{
    const std::string& verb = command.verb;
    const GLevelConfiguration* configuration = level.getLevelConfiguration();
    if (const SBuildingCommand* known = buildingCommand(verb))
        return known->refusal(level, building);
    if (verb == "build")
        return buildRefusal(level, building, command.type);
    if (verb == "feature")
        return featureRefusal(level, building, command.first);
    if (verb == "materials")
        return purchaseRefusal(level, true, configuration->materialsOffers[command.first].get());
    if (verb == "workers")
        return purchaseRefusal(level, false, configuration->workersOffers[command.first].get());
    return EMR_NONE;
}

bool run(const SScriptCommand& command, GGameLevelScene& level, GBuildingNode* building)
{
    const std::string& verb = command.verb;
    GLevelConfiguration* configuration = level.getLevelConfiguration();
    const SBuildingCommand* known = buildingCommand(verb);
    if (known && known->command)
        return (level.*(known->command))(building);
    if (verb == "build")
        return level.build(building, command.type);
    if (verb == "feature")
        return level.startFeature(building, command.first);
    if (verb == "materials")
        return level.orderMaterials(configuration->materialsOffers[command.first].get());
    if (verb == "workers")
        return level.hireWorkers(configuration->workersOffers[command.first].get());
    if (verb == "decline") {
        building->resetBuyRequestTimer();
        return true;
    }
    if (verb == "forsale") {
        // The sell toggle of the building menu or of the empty-place tab.
        building->setForSale(!building->isForSale());
        level.recalculate();
        building->announceSelection();
        return true;
    }
    if (verb == "click") {
        const CSharedRef<CEventControlClickedNotify> clicked(
            new CEventControlClickedNotify(building ? static_cast<ControlNode*>(building) : &level));
        return level.handleMessage(clicked.get());
    }
    if (verb == "cancel") {
        // The abort button: the operation ends and the level recalculates.
        building->finishOperation();
        level.recalculate();
        return true;
    }
    if (verb == "tutorial") {
        const CSharedRef<GTutorialModeMessage> mode(new GTutorialModeMessage(command.first != 0));
        return level.handleMessage(mode.get());
    }
    if (verb == "rain") {
        const CSharedRef<GRainMessage> rain(
            new GRainMessage(static_cast<s32>(command.first), static_cast<s32>(command.second)));
        return level.handleMessage(rain.get());
    }
    if (verb == "condition") {
        building->setCondition(static_cast<s32>(command.first));
        return true;
    }
    return false;
}

} // namespace

SCommandAnswer GLevelScript::apply(const SScriptCommand& command, GGameLevelScene& level)
{
    GBuildingNode* building = command.building >= 0 ? level.getBuilding(static_cast<u32>(command.building)) : nullptr;
    SCommandAnswer answer;
    const EMenuRefusal refusal = menuRefusal(command, level, building);
    if (refusal != EMR_NONE) {
        answer.refusal = menuRefusalText(refusal);
        return answer;
    }
    answer.done = run(command, level, building);
    return answer;
}

} // namespace quorvane
