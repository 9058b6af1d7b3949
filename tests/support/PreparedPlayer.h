#pragma once
// A player the game finds when it starts: "profile.dat" in the per-user data
// folder with one active player, written through a profile manager of its own
// over the device's file system, once the game's engine settings are in the
// device's settings as the game's start-up writes them (they name the folder).
// The folder follows XDG_DATA_HOME, which the caller sets first. Main thread.
#include "engine/core/CSharedRef.h"

namespace corvado {
class CProfileManager;
class IDevice;
} // namespace corvado

namespace quorvane {
namespace testing {

constexpr const wchar_t* preparedPlayerName = L"Tester";

// False when the store could not be saved.
bool writePreparedPlayer(corvado::IDevice& device, const wchar_t* name = preparedPlayerName);

// The players as the next start reads them from "profile.dat", through a
// profile manager of its own (the game's engine settings written first, as
// above); null when the file does not load.
corvado::CSharedRef<corvado::CProfileManager> readStoredPlayers(corvado::IDevice& device);

// Empties the process-wide profile store as before a first start: no players,
// none active, four empty bags.
void resetProfileStore();

} // namespace testing
} // namespace quorvane
