// Every name the game reaches by registration — button bindings and timeline signals in the
// content, the code's declared calls into other subsystems, and its delayed calls — resolves to
// a member of the right kind. Types of subsystems that are not built yet may be unregistered,
// and only those.
#include "engine/json/json.h"
#include "engine/scene/registry.h"
#include "engine/scene/resolver.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Subsystems whose types are not in the build yet. Remove a name when its type lands.
const std::set<std::string> kNotBuiltYet = {};

// Reads the bytes as they are, without newline translation. A file that cannot be opened gives an
// empty string and no error.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Searches subdirectories too. A directory that does not exist gives an empty list where the
// iterator would throw, so a caller that needs files has to check for that itself. The extension
// includes its dot, as in ".json".
std::vector<fs::path> filesUnder(const fs::path& dir, const std::string& ext) {
    std::vector<fs::path> out;
    if (!fs::is_directory(dir)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
    // Directory order is unspecified, so sorting keeps the list of misses in the same order from
    // run to run.
    std::sort(out.begin(), out.end());
    return out;
}

// The JSON type alone decides the kind: 3 is Int, 3.0 is Float, and a missing or null "arg" is
// None. Whatever is left, including an array or object, counts as String.
hb::ArgKind argKindOf(const hb::Json& call) {
    if (!call.contains("arg") || call["arg"].is_null()) return hb::ArgKind::None;
    const hb::Json& a = call["arg"];
    if (a.is_boolean()) return hb::ArgKind::Bool;
    // Must come before the is_number test, which is true for integers as well and would turn 3
    // into a Float.
    if (a.is_number_integer()) return hb::ArgKind::Int;
    if (a.is_number()) return hb::ArgKind::Float;
    return hb::ArgKind::String;
}

// One content file: the component types of each object by id, and every call it makes.
class ContentWalk {
public:
    // Keeps a reference to the caller's list, so several files can add to one report. The list has
    // to outlive the walk.
    ContentWalk(std::string file, std::vector<std::string>& misses)
        : file_(std::move(file)), misses_(misses) {}

    void run(const hb::Json& doc) {
        // Types are gathered in a pass of their own because a call may target an object that
        // stands later in the document.
        collectTypes(doc);
        walk(doc, "");
    }

private:
    // Goes through the whole tree, since objects may be nested at any depth. Only an object with
    // an integer "id" and a "components" array is recorded, and components without a string "type"
    // are passed over. If an id occurs twice in the file, the types of both are joined under it.
    void collectTypes(const hb::Json& j) {
        if (j.is_object()) {
            if (j.contains("id") && j["id"].is_number_integer() && j.contains("components") &&
                j["components"].is_array())
                for (const auto& c : j["components"])
                    if (c.is_object() && c.contains("type") && c["type"].is_string())
                        types_[j["id"].get<int64_t>()].push_back(c["type"].get<std::string>());
            for (const auto& [k, v] : j.items())
                collectTypes(v);
        } else if (j.is_array()) {
            for (const auto& v : j)
                collectTypes(v);
        }
    }

    // KEY is the name of the closest member that holds an object or array, and array elements
    // inherit it. With "onClick": [{"method": "Open"}] the element is checked under "onClick",
    // which check needs to recognise a slider event and to name the place in a miss.
    void walk(const hb::Json& j, const std::string& key) {
        if (j.is_object()) {
            // An object counts as a call as soon as it has a string "method". Its members are
            // still walked afterwards, so calls nested inside it are found too.
            if (j.contains("method") && j["method"].is_string()) check(j, key);
            for (const auto& [k, v] : j.items())
                walk(v, v.is_array() || v.is_object() ? k : key);
        } else if (j.is_array()) {
            for (const auto& v : j)
                walk(v, key);
        }
    }

    // The types the call may be meant for: its named type, or every component of its target.
    void check(const hb::Json& call, const std::string& key) {
        const std::string method = call["method"].get<std::string>();
        std::string type;
        // When both members are strings, "component" wins because it is read last.
        for (const char* k : {"type", "component"})
            if (call.contains(k) && call[k].is_string()) type = call[k].get<std::string>();
        const hb::ArgKind given = argKindOf(call);
        // A slider's value is offered to calls that give no argument.
        const hb::MemberKind kind = key == "onValueChanged" && given == hb::ArgKind::None
                                        ? hb::MemberKind::methodOffered(hb::ArgKind::Float)
                                        : hb::MemberKind::method(given);
        const std::string where = file_ + ": " + key + " " + (type.empty() ? "" : type + ".") + method;
        // Stays empty when the call has no integer target reference, and also when the referenced
        // id has no recorded components in this file. The two cases are treated alike below.
        std::vector<std::string> onTarget;
        if (call.contains("target") && call["target"].is_object() && call["target"].contains("ref") &&
            call["target"]["ref"].is_number_integer())
            onTarget = types_[call["target"]["ref"].get<int64_t>()];
        // Without a named type, one component that has a matching method is enough. An empty list
        // falls through the loop and is reported as a miss.
        if (type.empty()) {
            for (const std::string& t : onTarget)
                if (hb::resolve(t, method, kind)) return;
            misses_.push_back(where + ": no component of its target has that method");
            return;
        }
        const hb::Binding b = hb::resolve(type, method, kind);
        // An unregistered type is excused only if kNotBuiltYet lists it. It returns either way,
        // because there is no type to compare the target with.
        if (b.status == hb::BindStatus::UnknownType) {
            if (!kNotBuiltYet.count(type)) misses_.push_back(where + ": " + b.problem);
            return;
        }
        if (!b) {
            misses_.push_back(where + ": " + b.problem);
            return;
        }
        // Reached only when the named type has the method. The target must then carry that type or
        // one derived from it. With no known components on the target there is nothing to compare,
        // and the call passes on its name alone.
        if (!onTarget.empty() && std::none_of(onTarget.begin(), onTarget.end(), [&](const std::string& t) {
                const hb::TypeInfo* ti = hb::TypeRegistry::get().find(t);
                return ti && ti->isA(b.type);
            }))
            misses_.push_back(where + ": its target has no " + type);
    }

    std::string file_;
    std::vector<std::string>& misses_;
    // Filled by collectTypes before check reads it. Each file gets its own ContentWalk, so equal
    // ids in two files do not mix.
    std::map<int64_t, std::vector<std::string>> types_;
};

// The identifiers that follow each OPENER in TEXT where it starts a word ("HB_TYPE(" → "Door").
std::vector<std::string> wordsAfter(const std::string& text, const std::string& opener) {
    std::vector<std::string> out;
    // A plain text search: it does not parse C++, so a match inside a comment counts too.
    for (size_t at = text.find(opener); at != std::string::npos; at = text.find(opener, at + 1)) {
        // Skips an opener that is only the tail of a longer identifier, such as "MY_HB_TYPE(". The
        // cast is needed because isalnum is undefined for negative char values.
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_'))
            continue;
        size_t end = at + opener.size();
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
            ++end;
        // An opener with no identifier right behind it adds nothing, as with an empty string
        // literal.
        if (end > at + opener.size())
            out.push_back(text.substr(at + opener.size(), end - at - opener.size()));
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += "\n  " + l;
    return s;
}

} // namespace

// Misses from all files are collected before the one check at the end, so a single run lists every
// name to correct.
TEST(RegisteredNames, EveryContentBindingAndSignalResolves) {
    const fs::path content = HB_CONTENT_DIR;
    std::vector<fs::path> files = filesUnder(content / "scenes", ".json");
    for (const char* dir : {"templates", "timelines"})
        for (auto& f : filesUnder(content / dir, ".json"))
            files.push_back(f);
    // filesUnder returns nothing for a wrong path, and without this line the test would then pass
    // having checked no file.
    ASSERT_FALSE(files.empty());
    std::vector<std::string> misses;
    for (const fs::path& f : files) {
        const hb::JsonParse doc = hb::parseJson(readText(f));
        // A file that does not parse ends the test here, before the misses found so far are
        // reported.
        ASSERT_TRUE(doc.ok()) << f << ": " << doc.error;
        ContentWalk(fs::relative(f, content).string(), misses).run(*doc.value);
    }
    EXPECT_TRUE(misses.empty()) << "content names that do not resolve:" << joined(misses);
}

// Takes the declared calls from the running program, not from source text. An empty list fails at
// once, since it would otherwise look like success.
TEST(RegisteredNames, EveryCallTheCodeDeclaresResolves) {
    const auto sites = hb::NamedMember::all();
    ASSERT_FALSE(sites.empty());
    std::vector<std::string> misses;
    for (const hb::NamedMember* m : sites) {
        const hb::Binding& b = m->binding();
        const std::string where = m->site() + ": " + m->typeName() + "." + m->memberName();
        // Excuses a listed type only while it is unknown. Once it is registered, a wrong member
        // name on it is a miss again.
        if (b.status == hb::BindStatus::UnknownType && kNotBuiltYet.count(m->typeName())) continue;
        if (!b) misses.push_back(where + ": " + b.problem);
    }
    EXPECT_TRUE(misses.empty()) << "declared calls that do not resolve:" << joined(misses);
}

// Keeps the exception list from outliving its reason. With an empty list the loop does not run and
// the test passes.
TEST(RegisteredNames, TheNotBuiltListNamesOnlyTypesThatAreStillMissing) {
    for (const std::string& t : kNotBuiltYet)
        EXPECT_EQ(hb::TypeRegistry::get().find(t), nullptr) << t << " is built now: take it off the list";
}

// Delayed calls name a method of the caller's own type: each invoke("Name") in a source file must
// be a method without an argument of a type that file registers.
TEST(RegisteredNames, EveryDelayedCallInTheCodeResolves) {
    std::vector<std::string> misses;
    int seen = 0;
    for (const fs::path& f : filesUnder(fs::path(HB_SOURCE_DIR) / "src", ".cpp")) {
        const std::string text = readText(f);
        const std::vector<std::string> types = wordsAfter(text, "HB_TYPE(");
        // The opener includes the quote, so only names written as literals are checked. It does
        // not match "invokeRepeating(", which is why that is searched for separately.
        std::vector<std::string> methods = wordsAfter(text, "invoke(\"");
        for (auto& m : wordsAfter(text, "invokeRepeating(\""))
            methods.push_back(m);
        for (const std::string& method : methods) {
            ++seen;
            // One registered type of the file with that method is enough, whichever class the call
            // stands in. A file with calls but no HB_TYPE therefore fails for each of them.
            const bool found = std::any_of(types.begin(), types.end(), [&](const std::string& t) {
                return bool(hb::resolve(t, method, hb::MemberKind::method()));
            });
            if (!found)
                misses.push_back(fs::relative(f, HB_SOURCE_DIR).string() + ": invoke(\"" + method + "\")");
        }
    }
    // Guards against a wrong source path or changed call spelling, with which no call would be
    // found and the test would pass empty.
    EXPECT_GT(seen, 0);
    EXPECT_TRUE(misses.empty()) << "delayed calls without a matching registered method:" << joined(misses);
}
