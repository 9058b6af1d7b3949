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

} // namespace corvado
