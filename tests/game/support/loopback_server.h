// A cpp-httplib server of a test, started on a free loopback port on its own thread.
// Included by relative path, so the end-to-end tests can use the servers built on it too.
#pragma once

#include <httplib.h>

#include <chrono>
#include <thread>

namespace hbtest {

// Binds SERVER to a free port of 127.0.0.1 and serves it on THREAD. Returns the port, or 0 when
// no port could be bound or the server did not come up.
inline int listenOnLoopback(httplib::Server& server, std::thread& thread) {
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) return 0;
    thread = std::thread([&server] { server.listen_after_bind(); });
    for (int i = 0; i < 500 && !server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return server.is_running() ? port : 0;
}

} // namespace hbtest
