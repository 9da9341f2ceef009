// A real analytics collector on a free loopback port (cpp-httplib) for the analytics tests.
// POST /collect takes {"events":[...]} and keeps every event it took, in order. It can be
// switched down (answers 503) and up again, or made to hold each request until released (a
// slow collector): a held request waits at most 20 s, and heldTooLong() says it ran out.
#pragma once

#include "../support/loopback_server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hbtest {

class CollectorServer {
public:
    CollectorServer() {
        server_.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
            ++requests_;
            holdIfAsked();
            if (down_) {
                res.status = 503;
                return;
            }
            const auto doc = nlohmann::json::parse(req.body, nullptr, false);
            if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array()) {
                res.status = 400;
                return;
            }
            std::lock_guard lock(m_);
            for (const auto& e : doc["events"])
                events_.push_back(e);
            res.set_content("{}", "application/json");
        });
    }
    ~CollectorServer() { stop(); }
    CollectorServer(const CollectorServer&) = delete;
    CollectorServer& operator=(const CollectorServer&) = delete;

    bool start() {
        port_ = listenOnLoopback(server_, thread_);
        return port_ > 0;
    }
    void stop() {
        release();
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/collect"; }

    void setDown(bool down) { down_ = down; }
    // From now on each request waits until release().
    void hold() {
        std::lock_guard lock(m_);
        holding_ = true;
    }
    void release() {
        {
            std::lock_guard lock(m_);
            holding_ = false;
        }
        cv_.notify_all();
    }
    // True while a request is being held.
    bool holdingARequest() const { return held_ > 0; }
    bool heldTooLong() const { return heldTooLong_; }
    int requests() const { return requests_; }

    std::vector<nlohmann::json> events() const {
        std::lock_guard lock(m_);
        return events_;
    }
    // The second progression text (or the first when there is one) of every event taken.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& e : events())
            out.push_back(e["progression"].back().get<std::string>());
        return out;
    }

private:
    void holdIfAsked() {
        std::unique_lock lock(m_);
        if (!holding_) return;
        ++held_;
        if (!cv_.wait_for(lock, std::chrono::seconds(20), [this] { return !holding_; })) heldTooLong_ = true;
        --held_;
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> down_{false};
    std::atomic<int> requests_{0};
    std::atomic<int> held_{0};
    std::atomic<bool> heldTooLong_{false};
    bool holding_ = false;
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::vector<nlohmann::json> events_;
};

} // namespace hbtest
