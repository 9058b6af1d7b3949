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
    CEngineLog::Instance().log(event.LogEvent.Text ? event.LogEvent.Text : "", hint,
                               severityOf(event.LogEvent.Level));
    return true;
}

} // namespace corvado
