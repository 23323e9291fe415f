// engine/io/input_checks.cpp - the message table and the input checks run before every
// calculation.
#include <string>

#include "engine/io/engine_io.h"

namespace bermwise::engine {
namespace {

constexpr char kGeneralMessage[] = "エラーが発生しました。";

struct MessageEntry {
    int code;
    const char* text;
};

// Codes without a text of their own (2002, 8001, 9999, and every unknown code) show the
// general message.
constexpr MessageEntry kMessages[] = {
    {0, "正常終了しました。"},
    {1001, "土層数が0です。"},
    {1002, "標高の値が不正です。"},
    {1003, "下面標高の値が不正です。"},
    {2001, "mvの値が不正です。"},
    {2101, "Cvの値が不正です。"},
    {2102, "Cvcの値が不正です。"},
    {2103, "Cvsの値が不正です。"},
    {2104, "k0の値が不正です。"},
    {2201, "Ccの値が不正です。"},
    {2202, "Csの値が不正です。"},
    {2203, "Ceの値が不正です。"},
    {2301, "e0の値が不正です。"},
    {2401, "αの値が不正です。"},
    {2402, "V0の値が不正です。"},
    {4001, "ドレーン径の値が不正です。"},
    {4002, "ドレーンピッチの値が不正です。"},
    {5001, "γtの値が不正です。"},
    {6001, "p-mvデータは1つ以上必要です。"},
    {6002, "p-eデータは2つ以上必要です。"},
    {7001, "水の単位体積重量の値が不正です。"},
    {7002, "応力ファイルが存在しません。"},
    {7003, "応力ファイルの読み込み時にエラーが発生しました。"},
    {7004, "csvファイルを開くことができません。"},
    {7005, "計算ステップがありません。"},
    {11001, "有効応力が負になりました。"},
    {20001, "計算条件データ作成中にエラーが発生しました。"},
    {20002, "荷重データ作成中にエラーが発生しました。"},
    {20003, "全体剛性マトリクス作成中にエラーが発生しました。"},
    {20004, "連立一次方程式を解くことができません。"},
    {20005, "ドレーンの計算中にエラーが発生しました。"},
    {20006, "沈下量計算中にエラーが発生しました。"},
    {20007, "応力設定中にエラーが発生しました。"},
    {20008, "mv,k設定中にエラーが発生しました。"},
};

struct LetterEntry {
    std::string_view letter;
    std::int16_t code;
};

constexpr LetterEntry kLetters[] = {
    {"MV", 2001},  {"MVS", 2002}, {"CV", 2101}, {"CVC", 2102}, {"CVS", 2103},
    {"K0", 2104},  {"CC", 2201},  {"CS", 2202}, {"CR", 2203},  {"E0", 2301},
    {"ALP", 2401}, {"V0", 2402},  {"D", 4002},  {"DW", 4001},
};

constexpr std::int16_t kUnknownLetter = 9999;
constexpr int kElementLimitCode = 10001;

double Widened(float value) { return static_cast<double>(value); }

// The checks of one layer, in their order; 0 when it passes.
std::int16_t CheckLayer(project::ModelRecord& layer, float waterUnitWeight, bool selfWeight) {
    if (!selfWeight && layer.UnitWeight < waterUnitWeight) return 5001;
    std::int16_t code = 0;
    if (layer.Drains != 0) {
        if ((code = CheckValue(Widened(layer.DrainPitch), "D", false)) != 0) return code;
        if ((code = CheckValue(Widened(layer.DrainRadius), "DW", false)) != 0) return code;
    }
    switch (layer.ModelType) {
        case 1:
            if ((code = CheckValue(Widened(layer.Mv), "MV", false)) != 0) return code;
            return CheckValue(Widened(layer.Cv), "CV", false);
        case 2:
            if (layer.PTable.Count <= 0) return 6001;
            for (int j = 1; j <= layer.PTable.Count; ++j) {
                if ((code = CheckValue(Widened(layer.PTable.Value(j)), "MV", false)) != 0)
                    return code;
            }
            if ((code = CheckValue(Widened(layer.Cvc), "CVC", false)) != 0) return code;
            if (layer.CrMode == 1) {
                if ((code = CheckValue(Widened(layer.Cvs), "CVS", false)) != 0) return code;
                if ((code = CheckValue(Widened(layer.Cr), "MVS", false)) != 0) return code;
            }
            return 0;
        case 3:
        case 4:
            // Cvc matters only when the permeability comes from it (FlowType 0); otherwise its
            // failure is overwritten by the checks that follow.
            if ((code = CheckValue(Widened(layer.Cvc), "CVC", false)) != 0 && layer.FlowType == 0)
                return code;
            // Without a Cs the derivation has no value; the Cs check below reports it.
            if (layer.Cvs <= 0 && layer.Cs != 0)
                layer.Cvs =
                    static_cast<float>(Widened(layer.Cc) / Widened(layer.Cs) * Widened(layer.Cvc));
            if ((code = CheckValue(Widened(layer.Cc), "CC", false)) != 0) return code;
            if ((code = CheckValue(Widened(layer.Cs), "CS", false)) != 0) return code;
            if ((code = CheckValue(Widened(layer.E0), "E0", true)) != 0) return code;
            if (layer.SecondaryMode == 1) {
                if ((code = CheckValue(Widened(layer.Alpha), "ALP", false)) != 0) return code;
                if ((code = CheckValue(Widened(layer.V0), "V0", false)) != 0) return code;
            }
            if (layer.CrMode == 1 && (code = CheckValue(Widened(layer.Cr), "CR", false)) != 0)
                return code;
            if (layer.FlowType == 1 && (code = CheckValue(layer.K0, "K0", false)) != 0) return code;
            return 0;
        case 5:
            return layer.PTable.Count < 2 ? std::int16_t{6002} : std::int16_t{0};
        default:
            return 0;
    }
}

}  // namespace

std::string ErrorMessage(int code) {
    if (code == kElementLimitCode)
        return "最大要素数" + std::to_string(kElementLimit) + "をオーバーしました。";
    for (const MessageEntry& entry : kMessages) {
        if (entry.code == code) return entry.text;
    }
    return kGeneralMessage;
}

std::string ErrorMessage(const EngineState& st) {
    if (st.EngineError == kResultFileCode && st.ResultFileCut) return kResultFileCutMessage;
    return ErrorMessage(st.EngineError);
}

std::int16_t CheckValue(double value, std::string_view letter, bool allowZero) {
    if (allowZero) {
        if (value >= 0) return 0;
        return letter == "E0" ? std::int16_t{2301} : kUnknownLetter;
    }
    if (value > 0) return 0;
    for (const LetterEntry& entry : kLetters) {
        if (entry.letter == letter) return entry.code;
    }
    return kUnknownLetter;
}

std::int16_t CheckLayerElevations(const project::ProjectData& project) {
    const project::LayerSection& layers = project.Layers;
    if (layers.ModelCount <= 0) return 1001;
    std::int16_t code = 0;
    for (int i = 1; i <= layers.ModelCount - 1; ++i) {
        if (!(layers.Models(i).TopElevation > layers.Models(i + 1).TopElevation)) code = 1002;
    }
    if (!(layers.Models(layers.ModelCount).TopElevation > layers.BottomElevation)) code = 1003;
    return code;
}

void CheckInput(EngineState& st, project::ProjectData& project, const SelfWeightDefs& defs) {
    if (!(project.Property.WaterUnitWeight > 0)) {
        st.EngineError = 7001;
        return;
    }
    if (const std::int16_t code = CheckLayerElevations(project); code != 0) {
        st.EngineError = code;
        return;
    }
    const bool selfWeight = defs.CalcSelfWeight != 0;
    for (int i = 1; i <= project.Layers.ModelCount; ++i) {
        const std::int16_t code =
            CheckLayer(project.Layers.Models(i), project.Property.WaterUnitWeight, selfWeight);
        if (code != 0) {
            st.EngineError = code;
            return;
        }
    }
    for (int j = 2; j <= defs.DepositCount; ++j) {
        if (!(defs.Deposits(j - 1).DueTime < defs.Deposits(j).DueTime)) st.EngineError = 8001;
    }
}

}  // namespace bermwise::engine
