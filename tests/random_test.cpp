// The random source: seeding from the tick, the complement rule, and scaling to a range.
#include "surface/random.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The seed, the generator's state and the tick source are global, so they outlive a test.
// Resetting before and after keeps a seed or a fixed tick set by one test from changing the draws
// of the next.
class RandomSource : public testing::Test {
protected:
    void SetUp() override { ResetRandomSource(); }
    void TearDown() override {
        SetTickSource(nullptr);
        ResetRandomSource();
    }
};

std::vector<int32_t> draws(int count, int32_t n) {
    std::vector<int32_t> values;
    for (int i = 0; i < count; ++i) values.push_back(Random(n));
    return values;
}

TEST_F(RandomSource, StartsFromSeedZeroAndScalesByTheHighWord) {
    std::mt19937 reference(0);
    for (int32_t n : {255, 220, 1000, 2147483647}) {
        // The word is held in 64 bits because the product needs them: a word below 2^32 times n
        // below 2^31 stays below 2^63. Seed 0 gives 2357136044 first, and 2357136044 * 255 >> 32
        // is 139.
        uint64_t u = reference();
        EXPECT_EQ(Random(n), int32_t(u * uint64_t(n) >> 32)) << "Random(" << n << ")";
    }
}

// MT19937 word for word, across the points where a new round of its state starts.
TEST_F(RandomSource, FollowsMt19937ThroughSeveralRounds) {
    for (uint32_t seed : {0u, 1u, 5489u, 987654u, 0xffffffffu}) {
        RandSeed = seed;
        std::mt19937 reference(seed);
        // MT19937 renews its 624 words of state at draws 624, 1248 and 1872, so 1877 draws cross
        // three renewals.
        for (int i = 0; i < 3 * 624 + 5; ++i) {
            uint64_t u = reference();
            ASSERT_EQ(Random(2147483647), int32_t(u * 2147483647u >> 32))
                << "seed " << seed << ", draw " << i;
        }
    }
}

TEST_F(RandomSource, StaysInRange) {
    for (int32_t n : {1, 2, 255}) {
        for (int32_t v : draws(2000, n))
            ASSERT_TRUE(v >= 0 && v < n) << v << " from Random(" << n << ")";
    }
    EXPECT_EQ(Random(0), 0);
}

TEST_F(RandomSource, InitialisingStoresTheComplementOfTheSeed) {
    RandSeed = 1234;
    // Assigning RandSeed draws nothing; the complement is expected only after this first draw has
    // taken the seed up.
    Random(10);
    EXPECT_EQ(RandSeed, ~1234u);
    EXPECT_EQ(OldRandSeed, ~1234u);
}

TEST_F(RandomSource, RandomizeInTheSameTickRepeatsTheSequence) {
    SetTickSource([] { return 987654u; });
    Randomize();
    EXPECT_EQ(RandSeed, 987654u);
    std::vector<int32_t> first = draws(48, 255);
    // The draws have left the complement in RandSeed, so storing the same tick again counts as a
    // new seed and restarts the sequence.
    Randomize();
    EXPECT_EQ(draws(48, 255), first);

    std::mt19937 reference(987654);
    EXPECT_EQ(first[0], int32_t(uint64_t(reference()) * 255 >> 32));
}

TEST_F(RandomSource, ChangingTheSeedRestartsTheGenerator) {
    std::vector<int32_t> from_zero = draws(5, 1000);
    // After the first draws RandSeed holds ~0, that is 0xffffffff, so writing 0 is a change even
    // though the generator was already started from 0.
    RandSeed = 0;
    EXPECT_EQ(draws(5, 1000), from_zero) << "seed 0 differs from the stored complement";
}

}  // namespace
