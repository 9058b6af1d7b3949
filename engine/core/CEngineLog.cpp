#include "engine/core/CEngineLog.h"

#include <cstdio>
#include <string>

namespace corvado {

namespace {

// UTF-8, so names beyond Latin-1 survive on the terminal.
std::string toNarrow(const wchar_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (; *text; ++text) {
        u32 c = static_cast<u32>(*text);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = '?';
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

const c8* severityName(s32 severity)
{
    switch (severity) {
    case 0: return "info";
    case 1: return "warning";
    case 2: return "error";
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
    if (newLevel < 3)
        level = newLevel;
}

void CEngineLog::log(const wchar_t* text, s32 severity)
{
    if (severity < level)
        return;
    log(toNarrow(text).c_str(), severity);
}

void CEngineLog::log(const wchar_t* text, const wchar_t* hint, s32 severity)
{
    if (severity < level)
        return;
    log(toNarrow(text).c_str(), toNarrow(hint).c_str(), severity);
}

void CEngineLog::log(const c8* text, const c8* hint, s32 severity) { write(severity, text, hint); }

void CEngineLog::log(const c8* text, s32 severity) { write(severity, text, nullptr); }

void CEngineLog::setSink(Sink newSink) { sink = std::move(newSink); }

void CEngineLog::write(s32 severity, const c8* text, const c8* hint)
{
    if (severity < level)
        return;
    if (sink) {
        sink(severity, text ? text : "", hint ? hint : "");
        return;
    }
    if (hint && *hint)
        std::fprintf(stderr, "[%s] %s: %s\n", severityName(severity), text ? text : "", hint);
    else
        std::fprintf(stderr, "[%s] %s\n", severityName(severity), text ? text : "");
}

} // namespace corvado
