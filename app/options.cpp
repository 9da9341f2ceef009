/*
 * Turns the command line into an Options value, or into one line of error text and no value.
 * parseOptions walks the arguments from left to right, and the small parsers above it judge each
 * value as it is met, so the first bad argument ends the parse. Rules that join several options,
 * and the checks that look at the disk, wait until the loop is over, which makes them independent
 * of argument order. Nothing is started or written here: main and runGame act on the result.
 */
#include "options.h"

#include "autoplay.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace hb {

namespace fs = std::filesystem;

// The ranges and defaults in this text are typed by hand, apart from the checks in toLevel, kMinDt
// and parseOptions, so a changed limit has to be changed here as well.
const char* usageText() {
    return "Usage: housebound [options]\n"
           "  --help               show this text\n"
           "  --headless           no window and no audio device (a null device still mixes)\n"
           "  --data-dir DIR       folder for the store and caches (default $XDG_DATA_HOME/housebound)\n"
           "  --content DIR        game content folder (default: the source tree's content/)\n"
           "  --frames N           stop after N frames\n"
           "  --seconds S          stop after S seconds of frame time\n"
           "  --dt S               fixed frame time when headless, 0.0001 to 1 (default 1/60)\n"
           "  --seed N             seed of the game's random numbers (default 0)\n"
           "  --scene NAME         after the boot scene comes alive, switch to NAME\n"
           "  --level MODE:LEVEL   play that level (mode 0 Cat, 0-19; mode 1 Maid, 0-4) in Gameplay\n"
           "  --autoplay M:L[:K]   a bot plays level M:L (implies --level): K is win (default),\n"
           "                       careless (gets caught) or idle (lets the time run out); \"all\"\n"
           "                       plays every level in every way and prints a table (docs/autoplay.md)\n"
           "  --script FILE        run a scenario (see docs/scenarios.md)\n"
           "  --log FILE           also write the log to FILE\n"
           "  --screenshot FILE    write a PNG of the last frame\n"
           "  --ad-config URL      fetch the ad configuration from URL (http or https; also\n"
           "                       $HOUSEBOUND_AD_CONFIG_URL; default: the boot scene's address)\n"
           "  --quality 0|1|2      graphics quality, kept for the run (default: chosen for the\n"
           "                       machine from the first seconds, until the settings pick one)\n"
           "  --analytics URL      also send analytics events to the collector at URL (http or https;\n"
           "                       also $HOUSEBOUND_ANALYTICS_URL; default: none, events stay local)\n"
           "  --size WxH           window size (default 1280x720)\n"
           "  --store-dump         print every store entry as one JSON object and exit\n"
           "  --store-set KEY=TEXT store a string entry and exit (repeatable)\n"
           "  --print-schema       print the registered types and their fields as JSON and exit\n";
}

namespace {

// The bound itself is allowed: parseOptions refuses only what is below it, so "--dt 0.0001"
// passes.
constexpr double kMinDt = 1e-4; // seconds

// Whole-word numbers only: no blanks, no '+', nothing after the digits ("720junk", " -1").
template <class T>
bool wholeNumber(std::string_view s, T& out) {
    const char* end = s.data() + s.size();
    const auto r = std::from_chars(s.data(), end, out);
    // from_chars stops at the first character it cannot use, so comparing its end with the word's
    // end is what refuses "720junk". OUT already holds 720 by then, so a caller must not use it
    // after false. A number too large for T comes back as an error code and is refused too.
    return !s.empty() && r.ec == std::errc() && r.ptr == end;
}
bool toDouble(const char* s, double& out) {
    // from_chars also reads "inf" and "nan". They have to stop here, because a NaN compares false
    // with every limit and would slip through tests such as d < 0.
    return wholeNumber(std::string_view(s), out) && std::isfinite(out);
}
bool toSize(std::string_view s, int& w, int& h) {
    // Splits at the first 'x', so "1280x720x2" fails on its second half, "720x2", and "x720" fails
    // on its empty first half. Signs and limits are left to the caller: "-5x10" parses here.
    const size_t x = s.find('x');
    return x != std::string_view::npos && wholeNumber(s.substr(0, x), w) && wholeNumber(s.substr(x + 1), h);
}

// Cat Mode has levels 0-19, Maid Mode 0-4.
bool toLevel(std::string_view s, int& mode, int& level) {
    // MODE and LEVEL are written before the range is known: "2:3" stores both numbers and then
    // returns false.
    const size_t colon = s.find(':');
    if (colon == std::string_view::npos || !wholeNumber(s.substr(0, colon), mode) ||
        !wholeNumber(s.substr(colon + 1), level))
        return false;
    return (mode == 0 && level >= 0 && level <= 19) || (mode == 1 && level >= 0 && level <= 4);
}

// Paths the run needs are checked before anything starts, so a typo costs no run: the scenario
// must be a file, and the screenshot must land in a folder that exists.
bool checkPaths(const Options& o, std::string& error) {
    // With an error code passed in, a path that cannot be examined counts as "not a file" or "not
    // a folder" instead of throwing.
    std::error_code ec;
    if (!o.script.empty() && !fs::is_regular_file(o.script, ec)) {
        error = "--script needs a scenario file, not '" + o.script + "'";
        return false;
    }
    if (!o.screenshot.empty()) {
        // A bare name such as "shot.png" has an empty parent, meaning the current folder, so the
        // parent is tested only when there is one.
        const fs::path parent = fs::path(o.screenshot).parent_path();
        if (fs::is_directory(o.screenshot, ec) || (!parent.empty() && !fs::is_directory(parent, ec))) {
            error = "--screenshot needs a file in an existing folder, not '" + o.screenshot + "'";
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char*& v) {
            // An empty argument counts as missing, so the branches below never see an empty value.
            if (i + 1 >= argc || !*argv[i + 1]) {
                error = a + " needs a value";
                return false;
            }
            // Moving the loop's own index consumes the value, so the next pass starts at the
            // option after it.
            v = argv[++i];
            return true;
        };
        const char* v = nullptr;
        long n = 0;
        double d = 0;
        // Help only sets a flag and the loop goes on, so "--help --bogus" still ends with the
        // unknown option error.
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--store-dump")
            o.storeDump = true;
        else if (a == "--print-schema")
            o.printSchema = true;
        else if (a == "--data-dir") {
            if (!value(v)) return std::nullopt;
            o.dataDir = v;
        } else if (a == "--content") {
            if (!value(v)) return std::nullopt;
            o.contentDir = v;
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            // Negative counts must be refused because runGame reads a value below zero as "no
            // limit". Zero is a real limit: the run ends before its first frame. The return below
            // uses the comma operator to set the error text and then yield nullopt.
            if (!wholeNumber(std::string_view(v), n) || n < 0)
                return error = "--frames needs a whole number >= 0, not '" + std::string(v) + "'",
                       std::nullopt;
            o.frames = n;
        } else if (a == "--seconds") {
            if (!value(v)) return std::nullopt;
            if (!toDouble(v, d) || d < 0)
                return error = "--seconds needs a number >= 0, not '" + std::string(v) + "'", std::nullopt;
            o.seconds = d;
        } else if (a == "--dt") {
            if (!value(v)) return std::nullopt;
            // The frame time runs as a float: far below a tenth of a millisecond it is zero.
            if (!toDouble(v, d) || d < kMinDt || d > 1)
                return error =
                           "--dt needs a number of seconds from 0.0001 to 1, not '" + std::string(v) + "'",
                       std::nullopt;
            o.dt = d;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            // Being unsigned, this type makes from_chars refuse a minus sign, so no separate test
            // for negatives is needed.
            uint64_t seed = 0;
            if (!wholeNumber(std::string_view(v), seed))
                return error = "--seed needs a whole number >= 0, not '" + std::string(v) + "'", std::nullopt;
            o.seed = seed;
        } else if (a == "--scene") {
            if (!value(v)) return std::nullopt;
            o.scene = v;
        } else if (a == "--level") {
            if (!value(v)) return std::nullopt;
            if (!toLevel(v, o.levelMode, o.level))
                return error = "--level needs MODE:LEVEL, 0:0 to 0:19 or 1:0 to 1:4, not '" + std::string(v) +
                               "'",
                       std::nullopt;
        } else if (a == "--autoplay") {
            if (!value(v)) return std::nullopt;
            AutoplayRequest req;
            if (!parseAutoplay(v, req))
                return error = "--autoplay needs MODE:LEVEL[:win|careless|idle] or all, not '" +
                               std::string(v) + "'",
                       std::nullopt;
            // The text is kept as typed: main compares it with "all", and runGame parses it again
            // without looking at the result, relying on the check just made.
            o.autoplay = v;
            // A single level fills the same fields as --level, so "0:5:idle" also passes through
            // the scene rule after the loop. "all" names no level and leaves them alone.
            if (!req.all) {
                o.levelMode = req.mode;
                o.level = req.level;
            }
        } else if (a == "--script") {
            if (!value(v)) return std::nullopt;
            o.script = v;
        } else if (a == "--log") {
            if (!value(v)) return std::nullopt;
            o.logFile = v;
        } else if (a == "--screenshot") {
            if (!value(v)) return std::nullopt;
            o.screenshot = v;
        } else if (a == "--ad-config" || a == "--analytics") {
            if (!value(v)) return std::nullopt;
            const std::string url = v;
            if (!url.starts_with("http://") && !url.starts_with("https://"))
                return error = std::string(a) + " needs an http or https address, not '" + url + "'",
                       std::nullopt;
            (a == "--ad-config" ? o.adConfigUrl : o.analyticsUrl) = url;
        } else if (a == "--quality") {
            if (!value(v)) return std::nullopt;
            // Zero is a real quality level; runGame takes a negative value to mean that none was
            // asked for, so a negative must not come from the user.
            if (!wholeNumber(std::string_view(v), o.quality) || o.quality < 0 || o.quality > 2)
                return error = "--quality needs 0, 1 or 2, not '" + std::string(v) + "'", std::nullopt;
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            int w = 0, h = 0;
            // The limits are inclusive, so 160x120 and 16384x16384 both pass.
            if (!toSize(v, w, h) || w < 160 || h < 120 || w > 16384 || h > 16384)
                return error = "--size needs WIDTHxHEIGHT, e.g. 1280x720, not '" + std::string(v) + "'",
                       std::nullopt;
            o.width = w;
            o.height = h;
        } else if (a == "--store-set") {
            if (!value(v)) return std::nullopt;
            // The first '=' divides key from text, so "k=a=b" stores "a=b" under "k". "k=" is
            // accepted with an empty text, while "=x" has no key and is refused.
            const char* eq = std::strchr(v, '=');
            if (!eq || eq == v)
                return error = "--store-set needs KEY=TEXT, not '" + std::string(v) + "'", std::nullopt;
            // Entries keep their order on the command line, and the store tool in main writes them
            // in that order.
            o.storeSets.emplace_back(std::string(v, eq), std::string(eq + 1));
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return std::nullopt;
        }
    }
    if (!o.autoplay.empty() && !o.script.empty())
        return error = "--autoplay and --script both drive the player; pick one", std::nullopt;
    // A level of zero or more means one was picked, by --level or by --autoplay. Naming the scene
    // here is what makes runGame leave the boot scene for the level.
    if (o.level >= 0) {
        if (!o.scene.empty() && o.scene != "Gameplay")
            return error = "--level plays in the Gameplay scene, not '" + o.scene + "'", std::nullopt;
        o.scene = "Gameplay";
    }
    // A request for help skips the disk checks, so a wrong script path does not keep the usage
    // text from being shown.
    if (!o.help && !checkPaths(o, error)) return std::nullopt;
    return o;
}

} // namespace hb
