// ads/ad_config: the ad configuration document and how its texts become MonetizationData.
//
// The document is one JSON object whose members carry the record's field names with text
// values, e.g.
//   {"isTesting": "false", "PInt1": "NetworkB", "PInt2": "High", "LevelCompleteInt": "false"}
// Vocabulary (exact and case-sensitive: "True" or "true " are not recognised):
//   priorities  "NetworkB" → 0, "High" → 1, "Med" → 2, "Low" → 3; anything else (or absent)
//               → the field's own default (1, 2, 3, 0 per format; big banners 1, 2, 3)
//   switches    "true" → true, "false" → false; anything else (or absent) → true
//   isTesting   "true" → true; anything else (or absent) → false
// Members with other names are ignored. A member whose value is not text (a JSON true, a
// number) counts as absent, so its field takes the default; the reader names it in its result.
// Depends on core/monetization_data and engine json.
#pragma once

#include "core/monetization_data.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The document's own shape: the text of every recognised member that was present.
struct ServerDataAds {
    std::map<std::string, std::string, std::less<>> members;
    // The member's text, or null when the document did not carry it.
    const std::string* find(std::string_view name) const;
};

// What reading a document found.
struct AdConfigRead {
    std::optional<ServerDataAds> ads;   // empty: the text was not a JSON object
    std::string error;                  // why it was not (parser message or the value's kind)
    std::vector<std::string> wrongType; // recognised members whose value was not text
};

// Reads TEXT as a configuration document. Never throws.
AdConfigRead readAdConfig(std::string_view text);

// The three text conversions. DEFAULTCODE is the priority field's own default.
int PrioritySetFromServer(const std::string* ServerData, int defaultCode);
bool ChecksSetFromServer(const std::string* ServerData);
bool IsTestingCheckSetFromServer(const std::string* ServerData);

// Writes every field of RECORD from ADS (absent members give the defaults), in field order.
void applyAdConfig(const ServerDataAds& ads, MonetizationData& record);

// The 42 member names, in the record's field order.
const std::vector<std::string_view>& adConfigFieldNames();
