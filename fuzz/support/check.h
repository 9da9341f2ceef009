// fuzz/support/check: a property that must hold for every input. A broken one prints what broke
// and aborts, so libFuzzer reports it as a crash and keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#define HB_FUZZ_CHECK(cond, ...)                                                                             \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "fuzz property broken at %s:%d: %s\n", __FILE__, __LINE__, #cond);          \
            hbfuzz::explain(__VA_ARGS__);                                                                    \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

namespace hbfuzz {

inline void explain() {}
inline void explain(const std::string& a) {
    std::fprintf(stderr, "  %s\n", a.c_str());
}
inline void explain(const std::string& a, const std::string& b) {
    std::fprintf(stderr, "  before: %s\n  after:  %s\n", a.c_str(), b.c_str());
}

} // namespace hbfuzz
