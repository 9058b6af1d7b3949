#pragma once
// Where data lives on this system, after the XDG base-directory rules: the
// per-user data home and the first system-wide data folder. Main thread.
#include "engine/core/Types.h"

namespace corvado {

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share (the
// home from the password database when $HOME is unset); empty when neither is known.
core::stringc osGetUserDataHome();
// The first absolute entry of $XDG_DATA_DIRS, else /usr/local/share.
core::stringc osGetSharedDataHome();

// The absolute folder of the running program (from /proc/self/exe, links
// resolved), without a final '/'; empty when the kernel does not tell.
core::stringc osGetExecutableFolder();
// Makes the program's folder the working directory, so that files beside the
// program are found however it was started. False (nothing changed) when the
// folder is unknown or cannot be entered.
bool osEnterExecutableFolder();

} // namespace corvado
