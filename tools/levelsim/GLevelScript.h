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
//   rain MIN MAX   condition P N   collect
//
// Each calls what the play scene's menus call, and only where the menu
// offers it: a command the menu would not offer (the build menu does not
// list the type for the place, the building menu shows no such button or
// keeps it disabled, the money, materials or workers fall short) is refused
// with the menu's reason and changes nothing. collect is the player's click
// on a money letter he sees: the click on the building that carries one,
// refused while none is on the map. tutorial, rain and condition
// stand for the tutorial and the random requests and are no player's moves;
// condition sets a building's condition (nothing in the game asks for a
// service by itself). Main thread.
#include "engine/core/Types.h"

#include <functional>
#include <memory>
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
    // Larger scripts are refused unread.
    static constexpr corvado::u64 maxScriptBytes = 16u << 20;

    GLevelScript();
    ~GLevelScript();
    GLevelScript(const GLevelScript&) = delete;
    GLevelScript& operator=(const GLevelScript&) = delete;

    // Checks the file against the level's places, catalogue and offers, line
    // by line, keeping no command: only a regular file of maxScriptBytes at
    // most is read, opened without waiting (a FIFO, a folder or a device is
    // refused), and a NUL or another control byte in a line is an error.
    // False, with an error naming the file or the line, when it does not
    // open or a line cannot be read; the script is then empty. The file stays
    // open: applyDue reads each command again when it is due.
    bool load(const std::string& path, const GGameLevelScene& level);

    // Every command due at ms that has not run yet, in order; report hears
    // each with its answer. Lines of one time run in file order; a script
    // whose times go back is run in the order of its times.
    void applyDue(corvado::u32 ms, GGameLevelScene& level,
                  const std::function<void(const SScriptCommand&, const SCommandAnswer&)>& report);

    size_t getCommandCount() const { return commandCount; }
    // A line that read at the load no longer reads (the file changed under
    // the run): logged, and no later command runs.
    bool hasFailed() const { return failed; }

    // The command applied to level when the menus offer it; its answer.
    static SCommandAnswer apply(const SScriptCommand& command, GGameLevelScene& level);
    // Whether the verb is a move the player makes on the play screen.
    static bool isPlayerVerb(const std::string& verb);

private:
    struct SSource;
    // Where a command of a script out of time order stands in the file.
    struct SPlace {
        corvado::u32 ms;
        corvado::u32 line;
        corvado::u64 offset;
    };

    void clear();
    // The next command at or after the reading position, into pending.
    bool readPending(const GGameLevelScene& level);
    bool readAt(const SPlace& place, const GGameLevelScene& level, SScriptCommand& command);

    std::unique_ptr<SSource> source;
    size_t commandCount = 0;
    bool failed = false;
    // A script in time order is read once more as it runs, one command ahead;
    // one out of order keeps where each command stands, sorted by time.
    bool inOrder = true;
    bool havePending = false;
    SScriptCommand pending;
    std::vector<SPlace> places;
    size_t next = 0;
};

} // namespace quorvane
