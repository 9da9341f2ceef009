#include "options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace hb {

const char* usageText() {
    return "Usage: housebound [options]\n"
           "  --help               show this text\n"
           "  --headless           no window and no audio device (a null device still mixes)\n"
           "  --data-dir DIR       folder for the store and caches (default $XDG_DATA_HOME/housebound)\n"
           "  --content DIR        game content folder (default: the source tree's content/)\n"
           "  --frames N           stop after N frames\n"
           "  --seconds S          stop after S seconds of frame time\n"
           "  --dt S               fixed frame time when headless (default 1/60)\n"
           "  --seed N             seed of the game's random numbers (default 0)\n"
           "  --scene NAME         after the boot scene comes alive, switch to NAME\n"
           "  --script FILE        run a scenario (see docs/scenarios.md)\n"
           "  --log FILE           also write the log to FILE\n"
           "  --screenshot FILE    write a PNG of the last frame\n"
           "  --ad-config URL      fetch the ad configuration from URL (http or https; also\n"
           "                       $HOUSEBOUND_AD_CONFIG_URL; default: the boot scene's address)\n"
           "  --size WxH           window size (default 1280x720)\n"
           "  --store-dump         print every store entry as one JSON object and exit\n"
           "  --store-set KEY=TEXT store a string entry and exit (repeatable)\n";
}

namespace {
bool toLong(const char* s, long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtol(s, &end, 10);
    return *s && *end == 0 && errno == 0;
}
bool toDouble(const char* s, double& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s, &end);
    return *s && *end == 0 && errno == 0 && std::isfinite(out);
}
} // namespace

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char*& v) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        const char* v = nullptr;
        long n = 0;
        double d = 0;
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--store-dump")
            o.storeDump = true;
        else if (a == "--data-dir") {
            if (!value(v)) return std::nullopt;
            if (!*v) return error = "--data-dir needs a folder", std::nullopt;
            o.dataDir = v;
        } else if (a == "--content") {
            if (!value(v)) return std::nullopt;
            o.contentDir = v;
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            if (!toLong(v, n) || n < 0)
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
            if (!toDouble(v, d) || d <= 0 || d > 1)
                return error = "--dt needs a number of seconds in (0, 1], not '" + std::string(v) + "'",
                       std::nullopt;
            o.dt = d;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            char* end = nullptr;
            errno = 0;
            const unsigned long long s = std::strtoull(v, &end, 10);
            if (!*v || *end || errno || *v == '-')
                return error = "--seed needs a whole number >= 0, not '" + std::string(v) + "'", std::nullopt;
            o.seed = s;
        } else if (a == "--scene") {
            if (!value(v)) return std::nullopt;
            o.scene = v;
        } else if (a == "--script") {
            if (!value(v)) return std::nullopt;
            o.script = v;
        } else if (a == "--log") {
            if (!value(v)) return std::nullopt;
            o.logFile = v;
        } else if (a == "--screenshot") {
            if (!value(v)) return std::nullopt;
            o.screenshot = v;
        } else if (a == "--ad-config") {
            if (!value(v)) return std::nullopt;
            const std::string url = v;
            if (!url.starts_with("http://") && !url.starts_with("https://"))
                return error = "--ad-config needs an http or https address, not '" + url + "'", std::nullopt;
            o.adConfigUrl = url;
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            int w = 0, h = 0;
            char x = 0;
            if (std::sscanf(v, "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 160 || h < 120 || w > 16384 ||
                h > 16384)
                return error = "--size needs WIDTHxHEIGHT, e.g. 1280x720, not '" + std::string(v) + "'",
                       std::nullopt;
            o.width = w;
            o.height = h;
        } else if (a == "--store-set") {
            if (!value(v)) return std::nullopt;
            const char* eq = std::strchr(v, '=');
            if (!eq || eq == v)
                return error = "--store-set needs KEY=TEXT, not '" + std::string(v) + "'", std::nullopt;
            o.storeSets.emplace_back(std::string(v, eq), std::string(eq + 1));
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return std::nullopt;
        }
    }
    return o;
}

} // namespace hb
