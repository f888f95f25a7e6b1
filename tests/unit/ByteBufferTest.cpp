/*
 * Fills one buffer byte by byte to check when its capacity grows and by how much, then empties it
 * and checks what clear leaves behind.
 */
#include <gtest/gtest.h>

#include "compiler/ByteBuffer.h"

namespace {

TEST(ByteBuffer, GrowsInWholeStepsAndGeometrically) {
    ByteBuffer buffer(1024);
    buffer.push('a');
    EXPECT_EQ(buffer.capacity(), 1024u);
    for (int i = 1; i < 1024; ++i) buffer.push('b');
    EXPECT_EQ(buffer.capacity(), 1024u);
    buffer.push('c');
    EXPECT_EQ(buffer.capacity(), 2048u);
    std::uint32_t reallocations = 0;
    std::uint32_t capacity = buffer.capacity();
    for (int i = 0; i < 10'000'000; ++i) {
        buffer.push('d');
        if (buffer.capacity() != capacity) {
            ++reallocations;
            capacity = buffer.capacity();
            EXPECT_EQ(capacity % 1024u, 0u);
        }
    }
    // Doubling from 2048 passes ten million bytes in 13 reallocations; adding 1024 at a time would
    // take over 9000.
    EXPECT_LT(reallocations, 20u);
    buffer.append("xyz");
    EXPECT_EQ(buffer.length(), 1025u + 10'000'000u + 3u);
    buffer.clear();
    EXPECT_EQ(buffer.capacity(), 0u);
    EXPECT_EQ(buffer.bytes(), nullptr);
    EXPECT_EQ(buffer.growthStep(), 1024u);
}

}  // namespace
