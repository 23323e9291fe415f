// tests/text/ordered_blocks_test.cpp - blocks formed by several threads come out whole and in the
// order they went in, with any number of threads; a failure stops the blocks after it.
#include "text/ordered_blocks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace bermwise::text {
namespace {

// Block n is n copies of its own number, each with a line end: long and short blocks mixed, so
// that workers finish out of order and a block that reused a longer one's buffer shows.
std::string Expected(int block) {
    std::string text;
    for (int k = 0; k < block % 37 + 1; ++k) text += std::to_string(block) + "\r\n";
    return text;
}

std::size_t FormBlock(const int& block, std::string& buffer) {
    const std::string text = Expected(block);
    if (buffer.size() < text.size()) buffer.resize(text.size());
    text.copy(buffer.data(), text.size());
    return text.size();
}

class OrderedBlocksTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(OrderedBlocksTest, DeliversEveryBlockWholeInSubmissionOrder) {
    std::vector<std::string> delivered;
    OrderedBlocks<int> blocks(GetParam(), FormBlock,
                              [&](std::string_view text) { delivered.emplace_back(text); });
    constexpr int kBlocks = 600;
    for (int b = 0; b < kBlocks; ++b) {
        // Batches with a Finish() between them: the ring must start again where it stopped.
        if (b == 250) blocks.Finish();
        blocks.Next() = b;
        blocks.Submit();
    }
    blocks.Finish();
    ASSERT_EQ(delivered.size(), static_cast<std::size_t>(kBlocks));
    for (int b = 0; b < kBlocks; ++b)
        EXPECT_EQ(delivered[static_cast<std::size_t>(b)], Expected(b));
}

TEST_P(OrderedBlocksTest, AFailureToFormStopsThatBlockAndEveryLaterOne) {
    constexpr int kFailing = 123;
    std::vector<int> delivered;
    OrderedBlocks<int> blocks(
        GetParam(),
        [](const int& block, std::string& buffer) {
            if (block == kFailing) throw std::runtime_error("cannot form");
            return FormBlock(block, buffer);
        },
        [&](std::string_view text) { delivered.push_back(std::stoi(std::string(text))); });
    for (int b = 0; b < 400; ++b) {
        blocks.Next() = b;
        blocks.Submit();
    }
    EXPECT_THROW(blocks.Finish(), std::runtime_error);
    // What came out is a run from the start, in order, short of the failed block: blocks before
    // it may be dropped too, but none is ever out of place.
    ASSERT_LE(delivered.size(), static_cast<std::size_t>(kFailing));
    for (std::size_t i = 0; i < delivered.size(); ++i) EXPECT_EQ(delivered[i], static_cast<int>(i));
    if (GetParam() == 0) {
        EXPECT_EQ(delivered.size(), static_cast<std::size_t>(kFailing));
    }
}

TEST_P(OrderedBlocksTest, AFailureToDeliverStopsEveryLaterBlock) {
    std::vector<int> delivered;
    OrderedBlocks<int> blocks(GetParam(), FormBlock, [&](std::string_view text) {
        const int block = std::stoi(std::string(text));
        if (block == 40) throw std::runtime_error("disk full");
        delivered.push_back(block);
    });
    for (int b = 0; b < 200; ++b) {
        blocks.Next() = b;
        blocks.Submit();
    }
    EXPECT_THROW(blocks.Finish(), std::runtime_error);
    ASSERT_EQ(delivered.size(), 40u);  // delivery is in order: exactly the blocks before it
    for (std::size_t i = 0; i < delivered.size(); ++i) EXPECT_EQ(delivered[i], static_cast<int>(i));
}

TEST_P(OrderedBlocksTest, IsLeftAtAnyPointWithoutFinishing) {
    // A calculation ended by a fault destroys its file's blocks with some still in the ring.
    std::vector<std::string> delivered;
    {
        OrderedBlocks<int> blocks(GetParam(), FormBlock,
                                  [&](std::string_view text) { delivered.emplace_back(text); });
        for (int b = 0; b < 50; ++b) {
            blocks.Next() = b;
            blocks.Submit();
        }
    }
    ASSERT_LE(delivered.size(), 50u);
    for (std::size_t i = 0; i < delivered.size(); ++i)
        EXPECT_EQ(delivered[i], Expected(static_cast<int>(i)));
}

INSTANTIATE_TEST_SUITE_P(Threads, OrderedBlocksTest, ::testing::Values(0U, 1U, 3U, 7U));

TEST(OrderedBlockThreads, StaysWithinItsBound) {
    // One less than the processors (the submitting thread is one), at most seven.
    const unsigned hardware = std::thread::hardware_concurrency();
    const unsigned threads = OrderedBlockThreads();
    EXPECT_LE(threads, 7U);
    EXPECT_EQ(threads, hardware <= 1 ? 0U : std::min(hardware, 8U) - 1U);
}

}  // namespace
}  // namespace bermwise::text
