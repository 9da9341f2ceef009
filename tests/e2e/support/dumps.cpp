/*
 * Finds one dump in a run's captured output by target and zero-based occurrence, then picks the
 * fields or the position out of it. Both readers share one line scan, and a dump that is absent or
 * has another shape gives an empty result instead of an exception.
 */
#include "support/dumps.h"

#include <sstream>

namespace e2e {

namespace {
// The NTH dump line of TARGET.
nlohmann::json dumpLine(const std::string& out, const std::string& target, int nth) {
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        // The countdown runs only when the target matches. With nth 1 the first match lowers it to
        // 0 and the second is returned.
        if (j.is_object() && j.value("target", "") == target && nth-- == 0) return j;
    }
    return nlohmann::json();
}
} // namespace

nlohmann::json dumpOf(const std::string& out, const std::string& target, int nth) {
    nlohmann::json j = dumpLine(out, target, nth);
    return j.is_object() && j.contains("fields") ? j["fields"] : nlohmann::json();
}

std::string objectPath(const nlohmann::json& fields, const char* name) {
    if (!fields.is_object() || !fields.contains(name) || !fields[name].is_object()) return "";
    return fields[name].value("object", "");
}

std::optional<std::array<double, 3>> dumpedPosition(const std::string& out, const std::string& path,
                                                    int nth) {
    const nlohmann::json j = dumpLine(out, path, nth);
    if (!j.is_object() || !j.contains("position")) return std::nullopt;
    const nlohmann::json& v = j["position"];
    if (!v.is_array() || v.size() != 3) return std::nullopt;
    return std::array<double, 3>{v[0].get<double>(), v[1].get<double>(), v[2].get<double>()};
}

} // namespace e2e
