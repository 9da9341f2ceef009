// json: read and write JSON for scenes, saves and remote configuration.
// A thin layer over nlohmann-json that reports problems as status results: nothing here throws.
// Typed readers pull single fields out of records whose shape comes from outside (content
// files, the network) and leave the caller's default alone when a field is missing or wrong.
// Depends on nlohmann-json and log.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hb {

using Json = nlohmann::json;

// Deepest array/object nesting parseJson accepts. Deeper documents are rejected up front so
// that nothing downstream (dumping, walking) can run out of stack.
inline constexpr int kJsonMaxDepth = 512;

// Outcome of a parse: VALUE is set on success; otherwise ERROR says what went wrong and where
// (line and column, or byte offset).
struct JsonParse {
    std::optional<Json> value;
    std::string error;

    bool ok() const { return value.has_value(); }
};

// Parse one complete JSON document (RFC 8259). Rejects invalid UTF-8, trailing content after
// the value, comments, and nesting deeper than kJsonMaxDepth. A leading UTF-8 byte order mark
// is skipped.
JsonParse parseJson(std::string_view text);

// Read and parse a whole file. The error names PATH.
JsonParse readJsonFile(const std::string& path);

// Typed readers. Each looks up KEY in OBJ (which must be an object) and, when the value has the
// right type, stores it in OUT and returns true. A missing key, a non-object OBJ or a value of
// the wrong type returns false and leaves OUT untouched.
// - readInt: integers only (no fractions); values outside int32 are the wrong type.
// - readFloat: any number that fits a float (integers included).
// - readIntList / readBoolList: an array whose every element qualifies; otherwise false.
bool readInt(const Json& obj, std::string_view key, int32_t& out);
bool readFloat(const Json& obj, std::string_view key, float& out);
bool readBool(const Json& obj, std::string_view key, bool& out);
bool readString(const Json& obj, std::string_view key, std::string& out);
bool readIntList(const Json& obj, std::string_view key, std::vector<int32_t>& out);
bool readBoolList(const Json& obj, std::string_view key, std::vector<bool>& out);

// One-line JSON text with no whitespace. Invalid UTF-8 inside strings becomes U+FFFD instead
// of failing, so a bad byte in a player name cannot lose the rest of a save.
std::string dumpCompact(const Json& value);

} // namespace hb
