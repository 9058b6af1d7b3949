#pragma once
// The process-wide logger. The narrow sinks write one line to standard error
// when the severity reaches the level; tests install their own sink. Control
// bytes in the text and the hint reach every sink escaped (escapeControlBytes).
// Re-created if used after exit.
// Main thread: the sound thread's refills write no line.
#include "engine/core/CSingleton.h"

#include <functional>

namespace corvado {

class CEngineLog;

// Every log call names its severity; the level is compared with its number.
enum ELogSeverity : s32 {
    ELS_INFORMATION = 0,
    ELS_WARNING = 1,
    ELS_ERROR = 2,
};

template <>
struct CSingletonTraits<CEngineLog> {
    template <class U>
    using Lifetime = CPhoenixSingletonLifetime<U>;
};

class CEngineLog : public virtual IReferenceCounted {
public:
    using Sink = std::function<void(ELogSeverity severity, const c8* text, const c8* hint)>;

    static CEngineLog& Instance() { return CSingleton<CEngineLog>::Instance(); }

    CEngineLog();
    ~CEngineLog() override;

    virtual s32 getLevel() const;
    // Levels of 3 and above are ignored; negative ones are taken.
    virtual void setLevel(s32 newLevel);
    virtual void log(const wchar_t* text, ELogSeverity severity);
    virtual void log(const wchar_t* text, const wchar_t* hint, ELogSeverity severity);
    virtual void log(const c8* text, const c8* hint, ELogSeverity severity);
    virtual void log(const c8* text, ELogSeverity severity);

    // An empty sink restores standard error.
    void setSink(Sink sink);

private:
    void write(ELogSeverity severity, const c8* text, const c8* hint);

    s32 level;
    Sink sink;
};

} // namespace corvado
