/*
 * Sets both signals to be ignored, one after the other; a failure is logged and the loop goes on.
 */
#include "engine/platform/os/OsSignals.h"

#include "engine/core/CEngineLog.h"

#include <csignal>
#include <cstring>

namespace corvado {

// The setting holds for the whole process, and programs it starts through exec inherit it.
bool osIgnoreWriteSignals()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    bool all = true;
    for (int signal : {SIGPIPE, SIGXFSZ}) {
        if (sigaction(signal, &action, nullptr) != 0) {
            CEngineLog::Instance().log("Could not ignore a signal", signal == SIGPIPE ? "SIGPIPE" : "SIGXFSZ",
                                       ELS_WARNING);
            all = false;
        }
    }
    return all;
}

} // namespace corvado
