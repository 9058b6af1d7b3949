#pragma once
// The commands a script gives a headless level run, one a line:
//
//   <ms> <command> [arguments]        # a comment runs to the line's end
//
// ms is the runner time (the message lines' second column); a command is
// applied before the step that reaches it, lines of one time in file order.
// Places are the building nodes' names, types the catalogue's Names, offers
// and features 0-based indices:
//
//   build P Type   upgrade P   destroy P   repair P   clean P   restore P
//   serve P   feature P I   sell P   buy P   forsale P   decline P
//   materials I   workers I   click P|level   cancel P   tutorial on|off
//   rain MIN MAX   condition P N
//
// Each calls what the play scene's menus call, and only where the menu
// offers it: a command the menu would not offer (the build menu does not
// list the type for the place, the building menu shows no such button or
// keeps it disabled, the money, materials or workers fall short) is refused
// with the menu's reason and changes nothing. tutorial, rain and condition
// stand for the tutorial and the random requests and are no player's moves;
// condition sets a building's condition (nothing in the game asks for a
// service by itself). Main thread.
#include "engine/core/Types.h"

#include <functional>
#include <string>
#include <vector>

namespace quorvane {

class GBuildingType;
class GGameLevelScene;

struct SScriptCommand {
    corvado::u32 ms = 0;
    corvado::u32 line = 0;
    // The words as written, joined by one space.
    std::string text;
    std::string verb;
    // Resolved when the script is read: a building index (-1 for the level
    // itself), a type, and up to two numbers (indices, the condition, the
    // rain's range, tutorial on as 1).
    corvado::s32 building = -1;
    const GBuildingType* type = nullptr;
    corvado::u32 first = 0;
    corvado::u32 second = 0;
};

// A command's answer: refused by the menu (with its reason), or run with
// the level's answer.
struct SCommandAnswer {
    bool done = false;
    // Null when the menu offers the command.
    const char* refusal = nullptr;
};

class GLevelScript {
public:
    // Reads the file against the level's places, catalogue and offers. False,
    // with an error naming the file or the line, when it does not open or a
    // line cannot be read; the script is then empty.
    bool load(const std::string& path, const GGameLevelScene& level);

    // Every command due at ms that has not run yet, in order; report hears
    // each with its answer.
    void applyDue(corvado::u32 ms, GGameLevelScene& level,
                  const std::function<void(const SScriptCommand&, const SCommandAnswer&)>& report);

    size_t getCommandCount() const { return commands.size(); }
    const std::vector<SScriptCommand>& getCommands() const { return commands; }

    // The command applied to level when the menus offer it; its answer.
    static SCommandAnswer apply(const SScriptCommand& command, GGameLevelScene& level);
    // Whether the verb is a move the player makes on the play screen.
    static bool isPlayerVerb(const std::string& verb);

private:
    std::vector<SScriptCommand> commands;
    size_t next = 0;
};

} // namespace quorvane
