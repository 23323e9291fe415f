// engine/core/error_codes.h - every code a calculation can end with, and its message: the one
// table the engine, its messages and its callers read. The numbers are the host's; a code
// without a message of its own shows the general one.
#pragma once

#include <cstdint>
#include <string_view>

namespace bermwise::engine {

/// The value EngineError holds after a calculation.
enum class ErrorCode : std::int16_t {
    Success = 0,
    NoLayers = 1001,
    LayerElevation = 1002,
    BottomElevation = 1003,
    Mv = 2001,
    OverconsolidatedMv = 2002,
    Cv = 2101,
    Cvc = 2102,
    Cvs = 2103,
    K0 = 2104,
    Cc = 2201,
    Cs = 2202,
    Cr = 2203,
    E0 = 2301,
    Alpha = 2401,
    V0 = 2402,
    DrainRadius = 4001,
    DrainPitch = 4002,
    UnitWeight = 5001,
    MvPairs = 6001,
    VoidRatioPairs = 6002,
    WaterUnitWeight = 7001,
    StressFileMissing = 7002,
    StressFileUnreadable = 7003,
    ResultFile = 7004,
    NoSteps = 7005,
    StageDays = 7006,  ///< ours: a construction stage of negative length
    DepositionOrder = 8001,
    UnknownParameter = 9999,
    ElementLimit = 10001,
    NegativeStress = 11001,
    // A fault inside a phase of the calculation is the phase's code.
    SetUpFault = 20000,
    PassSetUpFault = 20001,
    LoadsFault = 20002,
    AssemblyFault = 20003,
    SolveFault = 20004,
    DrainsFault = 20005,
    CompressionFault = 20006,
    StressFault = 20007,
    UpdateFault = 20008,
};

/// The number EngineError holds for a code.
constexpr std::int16_t Code(ErrorCode code) noexcept { return static_cast<std::int16_t>(code); }

/// A code and its message; an empty message shows the general one.
struct ErrorEntry {
    ErrorCode code;
    std::string_view message;
};

inline constexpr std::string_view kGeneralMessage = "エラーが発生しました。";

/// Every code and its message. ElementLimit's message names the element table's size.
inline constexpr ErrorEntry kErrorTable[] = {
    {ErrorCode::Success, "正常終了しました。"},
    {ErrorCode::NoLayers, "土層数が0です。"},
    {ErrorCode::LayerElevation, "標高の値が不正です。"},
    {ErrorCode::BottomElevation, "下面標高の値が不正です。"},
    {ErrorCode::Mv, "mvの値が不正です。"},
    {ErrorCode::OverconsolidatedMv, ""},
    {ErrorCode::Cv, "Cvの値が不正です。"},
    {ErrorCode::Cvc, "Cvcの値が不正です。"},
    {ErrorCode::Cvs, "Cvsの値が不正です。"},
    {ErrorCode::K0, "k0の値が不正です。"},
    {ErrorCode::Cc, "Ccの値が不正です。"},
    {ErrorCode::Cs, "Csの値が不正です。"},
    {ErrorCode::Cr, "Ceの値が不正です。"},
    {ErrorCode::E0, "e0の値が不正です。"},
    {ErrorCode::Alpha, "αの値が不正です。"},
    {ErrorCode::V0, "V0の値が不正です。"},
    {ErrorCode::DrainRadius, "ドレーン径の値が不正です。"},
    {ErrorCode::DrainPitch, "ドレーンピッチの値が不正です。"},
    {ErrorCode::UnitWeight, "γtの値が不正です。"},
    {ErrorCode::MvPairs, "p-mvデータは1つ以上必要です。"},
    {ErrorCode::VoidRatioPairs, "p-eデータは2つ以上必要です。"},
    {ErrorCode::WaterUnitWeight, "水の単位体積重量の値が不正です。"},
    {ErrorCode::StressFileMissing, "応力ファイルが存在しません。"},
    {ErrorCode::StressFileUnreadable, "応力ファイルの読み込み時にエラーが発生しました。"},
    {ErrorCode::ResultFile, "csvファイルを開くことができません。"},
    {ErrorCode::NoSteps, "計算ステップがありません。"},
    {ErrorCode::StageDays, "施工日数の値が不正です。"},
    {ErrorCode::DepositionOrder, ""},
    {ErrorCode::UnknownParameter, ""},
    {ErrorCode::ElementLimit, "最大要素数1000をオーバーしました。"},
    {ErrorCode::NegativeStress, "有効応力が負になりました。"},
    {ErrorCode::SetUpFault, ""},
    {ErrorCode::PassSetUpFault, "計算条件データ作成中にエラーが発生しました。"},
    {ErrorCode::LoadsFault, "荷重データ作成中にエラーが発生しました。"},
    {ErrorCode::AssemblyFault, "全体剛性マトリクス作成中にエラーが発生しました。"},
    {ErrorCode::SolveFault, "連立一次方程式を解くことができません。"},
    {ErrorCode::DrainsFault, "ドレーンの計算中にエラーが発生しました。"},
    {ErrorCode::CompressionFault, "沈下量計算中にエラーが発生しました。"},
    {ErrorCode::StressFault, "応力設定中にエラーが発生しました。"},
    {ErrorCode::UpdateFault, "mv,k設定中にエラーが発生しました。"},
};

/// The message of a code: its own, or the general one for a code without one or not listed.
constexpr std::string_view MessageOf(int code) noexcept {
    for (const ErrorEntry& entry : kErrorTable) {
        if (static_cast<int>(entry.code) == code)
            return entry.message.empty() ? kGeneralMessage : entry.message;
    }
    return kGeneralMessage;
}

}  // namespace bermwise::engine
