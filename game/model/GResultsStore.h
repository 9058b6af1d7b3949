#pragma once
// Where finished levels and mini-games hand in their results. It keeps no
// results, only the play time, which the application advances on every
// elapsed-time message. Owned by the application; counted; main thread.
#include "engine/core/IReferenceCounted.h"

namespace quorvane {

struct SLevelResult {
    corvado::core::stringw playerName;
    corvado::s32 score;
    corvado::s32 timeSeconds;
};

class GResultsStore : public virtual corvado::IReferenceCounted {
public:
    GResultsStore();
    ~GResultsStore() override;
    GResultsStore(const GResultsStore&) = delete;
    GResultsStore& operator=(const GResultsStore&) = delete;

    // Nothing to read or write yet: both answer true.
    bool load();
    bool close();
    // Kept nowhere.
    void addResult(const corvado::core::stringc& levelName, const SLevelResult& result);

    // 64 bits of milliseconds: a game left running for months cannot wrap it.
    void addPlayTime(corvado::u32 milliseconds) { playTimeMs += milliseconds; }
    corvado::u64 getPlayTimeMs() const { return playTimeMs; }

private:
    corvado::u64 playTimeMs;
};

} // namespace quorvane
