/*
 * Keeps a level name and a document name and builds from them the hint that warn logs beside its
 * message. A null document name is stored as an empty string, which describe leaves out like an
 * empty level name.
 */
#include "game/model/GLevelValueSource.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/TextUtils.h"

namespace quorvane {

using namespace corvado;

GLevelValueSource::GLevelValueSource(const core::stringw& levelName, const c8* documentName)
    : level(levelName), file(documentName ? documentName : "")
{
}

core::stringc GLevelValueSource::describe(const core::stringc& field) const
{
    core::stringc out = field;
    if (!level.empty())
        out += core::stringc(" in level ") + toUtf8(level);
    if (!file.empty())
        out += core::stringc(" (") + file + ")";
    return out;
}

void GLevelValueSource::warn(const c8* text, const core::stringc& field) const
{
    CEngineLog::Instance().log(text, describe(field).c_str(), ELS_WARNING);
}

} // namespace quorvane
