// engine/io/result_file.cpp - the result CSV file and the recording of output steps into
// the project's result section.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/core/fault_flags.h"
#include "engine/io/engine_io.h"
#include "platform/parallel.h"
#include "text/number_text.h"

namespace bermwise::engine {
namespace {

constexpr int kResultItems = 8;
constexpr int kCsvValues = ResultFile::StepBlock::kValues;

// S(i), the settlement of the top of element i: the compression of i and everything below it.
using SettlementColumn = std::array<double, kElementLimit + 1>;

void SettlementOfTops(const EngineState& st, SettlementColumn& S) {
    double sum = 0;
    for (int i = st.ElemCount; i >= 1; --i) {
        sum += st.ElemSettle(i);
        S[static_cast<std::size_t>(i)] = sum;
    }
}

// The pore-water pressure in excess of the hydrostatic one below the water level, 0 above it.
double ExcessPorePressure(const EngineState& st, int i, const project::ProjectData& project) {
    const double waterLevel = project.Layers.WaterLevel;
    if (static_cast<float>(st.ElemMidZ(i)) <= project.Layers.WaterLevel)
        return st.ElemPore(i) - (st.ElemMidZ(i) - waterLevel) * project.Property.WaterUnitWeight;
    return 0;
}

// The values of element i in column order of the CSV, at v[0, kCsvValues); the result section
// takes columns 1 to 7 and 11.
void ElementValues(const EngineState& st, int i, const SettlementColumn& S,
                   const project::ProjectData& project, double* v) {
    const double thick = st.ElemThick(i) == 0 ? 1.0 : st.ElemThick(i);
    v[0] = -S[static_cast<std::size_t>(i)];
    v[1] = -st.ElemSettle(i);
    v[2] = -st.ElemSettle(i) / thick;
    v[3] = st.ElemPore(i) / project.Property.WaterUnitWeight;
    v[4] = ExcessPorePressure(st, i, project);
    v[5] = st.ElemStress(i);
    v[6] = st.ElemYield(i);
    v[7] = st.ElemMv(i);
    v[8] = st.ElemPerm(i);
    v[9] = st.ElemVoid(i);
    v[10] = 0.3 * (st.ElemYield(i) - st.ElemInitYield(i));
}

// Whether every value of [begin, end) is finite, read from the bits without a branch per value
// (a double is infinite or NaN when its exponent bits are all set).
bool AllFinite(const double* begin, const double* end) {
    constexpr std::uint64_t kExponentBits = 0x7ffULL << 52;
    std::uint64_t nonFinite = 0;
    for (const double* x = begin; x != end; ++x) {
        nonFinite |= static_cast<std::uint64_t>(
            (std::bit_cast<std::uint64_t>(*x) & kExponentBits) == kExponentBits);
    }
    return nonFinite == 0;
}

// Values that are not finite, or a flag raised while forming them, end the block as a fault of
// the driver's phase, before their text is made (a step's lines are tested together, see
// WriteStepResult). The scientific form works in integer arithmetic once it has the finite
// value and raises no flag of its own, so nothing needs clearing after it.
template <std::size_t N>
void RequireSound(const std::array<double, N>& values) {
    if (FaultFlagsRaised()) throw EngineFault("result value out of range");
    if (!AllFinite(values.data(), values.data() + N))
        throw EngineFault("result value is not finite");
}

void AppendInt(std::string& out, long value) {
    std::array<char, 24> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), result.ptr);
}

// A print statement's number: a blank or "-", the digits, a blank.
void AppendPrintedInt(std::string& out, long value) {
    out.push_back(value < 0 ? '-' : ' ');
    AppendInt(out, value < 0 ? -value : value);
    out.push_back(' ');
}

void ShapeStep(project::ResultStep& step, int elemCount) {
    step.Values.Shape(elemCount, kResultItems);
}

void SetResultItems(project::ItemTable& items) {
    static constexpr const char* kNames[kResultItems] = {
        "沈下量", "収縮量", "ひずみ", "ヘッド", "間隙水圧", "有効応力", "圧密降伏応力", "△Cu"};
    items.Count = kResultItems;
    items.Name = project::Table<std::string>(kResultItems);
    items.Code = project::Table<std::int16_t>(kResultItems);
    for (int c = 1; c <= kResultItems; ++c) {
        items.Name(c) = kNames[c - 1];
        items.Code(c) = c == 1 ? 0 : 1;
    }
}

void SetResultMesh(const EngineState& st, project::DivisionTable& divisions) {
    divisions.Count = st.ElemCount;
    divisions.Depth = project::Table<float>(st.ElemCount + 1);
    divisions.ModelNo = project::Table<std::int32_t>(st.ElemCount + 1);
    for (int i = 1; i <= st.ElemCount + 1; ++i) {
        divisions.Depth(i) = static_cast<float>(st.NodeZ(i));
        divisions.ModelNo(i) = st.ElemModel(i);
    }
}

// Result values (floats) from which the steps are shaped on several threads: 16 MB.
constexpr std::size_t kParallelShapeValues = std::size_t{1} << 22;

// The first output of a calculation: keeps the first step's storage, moves the others aside
// and makes up the rest of the pass's outputs.
void PrepareSteps(EngineState& st, project::ResultSection& results, int firstStep) {
    int outputs = 0;
    for (int s = firstStep; s <= st.StepCount; ++s) {
        if (st.StepOutput(s) != 0) ++outputs;
    }
    std::vector<project::ResultStep>& spare = st.SpareResultSteps;
    spare.clear();
    spare.reserve(static_cast<std::size_t>(outputs));
    for (int k = results.Steps.Count(); k >= 2 && static_cast<int>(spare.size()) < outputs - 1; --k)
        spare.push_back(std::move(results.Steps(k)));
    while (static_cast<int>(spare.size()) < outputs - 1) spare.emplace_back();
    // Shaping touches the steps' room for the first time: in a long calculation of many
    // elements hundreds of megabytes of page faults, which the calculation's thread would take
    // one after the other before its second step. Shared out when there are that many.
    const std::size_t values =
        spare.size() * static_cast<std::size_t>(std::max<int>(st.ElemCount, 0)) * kResultItems;
    const unsigned threads =
        values >= kParallelShapeValues ? platform::WorkerThreads(spare.size()) : 1U;
    platform::ForEachInParallel(
        spare.size(), threads, [&](std::size_t k, unsigned) { ShapeStep(spare[k], st.ElemCount); });
    results.Steps.Resize(1);
    results.Steps.Reserve(outputs);
}

// The whole output of a small calculation is formed on its own thread: starting threads would
// cost more than they save (50 elements: 25 000 lines were faster on one thread, 30 000 on
// threads, by half a millisecond either way). Beyond it, threads only for as many blocks as
// there will be: a thread that would wait for a block all the time is only a wake-up to pay.
constexpr std::int64_t kParallelLines = 28000;
// Forming a line's text takes about two and a half times what the calculation's thread takes to
// make its values (about 140 against 60 ns a line, the benchmark column on a quiet machine), so
// four threads keep up with it with room to spare, also for the writing they do between. More
// only sleep and are woken, a system call on the calculation's thread for every block: with
// seven, on a machine busy with other work, that thread took 45 % longer over 999 x 10 000.
constexpr std::int64_t kFormingThreads = 4;

unsigned StepBlockThreads(const EngineState& st) {
    std::int64_t outputs = 0;
    for (int s = 1; s <= st.StepCount; ++s) {
        if (st.StepOutput(s) != 0) ++outputs;
    }
    const std::int64_t lines = outputs * st.ElemCount;
    if (lines < kParallelLines) return 0U;
    const auto blocks = lines / static_cast<std::int64_t>(ResultFile::kBlockLines);
    const std::int64_t threads =
        std::min<std::int64_t>(kFormingThreads, text::OrderedBlockThreads());
    return static_cast<unsigned>(
        std::min<std::int64_t>(threads, std::max<std::int64_t>(blocks, 1)));
}

char* Put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// The text of a block of steps, CR LF after each line, at the start of text (see
// OrderedBlocks). The buffer is sized once for the largest block and kept, never cleared.
std::size_t FormStepBlock(const ResultFile::StepBlock& block, std::string& text) {
    constexpr std::size_t kLineRoom = kCsvValues * (text::kScientificRoom + 1) + 2;
    constexpr std::size_t kHeadingRoom = 512;  // the two heading lines
    const std::size_t room = kHeadingRoom * block.stepCount + block.lines * kLineRoom;
    if (text.size() < room) text.resize(room);
    char* const start = text.data();
    char* out = start;
    const double* value = block.values.data();
    for (std::size_t k = 0; k < block.stepCount; ++k) {
        const ResultFile::StepBlock::Step& step = block.steps[k];
        if (step.headed) {
            out = text::WriteFormatScientific(Put(out, "TIME,"), step.heading[0]);
            out = text::WriteFormatScientific(Put(out, ",全沈下量,"), step.heading[1]);
            out = text::WriteFormatScientific(Put(out, ",標高,"), step.heading[2]);
            out = text::WriteFormatScientific(Put(out, ",層厚,"), step.heading[3]);
            out = Put(out,
                      "\r\n沈下量,収縮量,ひずみ,ヘッド,間隙水圧,有効応力,圧密降伏応力,体積圧縮係数,"
                      "透水係数,間隙比,△Cu\r\n");
        }
        for (std::size_t l = 0; l < step.lines; ++l) {
            out = Put(text::WriteScientificList(out, value, kCsvValues, ','), "\r\n");
            value += kCsvValues;
        }
    }
    return static_cast<std::size_t>(out - start);
}

}  // namespace

ResultFile::ResultFile() = default;
ResultFile::~ResultFile() = default;

bool ResultFile::Open(const std::string& path, bool durable) {
    blocks_.reset();
    gathering_ = nullptr;
    threadsChosen_ = false;
    pending_ = false;
    blockFault_ = false;
    sink_ = platform::Text().CreateReplacement(path);
    if (sink_ != nullptr && !durable) sink_->SkipSync();
    line_.clear();
    return sink_ != nullptr;
}

void ResultFile::WriteLine() {
    // A line follows the blocks submitted before it.
    static_cast<void>(Drain());
    if (sink_ != nullptr && !blockFault_) sink_->WriteLine(line_);
    line_.clear();
}

void ResultFile::UseThreads(unsigned threads, std::size_t blockLines) {
    if (threadsChosen_) return;
    threads_ = threads;
    blockLines_ = blockLines > 0 ? blockLines : threads > 0 ? kBlockLines : kOwnThreadBlockLines;
    threadsChosen_ = true;
}

ResultFile::StepBlock& ResultFile::NextStep(int elements) {
    if (blocks_ == nullptr) {
        threadsChosen_ = true;
        blocks_ = std::make_unique<text::OrderedBlocks<StepBlock>>(threads_, FormStepBlock,
                                                                   [this](std::string_view text) {
                                                                       if (sink_ != nullptr)
                                                                           sink_->WriteLines(text);
                                                                   });
    }
    if (gathering_ == nullptr) {
        gathering_ = &blocks_->Next();
        gathering_->stepCount = 0;
        gathering_->lines = 0;
    }
    StepBlock& block = *gathering_;
    if (block.steps.size() <= block.stepCount) block.steps.resize(block.stepCount + 1);
    block.steps[block.stepCount++] = StepBlock::Step{};
    // Sized for the largest block at once (a block ends with the step that brings it to
    // blockLines_), so that it is never grown and copied; kept from block to block.
    const std::size_t room =
        (block.lines + static_cast<std::size_t>(std::max(elements, 0))) * StepBlock::kValues;
    if (block.values.size() < room) {
        block.values.resize(std::max(
            room,
            (blockLines_ + static_cast<std::size_t>(std::max(elements, 0))) * StepBlock::kValues));
    }
    return block;
}

double* ResultFile::StepValues(std::size_t lines) {
    const std::size_t room = lines * StepBlock::kValues;
    if (stepValues_.size() < room) stepValues_.resize(room);
    return stepValues_.data();
}

void ResultFile::EndStep() noexcept {
    if (gathering_ != nullptr && gathering_->lines >= blockLines_) SubmitBlock();
}

void ResultFile::SubmitBlock() noexcept {
    if (gathering_ == nullptr) return;
    gathering_ = nullptr;
    try {
        blocks_->Submit();
        pending_ = true;
    } catch (...) {
        blockFault_ = true;
    }
}

bool ResultFile::Drain() noexcept {
    SubmitBlock();
    if (blocks_ != nullptr && pending_) {
        try {
            blocks_->Finish();
        } catch (...) {
            blockFault_ = true;
        }
        pending_ = false;
    }
    return !blockFault_;
}

bool ResultFile::Close() {
    const bool formed = Drain();
    blocks_.reset();
    if (sink_ == nullptr) return true;
    // A block that could not be formed leaves the old file as it was.
    const bool committed = formed && sink_->Commit();
    sink_.reset();
    return committed;
}

std::unique_ptr<platform::TextSink> ResultFile::Release() {
    const bool formed = Drain();
    blocks_.reset();
    std::unique_ptr<platform::TextSink> sink = std::move(sink_);
    if (!formed) sink.reset();
    return sink;
}

void WriteResultHeader(const EngineState& st, ResultFile& file, std::int16_t pass,
                       const project::ProjectData& project) {
    if (pass != 1) return;
    std::string& line = file.Line();
    line = "KVCSV10#";
    file.WriteLine();
    line = "要素数,";
    AppendInt(line, st.ElemCount);
    file.WriteLine();
    line = "土層深度,土層名称,物性番号,モデル番号";
    file.WriteLine();
    for (int i = 1; i <= st.ElemCount; ++i) {
        RequireSound(std::array<double, 1>{st.NodeZ(i)});
        text::AppendFormatScientific(line, st.NodeZ(i));
        line += ',';
        const int layer = st.ElemPropLayer(i);
        if (layer >= 1) {
            line += '"';
            line += project.Layers.Models(layer).Label;
            line += "\",";
        } else {
            line += "Dummy,";
        }
        AppendInt(line, layer);
        line += ',';
        AppendPrintedInt(line, st.ElemModel(i));
        file.WriteLine();
    }
    RequireSound(std::array<double, 1>{project.Layers.BottomElevation});
    text::AppendFormatScientific(line, project.Layers.BottomElevation);
    line += ",Dummy";
    file.WriteLine();
}

const double* WriteStepResult(const EngineState& st, std::int16_t step, ResultFile& file,
                              double startLevel, const project::ProjectData& project) {
    if (st.StepOutput(step) == 0) return nullptr;
    if (!file.ThreadsChosen()) file.UseThreads(StepBlockThreads(st));
    SettlementColumn S{};
    SettlementOfTops(st, S);
    const double top = st.ElemCount >= 1 ? S[1] : 0.0;

    ResultFile::StepBlock& block = file.NextStep(st.ElemCount);
    ResultFile::StepBlock::Step& entry = block.steps[block.stepCount - 1];
    // What was formed before a fault is written all the same: the file shows where it stopped.
    struct EndWhenLeft {
        ResultFile& file;
        ~EndWhenLeft() { file.EndStep(); }
    } end{file};
    entry.heading = {st.StepTime(step), -top, st.SurfaceLevel, st.SurfaceLevel + top - startLevel};
    RequireSound(entry.heading);
    entry.headed = true;

    // The flags are read once for the step, not once a line: reading them waits for every
    // arithmetic instruction in flight, and with a line each that was a quarter of the
    // calculation thread's time in a large output. Flags stay raised once raised, so flags clear
    // after the last line were clear after every line. Flags raised, or a value not finite, send
    // the step through the line-by-line test again from its start, where the heading's test found
    // them clear, so that the block ends at the very line it always ended at.
    // The values are formed in the file's own room for one step, which stays in the cache, and
    // copied into the block in one go: formed straight into the block, whose lines a writer
    // thread last held, every store waited for its line to come back.
    const auto lines = static_cast<std::size_t>(std::max<int>(st.ElemCount, 0));
    double* const formed = file.StepValues(lines);
    double* out = formed;
    for (int i = 1; i <= st.ElemCount; ++i) {
        ElementValues(st, i, S, project, out);
        out += kCsvValues;
    }
    double* const first = block.values.data() + block.lines * kCsvValues;
    if (AllFinite(formed, out) && !FaultFlagsRaised()) {
        std::copy(formed, out, first);
        entry.lines += lines;
        block.lines += lines;
        return formed;
    }
    std::array<double, kCsvValues> values{};
    ClearFaultFlags();
    out = first;
    for (int i = 1; i <= st.ElemCount; ++i) {
        ElementValues(st, i, S, project, values.data());
        RequireSound(values);
        out = std::copy(values.begin(), values.end(), out);
        ++entry.lines;
        ++block.lines;
    }
    return first;
}

void RecordStepResult(EngineState& st, std::int16_t step, std::int16_t& outputCount,
                      double startLevel, project::ProjectData& project, const double* csvValues) {
    if (st.StepOutput(step) == 0) return;
    SettlementColumn S{};
    SettlementOfTops(st, S);
    const double top = st.ElemCount >= 1 ? S[1] : 0.0;

    project::ResultSection& results = project.Results;
    ++outputCount;
    if (outputCount == 1) {
        PrepareSteps(st, results, step);
    } else {
        results.Steps.Resize(outputCount - 1);
        std::vector<project::ResultStep>& spare = st.SpareResultSteps;
        if (spare.empty()) {
            results.Steps.Append(project::ResultStep{});
        } else {
            results.Steps.Append(std::move(spare.back()));
            spare.pop_back();
        }
    }
    results.StepCount = outputCount;
    project::ResultStep& entry = results.Steps(outputCount);
    // Every value of every row is set below: the room set aside for the step, shaped and
    // cleared once already, is not cleared again.
    entry.Values.ShapeForFilling(st.ElemCount, kResultItems);
    entry.Time = static_cast<float>(st.StepTime(step));
    entry.Displacement = static_cast<float>(-top);
    entry.Bank = static_cast<float>(st.SurfaceLevel);
    entry.BankHeight = static_cast<float>(st.SurfaceLevel + top - startLevel);

    if (outputCount == 1) {
        SetResultMesh(st, results.Divisions);
        SetResultItems(results.Items);
    }
    std::array<double, kCsvValues> values{};
    for (int i = 1; i <= st.ElemCount; ++i) {
        const double* v = values.data();
        if (csvValues != nullptr) {
            v = csvValues + static_cast<std::size_t>(i - 1) * kCsvValues;
        } else {
            ElementValues(st, i, S, project, values.data());
        }
        const project::ResultRows::Row row = entry.Values(i);
        row(1) = static_cast<float>(v[0]);
        row(2) = static_cast<float>(v[1]);
        row(3) = static_cast<float>(v[2]);
        row(4) = static_cast<float>(v[3]);
        row(5) = static_cast<float>(v[4]);
        row(6) = static_cast<float>(v[5]);
        row(7) = static_cast<float>(v[6]);
        row(8) = static_cast<float>(v[10]);
    }
}

}  // namespace bermwise::engine
