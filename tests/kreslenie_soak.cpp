// The soak test's random events on the main window, offscreen, with the process's peak memory
// after a warm-up and at the end, read from /proc/self/status.
// usage: kreslenie-soak [EVENTS [WARM_UP_EVENTS]]   (defaults 100000 and 10000)
#include <malloc.h>

#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "soak_driver.h"
#include "unit1.h"
#include "widgets/application.h"

namespace {

// A "Vm...:" line of /proc/self/status, in kB.
long status_kb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Matches only at the start of the line, and the colon rules out longer field names. atol
        // skips the blanks before the number and stops at " kB".
        if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
    }
    // No such field, or the file could not be opened.
    return -1;
}

// What the program has allocated and not freed, apart from what the allocator keeps for reuse.
long heap_in_use_kb() {
    struct mallinfo2 info = mallinfo2();
    // Blocks mapped on their own are counted in hblkhd and not in uordblks, so both are needed;
    // the sum is in bytes.
    return long((info.uordblks + info.hblkhd) / 1024);
}

void report(const char* when, int64_t events) {
    std::printf("%-8s after %7lld events: VmHWM %6ld kB, VmRSS %6ld kB, heap in use %6ld kB\n",
                when, static_cast<long long>(events), status_kb("VmHWM"), status_kb("VmRSS"),
                heap_in_use_kb());
    // Shows the line at once even when output goes to a file, so the warm-up figures survive a run
    // that dies later.
    std::fflush(stdout);
}

int64_t argument(int argc, char** argv, int index, int64_t fallback) {
    // Text that isn't a number becomes 0: as the event count it leads to the usage message, as the
    // warm-up it means none.
    return argc > index ? std::atoll(argv[index]) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    int64_t total = argument(argc, argv, 1, 100000);
    // Capped so that the second run's count can't be negative: with 500 events the warm-up takes
    // all 500 and 0 remain.
    int64_t warm_up = std::min(argument(argc, argv, 2, 10000), total);
    if (total <= 0 || warm_up < 0) {
        std::fprintf(stderr, "usage: kreslenie-soak [EVENTS [WARM_UP_EVENTS]]\n");
        return 2;
    }
    // Qt chooses its platform when the application object is made, so this has to come before
    // Initialize().
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application->Initialize();
    Application->CreateForm(Form1);
    Form1->show();
    if (!QTest::qWaitForWindowActive(Form1)) {
        std::fprintf(stderr, "kreslenie-soak: the window did not become active\n");
        return 1;
    }

    int failures = 0;
    {
        // The seed is fixed so that runs can be compared. The enclosing block ends the driver
        // before Finalize(), while the form it refers to is still there.
        SoakDriver driver(*Form1, 20260611);
        auto start = std::chrono::steady_clock::now();
        driver.run(warm_up);
        // VmHWM is a peak and doesn't fall when memory is freed, so the later difference shows
        // only growth beyond the warm-up's peak.
        long warm_hwm = status_kb("VmHWM");
        report("warm-up", driver.sent());
        driver.run(total - warm_up);
        driver.settle();
        long end_hwm = status_kb("VmHWM");
        report("end", driver.sent());
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("growth of VmHWM after warm-up: %ld kB; %lld events in %.1f s\n",
                    end_hwm - warm_hwm, static_cast<long long>(driver.sent()), seconds);
        std::printf("handler calls:");
        for (const auto& [handler, calls] : driver.calls()) {
            std::printf(" %s %lld", handler.c_str(), static_cast<long long>(calls));
        }
        std::printf("\n");
        for (const std::string& thrown : driver.thrown()) {
            std::fprintf(stderr, "thrown: %s\n", thrown.c_str());
            ++failures;
        }
        if (Form1->Image1->Canvas().Width() != 220 || Form1->Image1->Canvas().Height() != 220) {
            std::fprintf(stderr, "the surface is no longer 220 x 220\n");
            ++failures;
        }
    }
    Application->Finalize();
    // Memory growth is only printed; exceptions and a changed surface size decide the exit code.
    return failures ? 1 : 0;
}
