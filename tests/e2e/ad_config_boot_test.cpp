// The boot-time ad configuration fetch on the real binary, against a real loopback server:
// the document reaches the record the placements read, the flag beats the environment, and a
// stalled or absent server costs the boot no more than the fetch's time-out.
#include "support/run_game.h"

#include "../game/ads/config_server.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using e2e::runGame;
using e2e::TempDir;

class AdConfigBoot : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new hbtest::ConfigServer();
        server_->serve("/no-boot-banner", R"({"FirstSceneBB": "false", "PInt1": "Low"})");
        server_->serve("/boot-banner", R"({"FirstSceneBB": "true"})");
        ASSERT_TRUE(server_->start());
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void TearDown() override { unsetenv("HOUSEBOUND_AD_CONFIG_URL"); }

    // A first start, run to the end of the boot screen (the tutorial follows at 10 s).
    e2e::RunResult boot(std::vector<std::string> extra = {}) {
        TempDir fresh;
        std::vector<std::string> args = {"--headless", "--data-dir", fresh.path(), "--seconds", "11"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runGame(args);
    }
    static bool bootBanner(const e2e::RunResult& r) {
        return r.err.find("Ad banner shown: Network A banner 300x250") != std::string::npos;
    }

    static inline hbtest::ConfigServer* server_ = nullptr;
    TempDir dir;
};

TEST_F(AdConfigBoot, TheDocumentDecidesTheBootScreensBigBanner) {
    auto off = boot({"--ad-config", server_->url("/no-boot-banner")});
    ASSERT_EQ(off.exitCode, 0) << off.err;
    EXPECT_NE(off.err.find("read 2 of 42 settings"), std::string::npos) << off.err;
    EXPECT_FALSE(bootBanner(off)) << off.err;
    EXPECT_EQ(e2e::lastLoadedScene(off.err), "MainMenuTutorial");

    auto on = boot({"--ad-config", server_->url("/boot-banner")});
    EXPECT_TRUE(bootBanner(on)) << on.err;
}

TEST_F(AdConfigBoot, TheFlagBeatsTheEnvironmentWhichBeatsTheContent) {
    setenv("HOUSEBOUND_AD_CONFIG_URL", server_->url("/no-boot-banner").c_str(), 1);
    auto env = boot();
    EXPECT_FALSE(bootBanner(env)) << env.err;
    auto flag = boot({"--ad-config", server_->url("/boot-banner")});
    EXPECT_TRUE(bootBanner(flag)) << flag.err;
}

TEST_F(AdConfigBoot, AStalledOrAbsentServerLeavesTheDefaultsAndTheBootGoesOn) {
    for (const std::string& url :
         {server_->url("/stall"), std::string("http://127.0.0.1:1/ad-config.json")}) {
        SCOPED_TRACE(url);
        auto r = boot({"--ad-config", url});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("the defaults apply"), std::string::npos) << r.err;
        EXPECT_TRUE(bootBanner(r)) << r.err; // the defaults switch every placement on
        EXPECT_EQ(e2e::lastLoadedScene(r.err), "MainMenuTutorial");
    }
}

TEST_F(AdConfigBoot, AnAddressThatIsNotWebIsACommandLineError) {
    auto r = runGame({"--headless", "--data-dir", dir.path(), "--ad-config", "file:///etc/hostname"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--ad-config needs an http or https address"), std::string::npos) << r.err;
}

} // namespace
