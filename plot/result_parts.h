// plot/result_parts.h - what the time charts and the depth charts of a project's results share:
// the reading of the result section, the texts both use, and a series of one colour; for the
// chart sources of plot/ only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plot/result_charts.h"

namespace bermwise::plot::parts {

// The result section's items as the engine records them (numbered from 1).
inline constexpr int kHeadItem = 4;    // ElemPore / WaterUnitWeight: the excess pressure as a head
inline constexpr int kStressItem = 6;  // effective stress
inline constexpr int kYieldItem = 7;   // consolidation yield stress

inline constexpr Colour kBlue = Rgb(0x1f4e9c);
inline constexpr Colour kRed = Rgb(0xc0392b);
inline constexpr Colour kBrown = Rgb(0x8c5a2b);

/// The texts that charts of both kinds write.
struct CommonWords {
    const char* days;
    const char* timeAxis;
    const char* elevationAxis;
    const char* stage;
};
[[nodiscard]] const CommonWords& CommonWordsOf(Language language);

// The result section read through these few functions only, so that a change of how the
// section stores its steps changes them and nothing else.
[[nodiscard]] int OutputSteps(const project::ResultSection& r);
[[nodiscard]] double StepTime(const project::ResultSection& r, int k);
[[nodiscard]] double StepSettlement(const project::ResultSection& r, int k);
[[nodiscard]] double StepSurface(const project::ResultSection& r, int k);
[[nodiscard]] double StepFill(const project::ResultSection& r, int k);
[[nodiscard]] int MeshElements(const project::ResultSection& r);
/// The mid elevation of element e: half way between its upper and lower boundary.
[[nodiscard]] double ElementMid(const project::ResultSection& r, int e);
/// Value `item` of element e at step k; nullopt when the row lacks it.
[[nodiscard]] std::optional<double> ElementValue(const project::ResultSection& r, int k, int e,
                                                 int item);

/// The look of the i-th of several lines of one chart (isochrones, layers), told apart in black
/// and white by the dash pattern and the marker as well as by the colour: eight looks, the last
/// four the patterns of the first four with hollow markers; i beyond them repeats.
struct LineStyle {
    Colour colour;
    std::vector<double> dash;
    MarkerShape marker;
    bool hollow;
};
[[nodiscard]] const LineStyle& DistinctStyle(std::size_t i);

[[nodiscard]] Series MakeSeries(std::string label, Colour colour, std::vector<double> dash = {});
/// "t = 30 日" ("t = 30 days").
[[nodiscard]] std::string TimeLabel(double days, Language language);

/// The charts against time (settlement, settlement-log, surface) and against elevation
/// (isochrones, stress), each from its own source; a kind of the other family gives {}.
[[nodiscard]] Chart BuildTimeChart(ChartKind kind, const project::ProjectData& project,
                                   const ChartOptions& options);
/// The charts of a calculation's every step (options.curves): the degree of consolidation of
/// the column (linear and log time) and the settlement of each layer; a kind of another family
/// gives {}.
[[nodiscard]] Chart BuildProgressChart(ChartKind kind, const project::ProjectData& project,
                                       const ChartOptions& options);
[[nodiscard]] Chart BuildDepthChart(ChartKind kind, const project::ProjectData& project,
                                    const ChartOptions& options);

}  // namespace bermwise::plot::parts
