#pragma once
// The process-wide table of general names (node, state, template and cue names).
// Main thread only.
#include "engine/core/CNameTable.h"
#include "engine/core/CSingleton.h"

namespace corvado {

class CStringIdTable : public CNameTable {
public:
    static CStringIdTable& Instance() { return CSingleton<CStringIdTable>::Instance(); }
};

} // namespace corvado
