/*
 * Draws bounded random numbers from one shared generator, which Random seeds lazily when RandSeed
 * differs from its saved copy. Randomize therefore only stores a tick; the next draw acts on it.
 */
#include "surface/random.h"

#include <chrono>
#include <random>

uint32_t RandSeed = 0;
uint32_t OldRandSeed = 0;

namespace {

std::mt19937 generator;
bool initialised = false;

uint32_t steady_milliseconds() {
    auto since_start = std::chrono::steady_clock::now().time_since_epoch();
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count());
}

std::function<uint32_t()>& tick_source() {
    static std::function<uint32_t()> source = steady_milliseconds;
    return source;
}

}  // namespace

int32_t Random(int32_t n) {
    if (!initialised || RandSeed != OldRandSeed) {
        generator.seed(RandSeed);
        initialised = true;
        // Storing the complement makes a later Randomize with the same tick re-seed all the same.
        RandSeed = ~RandSeed;
        OldRandSeed = RandSeed;
    }
    // Drawn before n is checked, so a call with n <= 0 still advances the sequence.
    uint64_t u = generator();
    if (n <= 0) return 0;
    // Scales by the high bits: u = 2^31 and n = 6 give 3.
    return int32_t(u * uint64_t(n) >> 32);
}

void Randomize() {
    RandSeed = GetTickCount();
}

uint32_t GetTickCount() {
    return tick_source()();
}

void SetTickSource(std::function<uint32_t()> source) {
    tick_source() = source ? std::move(source) : steady_milliseconds;
}

void ResetRandomSource() {
    RandSeed = 0;
    OldRandSeed = 0;
    // Needed because two equal seeds alone would not trigger seeding.
    initialised = false;
}
