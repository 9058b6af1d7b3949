/*
 * Funnels four log overloads into one private write, which filters by severity, escapes the text
 * and delivers it. The wide overloads convert to UTF-8 and call the narrow virtual ones, so
 * overriding a narrow overload also catches wide messages.
 */
#include "engine/core/CEngineLog.h"

#include "engine/core/TextUtils.h"

#include <cstdio>

namespace corvado {

namespace {

const c8* severityName(ELogSeverity severity)
{
    switch (severity) {
    case ELS_INFORMATION: return "info";
    case ELS_WARNING: return "warning";
    case ELS_ERROR: return "error";
    default: return "log";
    }
}

} // namespace

CEngineLog::CEngineLog() : level(0)
{
    CSingleton<CEngineLog>::publish(this);
}

CEngineLog::~CEngineLog() = default;

s32 CEngineLog::getLevel() const { return level; }

void CEngineLog::setLevel(s32 newLevel)
{
    // The level thus stays at 2 or below, so ELS_ERROR (2) passes the filter at every setting.
    if (newLevel < 3)
        level = newLevel;
}

void CEngineLog::log(const wchar_t* text, ELogSeverity severity)
{
    // Skips the conversion for a message that write would drop anyway.
    if (severity < level)
        return;
    log(toUtf8(text).c_str(), severity);
}

void CEngineLog::log(const wchar_t* text, const wchar_t* hint, ELogSeverity severity)
{
    if (severity < level)
        return;
    log(toUtf8(text).c_str(), toUtf8(hint).c_str(), severity);
}

void CEngineLog::log(const c8* text, const c8* hint, ELogSeverity severity) { write(severity, text, hint); }

void CEngineLog::log(const c8* text, ELogSeverity severity) { write(severity, text, nullptr); }

void CEngineLog::setSink(Sink newSink) { sink = std::move(newSink); }

void CEngineLog::write(ELogSeverity severity, const c8* rawText, const c8* rawHint)
{
    // The narrow overloads do no check of their own, so this one must stay.
    if (severity < level)
        return;
    // Hints are mostly names from files: one line each, whatever they hold.
    const core::stringc text = escapeControlBytes(rawText);
    const core::stringc hint = escapeControlBytes(rawHint);
    if (sink) {
        // Both pointers refer to locals of this call; a sink that keeps the text must copy it.
        sink(severity, text.c_str(), hint.c_str());
        return;
    }
    if (!hint.empty())
        std::fprintf(stderr, "[%s] %s: %s\n", severityName(severity), text.c_str(), hint.c_str());
    else
        std::fprintf(stderr, "[%s] %s\n", severityName(severity), text.c_str());
}

} // namespace corvado
