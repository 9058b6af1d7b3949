#pragma once
// A private X server for one integration test: Xvfb on a free display number,
// 1024x768x24 (or the size set) with GLX, with DISPLAY pointing at it until
// the server is stopped (at the latest by the destructor, which also restores
// DISPLAY).
#include <string>
#include <sys/types.h>

namespace corvado {
namespace test {

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Whether an Xvfb program is on PATH; tests skip without one.
    static bool isInstalled();

    // The screen of the next start, in pixels (24-bit); 1024x768 unless set.
    void setScreenSize(unsigned width, unsigned height);
    // Starts the server and waits until it accepts connections. False with a
    // reason in error() when it would not start.
    bool start();
    void stop();

    bool isRunning() const { return pid > 0; }
    // The server's process, -1 when it does not run.
    pid_t processId() const { return pid; }
    // ":N"
    const std::string& displayName() const { return display; }
    const std::string& error() const { return reason; }

private:
    bool startOn(int number, bool& numberTaken);

    pid_t pid = -1;
    std::string display;
    std::string reason;
    std::string screen = "1024x768x24";
    bool hadDisplay = false;
    std::string oldDisplay;
};

} // namespace test
} // namespace corvado
