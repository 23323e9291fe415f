// engine/core/engine_state.h - the consolidation engine's working state: one column of soil
// elements numbered from the top (element 1), the time steps of the calculation, the stress-file
// loads and the vertical-drain cells, plus the tables the driver owns for one calculation.
//
// The record is plain data handed by reference to every engine routine; a calculation runs on
// the one instance its caller gives the driver (engine/control), which rebuilds it for every
// calculation, so calculations on separate instances may run at the same time. It sits in
// engine/core so that the numerical core and the result writers read it without including the
// driver.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "project/project.h"
#include "project/table.h"
#include "text/flag.h"

namespace bermwise::engine {

using project::Table;
using project::TableIndexError;
using text::Flag;
using text::kFalse;
using text::kTrue;

/// A fault that makes the numbers of a calculation meaningless (a floating-point flag raised in a
/// phase, a limit the tables cannot hold, a file that cannot be read). Engine routines throw it;
/// only the driver catches it and turns it into the running phase's code in EngineError.
class EngineFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Largest number of element-table entries; NodeZ needs one more than there are elements, so
/// at most kElementLimit - 1 elements are used.
inline constexpr int kElementLimit = 1000;
/// Largest number of drainage (non-consolidating) layers.
inline constexpr int kDrainageLayerLimit = 50;
/// Radial points of a drain cell (point 1 at the drain, point 30 at the outer edge).
inline constexpr int RadialNodeCount = 30;

/// Entries 1..n of an element table, their range checked once when the view is taken: element
/// i at (i), numbered as the tables number it, with no check per access. The loops over the
/// elements read and write the tables through these.
template <class T>
class ElementRange {
public:
    explicit ElementRange(std::span<T> entries) : data_(entries.data()) {}
    /// A view of the same entries that only reads them.
    template <class U>
    requires std::is_convertible_v<U*, T*> ElementRange(const ElementRange<U>& other)
        : data_(other.data()) {}
    T& operator()(int i) const { return data_[i - 1]; }
    T* data() const { return data_; }

private:
    T* data_;
};

/// A fixed table of N entries numbered 1..N; an index outside is a TableIndexError, which the
/// driver turns into the running phase's code instead of a plausible wrong number.
template <class T, int N>
class FixedTable {
public:
    T& operator()(int i) { return items_[Checked(i)]; }
    const T& operator()(int i) const { return items_[Checked(i)]; }
    void Fill(const T& value) { items_.fill(value); }
    static constexpr int Size() { return N; }
    /// Entries 1..n as one span (index 0 is entry 1), for loops that check their range once; an
    /// n outside 0..N is a TableIndexError.
    std::span<T> First(int n) { return {items_.data(), CheckedCount(n)}; }
    std::span<const T> First(int n) const { return {items_.data(), CheckedCount(n)}; }
    /// Entries 1..n as an ElementRange; an n outside 0..N is a TableIndexError.
    ElementRange<T> Elements(int n) { return ElementRange<T>(First(n)); }
    ElementRange<const T> Elements(int n) const { return ElementRange<const T>(First(n)); }

private:
    static std::size_t Checked(int i) {
        if (i < 1 || i > N) throw TableIndexError("element table index outside 1..N");
        return static_cast<std::size_t>(i - 1);
    }
    static std::size_t CheckedCount(int n) {
        if (n < 0 || n > N) throw TableIndexError("element table count outside 0..N");
        return static_cast<std::size_t>(n);
    }
    std::array<T, N> items_{};
};

/// Per-element table (1..1000).
template <class T>
using ElemTable = FixedTable<T, kElementLimit>;

/// A band matrix of rows 1..n and columns 1..(2 nb - 1); the full entry A(i, j), |j - i| < nb,
/// lives at (i, j - i + nb). Sized once per pass, never per step.
class BandMatrix {
public:
    BandMatrix() = default;
    BandMatrix(int rows, int columns) { Resize(rows, columns); }
    void Resize(int rows, int columns) {
        if (rows < 0 || columns < 0) throw TableIndexError("negative band matrix size");
        rows_ = rows;
        columns_ = columns;
        data_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0.0);
    }
    [[nodiscard]] int Rows() const noexcept { return rows_; }
    [[nodiscard]] int Columns() const noexcept { return columns_; }
    double& operator()(int row, int column) { return data_[Checked(row, column)]; }
    double operator()(int row, int column) const { return data_[Checked(row, column)]; }
    /// Rows 1..rows as one span, row-major (entry (i, j) at (i - 1) Columns() + j - 1), for
    /// loops that check their range once; rows outside 0..Rows() is a TableIndexError.
    std::span<double> FirstRows(int rows) {
        if (rows < 0 || rows > rows_) throw TableIndexError("band matrix rows outside its size");
        return {data_.data(), static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns_)};
    }
    /// The Columns() entries of row `row`, column 1 first, for loops over many whole rows that
    /// check their range once; TableIndexError for a row outside 1..Rows().
    double* Row(int row) { return data_.data() + Checked(row, 1); }

private:
    std::size_t Checked(int row, int column) const {
        if (row < 1 || row > rows_ || column < 1 || column > columns_)
            throw TableIndexError("band matrix index outside its size");
        return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(column - 1);
    }
    int rows_ = 0;
    int columns_ = 0;
    std::vector<double> data_;
};

/// A band system of equations: the matrix K, whose `columns` columns hold each row's band with
/// the diagonal in column `diagonal`, and the right-hand side rhs.
struct BandSystem {
    BandMatrix& K;
    Table<double>& rhs;
    int columns;
    int diagonal;
};

/// The coefficients of one time step's equations: its length dt [days] and the unit weight of
/// water gw.
struct StepCoefficients {
    double dt;
    double gw;
};

/// One "TIME" record of the stress file: per-layer load increments due from StartTime on.
struct LoadTimeRecord {
    double StartTime = 0;
    Table<double> LayerLoads;
};

/// One "FT" record of the stress file: a uniformly loaded plan rectangle.
struct RectLoadRecord {
    double StartTime = 0;
    double X1 = 0;
    double X2 = 0;
    double Y1 = 0;
    double Y2 = 0;
};

/// Radial pore pressures of the drain cells: point j = 0..31 of cell k = 0..DrainCount.
class DrainProfile {
public:
    void Resize(int cells) {
        if (cells < 0) throw TableIndexError("negative drain cell count");
        cells_ = cells;
        data_.assign(static_cast<std::size_t>(cells + 1) * kPoints, 0.0);
    }
    [[nodiscard]] int Cells() const noexcept { return cells_; }
    double& operator()(int j, int k) { return data_[Checked(j, k)]; }
    double operator()(int j, int k) const { return data_[Checked(j, k)]; }
    /// Points 0..31 of cell k, for loops over whole profiles that check the cell once;
    /// TableIndexError for a cell outside 0..Cells().
    double* Cell(int k) { return data_.data() + Checked(0, k); }

private:
    static constexpr std::size_t kPoints = 32;
    std::size_t Checked(int j, int k) const {
        if (j < 0 || j > 31 || k < 0 || k > cells_)
            throw TableIndexError("drain profile index outside 0..31 x 0..DrainCount");
        return static_cast<std::size_t>(k) * kPoints + static_cast<std::size_t>(j);
    }
    int cells_ = 0;
    std::vector<double> data_;
};

/// A Cvs the input check derived for a layer that gives none.
struct DerivedCvs {
    std::int32_t Layer = 0;
    float Value = 0;
};

/// The engine's working state. Reals are 64-bit unless said otherwise; flags are -1/0.
struct EngineState {
    // Scalars
    std::int16_t EngineError = 0;  ///< 0 success; a code of the message table otherwise
    /// With EngineError 7004: the result file was opened but could not be written whole (a full
    /// disk); false when it could not be opened at all. The old file is left in both cases.
    bool ResultFileCut = false;
    std::int16_t ElemCount = 0;  ///< elements in use, 0..999
    double SurfaceLevel = 0;     ///< ground or fill surface elevation [m]
    std::int16_t StepCount = 0;
    double StepTimeNow = 0;  ///< end time of the step being computed [days]
    double StepDtNow = 0;    ///< its length as stored in StepDt [days]
    std::int16_t LoadTimeCount = 0;
    std::int16_t RectLoadCount = 0;
    double PointX = 0;
    double PointY = 0;
    Flag RectLoadsOn = kFalse;
    std::int16_t LayerDepthCount = 0;
    std::int16_t DrainCount = 0;

    // Step tables, 1..StepCount, rebuilt by the time-step division of every calculation
    Table<std::int16_t> StepStage;
    Table<double> StepTime;
    Table<double> StepRise;
    Table<double> StepDt;
    Table<double> StepLevel;
    Table<Flag> StepOutput;

    // Stress file
    Table<LoadTimeRecord> LoadTimes;
    Table<RectLoadRecord> RectLoads;
    Table<double> LayerMidDepth;
    Table<double> LayerInfluence;

    // Element tables (entries beyond ElemCount keep what an earlier calculation left)
    FixedTable<std::int16_t, kDrainageLayerLimit> DrainLayerNo;
    ElemTable<std::int16_t> ElemLayer;
    ElemTable<std::int16_t> ElemPropLayer;
    ElemTable<std::int16_t> ElemConsol;
    ElemTable<std::int16_t> ElemModel;
    ElemTable<double> ElemThick;
    ElemTable<double> ElemCurThick;
    ElemTable<double> ElemMidZ;
    ElemTable<double> NodeZ;
    ElemTable<double> ElemPerm;
    ElemTable<double> ElemMv;
    ElemTable<double> ElemCc;
    ElemTable<double> ElemCs;
    ElemTable<double> ElemCr;
    ElemTable<double> ElemLimOcr;
    ElemTable<double> ElemStrain0;
    ElemTable<double> ElemE0;
    ElemTable<double> ElemVoid;
    ElemTable<double> ElemCv;
    ElemTable<double> ElemCvs;
    ElemTable<double> ElemPore;
    ElemTable<double> ElemStress;
    ElemTable<double> ElemYield;
    ElemTable<double> ElemSettle;
    ElemTable<std::int16_t> ElemState;  ///< 1 not consolidating, 2 / -2 over-consolidated, 3 NC
    ElemTable<double> ElemInitStress;
    ElemTable<double> ElemInitYield;
    /// The initial effective stress as the element division computed it. Every pass starts
    /// from it; the stress file's initial loads and the deposition change only the pass's
    /// ElemInitStress.
    ElemTable<double> ElemColumnStress;
    ElemTable<Flag> ElemWasConsol;
    ElemTable<std::int32_t> ElemSavedModel;
    ElemTable<Flag> ElemPending;
    ElemTable<Flag> ElemYielded;
    ElemTable<double> ElemYieldTime;
    ElemTable<double> ElemCreepStrain;

    // Vertical drains, 1..DrainCount
    Table<std::int16_t> DrainElemLayer;
    Table<double> DrainFactor;
    Table<std::int16_t> DrainElem;
    DrainProfile DrainPoreA;

    /// The Cvs the input check derived, in layer order. The calculation reads its own (ElemCvs);
    /// the driver puts these into the project when the calculation ends, so that the project
    /// written afterwards holds them.
    std::vector<DerivedCvs> DerivedCvsOfLayers;

    /// Output steps of the pass still to come, set aside at its first output so that recording
    /// a step moves storage into the project instead of allocating it.
    std::vector<project::ResultStep> SpareResultSteps;
};

/// The void ratio of the e - log p table model at the stress each element ended the last step
/// with, and the table it came from: the next step starts from that very stress, so its void
/// ratio there is taken as it is instead of being computed again. An entry is used only when
/// both the stress and the table are the same, bit for bit; a NaN stress never matches.
struct TableVoidRatios {
    TableVoidRatios() { Forget(); }
    void Forget() {
        Stress.Fill(std::numeric_limits<double>::quiet_NaN());
        Table.Fill(nullptr);
    }
    ElemTable<double> Stress;
    ElemTable<double> Void;
    ElemTable<const project::PairTable*> Table;
};

/// Columns of the flow equations' band and the column of its diagonal.
inline constexpr int kFlowBandColumns = 3;
inline constexpr int kFlowBandDiagonal = 2;

/// The tables the driver owns for one calculation and hands to the routines it calls.
struct PassTables {
    ElemTable<std::int16_t> ElemPcMode;
    ElemTable<double> ElemPcInput;
    ElemTable<double> ElemHeadPress;
    ElemTable<double> ElemLoadPore;
    ElemTable<double> ElemDSettle;
    BandMatrix FlowMatrix;      ///< ElemCount rows x 3
    Table<double> FlowRhs;      ///< 1..ElemCount
    BandMatrix DrainMatrix;     ///< 61 x DrainCount rows x 3, when DrainCount > 0
    Table<double> DrainRhs;     ///< 1..61 x DrainCount
    Table<double> StepSettle;   ///< 1..StepCount
    Table<double> BuoyLoad;     ///< 1..StepCount
    Table<double> BuoyLoadNew;  ///< 1..StepCount
    TableVoidRatios PeVoids;    ///< forgotten at the start of every pass
};

/// What the driver hands a routine of a pass: the calculation's state, the tables it owns and
/// the project it calculates.
struct StepContext {
    EngineState& st;
    PassTables& tables;
    const project::ProjectData& project;
};

/// One material of the definitions file's MATERIAL block.
struct DepositMaterial {
    double InitVoidRatio = 0;
    double CurveCoefA = 0;
    double CurveCoefB = 0;
    double WeightCoefA = 0;
    double WeightCoefB = 0;
    std::int32_t CurveForm = 0;  ///< 1 power form, otherwise logarithmic form
};

/// One deposition load of the definitions file's LOADDATA block.
struct DepositLoad {
    double DueTime = 0;         ///< [days]
    double Level = 0;           ///< elevation, or thickness when ByThickness
    std::int32_t Material = 0;  ///< index into Materials; 0 or less: none
    double UnitWeight = 0;      ///< used instead of the material's when positive
    Flag ByThickness = kFalse;
    Flag Done = kFalse;  ///< set when the load has been applied
};

/// The definitions file "zizyucons.def" of one calculation; all zero without a file.
struct SelfWeightDefs {
    Flag CalcSelfWeight = kFalse;  ///< CALCZIZYU
    double IniLevel = 0;           ///< INILEVEL; -1e10 when a file gives none
    std::int32_t LoadMethod = 0;   ///< LOADMETHOD
    std::int32_t MaterialCount = 0;
    Table<DepositMaterial> Materials;
    std::int32_t DepositCount = 0;
    Table<DepositLoad> Deposits;
    /// ModelType, Drains and UnitWeight of every layer as read, kept by StartSelfWeight so that
    /// the project can be put back as it was read at the end of the calculation.
    Table<std::int32_t> SavedModelTypes;
    Table<Flag> SavedDrains;
    Table<float> SavedUnitWeight;
};

/// The calling thread's own engine state, the one the two-argument RunCalculation runs on and
/// leaves its outcome in (large: allocated on the thread's first use, freed when it ends). Code
/// that runs calculations on several threads, or wants no hidden state, owns an EngineState and
/// passes it instead; two threads never share this one.
[[nodiscard]] EngineState& TheEngineState();

}  // namespace bermwise::engine
