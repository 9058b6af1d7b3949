#pragma once
// A player the game finds when it starts: "profile.dat" in the per-user data
// folder with one active player, written through a profile manager of its own
// over the device's file system, once the game's engine settings are in the
// device's settings as the game's start-up writes them (they name the folder).
// The folder follows XDG_DATA_HOME, which the caller sets first. Main thread.
#include "engine/core/CSharedRef.h"

#include <functional>
#include <initializer_list>

namespace corvado {
class CProfileManager;
class CProfileProperties;
class IDevice;
} // namespace corvado

namespace quorvane {
namespace testing {

constexpr const wchar_t* preparedPlayerName = L"Tester";

// Sets the player's own values (progress, scores, upgrades) on the new
// profile before it is saved; the game fills in the rest from its defaults.
using PlayerValues = std::function<void(corvado::CProfileProperties& player)>;

// A new player's values: no location completed, the first one chosen, the
// tutorials off (they have tests of their own).
void setNewPlayerWithoutTutorials(corvado::CProfileProperties& player);

// False when the store could not be saved.
bool writePreparedPlayer(corvado::IDevice& device, const wchar_t* name = preparedPlayerName,
                         const PlayerValues& values = PlayerValues());

// Several players in that order, the last one active.
bool writePreparedPlayers(corvado::IDevice& device, std::initializer_list<const wchar_t*> names);

// The players as the next start reads them from "profile.dat", through a
// profile manager of its own (the game's engine settings written first, as
// above); null when the file does not load.
corvado::CSharedRef<corvado::CProfileManager> readStoredPlayers(corvado::IDevice& device);

// Empties the process-wide profile store as before a first start: no players,
// none active, four empty bags.
void resetProfileStore();

} // namespace testing
} // namespace quorvane
