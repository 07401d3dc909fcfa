#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "Prefetch.h"

namespace {

uintptr_t at(const Prefetch::LineList& l, size_t i) { return reinterpret_cast<uintptr_t>(l.line(i)); }

// A range is listed as the lines it touches: from the line holding its
// first byte to the one holding its last, whatever its alignment.
TEST(PrefetchLineList, ListsEveryLineARangeTouches) {
    alignas(64) static char buffer[64 * 8];
    const uintptr_t base = reinterpret_cast<uintptr_t>(buffer);
    struct Case {
        size_t offset, bytes, lines;
    } cases[] = {{0, 1, 1}, {0, 64, 1}, {0, 65, 2}, {63, 2, 2}, {10, 128, 3}, {64, 0, 0}, {1, 64 * 7, 8}};
    for (const Case& c : cases) {
        Prefetch::LineList list;
        list.add(buffer + c.offset, c.bytes);
        ASSERT_EQ(list.size(), c.lines) << c.offset << "+" << c.bytes;
        for (size_t i = 0; i < c.lines; ++i) EXPECT_EQ(at(list, i), base + (c.offset / 64 + i) * 64);
    }
    Prefetch::LineList none;
    none.add(nullptr, 100);
    EXPECT_EQ(none.size(), 0u);
}

// Spans of one object that meet in a line list that line once; a span
// elsewhere is listed whole, even when it comes back to an earlier line.
TEST(PrefetchLineList, ListsALineSharedByTwoSpansOnce) {
    alignas(64) static char buffer[64 * 8];
    const uintptr_t base = reinterpret_cast<uintptr_t>(buffer);
    Prefetch::LineList list;
    list.addSpan(buffer + 8, buffer + 72);    // lines 0 and 1
    list.addSpan(buffer + 100, buffer + 140); // line 1 again, then 2
    list.add(buffer + 300, 4);                // line 4
    list.add(buffer, 1);                      // line 0, not the last one listed
    const uintptr_t expected[] = {base, base + 64, base + 128, base + 256, base};
    ASSERT_EQ(list.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(at(list, i), expected[i]) << i;
}

// A full list keeps what it has and takes no more; clearing empties it. An
// address of freed memory is only ever prefetched, never read.
TEST(PrefetchLineList, StopsAtItsCapacityAndClears) {
    std::vector<char> big((Prefetch::LineList::kCapacity + 10) * 64);
    Prefetch::LineList list;
    list.add(big.data(), big.size());
    EXPECT_EQ(list.size(), Prefetch::LineList::kCapacity);
    list.add(big.data(), 64);
    EXPECT_EQ(list.size(), Prefetch::LineList::kCapacity);
    EXPECT_EQ(list.line(Prefetch::LineList::kCapacity), nullptr);
    list.issue();
    list.clear();
    EXPECT_EQ(list.size(), 0u);
    {
        auto* gone = new int[4];
        list.addObject(gone);
        delete[] gone;
    }
    list.issue();
    EXPECT_EQ(list.size(), 1u);
}

}  // namespace
