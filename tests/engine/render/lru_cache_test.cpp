/*
 * Drives the cache past its cost budget and its entry limit to fix which entries go and which
 * stay.
 */
#include "engine/render/lru_cache.hpp"

#include <gtest/gtest.h>

#include <string>

using engine::LruCache;

TEST(LruCache, EvictsLeastRecentlyUsedOverBudget) {
    LruCache<std::string, int> cache(30, 100);
    cache.insert("a", 1, 10);
    cache.insert("b", 2, 10);
    cache.insert("c", 3, 10);
    // Without this lookup "a" would be the oldest and go first; now adding "d" brings the cost to
    // 40 and dropping "b" returns it to 30.
    ASSERT_NE(cache.find("a"), nullptr); // a is now the most recent
    cache.insert("d", 4, 10);
    EXPECT_EQ(cache.find("b"), nullptr);
    EXPECT_NE(cache.find("a"), nullptr);
    EXPECT_NE(cache.find("c"), nullptr);
    EXPECT_EQ(cache.cost(), 30u);
    EXPECT_EQ(cache.evictions(), 1u);
}

TEST(LruCache, ReplacingKeepsCostExactAndOversizedEntryStays) {
    LruCache<std::string, int> cache(25, 2);
    cache.insert("a", 1, 10);
    cache.insert("a", 2, 5);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.cost(), 5u);
    EXPECT_EQ(*cache.find("a"), 2);
    // A cost of 1000 can never fit in 25, so everything else goes but the newest entry is kept.
    cache.insert("huge", 3, 1000);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_NE(cache.find("huge"), nullptr);
    cache.insert("x", 1, 1);
    cache.insert("y", 1, 1);
    EXPECT_EQ(cache.size(), 2u); // entry bound
}
