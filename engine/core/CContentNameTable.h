#pragma once
// The process-wide table of content names and paths; independent of CStringIdTable.
// Main thread only.
#include "engine/core/CNameTable.h"
#include "engine/core/CSingleton.h"

namespace corvado {

class CContentNameTable : public CNameTable {
public:
    static CContentNameTable& Instance() { return CSingleton<CContentNameTable>::Instance(); }
};

} // namespace corvado
