// report/report_words.h - the report's texts in Japanese and English, and its number forms
// (private to report/).
#pragma once

#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/models/model_names.h"
#include "plot/result_charts.h"

namespace bermwise::report {

/// What a figure that was not reached (or could not be found) shows.
inline constexpr char kNotReached[] = "-";

// Both language tables fill this by position, so a field added, removed or moved here needs the
// same change at the same place in each. Nearly all fields have the same type, so two swapped
// texts compile and simply appear in the wrong place.
struct Words {
    // Written unescaped into the page's lang attribute, so it must stay a plain language code.
    const char* htmlLanguage;
    const char* title;
    const char* projectFile;
    const char* description;
    const char* date;
    const char* program;
    // the layers
    const char* layersHeading;
    const char* waterLevel;
    const char* bottom;
    const char* drainageTop;
    const char* drainageBottom;
    const char* drained;
    const char* undrained;
    // Heads the first column of both the layer table and the stage table, as label heads their
    // second; a change to either shows in both.
    const char* number;
    const char* label;
    const char* topElevation;
    const char* elements;
    const char* unitWeight;
    const char* model;
    const char* parameters;
    const char* drains;
    // Applied with .* to a model's ModelNames, so the choice of language needs no branch where the
    // name is read.
    const char* engine::ModelNames::*modelName;  // each model names itself in both languages
    const char* pairs;
    // the stages
    const char* stagesHeading;
    const char* days;
    const char* timeSteps;
    const char* loads;
    const char* fill;
    const char* removal;
    const char* waterHead;
    const char* elevation;
    const char* thickness;
    const char* layer;
    const char* stageWord;
    // the seek
    const char* seekHeading;
    const char* noSeek;
    const char* target;
    const char* allowedError;
    const char* fillHeight;
    const char* finalSurface;
    // Serves twice in the seek section: as the caption of the final difference and as a column
    // heading of the calculations.
    const char* difference;
    const char* outcome;
    const char* converged;
    const char* notConverged;
    const char* unreachable;
    const char* calculation;
    const char* height;
    const char* surface;
    const char* probability;
    const char* samples;
    const char* quantileNote;
    // the design figures
    const char* designHeading;
    const char* designNote;
    const char* finalSettlement;
    const char* t50;
    const char* t90;
    const char* t95;
    const char* residualBefore;  // "残留沈下 " / "residual settlement, "
    // Joined directly to the number, so a language that needs a space there carries it in this
    // text: English begins with one, Japanese does not.
    const char* residualAfter;   // "年" / " years"
    const char* chosenMark;
    const char* plannedRemoval;
    const char* earliestRemoval;
    const char* allowedResidual;
    const char* quantity;
    const char* value;
    // the charts
    const char* chartsHeading;
    const char* noResults;
    const char* day;
};

// Neighbouring literals without a comma form one field, as in the two long notes. A comma lost
// between two fields joins them and shifts the rest: before modelName that fails to compile,
// because its type differs, but after it the texts move up silently and the last field becomes
// null.
inline constexpr Words kJapanese = {
    "ja",
    "圧密沈下・盛土高 計算報告書",
    "プロジェクトファイル",
    "件名",
    "計算日時",
    "プログラム",
    "地層",
    "地下水位",
    "下端標高",
    "上端の排水",
    "下端の排水",
    "排水",
    "非排水",
    "No.",
    "名称",
    "上端標高 [m]",
    "要素数",
    "単位体積重量 [kN/m³]",
    "モデル",
    "土質定数",
    "ドレーン",
    &engine::ModelNames::japanese,
    "組",
    "施工工程",
    "日数",
    "時間分割数",
    "荷重",
    "盛土",
    "除荷",
    "水頭",
    "標高",
    "厚さ",
    "層",
    "ステージ",
    "盛土高の探索",
    "目標標高が与えられていないため、プロジェクトをそのまま計算しました。",
    "目標標高",
    "許容誤差",
    "盛土高",
    "最終地表面標高",
    "目標との差",
    "結果",
    "収束",
    "未収束",
    "目標に達する盛土高がありません",
    "計算",
    "盛土高 [m]",
    "地表面標高 [m]",
    "到達確率",
    "標本数",
    "土質定数のばらつきを考慮した探索です。地表面標高は、各盛土高での標本の地表面標高のうち到達確率"
    "に"
    "対応する分位点です。",
    "設計値",
    "最終沈下量は最後の荷重のもとで沈下速度が年 1 mm を下回るまで計算を続けた地表面沈下量、"
    "圧密度 U はその時点の沈下量の最終沈下量に対する比、t50・t90・t95 は最後の荷重変化からの日数"
    "です。",
    "最終沈下量",
    "t50 (圧密度 50 %)",
    "t90 (圧密度 90 %)",
    "t95 (圧密度 95 %)",
    "残留沈下量 ",
    "年",
    " (指定)",
    "除荷日 (計画)",
    "除荷可能日 (最早)",
    "許容残留沈下量",
    "項目",
    "値",
    "グラフ",
    "結果がありません。",
    "日",
};

// Keeps the order of kJapanese field by field. Leading and trailing spaces count, as in "Residual
// settlement, ", because the texts are joined to numbers as they stand.
inline constexpr Words kEnglish = {
    "en",
    "Consolidation settlement and fill height: calculation report",
    "Project file",
    "Description",
    "Calculated",
    "Program",
    "Soil layers",
    "Water level",
    "Bottom elevation",
    "Top boundary",
    "Bottom boundary",
    "drained",
    "undrained",
    "No.",
    "Label",
    "Top [m]",
    "Elements",
    "Unit weight [kN/m³]",
    "Model",
    "Parameters",
    "Drains",
    &engine::ModelNames::english,
    "pairs",
    "Construction stages",
    "Days",
    "Time steps",
    "Loads",
    "fill",
    "removal",
    "water head",
    "elevation",
    "thickness",
    "layer",
    "Stage",
    "Goal seek of the fill height",
    "No target elevation was given: the project was calculated as it is.",
    "Target elevation",
    "Allowed error",
    "Fill height",
    "Final surface elevation",
    "Surface - target",
    "Outcome",
    "converged",
    "not converged",
    "no fill height reaches the target",
    "Calculation",
    "Fill height [m]",
    "Surface [m]",
    "Probability of reaching the target",
    "Samples",
    "A seek under uncertain soil parameters: each surface is the samples' quantile at that "
    "probability.",
    "Design figures",
    "The final settlement is the surface settlement under the last load, the calculation "
    "continued until the surface settles by less than 1 mm a year; the degree of consolidation U "
    "is the settlement over that final settlement; t50, t90 and t95 are days after the last load "
    "change.",
    "Final settlement",
    "t50 (U = 50 %)",
    "t90 (U = 90 %)",
    "t95 (U = 95 %)",
    "Residual settlement, ",
    " years",
    " (chosen)",
    "Removal day (planned)",
    "Earliest removal day",
    "Allowed residual settlement",
    "Quantity",
    "Value",
    "Charts",
    "No results.",
    "days",
};

// Returns a table with static lifetime, so the reference may be kept. Any value other than English
// gives Japanese.
[[nodiscard]] inline const Words& WordsOf(plot::Language language) noexcept {
    return language == plot::Language::English ? kEnglish : kJapanese;
}

/// value with that many decimals, locale-free ("0.3485"); "-" when it is not finite.
[[nodiscard]] inline std::string Fixed(double value, int decimals) {
    // Tested first because to_chars would write an infinity or a NaN as a word into the report.
    if (!std::isfinite(value)) return kNotReached;
    // The text must fit in 64 characters. A 32-bit float has at most 39 digits before the point,
    // so with a sign, the point and 6 decimals it takes at most 47.
    std::array<char, 64> digits{};
    // Rounds to the given decimals and keeps trailing zeros, so 0.34846 with 4 gives "0.3485" and
    // 18 with 2 gives "18.00".
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                      std::chars_format::fixed, decimals);
    // to_chars writes no terminating zero; result.ptr marks the end, so the string is built from
    // the two pointers.
    return {digits.data(), result.ptr};
}

/// "残留沈下量 10年" / "Residual settlement, 10 years" (a fraction of a year with one decimal).
[[nodiscard]] inline std::string ResidualCaption(double years, const Words& words) {
    // A whole number of years equals its floor and gets no decimals: 10 shows as "10", while 0.5
    // shows as "0.5".
    return words.residualBefore + Fixed(years, years == std::floor(years) ? 0 : 1) +
           words.residualAfter;
}

}  // namespace bermwise::report
