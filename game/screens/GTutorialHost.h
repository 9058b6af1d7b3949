#pragma once
// The tutorial a screen (the map, the shop) runs from a script: made by the
// application's services with the screen's "Scene" as its owner, loaded, and
// put in front of the screen's handling as a pre-handler; stepped on the
// screen's timer and let go when it ends, when the screen is left or when
// the screen goes (the screen's destructor releases it), always out of the
// pre-handler list first, so the list never points at a freed tutorial.
// Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/Types.h"
#include "game/screens/ITutorial.h"

namespace corvado {
class SceneNode;
}

namespace quorvane {

class GTutorialHost {
public:
    // host is lent and outlives this (its member).
    explicit GTutorialHost(corvado::SceneNode& host);
    ~GTutorialHost();
    GTutorialHost(const GTutorialHost&) = delete;
    GTutorialHost& operator=(const GTutorialHost&) = delete;

    // False when no script of that path opens. When one does, flagName
    // becomes the player's flag of that tutorial and, when the host has a
    // "Scene", the tutorial the services make (none: the script is ignored)
    // reads it and joins the host's pre-handlers, also when the script is
    // cut short (it runs the hints read).
    bool open(const char* scriptPath, const char* playerFlag);
    // The timer step: the tutorial's update, released when it has ended.
    void update(corvado::u32 periodMs);
    // Out of the host's pre-handlers, finished, dropped; nothing without one.
    void release();
    // The skip button: a running tutorial finishes and the player's
    // "ShowTutorialOn" goes off (saved with the next save).
    void skip();
    // The flag of the last tutorial opened goes off in the active player's
    // profile, which is saved; nothing before a tutorial was opened.
    void clearFlag();

    // Lent; null while none runs.
    ITutorial* get() const { return tutorial.get(); }

    // The player's flag of the last tutorial opened here; empty before.
    corvado::core::stringc flagName;

private:
    corvado::SceneNode& host;
    corvado::CSharedRef<ITutorial> tutorial;
};

} // namespace quorvane
