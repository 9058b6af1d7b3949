#pragma once
// Interns names into small integer ids for the life of the process. "" is -1,
// new names count up from 1. Grows only, so ids and the texts behind them stay valid.
// The process-wide tables are CStringIdTable and CContentNameTable.
// Main thread only.
#include "engine/core/Types.h"

#include <map>

namespace corvado {

class CNameTable {
public:
    CNameTable();
    virtual ~CNameTable() = default;

    s32 intern(const core::stringc& name);
    // The empty string for an id this table never gave.
    const core::stringc& getString(s32 id) const;

    CNameTable(const CNameTable&) = delete;
    CNameTable& operator=(const CNameTable&) = delete;

private:
    std::map<core::stringc, s32> ids;
    std::map<s32, core::stringc> names;
    s32 counter;
};

} // namespace corvado
