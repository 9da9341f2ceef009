// A real ad configuration server on a free loopback port (cpp-httplib), for the game and
// end-to-end tests. Documents are added by path before start(); a few paths misbehave on purpose.
//   /stall     answers after 30 s (or when the server stops), far beyond any client time-out
//   /loop      redirects to itself
//   /missing   404
#pragma once

#include "../support/loopback_server.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace hbtest {

class ConfigServer {
public:
    ConfigServer() {
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!stopping_ && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("{}", "application/json");
        });
        server_.Get("/loop",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("{\"PInt1\": \"Low\"}", "application/json");
        });
    }
    ~ConfigServer() { stop(); }
    ConfigServer(const ConfigServer&) = delete;
    ConfigServer& operator=(const ConfigServer&) = delete;

    void serve(const std::string& path, std::string body, const char* type = "application/json") {
        server_.Get(path, [body = std::move(body), type](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, type);
        });
    }

    // False when no port could be bound or the server did not come up.
    bool start() {
        port_ = listenOnLoopback(server_, thread_);
        return port_ > 0;
    }
    void stop() {
        stopping_ = true;
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    int port_ = 0;
};

} // namespace hbtest
