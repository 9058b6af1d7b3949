#pragma once
// A name interned in CStringIdTable, compared and ordered as its integer id.
// Ids mean nothing outside the running process: files store names as text.
// Main thread only (the table interns on it).
#include "engine/core/CStringIdTable.h"

namespace corvado {

class CStringId {
public:
    CStringId() : id(-1) {}
    explicit CStringId(const core::stringc& name) : id(CStringIdTable::Instance().intern(name)) {}
    explicit CStringId(const c8* name) : CStringId(core::stringc(name ? name : "")) {}

    static CStringId fromId(s32 value)
    {
        CStringId made;
        made.id = value;
        return made;
    }

    s32 getId() const { return id; }
    bool isEmpty() const { return id == -1; }
    const core::stringc& getString() const { return CStringIdTable::Instance().getString(id); }

    friend bool operator==(CStringId a, CStringId b) { return a.id == b.id; }
    friend bool operator!=(CStringId a, CStringId b) { return a.id != b.id; }
    friend bool operator<(CStringId a, CStringId b) { return a.id < b.id; }

private:
    s32 id;
};

} // namespace corvado
