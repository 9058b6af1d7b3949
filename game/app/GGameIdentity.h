#pragma once
// Who the game is: the publisher and title that name its per-user data folder
// (publisher/title) and its window, and the name of the lock that keeps one
// running copy per user. The entry point and the application read them here.
// Constants; any thread.

namespace quorvane {

namespace gameIdentity {

inline constexpr const char* publisher = "Wendrake";
inline constexpr const char* title = "Quorvane";
inline constexpr const char* instanceLockName = "Quorvane Game Instance";

} // namespace gameIdentity

} // namespace quorvane
