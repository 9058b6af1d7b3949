#pragma once
// The process-wide logger. Severities: 0 information, 1 warning, 2 error.
// The narrow sinks write one line to standard error when the severity reaches
// the level; tests install their own sink. Control bytes in the text and the
// hint reach every sink escaped (escapeControlBytes). Re-created if used
// after exit.
#include "engine/core/CSingleton.h"

#include <functional>

namespace corvado {

class CEngineLog;

template <>
struct CSingletonTraits<CEngineLog> {
    template <class U>
    using Lifetime = CPhoenixSingletonLifetime<U>;
};

class CEngineLog : public virtual IReferenceCounted {
public:
    using Sink = std::function<void(s32 level, const c8* text, const c8* hint)>;

    static CEngineLog& Instance() { return CSingleton<CEngineLog>::Instance(); }

    CEngineLog();
    ~CEngineLog() override;

    virtual s32 getLevel() const;
    // Levels of 3 and above are ignored; negative ones are taken.
    virtual void setLevel(s32 newLevel);
    virtual void log(const wchar_t* text, s32 severity);
    virtual void log(const wchar_t* text, const wchar_t* hint, s32 severity);
    virtual void log(const c8* text, const c8* hint, s32 severity);
    virtual void log(const c8* text, s32 severity);

    // An empty sink restores standard error.
    void setSink(Sink sink);

private:
    void write(s32 severity, const c8* text, const c8* hint);

    s32 level;
    Sink sink;
};

} // namespace corvado
