#include "engine/json/json.h"

#include <cmath>
#include <exception>
#include <fmt/format.h>
#include <fstream>
#include <limits>
#include <sstream>

namespace hb {

namespace {

// What the parser cannot judge for itself: nesting past the limit (it would recurse later) and
// NUL bytes (it takes one as the end of input and would accept "1\0junk"). Never valid JSON
// either way; the full syntax check is left to the parser.
std::string prescan(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0') return fmt::format("NUL byte at byte {}", i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kJsonMaxDepth)
                return fmt::format("nesting deeper than {} levels at byte {}", kJsonMaxDepth, i);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return {};
}

// The library prefixes every message with "[json.exception.parse_error.101] "; players and
// content authors only need what follows.
std::string plainMessage(const char* what) {
    std::string_view text = what;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find("] ");
        if (close != std::string_view::npos) text.remove_prefix(close + 2);
    }
    return std::string(text);
}

const Json* findMember(const Json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    const auto it = obj.find(std::string(key));
    return it == obj.end() ? nullptr : &*it;
}

bool asInt32(const Json& value, int32_t& out) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    if (value.is_number_integer()) {
        const auto v = value.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    return false;
}

} // namespace

JsonParse parseJson(std::string_view text) {
    JsonParse result;
    result.error = prescan(text);
    if (!result.error.empty()) return result;
    try {
        result.value = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        result.error = plainMessage(e.what());
    } catch (const std::exception& e) {
        result.error = fmt::format("cannot parse: {}", plainMessage(e.what()));
    }
    return result;
}

JsonParse readJsonFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return JsonParse{std::nullopt, fmt::format("{}: cannot open file", path)};
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return JsonParse{std::nullopt, fmt::format("{}: read failed", path)};
    JsonParse result = parseJson(buffer.str());
    if (!result.ok()) result.error = fmt::format("{}: {}", path, result.error);
    return result;
}

bool readInt(const Json& obj, std::string_view key, int32_t& out) {
    const Json* v = findMember(obj, key);
    return v && asInt32(*v, out);
}

bool readFloat(const Json& obj, std::string_view key, float& out) {
    const Json* v = findMember(obj, key);
    if (!v || !v->is_number()) return false;
    const double d = v->get<double>();
    // Up to half a float step past the largest float still rounds to it: the shortest text of
    // that float (3.4028235e38, as saves write it) reads as a double just above it.
    const double top = static_cast<double>(std::numeric_limits<float>::max());
    if (!std::isfinite(d) || std::fabs(d) >= top + std::ldexp(1.0, 103)) return false;
    const float largest = std::numeric_limits<float>::max();
    out = std::fabs(d) <= top ? static_cast<float>(d) : d > 0 ? largest : -largest;
    return true;
}

bool readBool(const Json& obj, std::string_view key, bool& out) {
    const Json* v = findMember(obj, key);
    if (!v || !v->is_boolean()) return false;
    out = v->get<bool>();
    return true;
}

bool readString(const Json& obj, std::string_view key, std::string& out) {
    const Json* v = findMember(obj, key);
    if (!v || !v->is_string()) return false;
    out = v->get<std::string>();
    return true;
}

bool readIntList(const Json& obj, std::string_view key, std::vector<int32_t>& out) {
    const Json* v = findMember(obj, key);
    if (!v || !v->is_array()) return false;
    std::vector<int32_t> items;
    items.reserve(v->size());
    for (const Json& item : *v) {
        int32_t n = 0;
        if (!asInt32(item, n)) return false;
        items.push_back(n);
    }
    out = std::move(items);
    return true;
}

bool readBoolList(const Json& obj, std::string_view key, std::vector<bool>& out) {
    const Json* v = findMember(obj, key);
    if (!v || !v->is_array()) return false;
    std::vector<bool> items;
    items.reserve(v->size());
    for (const Json& item : *v) {
        if (!item.is_boolean()) return false;
        items.push_back(item.get<bool>());
    }
    out = std::move(items);
    return true;
}

std::string dumpCompact(const Json& value) {
    // With the replace handler the only failure left is running out of memory.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace hb
