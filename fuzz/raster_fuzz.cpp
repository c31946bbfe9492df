// libFuzzer entry: every input is a surface and a sequence of operations, checked as it runs.
#include <cstdio>
#include <cstdlib>

#include "raster_check.h"

namespace {

// Runs each input through the checker, adds its counts to these process-wide totals and aborts on
// the first finding; the totals are printed at normal exit.
uint64_t total_state_changes = 0;
uint64_t total_drawings = 0;

void print_totals() {
    std::fprintf(stderr, "raster_fuzz: %llu drawing operations and %llu state changes checked\n",
                 static_cast<unsigned long long>(total_drawings),
                 static_cast<unsigned long long>(total_state_changes));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit(print_totals);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    raster_fuzz::Outcome outcome = raster_fuzz::run_and_check(data, size);
    total_state_changes += outcome.state_changes;
    total_drawings += outcome.drawings;
    if (!outcome.finding.empty()) {
        std::fprintf(stderr, "raster_fuzz: %s\n", outcome.finding.c_str());
        // libFuzzer takes the abort as a crash and saves the input; atexit handlers are skipped,
        // so no totals are printed.
        std::abort();
    }
    return 0;
}
