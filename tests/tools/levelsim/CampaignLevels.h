#pragma once
// The map's business levels, in its order: the campaign tests' table rows.

namespace quorvane {
namespace levelsimtest {

inline const char* const campaignBusinessLevels[] = {
    "level1",  "level2",  "level3",  "level4",  "level5",  "level6",  "level7",  "level8",  "level9",  "level10", "level11",
    "level12", "level13", "level14", "level15", "level16", "level17", "level18", "level19", "level20", "level35"};

} // namespace levelsimtest
} // namespace quorvane
