#include "surface/random.h"

#include <algorithm>
#include <chrono>

uint32_t RandSeed = 0;
uint32_t OldRandSeed = 0;

namespace {

// MT19937 that seeds and twists its state a word at a time, as outputs are asked for. Each
// Randomize starts a fresh sequence of which a command takes a handful of values: those need
// the first 400 words of the seeding and one twisted word each, not all 624 of both.
class Mt19937 {
public:
    void seed(uint32_t value) {
        state_[0] = value;
        seeded_ = 1;
        next_ = 0;
    }

    uint32_t operator()() {
        // The first round reads seed words up to kShift ahead; later rounds read twisted ones.
        if (seeded_ < kWords) seed_up_to(std::min(next_ + kShift + 1, kWords));
        // Twisting in place in this order is the whole-state twist: a word mixes the next one
        // not yet twisted with the one kShift on, which from word 227 on is twisted already.
        uint32_t mixed =
            (state_[next_] & 0x80000000u) | (state_[(next_ + 1) % kWords] & 0x7fffffffu);
        uint32_t word =
            state_[(next_ + kShift) % kWords] ^ (mixed >> 1) ^ ((mixed & 1u) ? 0x9908b0dfu : 0u);
        state_[next_] = word;
        next_ = next_ + 1 == kWords ? 0 : next_ + 1;
        word ^= word >> 11;
        word ^= (word << 7) & 0x9d2c5680u;
        word ^= (word << 15) & 0xefc60000u;
        word ^= word >> 18;
        return word;
    }

private:
    static constexpr int kWords = 624;
    static constexpr int kShift = 397;

    void seed_up_to(int count) {
        for (; seeded_ < count; ++seeded_) {
            uint32_t previous = state_[seeded_ - 1];
            state_[seeded_] = 1812433253u * (previous ^ (previous >> 30)) + uint32_t(seeded_);
        }
    }

    uint32_t state_[kWords] = {};
    int seeded_ = 0;
    int next_ = 0;
};

Mt19937 generator;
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
    uint64_t u = generator();
    if (n <= 0) return 0;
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
    initialised = false;
}
