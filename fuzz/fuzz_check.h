// The fuzz targets' one assertion: a violated property prints where, what
// and which input, then aborts, so libFuzzer keeps the input as a crasher
// and the replay fails. Nothing here depends on libFuzzer.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzzcheck {

// The file the replay is running now; empty under libFuzzer.
inline const char*& CurrentInput() {
    static const char* name = "";
    return name;
}

[[noreturn]] inline void Fail(const char* file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: check failed: %s (input %s)\n", file, line, what,
                 *CurrentInput() != '\0' ? CurrentInput() : "from libFuzzer");
    std::abort();
}

}  // namespace fuzzcheck

#define FUZZ_CHECK(condition) \
    ((condition) ? (void)0 : fuzzcheck::Fail(__FILE__, __LINE__, #condition))
