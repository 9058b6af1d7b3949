#pragma once
// The tutorial a screen (the map, the shop, the play screen) runs from a
// script: made by the application's services with one of the screen's
// children as its owner, loaded, and put in front of the screen's handling
// (and of the nodes the screen names) as a pre-handler; stepped on the
// screen's timer and let go when it ends, when the screen is left or when
// the screen goes (the screen's destructor releases it), always out of every
// pre-handler list first, so no list points at a freed tutorial.
// Main thread only.
#include "engine/core/BaseNode.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/Types.h"
#include "game/screens/ITutorial.h"

#include <vector>

namespace corvado {
class SceneNode;
class TemplateCollectionNode;
} // namespace corvado

namespace quorvane {

// Where a tutorial hangs and what it watches.
struct STutorialPlace {
    // The host's direct child that carries the window and the arrows.
    const char* ownerName = "Scene";
    // Receives what the script's actions send (lent; null: none).
    corvado::IEventHandler* requestTarget = nullptr;
    // Nodes whose pre-handler lists the tutorial joins after the host's, in
    // order; held until it is released.
    std::vector<corvado::CSharedRef<corvado::BaseNode>> watched;
};

class GTutorialHost {
public:
    // host is lent and outlives this (its member).
    explicit GTutorialHost(corvado::SceneNode& host);
    ~GTutorialHost();
    GTutorialHost(const GTutorialHost&) = delete;
    GTutorialHost& operator=(const GTutorialHost&) = delete;

    // False when no script of that path opens. When one does, flagName
    // becomes the player's flag of that tutorial and, when the host has the
    // place's owner, the tutorial the services make (none: the script is
    // ignored) reads it and joins the pre-handlers of the host and of the
    // watched nodes, also when the script is cut short (it runs the hints
    // read).
    bool open(const char* scriptPath, const char* playerFlag, const STutorialPlace& place = STutorialPlace());
    // The timer step: the tutorial's update, released when it has ended.
    void update(corvado::u32 periodMs);
    // Out of the host's and the watched nodes' pre-handlers, finished,
    // dropped; nothing without one.
    void release();
    // The skip button: a running tutorial finishes and the player's
    // "ShowTutorialOn" goes off (saved with the next save).
    void skip();
    // The flag of the last tutorial opened goes off in the active player's
    // profile, which is saved; nothing before a tutorial was opened.
    void clearFlag();

    // Lent; null while none runs.
    ITutorial* get() const { return tutorial.get(); }

    // The screens' templates: those of host's scene manager, else those of
    // the services' screen scene manager (a screen loaded but not shown yet).
    static corvado::TemplateCollectionNode* findScreenTemplates(const corvado::SceneNode& host);

    // The player's flag of the last tutorial opened here; empty before.
    corvado::core::stringc flagName;

private:
    corvado::SceneNode& host;
    corvado::CSharedRef<ITutorial> tutorial;
    std::vector<corvado::CSharedRef<corvado::BaseNode>> watched;
};

} // namespace quorvane
