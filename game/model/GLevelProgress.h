#pragma once
// The player's progress lists "Scores" and "Times" of a profile: decimal
// integers joined by ";", entry i belonging to the location of "LevelIndex" i.
// The one reader and writer of both for the level end and the mini-games.
// Stateless; main thread.
#include "engine/core/Types.h"

#include <irrlicht/irrArray.h>

namespace corvado {
class CProperties;
} // namespace corvado

namespace quorvane {

// Above this location index (and below 0) a level end writes no list, so that a
// corrupt "LevelIndex" can neither write entry -1 nor grow a list without bound.
constexpr corvado::s32 kMaxProgressIndex = 1000;

constexpr const corvado::c8* kScoresKey = "Scores";
constexpr const corvado::c8* kTimesKey = "Times";

// 0 to kMaxProgressIndex.
bool isStorableProgressIndex(corvado::s32 index);

// The list under key, one entry a field between ";", each at its place: a
// field that is not a decimal number (text, empty) reads as 0 with a warning;
// numbers are truncated and saturated to the s32 range. Then 0 up to
// minEntries.
corvado::core::array<corvado::s32> readProgressList(const corvado::CProperties& profile,
                                                    const corvado::c8* key,
                                                    corvado::u32 minEntries = 0);
void writeProgressList(corvado::CProperties& profile, const corvado::c8* key,
                       const corvado::core::array<corvado::s32>& values);

} // namespace quorvane
