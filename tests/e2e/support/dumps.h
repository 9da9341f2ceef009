// Reading a scenario run's `dump` lines (one JSON object per line on standard output).
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>

namespace e2e {

// The "fields" of the NTH dump of TARGET in OUT (null when there is none).
nlohmann::json dumpOf(const std::string& out, const std::string& target, int nth = 0);
// The object path of the reference field NAME of FIELDS ("" when unset or not a reference).
std::string objectPath(const nlohmann::json& fields, const char* name);
// The position of the NTH dump of the object PATH in OUT.
std::optional<std::array<double, 3>> dumpedPosition(const std::string& out, const std::string& path,
                                                    int nth = 0);

} // namespace e2e
