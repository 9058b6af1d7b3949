/*
 * Logs a warning with the caller's text and the current element's Type in UTF-8, or "(none)" when
 * that is empty.
 */
#include "game/model/GUnknownType.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/TextUtils.h"

namespace quorvane {

using namespace corvado;

void logUnknownType(const c8* text, const IXMLReader* reader)
{
    const core::stringw& type = reader->getAttributeValue(core::stringw(L"Type"));
    CEngineLog::Instance().log(text, type.empty() ? "(none)" : toUtf8(type).c_str(), ELS_WARNING);
}

} // namespace quorvane
