// uncertainty/sample_slices.h - the samples split over machines: a slice of them calculated at
// the heights asked for, written to a file, and the slices of every machine merged back into
// the surfaces of all samples, the same bit for bit as one run.
//
// A slice file is UTF-8 text, one record a line, words separated by one blank:
//
//     bermwise-sample-slice 1
//     samples 1000
//     slice 1 250                 # the samples it holds, numbered from 1, both ends included
//     seed 7
//     sampling latin              # or montecarlo
//     parameters 3f2a9c0d1b7e4a65 # the fingerprint of the uncertain parameters
//     height 2.5 11.93 11.87 ...  # a signed fill height, then the surface of every sample held
//
// Every number is in its shortest form that reads back as the same double.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "uncertainty/sampling.h"

namespace bermwise::uncertainty {

/// Which samples a run draws and which of them a slice holds.
struct SliceHeader {
    std::size_t samples = 0;
    std::size_t first = 1;  ///< from 1
    std::size_t last = 0;   ///< included
    std::uint64_t seed = 0;
    SamplingMethod sampling = SamplingMethod::LatinHypercube;
    std::string parameters;  ///< UncertainParameters::Fingerprint()
    friend bool operator==(const SliceHeader&, const SliceHeader&) = default;
};

/// The surfaces of samples at one signed fill height.
struct HeightSurfaces {
    double height = 0;
    std::vector<double> surfaces;
    friend bool operator==(const HeightSurfaces&, const HeightSurfaces&) = default;
};

struct SampleSlice {
    SliceHeader header;
    std::vector<HeightSurfaces> heights;  ///< each with last - first + 1 surfaces
};

/// The file's text.
[[nodiscard]] std::string SliceText(const SampleSlice& slice);

/// A slice read from a file's lines, or why it cannot be (naming the line).
struct SliceOutcome {
    std::optional<SampleSlice> slice;
    std::string error;
};
[[nodiscard]] SliceOutcome ParseSlice(std::span<const std::string> lines);
/// ParseSlice of a file; the error names the file.
[[nodiscard]] SliceOutcome ReadSlice(const std::string& path);

/// The slices of one run merged: for every height, in the order in which the slices (in the
/// order given) first hold it, the surfaces of all samples.
struct MergeOutcome {
    std::optional<std::vector<HeightSurfaces>> heights;
    SliceHeader header;  ///< the run's, with the slice 1 .. samples
    std::string error;
};

/// Merges slices of one run: they must agree in samples, seed, sampling and parameters, and at
/// every height they hold between them every sample exactly once. None is an error too.
[[nodiscard]] MergeOutcome MergeSlices(std::span<const SampleSlice> slices);

/// "FIRST:LAST" with 1 <= FIRST <= LAST; nullopt otherwise.
[[nodiscard]] std::optional<std::pair<std::size_t, std::size_t>> ParseSliceRange(
    std::string_view text);

/// The shortest text that reads back as the same double; and that reading, nullopt for
/// anything else.
[[nodiscard]] std::string ExactText(double x);
[[nodiscard]] std::optional<double> ReadExact(std::string_view text);

}  // namespace bermwise::uncertainty
