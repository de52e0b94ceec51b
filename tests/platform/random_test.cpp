// The random generator: seeded replay on every target, an unbiased bounded draw up to the edges
// of int, and scripted draws.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/core/random.h"

namespace sky {
namespace {

std::vector<int> draws(Random& r, int n, int lo, int hi) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(r.range(lo, hi));
    return out;
}

TEST(RandomTest, ASeedReplaysTheSameDrawsOnEveryTarget) {
    Random a(42), b(42);
    EXPECT_EQ(draws(a, 8, 1, 6), draws(b, 8, 1, 6));
    // Pinned: the same seed gives these draws on every compiler and target.
    Random pinned(42);
    EXPECT_EQ(draws(pinned, 8, 0, 99), (std::vector<int>{2, 8, 78, 69, 97, 77, 76, 41}));
    // Reseeding replays from the start, whatever was drawn before.
    pinned.reseed(42);
    EXPECT_EQ(draws(pinned, 3, 0, 99), (std::vector<int>{2, 8, 78}));
    Random other(43);
    EXPECT_NE(draws(other, 8, 0, 99), (std::vector<int>{2, 8, 78, 69, 97, 77, 76, 41}));
}

TEST(RandomTest, SmallRangesAreEvenAndInBounds) {
    int counts[6] = {};
    Random r(7);
    for (int i = 0; i < 60000; ++i) {
        int v = r.range(1, 6);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        ++counts[v - 1];
    }
    for (int c : counts) EXPECT_NEAR(c, 10000, 400);
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(9, 2), 9) << "an empty range gives its low end";
}

// The edges of the bounded draw: spans near 2^32, where taking the raw value modulo the span
// would favour the low values twice over.
TEST(RandomTest, WideRangesStayUnbiasedUpToTheWholeOfInt) {
    Random r(11);
    // A span of 3 * 2^30: plain modulo would put half the draws in the lowest third.
    const int lo = INT_MIN, hi = int(int64_t(INT_MIN) + 3 * (int64_t(1) << 30) - 1),
              third = INT_MIN + (1 << 30);
    int low = 0;
    const int n = 30000;
    for (int i = 0; i < n; ++i) {
        int v = r.range(lo, hi);
        ASSERT_GE(v, lo);
        ASSERT_LE(v, hi);
        low += v < third;
    }
    EXPECT_NEAR(double(low) / n, 1.0 / 3, 0.02);
    // The whole of int: every bit of the draw is used, both signs come up.
    int negative = 0;
    for (int i = 0; i < 1000; ++i) negative += r.range(INT_MIN, INT_MAX) < 0;
    EXPECT_NEAR(negative, 500, 80);
    // Ranges touching the ends of int do not overflow.
    for (int i = 0; i < 100; ++i) {
        int top = r.range(INT_MAX - 1, INT_MAX);
        EXPECT_TRUE(top == INT_MAX - 1 || top == INT_MAX);
        int bottom = r.range(INT_MIN, INT_MIN + 1);
        EXPECT_TRUE(bottom == INT_MIN || bottom == INT_MIN + 1);
    }
}

TEST(RandomTest, QueuedDrawsAnswerInOrderAndAnOutOfBoundsOneIsAFault) {
    Random r;
    r.queue(3);
    r.queue(9);
    r.queue(-1);
    EXPECT_EQ(r.range(0, 5), 3);
    EXPECT_EQ(r.fault(), "");
    EXPECT_EQ(r.range(0, 5), 5) << "clamped so the game goes on";
    EXPECT_EQ(r.fault(), "queued value 9 outside the draw's bounds 0..5");
    EXPECT_EQ(r.range(0, 5), 0);
    EXPECT_EQ(r.fault(), "queued value 9 outside the draw's bounds 0..5") << "the first is kept";
    EXPECT_EQ(r.queued(), 0u);
    // With the queue empty the generator takes over where the seed left it.
    Random fresh;
    EXPECT_EQ(r.range(0, 1000), fresh.range(0, 1000));
}

}  // namespace
}  // namespace sky
