#pragma once
// Shared by the window and cursor tests: a fixture with its own Xvfb, a second
// X client and one window object, and a pump that waits for a kind of event.
#include "engine/core/CSharedRef.h"
#include "engine/platform/os/IOsWindow.h"
#include "tests/support/X11TestClient.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace corvado {
namespace test {

class OsWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XvfbServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(xvfb.start()) << xvfb.error();
        ASSERT_TRUE(client.connect());
        window = CSharedRef<IOsWindow>(createOsWindow());
    }

    // Pumps until an event of the type arrives (true, the event in `found`) or
    // the time is up. Every event taken is kept in `seen`.
    bool waitFor(EOsEventType type, COsEvent* found = nullptr, u32 timeoutMs = 10000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return false;
            COsEvent event;
            if (!window->waitEvent(event, static_cast<u32>(left)))
                return false;
            seen.push_back(event);
            if (event.type == type) {
                if (found)
                    *found = event;
                return true;
            }
        }
    }

    // Drains what is queued now and gives it.
    std::vector<COsEvent> drain()
    {
        client.sync();
        std::vector<COsEvent> out;
        COsEvent event;
        while (window->waitEvent(event, 50))
            out.push_back(event);
        return out;
    }

    // Opens a window, waits until it is mapped and focused.
    void openFocused(u32 width, u32 height)
    {
        ASSERT_TRUE(window->open(width, height, false));
        ASSERT_TRUE(waitFor(EOET_SHOWN));
        window->activate();
        ASSERT_TRUE(waitFor(EOET_FOCUS_IN));
    }

    // Declared in the order that lets the window go before the server.
    XvfbServer xvfb;
    X11TestClient client;
    CSharedRef<IOsWindow> window;
    std::vector<COsEvent> seen;
};

} // namespace test
} // namespace corvado
