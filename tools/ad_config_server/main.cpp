// ad-config-server: serves an ad configuration document on loopback for development, at
// http://127.0.0.1:PORT/ad-config.json (the boot scene's default address uses port 8642).
//   build/ad-config-server [--port N] FILE
// FILE is read again on every request, so edits show on the next start of the game.
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    int port = 8642;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (!a.starts_with("--") && file.empty()) {
            file = a;
        } else {
            std::fprintf(stderr, "usage: ad-config-server [--port N] FILE\n");
            return 2;
        }
    }
    if (file.empty() || port <= 0 || port > 65535) {
        std::fprintf(stderr, "usage: ad-config-server [--port N] FILE\n");
        return 2;
    }
    httplib::Server server;
    server.Get("/ad-config.json", [&file](const httplib::Request&, httplib::Response& res) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            res.status = 404;
            std::fprintf(stderr, "ad-config-server: cannot read %s\n", file.c_str());
            return;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        res.set_content(ss.str(), "application/json");
        std::fprintf(stderr, "ad-config-server: served %s\n", file.c_str());
    });
    std::fprintf(stderr, "ad-config-server: http://127.0.0.1:%d/ad-config.json serves %s\n", port,
                 file.c_str());
    if (!server.listen("127.0.0.1", port)) {
        std::fprintf(stderr, "ad-config-server: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    return 0;
}
