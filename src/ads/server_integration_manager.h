// ads/server_integration_manager: fetches the ad configuration document once, when the boot
// scene comes alive, and fills the shared MonetizationData before anything else of that scene
// starts (the ad networks read it when they start).
//
// Where the document comes from, first match wins:
//   1. the --ad-config URL command-line flag (setAdConfigUrlOverride),
//   2. the environment variable HOUSEBOUND_AD_CONFIG_URL,
//   3. the content field "URL" of the boot scene's ServerIntegrationManager.
// Only http and https addresses are fetched. The request is bounded by TimeoutMs (content,
// default 3000 ms, at most 10000), so the boot never waits on the network longer than that.
//
// Outcomes, each with one log line that says why:
//   no address, a failed request (no server, error status, time-out before an answer, too many
//   redirects) or an empty body           → every field takes its default;
//   an answer whose body is not a JSON object (bad JSON, an array, null, an HTML page) or cannot
//   be taken whole (over the size cap)    → the record keeps the values it had (the content's);
//   a JSON object                          → every field from its member by the vocabulary of
//                                            ads/ad_config.h (absent or non-text members: defaults).
// Content sample:
//   {"type": "ServerIntegrationManager", "URL": "http://127.0.0.1:8642/ad-config.json",
//    "MData": "data/monetization_data.json", "TimeoutMs": 3000}
// Depends on ads/ad_config, core/monetization_data, engine net, scene and log.
#pragma once

#include "core/monetization_data.h"

#include "engine/scene/behaviour.h"

#include <memory>
#include <string>
#include <string_view>

class ServerIntegrationManager : public hb::Behaviour {
public:
    std::string URL;                         // the document's address (content)
    std::shared_ptr<MonetizationData> MData; // the shared record (content)
    int TimeoutMs = 3000;                    // bound on the whole request

    static constexpr int kMaxTimeoutMs = 10000;
    static constexpr const char* kUrlEnvironmentVariable = "HOUSEBOUND_AD_CONFIG_URL";

    void awake() override;

    // Fetches and fills MData; runs once, from awake.
    void GdataInititalizationFromServer();
    // The address this run fetches, after the flag and the environment have had their say.
    std::string effectiveUrl() const;
};

// Set by the command line before the boot scene loads; empty means "no override".
void setAdConfigUrlOverride(std::string url);

// The step after a successful fetch: fills RECORD from the answer's BODY by the outcomes above
// (empty: defaults; not a JSON object: kept; an object: by the vocabulary), each log line
// naming SOURCE. Needs no network, so tests and the fuzzer can hand it any body.
void fillFromAdConfigDocument(std::string_view body, std::string_view source, MonetizationData& record);
