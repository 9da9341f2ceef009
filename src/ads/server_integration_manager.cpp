/*
 * Fills the shared ad settings record from a configuration document while the boot scene wakes.
 * The manager picks an address, fetches it with a blocking request and passes a good answer to
 * fillFromAdConfigDocument, which parses it and applies it to the record. Each path ends in one of
 * two ways: applyAdConfig runs, with an empty ServerDataAds standing for the defaults, or the
 * function returns early and the record stays as it was.
 */
#include "ads/server_integration_manager.h"

#include "ads/ad_config.h"

#include "engine/log/log.h"
#include "engine/net/http.h"
#include "engine/scene/data_asset.h"
#include "engine/scene/registry.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A function-local static, built on first use, so the setter works however early it is called.
std::string& urlOverride() {
    static std::string url;
    return url;
}

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names)
        s += (s.empty() ? "" : ", ") + n;
    return s;
}

} // namespace

void setAdConfigUrlOverride(std::string url) {
    urlOverride() = std::move(url);
}

void ServerIntegrationManager::awake() {
    GdataInititalizationFromServer();
}

std::string ServerIntegrationManager::effectiveUrl() const {
    if (!urlOverride().empty()) return urlOverride();
    // A variable that is set but empty counts as not set, and the content's URL is used.
    if (const char* env = std::getenv(kUrlEnvironmentVariable); env && *env) return env;
    return URL;
}

void ServerIntegrationManager::GdataInititalizationFromServer() {
    if (!MData) {
        hb::logWarning("Ad configuration: no MData record is set, so nothing was fetched");
        return;
    }
    const std::string url = effectiveUrl();
    // Log lines use this form of the address; the raw one goes only to the request.
    const std::string shown = hb::httpLogSafeUrl(url);
    ServerDataAds ads; // every member absent: the defaults
    if (url.empty()) {
        hb::logWarning("Ad configuration: no address is set; the defaults apply");
    } else if (!url.starts_with("http://") && !url.starts_with("https://")) {
        hb::logWarning("Ad configuration: '{}' is not an http or https address; the defaults apply", shown);
    } else {
        // Content values outside the range are pulled in: 0 becomes 1 ms and 60000 becomes 10000
        // ms. The boot waits inside this call, so the upper limit also bounds the start of the
        // game.
        const int timeout = std::clamp(TimeoutMs, 1, kMaxTimeoutMs);
        hb::HttpResult got = hb::httpGet(url, timeout);
        // Integer division makes this match every status from 200 to 299. It has to come before
        // the general failure branches below, which apply the defaults instead of keeping the
        // record.
        if (!got.ok && got.status / 100 == 2) {
            // The server answered, but with a body that could not be taken whole (too large,
            // cut off): like a document that is not an object, it changes nothing.
            hb::logWarning(
                "Ad configuration: the document from {} could not be read ({}); the ad settings are kept",
                shown, got.error);
            return;
        }
        if (!got.ok && got.status == 0) {
            // No answer at all (offline, no server at the address): an ordinary start without
            // the network, not a fault of the document.
            hb::logInfo("Ad configuration: no answer from {} ({}); the defaults apply", shown, got.error);
        } else if (!got.ok) {
            hb::logWarning("Ad configuration: fetching {} failed ({}); the defaults apply", shown, got.error);
        } else {
            fillFromAdConfigDocument(got.body, shown, *MData);
            return;
        }
    }
    // Reached without a usable address or after a failed fetch; ads is still empty here, so every
    // setting gets its default.
    applyAdConfig(ads, *MData);
}

void fillFromAdConfigDocument(std::string_view body, std::string_view source, MonetizationData& record) {
    ServerDataAds ads; // every member absent: the defaults
    if (body.empty()) {
        hb::logWarning("Ad configuration: {} answered with an empty document; the defaults apply", source);
    } else {
        // A missing read.ads means the body was not a JSON object. Returning then, before
        // applyAdConfig, is what keeps the record's present values. An object without any known
        // member is still applied and resets the settings to their defaults.
        AdConfigRead read = readAdConfig(body);
        if (!read.ads) {
            hb::logWarning("Ad configuration: {} is not a JSON object ({}); the ad settings are kept", source,
                           read.error);
            return;
        }
        if (!read.wrongType.empty())
            hb::logWarning("Ad configuration: {} members that are not text take their defaults: {}", source,
                           joined(read.wrongType));
        ads = std::move(*read.ads);
        hb::logInfo("Ad configuration: read {} of {} settings from {}", ads.members.size(),
                    adConfigFieldNames().size(), source);
    }
    applyAdConfig(ads, record);
}

HB_TYPE(ServerIntegrationManager) {
    t.field("URL", &ServerIntegrationManager::URL);
    t.field("MData", &ServerIntegrationManager::MData);
    t.field("TimeoutMs", &ServerIntegrationManager::TimeoutMs);
}
