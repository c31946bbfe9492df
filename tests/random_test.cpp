// The random source: seeding from the tick, the complement rule, and scaling to a range.
#include "surface/random.h"

#include <gtest/gtest.h>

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

// Known answers. The standard's check value for MT19937: its 10,000th output from seed 5489 is
// 4123659995, so Random(2^31 - 1) draws 4123659995 * (2^31 - 1) / 2^32, rounded down. The rest
// came from a short Python MT19937 written from Matsumoto and Nishimura's algorithm (it gives that
// check value too), each output u scaled as floor(u * n / 2^32).
TEST_F(RandomSource, DrawsTheCheckValueOfMt19937) {
    RandSeed = 5489;
    for (int i = 1; i < 10000; ++i) Random(2147483647);
    EXPECT_EQ(Random(2147483647), 2061829996);
}

TEST_F(RandomSource, StartsFromSeedZeroAndScalesByTheHighWord) {
    EXPECT_EQ(Random(255), 139);
    EXPECT_EQ(Random(220), 130);
    EXPECT_EQ(Random(1000), 715);
    EXPECT_EQ(Random(2147483647), 1813046879);
}

// Draws 0, 623, 624, 1247 and 1248 (counting from 0): a new round of the state starts at 624.
TEST_F(RandomSource, KnownDrawsAcrossTheRounds) {
    struct Row {
        uint32_t seed;
        int32_t draws[5];
    };
    const Row rows[] = {
        {1, {895547922, 1003058076, 552157339, 963377305, 1619859682}},
        {987654, {396045854, 1447210979, 106190539, 1843998915, 2035322239}},
        {0xffffffffu, {209663185, 513542039, 1930326133, 1756038221, 1200291128}},
    };
    const int at[] = {0, 623, 624, 1247, 1248};
    for (const Row& row : rows) {
        RandSeed = row.seed;
        std::vector<int32_t> values = draws(1249, 2147483647);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(values[size_t(at[i])], row.draws[i])
                << "seed " << row.seed << ", draw " << at[i];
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
    Randomize();
    EXPECT_EQ(draws(48, 255), first);

    EXPECT_EQ(first[0], 47);  // from the same Python MT19937 as above
}

TEST_F(RandomSource, ChangingTheSeedRestartsTheGenerator) {
    std::vector<int32_t> from_zero = draws(5, 1000);
    // After the first draws RandSeed holds ~0, that is 0xffffffff, so writing 0 is a change even
    // though the generator was already started from 0.
    RandSeed = 0;
    EXPECT_EQ(draws(5, 1000), from_zero) << "seed 0 differs from the stored complement";
}

}  // namespace
