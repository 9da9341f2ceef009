// Command line of the game. Every flag is checked; a bad value is a one-line error (exit 2).
// Numbers are whole words ("1280x720junk", " -1" and "+5" are refused) within each flag's range,
// no value may be empty, the scenario must be a file and a screenshot's folder must exist.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hb {

struct Options {
    bool help = false;
    bool headless = false;
    std::string dataDir;
    std::string contentDir;
    long frames = -1;     // stop after N frames
    double seconds = -1;  // stop after S seconds of frame time
    double dt = 1.0 / 60; // headless frame time
    uint64_t seed = 0;
    std::string scene;
    int quality = -1;               // --quality: forced graphics quality, -1 chosen for the machine
    int levelMode = -1, level = -1; // --level MODE:LEVEL: straight into that level
    std::string script;
    std::string autoplay; // --autoplay MODE:LEVEL[:win|careless|idle] or "all"
    std::string logFile;
    std::string screenshot;
    std::string adConfigUrl;  // address of the ad configuration document; empty: content or environment
    std::string analyticsUrl; // address of the analytics collector; empty: environment, else none
    bool storeDump = false;
    bool printSchema = false; // content tools read the registered types from the game itself
    std::vector<std::pair<std::string, std::string>> storeSets;
    int width = 1280, height = 720;
};

// Parses ARGV; nullopt with ERROR set on a bad flag or value.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
const char* usageText();

} // namespace hb
