// tests/uncertainty/sample_slices_test.cpp - slice files: written and read back to the bit,
// every malformed line named, and the merge that refuses slices of different runs and samples
// missing or held twice.
#include "uncertainty/sample_slices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace bermwise::uncertainty {
namespace {

// Writes slices of a sample run as text, reads them back and merges them, comparing numbers
// exactly rather than within a tolerance. Slice() makes the input, SliceText() turns it into text,
// Lines() cuts that into the lines ParseSlice() takes, and MergeSlices() joins several slices.
// Error texts are compared in full, so a change of wording has to be made here too.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Samples are numbered from 1 and last is included. A surface depends on its height and sample
// number alone, so slices 1-1, 2-4 and 5-6 hold the same doubles as slice 1-6, and merged parts
// can be compared with the whole exactly.
SampleSlice Slice(std::size_t first, std::size_t last, std::vector<double> heights) {
    SampleSlice slice;
    slice.header = {6, first, last, 77, SamplingMethod::LatinHypercube, "00ff00ff00ff00ff"};
    for (double h : heights) {
        HeightSurfaces at{h, {}};
        for (std::size_t i = first; i <= last; ++i) {
            // Values that need all 17 digits, and one that is a whole number.
            at.surfaces.push_back(i == 1 ? 12.0 : h + std::sqrt(static_cast<double>(i)) / 3);
        }
        slice.heights.push_back(std::move(at));
    }
    return slice;
}

TEST(SampleSlices, TextReadsBackToTheBit) {
    SampleSlice slice = Slice(1, 4, {2.5, 3.7184975147247314, -0.1});
    slice.header.sampling = SamplingMethod::MonteCarlo;
    // The largest 64-bit seed, which a reader going through a signed integer or a double would not
    // give back.
    slice.header.seed = 18446744073709551615ULL;
    const SliceOutcome read = ParseSlice(Lines(SliceText(slice)));
    ASSERT_TRUE(read.slice) << read.error;
    EXPECT_EQ(read.slice->header, slice.header);
    EXPECT_EQ(read.slice->heights, slice.heights);
    EXPECT_EQ(SliceText(*read.slice), SliceText(slice));
}

TEST(SampleSlices, EveryMalformedLineIsNamed) {
    const std::string good = SliceText(Slice(2, 3, {2.5}));
    const std::vector<std::string> lines = Lines(good);
    // Six header lines and one line for the single height; the cases below replace lines by these
    // numbers.
    ASSERT_EQ(lines.size(), 7U);
    const struct {
        std::size_t line;  // from 1
        std::string text;  // in its place
    } cases[] = {
        {1, "bermwise-sample-slice 2"},
        {1, "something else"},
        {2, "samples 0"},
        {2, "samples x"},
        {3, "slice 3 2"},
        {3, "slice 2 7"},
        {3, "slice 0 2"},
        {4, "seed -1"},
        {5, "sampling sobol"},
        {6, "parameters"},
        {7, "height 2.5 1"},
        {7, "height 2.5 1 2 3"},
        {7, "height 2.5 1 nan"},
        {7, "height x 1 2"},
        {7, "width 2.5 1 2"},
        {7, ""},
    };
    // One line is replaced at a time, so the error must name that line. Some cases are wrong only
    // against the header: "slice 2 7" goes past the 6 samples, and slice 2-3 needs two surfaces,
    // so a height line with one or three is refused.
    for (const auto& c : cases) {
        std::vector<std::string> bad = lines;
        bad[c.line - 1] = c.text;
        const SliceOutcome read = ParseSlice(bad);
        EXPECT_FALSE(read.slice) << c.text;
        EXPECT_EQ(read.error, "標本ﾌｧｲﾙ " + std::to_string(c.line) + "行目が読めません。")
            << c.text;
    }
    const std::vector<std::string> cut(lines.begin(), lines.begin() + 4);
    EXPECT_EQ(ParseSlice(cut).error, "標本ﾌｧｲﾙ 5行目が読めません。");
}

TEST(SampleSlices, MergedSlicesAreTheWholeRun) {
    const SampleSlice whole = Slice(1, 6, {2.5, 3.0});
    // Out of order, and the second height first in one of them: the order of the heights is
    // the order in which the slices, as given, first hold them.
    std::vector<SampleSlice> parts = {Slice(5, 6, {2.5, 3.0}), Slice(1, 1, {3.0, 2.5}),
                                      Slice(2, 4, {2.5, 3.0})};
    const MergeOutcome merged = MergeSlices(parts);
    ASSERT_TRUE(merged.heights) << merged.error;
    EXPECT_EQ(*merged.heights, whole.heights);
    EXPECT_EQ(merged.header, whole.header);
}

TEST(SampleSlices, MergeRefusesSlicesThatDoNotMakeOneRun) {
    auto otherSeed = Slice(4, 6, {2.5});
    otherSeed.header.seed = 78;
    auto otherParameters = Slice(4, 6, {2.5});
    otherParameters.header.parameters = "00ff00ff00ff00fe";
    auto otherCount = Slice(4, 6, {2.5});
    otherCount.header.samples = 7;
    const std::string mismatch = "標本ﾌｧｲﾙの標本数、種、抽出法または不確定ﾊﾟﾗﾒｰﾀが一致しません。";
    // The first three pairs would cover samples 1 to 6 without a gap, so only the differing header
    // field can refuse them. Coverage is checked for each height: in the sixth case 2.5 is
    // complete, but 3 is held by the first slice alone and so lacks sample 4.
    const struct {
        std::vector<SampleSlice> slices;
        std::string error;
    } cases[] = {
        {{Slice(1, 3, {2.5}), otherSeed}, mismatch},
        {{Slice(1, 3, {2.5}), otherParameters}, mismatch},
        {{Slice(1, 3, {2.5}), otherCount}, mismatch},
        {{Slice(1, 3, {2.5}), Slice(5, 6, {2.5})}, "高さ 2.5 の標本4がありません。"},
        {{Slice(1, 4, {2.5}), Slice(4, 6, {2.5})}, "高さ 2.5 の標本4が二度あります。"},
        {{Slice(1, 3, {2.5, 3}), Slice(4, 6, {2.5})}, "高さ 3 の標本4がありません。"},
        {{Slice(1, 6, {})}, "標本ﾌｧｲﾙに高さがありません。"},
        {{}, "標本ﾌｧｲﾙがありません。"},
    };
    for (const auto& c : cases) {
        const MergeOutcome merged = MergeSlices(c.slices);
        EXPECT_FALSE(merged.heights);
        EXPECT_EQ(merged.error, c.error);
    }
}

TEST(SampleSlices, RangesAndExactNumbers) {
    EXPECT_EQ(ParseSliceRange("1:250"), (std::pair<std::size_t, std::size_t>{1, 250}));
    EXPECT_EQ(ParseSliceRange("7:7"), (std::pair<std::size_t, std::size_t>{7, 7}));
    for (const char* bad : {"0:5", "5:4", "1-5", "1:", ":5", "a:b", "1:5:6", " 1:5"}) {
        EXPECT_FALSE(ParseSliceRange(bad)) << bad;
    }
    // The numbers go to text and back without losing a bit, hence EXPECT_EQ and not a near
    // comparison.
    for (double x : {0.1, -2.0, 1e-300, 3.7184975147247314, 12345.678901234567}) {
        EXPECT_EQ(ReadExact(ExactText(x)), x);
    }
    EXPECT_FALSE(ReadExact("inf"));
    EXPECT_FALSE(ReadExact("1.5m"));
}

}  // namespace
}  // namespace bermwise::uncertainty
