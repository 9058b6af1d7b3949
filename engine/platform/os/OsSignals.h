#pragma once
// Signals the surroundings send for a write that cannot go on. Main thread,
// before other threads start.
namespace corvado {

// SIGPIPE (a reader of standard error that has gone) and SIGXFSZ (a file-size
// limit) are ignored, so that such a write fails with its error instead of
// ending the process; the writers report it by result. False, logged, when a
// signal could not be set.
bool osIgnoreWriteSignals();

} // namespace corvado
