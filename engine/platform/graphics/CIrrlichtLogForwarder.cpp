#include "engine/platform/graphics/CIrrlichtLogForwarder.h"

#include "engine/core/CEngineLog.h"

namespace corvado {

namespace {

s32 severityOf(irr::ELOG_LEVEL level)
{
    switch (level) {
    case irr::ELL_WARNING:
        return 1;
    case irr::ELL_ERROR:
        return 2;
    default:
        return 0;
    }
}

} // namespace

bool CIrrlichtLogForwarder::OnEvent(const irr::SEvent& event)
{
    if (event.EventType != irr::EET_LOG_TEXT_EVENT)
        return false;
    // Irrlicht ends some of its texts with a line break of their own.
    core::stringc text(event.LogEvent.Text ? event.LogEvent.Text : "");
    while (!text.empty() && (text.lastChar() == '\n' || text.lastChar() == '\r'))
        text = text.subString(0, text.size() - 1);
    CEngineLog::Instance().log(text.c_str(), hint, severityOf(event.LogEvent.Level));
    return true;
}

} // namespace corvado
