// project/project.h - the in-memory host project (format 1.2) and its file: model, defaults,
// reader, writer and the [result] section.
//
// Types follow the host's record layout on purpose: parameters the host keeps as 32-bit floats
// stay float here and are widened by whoever computes with them; flags are 16-bit -1/0; every
// table is numbered from 1 and holds exactly as many entries as its count field says.
#pragma once

#include <cstdint>
#include <string>

#include "project/model_lines.h"
#include "project/result_rows.h"
#include "project/table.h"
#include "text/flag.h"

namespace bermwise::project {

using text::Flag;
using text::kFalse;
using text::kTrue;

/// Title of the program's own message boxes (the reader's file-format message).
inline constexpr char kProgramTitle[] = "bermwise";

/// Pairs (P(i), Value(i)): a stress and the mv (key pmv) or void ratio (key pe) at it.
struct PairTable {
    std::int32_t Count = 0;
    Table<float> P;
    Table<float> Value;
    friend bool operator==(const PairTable&, const PairTable&) = default;
};

/// General settings, section [property].
struct PropertySection {
    std::string Description;           ///< desc
    float WaterUnitWeight = 0;         ///< gw; must be > 0
    Flag FloatEnabled = kFalse;        ///< enflt: submergence-load passes
    std::int32_t FloatIterations = 0;  ///< itflt: number of passes when FloatEnabled
    float FloatTolerance = 0;          ///< erflt
    float FloatFactor = 0;             ///< stflt
    Flag InitialStressSolve = kFalse;  ///< inisc
    std::int32_t SolverMethod = 0;     ///< mthsc: 0 own-permeability, 1 harmonic-mean assembly
    Flag UseStressFile = kFalse;       ///< enstr
    std::string StressFile;            ///< strsf
    friend bool operator==(const PropertySection&, const PropertySection&) = default;
};

/// One soil layer with its compression model; layers are listed from the top down.
struct ModelRecord {
    std::string Label;               ///< label
    float TopElevation = 0;          ///< upper [m]
    std::int32_t Divisions = 0;      ///< div: number of elements
    Flag Ech = kFalse;               ///< ech: matrices follow the compressed thickness
    float UnitWeight = 0;            ///< gt: total unit weight
    std::int32_t ModelType = 0;      ///< mdl: 0..5
    float Hd = 0;                    ///< hd
    std::int16_t MviMode = 0;        ///< mvi
    float Mv = 0;                    ///< mv
    float Cv = 0;                    ///< cv
    float E0 = 0;                    ///< e0 (also f)
    float Cc = 0;                    ///< cc
    float Cs = 0;                    ///< cs
    float Cvc = 0;                   ///< cvc
    float Cvs = 0;                   ///< cvs
    std::int16_t PcMode = 0;         ///< pci
    float Pc = 0;                    ///< pc
    std::int16_t CrMode = 0;         ///< cri
    float Cr = 0;                    ///< cr
    std::int16_t SecondaryMode = 0;  ///< sai
    float Alpha = 0;                 ///< alp
    float V0 = 0;                    ///< v0
    PairTable PTable;                ///< pmv, pe, pv
    float LimitOcr = 0;              ///< limocr
    std::int16_t Csepsi = 0;         ///< csepsi
    std::int32_t FlowType = 0;       ///< flowtype
    double K0 = 0;                   ///< k0
    double LambdaK = 0;              ///< ramdak
    double Subm = 0;                 ///< subm
    double SavedModelType = 0;       ///< a saved ModelType for RestoreModelTypes; never in a file
    std::int32_t CalcType = 0;       ///< calctype
    Flag Drains = kFalse;            ///< drn
    float DrainRadius = 0;           ///< rad
    float DrainPitch = 0;            ///< ptc
    std::int32_t DrainPattern = 0;   ///< pos: non-zero square, zero triangular
    friend bool operator==(const ModelRecord&, const ModelRecord&) = default;
};

/// Soil profile, section [layer].
struct LayerSection {
    float WaterLevel = 0;             ///< wz
    float BottomElevation = 0;        ///< lower
    std::int32_t TopDrainage = 0;     ///< top
    std::int32_t BottomDrainage = 0;  ///< bottom
    std::int32_t ModelCount = 0;
    Table<ModelRecord> Models;
    friend bool operator==(const LayerSection&, const LayerSection&) = default;
};

/// One load item of a stage.
struct LoadRecord {
    std::int32_t Kind = 0;      ///< 0 fill [bank], 1 removal [bkes], 2 water head [head]
    float UnitWeight = 0;       ///< gt
    std::int32_t Layer = 0;     ///< layer: drainage layer of a head item
    Flag ByElevation = kFalse;  ///< h was written with a sign: Height is an elevation
    float Height = 0;           ///< h
    friend bool operator==(const LoadRecord&, const LoadRecord&) = default;
};

/// One construction stage.
struct StageRecord {
    std::string Label;               ///< label
    float Days = 0;                  ///< days
    std::int32_t TimeDivisions = 0;  ///< divd
    std::int32_t LoadCount = 0;
    std::int32_t ResultFlag = 0;  ///< result: 0 never, 1 last step, 2 every step
    Table<LoadRecord> Loads;
    friend bool operator==(const StageRecord&, const StageRecord&) = default;
};

/// Construction process, section [process].
struct ProcessSection {
    std::int32_t StageCount = 0;
    Table<StageRecord> Stages;
    friend bool operator==(const ProcessSection&, const ProcessSection&) = default;
};

/// Element boundaries of the result mesh: Count elements, Count + 1 boundary pairs.
struct DivisionTable {
    std::int32_t Count = 0;
    Table<float> Depth;
    Table<std::int32_t> ModelNo;
    friend bool operator==(const DivisionTable&, const DivisionTable&) = default;
};

/// Names and codes of the result quantities.
struct ItemTable {
    std::int32_t Count = 0;
    Table<std::string> Name;
    Table<std::int16_t> Code;
    friend bool operator==(const ItemTable&, const ItemTable&) = default;
};

/// One output time: surface values and a row of Items.Count values per element (a row the file
/// did not fill is empty).
struct ResultStep {
    float Time = 0;          ///< time [days]
    float Displacement = 0;  ///< disp: surface settlement, negative downwards
    float Bank = 0;          ///< bk: surface elevation
    float BankHeight = 0;    ///< bkh: fill thickness placed
    ResultRows Values;
    friend bool operator==(const ResultStep&, const ResultStep&) = default;
};

/// Results of the last calculation, section [result].
struct ResultSection {
    DivisionTable Divisions;
    ItemTable Items;
    std::int32_t StepCount = 0;
    Table<ResultStep> Steps;
    friend bool operator==(const ResultSection&, const ResultSection&) = default;
};

/// One host project.
struct ProjectData {
    PropertySection Property;
    LayerSection Layers;
    ProcessSection Process;
    ResultSection Results;
    friend bool operator==(const ProjectData&, const ProjectData&) = default;
};

/// Replaces the whole project by a new one with the host's defaults (Description: the current
/// local date and time). Never fails.
void ResetProject(ProjectData& project);

/// ModelType of every layer := SavedModelType rounded to the nearest integer, halves to even.
void RestoreModelTypes(ProjectData& project);

/// True when the file's first five bytes are "KVP12" (case-sensitive).
bool HasProjectTag(const std::string& path);

/// Resets project and reads the file into it. False when the tag check fails (the project then
/// holds the defaults; with showMessage the user is told "ﾌｧｲﾙの形式が不正です。").
/// A line that cannot be applied is skipped and the fields keep what they held: a number out of
/// its field's range or not finite, a list holding such a number, a block key before its block,
/// a line without "=" that is no heading of the section. A pair list keeps its first 1000 pairs,
/// a divlay list its first 1000 boundaries (999 elements). Every table ends with exactly as many
/// entries as its count (a file without [stage] has no stage left).
/// The file is read about platform::kTextPartBytes at a time, and of a step's value list only its
/// numbers are kept; a file that cannot be read on after its first part is refused as an
/// unreadable one is.
bool ReadProject(const std::string& path, ProjectData& project, bool showMessage);
/// ReadProject reading about partBytes at a time (the same project for any size: small parts
/// put part ends between the lines of every logical line of a small file).
bool ReadProject(const std::string& path, ProjectData& project, bool showMessage,
                 std::size_t partBytes);

/// Writes the project in the writer's form, replacing the file safely: written whole to a
/// temporary beside it and renamed over it only when complete. Reports nothing; on any failure
/// the old file is left byte for byte as it was. Texts go between quotes unchanged; where a "#"
/// in one would start a comment the line is continued so that it reads back whole. Each layer's
/// block holds the parameter lines linesOf gives for its model number; a pair list without
/// pairs writes "pv={" and "}" alone (zero pairs). Result rows are written down to the first
/// row that lacks a value for some item; the rows below it stay empty.
void WriteProject(const std::string& path, const ProjectData& project, ModelLinesOf linesOf);

/// WriteProject that tells whether the file was replaced: false when the temporary could not be
/// created or a write, the flush or the rename failed (the old file is then untouched).
[[nodiscard]] bool TryWriteProject(const std::string& path, const ProjectData& project,
                                   ModelLinesOf linesOf);

}  // namespace bermwise::project
