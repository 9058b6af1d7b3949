/*
 * Passes Irrlicht's log events on to the engine log with the fixed hint and a translated severity,
 * and leaves other events unhandled.
 */
#include "engine/platform/graphics/CIrrlichtLogForwarder.h"

#include "engine/core/CEngineLog.h"

namespace corvado {

namespace {

ELogSeverity severityOf(irr::ELOG_LEVEL level)
{
    switch (level) {
    case irr::ELL_WARNING:
        return ELS_WARNING;
    case irr::ELL_ERROR:
        return ELS_ERROR;
    // Every level besides warning and error counts as information.
    default:
        return ELS_INFORMATION;
    }
}

} // namespace

bool CIrrlichtLogForwarder::OnEvent(const irr::SEvent& event)
{
    if (event.EventType != irr::EET_LOG_TEXT_EVENT)
        return false;
    // Irrlicht ends some of its texts with a line break of their own.
    core::stringc text(event.LogEvent.Text ? event.LogEvent.Text : "");
    // Strips repeatedly, so "text\r\n" becomes "text".
    while (!text.empty() && (text.lastChar() == '\n' || text.lastChar() == '\r'))
        text = text.subString(0, text.size() - 1);
    CEngineLog::Instance().log(text.c_str(), hint, severityOf(event.LogEvent.Level));
    // True tells Irrlicht that the line was taken.
    return true;
}

} // namespace corvado
