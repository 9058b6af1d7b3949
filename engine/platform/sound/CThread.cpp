#include "engine/platform/sound/CThread.h"

#include "engine/core/CEngineLog.h"

#include <system_error>

namespace corvado {

CThread::~CThread() { join(); }

bool CThread::start()
{
    if (thread.joinable())
        return false;
    // std::thread reports a failed start by throwing; the engine reports it by result.
    try {
        thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        CEngineLog::Instance().log("Failed to create thread.", ELS_ERROR);
        return false;
    }
    return true;
}

void CThread::join()
{
    if (!thread.joinable())
        return;
    // A thread cannot wait for itself; let it end on its own.
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}

} // namespace corvado
