/*
 * Turns a text script into commands checked against a level and applies them when their time
 * comes. Loading walks the whole file through the same line reader that the run uses later, so a
 * line is held to the same rules both times and its resolved command is dropped after the check. A
 * script whose times do not go back is then read forward with one command held ahead, while
 * another is run from a list of file offsets sorted by time. Each command that falls due is first
 * put to the menu's rule and reaches the level only when that rule has no objection. A line that
 * fails to read during the run sets a flag that stops all later commands.
 */
#include "tools/levelsim/GLevelScript.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventNode.h"
#include "engine/platform/os/OsFiles.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GGameMessages.h"
#include "game/model/GPlayMenuRules.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace quorvane {

using namespace corvado;

namespace {

// How a command's arguments read.
enum EArguments { EA_PLACE, EA_PLACE_TYPE, EA_PLACE_NUMBER, EA_NUMBER, EA_CLICKED, EA_SWITCH, EA_RANGE, EA_NONE };

// The shape of the arguments decides how many words resolve demands and how it reads them.
struct SVerb {
    const char* name;
    EArguments arguments;
};

// A verb has to stand here for its line to load. The table says nothing of what the verb does:
// that takes an entry in buildingCommands, a branch in run, or, as for collect, a branch in apply.
const SVerb scriptVerbs[] = {
    {"build", EA_PLACE_TYPE}, {"upgrade", EA_PLACE},     {"destroy", EA_PLACE},    {"repair", EA_PLACE},
    {"clean", EA_PLACE},      {"restore", EA_PLACE},     {"serve", EA_PLACE},      {"feature", EA_PLACE_NUMBER},
    {"sell", EA_PLACE},       {"buy", EA_PLACE},         {"forsale", EA_PLACE},    {"decline", EA_PLACE},
    {"materials", EA_NUMBER}, {"workers", EA_NUMBER},    {"click", EA_CLICKED},    {"cancel", EA_PLACE},
    {"tutorial", EA_SWITCH},  {"rain", EA_RANGE},        {"condition", EA_PLACE_NUMBER}, {"collect", EA_NONE},
};

bool readScriptNumber(const std::string& word, u32& out)
{
    // The digit test turns away signs, which strtoul would accept. Nine digits give at most
    // 999999999, which fits both u32 and s32, so neither the conversion nor the later casts to s32
    // can overflow. Leading zeros count towards the nine.
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 9)
        return false;
    out = static_cast<u32>(std::strtoul(word.c_str(), nullptr, 10));
    return true;
}

s32 placeIndex(const GGameLevelScene& level, const std::string& name)
{
    // The first building of that name wins, so a second one with the same name cannot be reached
    // from a script.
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
    // The count must match exactly, because the branches below index args[0] and args[1] without
    // checking again. "build P Type" wants 2, "upgrade P" wants 1 and "collect" wants 0.
    const size_t wanted = verb->arguments == EA_NONE ? 0
                          : verb->arguments == EA_PLACE_TYPE || verb->arguments == EA_PLACE_NUMBER ||
                                  verb->arguments == EA_RANGE
                              ? 2
                              : 1;
    if (args.size() != wanted)
        return false;
    switch (verb->arguments) {
    case EA_NUMBER: {
        const GLevelConfiguration* configuration = level.getLevelConfiguration();
        // Without a configuration there are 0 offers and every index fails. With 3 offers, 0 to 2
        // read and 3 does not. menuRefusal and run index the offers unchecked and rely on this
        // bound.
        const size_t offers = !configuration ? 0
                              : command.verb == "materials" ? configuration->materialsOffers.size()
                                                            : configuration->workersOffers.size();
        return readScriptNumber(args[0], command.first) && command.first < offers;
    }
    case EA_SWITCH:
        // Any word but "on" stores 0 here; the return below then turns away what is neither "on"
        // nor "off".
        command.first = args[0] == "on";
        return args[0] == "on" || args[0] == "off";
    case EA_RANGE:
        // Equal ends are accepted: "rain 5 5" reads, "rain 5 3" does not.
        return readScriptNumber(args[0], command.first) && readScriptNumber(args[1], command.second) &&
               command.first <= command.second;
    case EA_CLICKED:
        // The building stays -1, which apply turns into a null building and run into a click on
        // the level itself. Because this test comes before the search, a place named "level"
        // cannot be clicked by name.
        if (args[0] == "level")
            return true;
        break;
    case EA_NONE:
        return true;
    default:
        break;
    }
    // Reached by the verbs that name a place. Failing on an unknown name here is what gives their
    // branches in run a building they can use without a null test.
    command.building = placeIndex(level, args[0]);
    if (command.building < 0)
        return false;
    if (verb->arguments == EA_PLACE_TYPE) {
        const GBuildingsConfiguration* catalogue = level.getBuildingsConfiguration();
        // Without a catalogue no type is found, so every build line fails to read.
        command.type = catalogue ? catalogue->findType(CStringId(args[1].c_str())) : nullptr;
        return command.type != nullptr;
    }
    // Only the form of the number is checked. A feature's index meets featureRefusal when the
    // command runs, and a condition goes to the building as written.
    if (verb->arguments == EA_PLACE_NUMBER)
        return readScriptNumber(args[1], command.first);
    return true;
}

bool scriptFailure(const char* text, const std::string& hint)
{
    // The false it returns lets a caller log and fail in one statement.
    CEngineLog::Instance().log(text, hint.c_str(), ELS_ERROR);
    return false;
}

// Where the first control byte of a line stands (a tab and a carriage
// return are blanks); npos for none.
size_t controlByteAt(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, a byte from 0x80 up would be negative and count as below 0x20. The
        // cast keeps such bytes, as in UTF-8 names, out of the test.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7f)
            return i;
    }
    return std::string::npos;
}

// Blank and bad are kept apart because callers skip the one and stop at the other.
enum ELineRead { ELR_BLANK, ELR_COMMAND, ELR_BAD };

// One line of the script: nothing but blanks and a comment, a command, or
// one that does not read.
ELineRead readLine(std::string text, u32 number, const GGameLevelScene& level, SScriptCommand& command)
{
    // The cut falls at the first '#', even inside a word: "100 clean house#2" names the place
    // "house". The text is a copy, so the caller can still show the whole line in an error.
    const size_t comment = text.find('#');
    if (comment != std::string::npos)
        text.erase(comment);
    // Extraction splits at white space, which also drops the '\r' of a line ending in "\r\n".
    std::istringstream words(text);
    std::vector<std::string> all;
    for (std::string word; words >> word;)
        all.push_back(word);
    if (all.empty())
        return ELR_BLANK;
    // The caller may hand in a command used before, as readPending does, so building, type and
    // numbers go back to their defaults before the new words are resolved.
    command = SScriptCommand();
    command.line = number;
    for (size_t i = 1; i < all.size(); ++i)
        command.text += (i > 1 ? " " : "") + all[i];
    if (all.size() >= 2)
        command.verb = all[1];
    // The size test has to come first: with a single word, all.begin() + 2 would lie past the end.
    // A line holding just a time is therefore bad.
    if (all.size() < 2 || !readScriptNumber(all[0], command.ms) ||
        !resolve(command, std::vector<std::string>(all.begin() + 2, all.end()), level))
        return ELR_BAD;
    return ELR_COMMAND;
}

std::string linePlace(const std::string& path, u32 number)
{
    return path + ":" + std::to_string(number);
}

} // namespace

// The script file, read a line at a time through a buffer of its own and
// never beyond the size it had when it opened.
struct GLevelScript::SSource {
    // This does not limit a line's length, since nextLine joins the pieces of a line that runs
    // over several fills.
    static constexpr size_t bufferBytes = 64 * 1024;

    COsFile file;
    std::string path;
    // Bytes added to the file after it was opened lie beyond this and are not read.
    u64 limit = 0;
    std::vector<char> buffer = std::vector<char>(bufferBytes);
    // The file offset of buffer[0], and what of the buffer is read and used.
    u64 bufferOffset = 0;
    // The bytes from at up to end are still to be used; at == end calls for a new fill.
    size_t at = 0;
    size_t end = 0;
    // The number of the line last read.
    u32 lineNumber = 0;

    // Drops what is buffered and seeks. The caller gives the number of the line that starts at
    // offset, and one less is stored because nextLine counts up as it finishes a line: rewind(0,
    // 1) makes the first line read number 1.
    bool rewind(u64 offset, u32 line)
    {
        bufferOffset = offset;
        at = end = 0;
        lineNumber = line - 1;
        return file.seekTo(static_cast<s64>(offset));
    }

    // The next line without its '\n', and where it starts. False at the end,
    // or with error set when the file does not read.
    bool nextLine(std::string& text, u64& offset, bool& error)
    {
        text.clear();
        error = false;
        // Right even when the buffer is used up: with bufferOffset 0 and all 65536 bytes taken
        // this gives 65536, the same offset the next fill starts from.
        offset = bufferOffset + at;
        for (;;) {
            if (at == end) {
                // The offset has to move on by the old fill before end is reset, or the line
                // offsets that load stores would be wrong. A short read is fine, as end takes the
                // count that came. Zero bytes, from the limit or from the file, mean the end.
                bufferOffset += end;
                at = end = 0;
                const u64 left = limit > bufferOffset ? limit - bufferOffset : 0;
                const s64 got = left ? file.read(buffer.data(), std::min<u64>(left, buffer.size())) : 0;
                if (got < 0) {
                    error = true;
                    return false;
                }
                if (got == 0)
                    break;
                end = static_cast<size_t>(got);
            }
            const char* from = buffer.data() + at;
            const void* newline = std::memchr(from, '\n', end - at);
            const size_t taken = newline ? static_cast<size_t>(static_cast<const char*>(newline) - from) : end - at;
            text.append(from, taken);
            at += taken;
            if (newline) {
                ++at;
                ++lineNumber;
                return true;
            }
        }
        // A last line without '\n' still counts: "a\nb" gives two lines and "a\n" gives one.
        if (text.empty())
            return false;
        ++lineNumber;
        return true;
    }
};

GLevelScript::GLevelScript() = default;

GLevelScript::~GLevelScript() = default;

// The old pending command is left in place, as havePending being false keeps it from being run.
void GLevelScript::clear()
{
    source.reset();
    commandCount = 0;
    failed = false;
    inOrder = true;
    havePending = false;
    places.clear();
    places.shrink_to_fit();
    next = 0;
}

bool GLevelScript::load(const std::string& path, const GGameLevelScene& level)
{
    clear();
    // Held locally until every check has passed. An early return closes over no source, and
    // applyDue then does nothing.
    std::unique_ptr<SSource> opened(new SSource);
    opened->path = path;
    EOsFileKind refused = EOFK_NONE;
    if (!opened->file.openForReading(path.c_str(), &refused)) {
        if (refused == EOFK_FOLDER)
            return scriptFailure("The script is a folder, not read", path);
        if (refused == EOFK_OTHER)
            return scriptFailure("The script is not a regular file, not read", path);
        return scriptFailure("Unable to open the script", path);
    }
    const s64 size = opened->file.getSize();
    // Tested before the cast below, which would turn a negative answer into a huge size and report
    // the wrong error.
    if (size < 0)
        return scriptFailure("Unable to open the script", path);
    // A file of exactly 16777216 bytes still loads.
    if (static_cast<u64>(size) > maxScriptBytes)
        return scriptFailure("The script is larger than 16 MiB, not read", path);
    opened->limit = static_cast<u64>(size);

    // Every line is checked first; a script out of time order is read once
    // more for where its commands stand.
    size_t count = 0;
    bool ordered = true;
    // The first pass checks and counts; the second, run only for times that go back, stores the
    // places. Times 100, 300, 200 fail the order test at 200 and give three places, sorted below
    // to 100, 200, 300.
    for (int pass = 0; pass < 2; ++pass) {
        if (!opened->rewind(0, 1))
            return scriptFailure("Unable to read the script", path);
        std::string text;
        u64 offset = 0;
        bool error = false;
        u32 lastMs = 0;
        while (opened->nextLine(text, offset, error)) {
            const u32 number = opened->lineNumber;
            // Checked before the line is read, so a control byte inside a comment fails too, and
            // the error gives the byte's value instead of printing the raw line. The column counts
            // bytes from 1.
            const size_t control = controlByteAt(text);
            if (control != std::string::npos) {
                c8 byte[8];
                std::snprintf(byte, sizeof byte, "0x%02x", static_cast<unsigned char>(text[control]));
                return scriptFailure("The script line holds a control byte",
                                     linePlace(path, number) + ": byte " + byte + " at column " +
                                         std::to_string(control + 1));
            }
            SScriptCommand command;
            const ELineRead read = readLine(text, number, level, command);
            if (read == ELR_BAD)
                return scriptFailure("Unable to read the script line", linePlace(path, number) + ": " + text);
            if (read == ELR_BLANK)
                continue;
            if (pass == 0) {
                ++count;
                // Equal times are in order, and once false the flag stays false.
                ordered = ordered && command.ms >= lastMs;
                lastMs = command.ms;
            } else {
                places.push_back(SPlace{command.ms, number, offset});
            }
        }
        if (error)
            return scriptFailure("Unable to read the script", path);
        if (ordered)
            break;
    }
    // Places were added in file order, so a stable sort keeps lines of one time in that order. For
    // a script in order the list is empty.
    std::stable_sort(places.begin(), places.end(), [](const SPlace& a, const SPlace& b) { return a.ms < b.ms; });
    if (!opened->rewind(0, 1))
        return scriptFailure("Unable to read the script", path);
    source = std::move(opened);
    commandCount = count;
    inOrder = ordered;
    // The first command is fetched now because applyDue looks only at pending. A script without
    // commands passes here with havePending false and loads with a count of 0.
    if (inOrder && !readPending(level)) {
        clear();
        return false;
    }
    return true;
}

// True means no error, not that a command was found: at the end of the file it returns true with
// havePending false, which ends the loop in applyDue.
bool GLevelScript::readPending(const GGameLevelScene& level)
{
    havePending = false;
    std::string text;
    u64 offset = 0;
    bool error = false;
    while (source->nextLine(text, offset, error)) {
        const u32 number = source->lineNumber;
        const ELineRead read =
            controlByteAt(text) == std::string::npos ? readLine(text, number, level, pending) : ELR_BAD;
        if (read == ELR_BLANK)
            continue;
        if (read == ELR_COMMAND) {
            havePending = true;
            return true;
        }
        failed = true;
        return scriptFailure("The script changed while it ran; its line no longer reads",
                             linePlace(source->path, number));
    }
    if (error) {
        failed = true;
        return scriptFailure("Unable to read the script", source->path);
    }
    return true;
}

bool GLevelScript::readAt(const SPlace& place, const GGameLevelScene& level, SScriptCommand& command)
{
    std::string text;
    u64 offset = 0;
    bool error = false;
    // The time must match as well, since the order of places was sorted by it. If "200 clean A"
    // has become "250 clean A" the run stops; if it now reads "200 repair A", the repair is what
    // runs.
    if (!source->rewind(place.offset, place.line) || !source->nextLine(text, offset, error) ||
        controlByteAt(text) != std::string::npos || readLine(text, place.line, level, command) != ELR_COMMAND ||
        command.ms != place.ms) {
        failed = true;
        return scriptFailure("The script changed while it ran; its line no longer reads",
                             linePlace(source->path, place.line));
    }
    return true;
}

void GLevelScript::applyDue(u32 ms, GGameLevelScene& level,
                            const std::function<void(const SScriptCommand&, const SCommandAnswer&)>& report)
{
    if (!source || failed)
        return;
    if (inOrder) {
        // With commands at 100, 100 and 300, a call with ms 200 runs the first two and leaves the
        // third pending. Each is applied and reported before the next line is read, so a bad line
        // stops the run after the earlier answers are out, and names are resolved against the
        // level as it then stands.
        while (havePending && pending.ms <= ms) {
            const SScriptCommand command = pending;
            report(command, apply(command, level));
            if (!readPending(level))
                return;
        }
        return;
    }
    while (next < places.size() && places[next].ms <= ms) {
        SScriptCommand command;
        if (!readAt(places[next++], level, command))
            return;
        report(command, apply(command, level));
    }
}

bool GLevelScript::isPlayerVerb(const std::string& verb)
{
    // Lists the exceptions, so any other word, even one that is no verb, counts as the player's.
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

// A null command makes run go on to its branch for that verb's name; without such a branch the
// command would answer false.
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
    // click, tutorial, rain and condition end here and are not held to any menu rule.
    return EMR_NONE;
}

// Expects a command that menuRefusal has let through; it does not ask the menu again.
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
        // The cast gives both arms of the conditional one pointer type; pointers to the two
        // classes alone would not convert to each other.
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

// A building that carries a money letter (the first in the level's list), or
// null.
GBuildingNode* letterBuilding(const GGameLevelScene& level)
{
    // The count is tested first because entry 0 exists only when there is a letter.
    return level.getMoneyLetterCount() ? level.getMoneyLetter(0)->building : nullptr;
}

} // namespace

SCommandAnswer GLevelScript::apply(const SScriptCommand& command, GGameLevelScene& level)
{
    // The index was found when the line was read, so level must be the one the command was
    // resolved against.
    GBuildingNode* building = command.building >= 0 ? level.getBuilding(static_cast<u32>(command.building)) : nullptr;
    SCommandAnswer answer;
    if (command.verb == "collect") {
        // The player's click on the letter he sees: the click on its building.
        building = letterBuilding(level);
        if (!building) {
            answer.refusal = "no money letter on the map";
            return answer;
        }
        const CSharedRef<CEventControlClickedNotify> clicked(new CEventControlClickedNotify(building));
        answer.done = level.handleMessage(clicked.get());
        return answer;
    }
    // Asked before run, so a refused command does not reach the level. An answer with done false
    // and no refusal therefore means that the menu offered the command and the level itself said
    // no.
    const EMenuRefusal refusal = menuRefusal(command, level, building);
    if (refusal != EMR_NONE) {
        answer.refusal = menuRefusalText(refusal);
        return answer;
    }
    answer.done = run(command, level, building);
    return answer;
}

} // namespace quorvane
