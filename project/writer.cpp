// project/writer.cpp - writing a project file in the host's layout: the file head,
// [PROPERTY], [LAYER] with one [MODEL] block per layer, [PROCESS] with its stages and loads, and
// [RESULT] last. The file is replaced only when it has been written whole.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "platform/text_files.h"
#include "project/kinds.h"
#include "project/line_format.h"
#include "project/model_lines.h"
#include "project/project.h"
#include "project/result_section.h"
#include "text/flag.h"
#include "text/number_text.h"

namespace bermwise::project {
namespace {

using platform::TextSink;

// One buffer per file written: a line is built in place and handed to the sink.
class LineWriter {
public:
    explicit LineWriter(TextSink& sink) : sink_(sink) {}

    TextSink& Sink() { return sink_; }
    std::string& Buffer() { return line_; }

    void Literal(std::string_view text) { sink_.WriteLine(text); }

    void Real(std::string_view prefix, double value) {
        line_.assign(prefix);
        AppendReal(line_, value);
        sink_.WriteLine(line_);
    }
    void Integer(std::string_view prefix, std::int64_t value) {
        line_.assign(prefix);
        AppendInteger(line_, value);
        sink_.WriteLine(line_);
    }
    // A flag is written as its absolute value: "1" for true, "0" for false.
    void Flag(std::string_view prefix, text::Flag value) {
        Integer(prefix, text::AbsInteger(value));
    }
    // Text between double quotes, unchanged; a "#" that would fall outside the quotes is kept by
    // continuing the line (WriteProtectingHashes).
    void Quoted(std::string_view prefix, const std::string& value) {
        line_.assign(prefix);
        line_ += '"';
        line_ += value;
        line_ += '"';
        WriteProtectingHashes(sink_, line_, scratch_);
    }

private:
    TextSink& sink_;
    std::string line_;
    std::string scratch_;
};

void WriteHead(LineWriter& out) {
    out.Literal("KVP12#");
    out.Literal("#         Fernhollow, Brannock Group Kolvane Project File(format 1.2)");
    out.Literal("#");
    out.Literal("");
}

void WriteProperty(LineWriter& out, const PropertySection& p) {
    out.Literal("[PROPERTY]");
    out.Quoted("    desc=", p.Description);
    out.Real("    gw=", p.WaterUnitWeight);
    out.Flag("    enflt=", p.FloatEnabled);
    out.Integer("    itflt=", p.FloatIterations);
    out.Real("    erflt=", p.FloatTolerance);
    out.Real("    stflt=", p.FloatFactor);
    out.Flag("    inisc=", p.InitialStressSolve);
    out.Integer("    mthsc=", p.SolverMethod);
    out.Flag("    enstr=", p.UseStressFile);
    out.Quoted("    strsf=", p.StressFile);
    out.Literal("");
}

// The backslashes of the key line and of the pair lines stand in one column. A table without
// pairs is the key line and the closing brace, which reads back as zero pairs.
void WritePairList(LineWriter& out, const PairTable& table) {
    out.Literal("        pv={                   \\");
    const int pairs = std::min({table.Count, table.P.Count(), table.Value.Count()});
    std::string& line = out.Buffer();
    for (int i = 1; i <= pairs; ++i) {
        line.assign(8, ' ');
        AppendRealRight(line, table.P(i), 10);
        line += ',';
        AppendRealRight(line, table.Value(i), 10);
        line += i < pairs ? ", \\" : "  \\";
        out.Sink().WriteLine(line);
    }
    out.Literal("        }");
}

// How each parameter line is written, in the order the lines stand in a block.
struct ParameterLineWriter {
    ParameterLine line;
    void (*write)(LineWriter& out, const ModelRecord& m);
};

using enum ParameterLine;

constexpr ParameterLineWriter kParameterLines[] = {
    {Hd, [](LineWriter& o, const ModelRecord& m) { o.Real("        hd=", m.Hd); }},
    {MviMode, [](LineWriter& o, const ModelRecord& m) { o.Integer("        mvi=", m.MviMode); }},
    {Mv, [](LineWriter& o, const ModelRecord& m) { o.Real("        mv=", m.Mv); }},
    {Cv, [](LineWriter& o, const ModelRecord& m) { o.Real("        cv=", m.Cv); }},
    {E0, [](LineWriter& o, const ModelRecord& m) { o.Real("        e0=", m.E0); }},
    {Cc, [](LineWriter& o, const ModelRecord& m) { o.Real("        cc=", m.Cc); }},
    {Cs, [](LineWriter& o, const ModelRecord& m) { o.Real("        cs=", m.Cs); }},
    {Cvc, [](LineWriter& o, const ModelRecord& m) { o.Real("        cvc=", m.Cvc); }},
    {Cvs, [](LineWriter& o, const ModelRecord& m) { o.Real("        cvs=", m.Cvs); }},
    {PcMode, [](LineWriter& o, const ModelRecord& m) { o.Integer("        pci=", m.PcMode); }},
    {Pc, [](LineWriter& o, const ModelRecord& m) { o.Real("        pc=", m.Pc); }},
    {CrMode, [](LineWriter& o, const ModelRecord& m) { o.Integer("        cri=", m.CrMode); }},
    {Cr, [](LineWriter& o, const ModelRecord& m) { o.Real("        cr=", m.Cr); }},
    {Secondary,
     [](LineWriter& o, const ModelRecord& m) { o.Integer("        sai=", m.SecondaryMode); }},
    {Alpha, [](LineWriter& o, const ModelRecord& m) { o.Real("        alp=", m.Alpha); }},
    {V0, [](LineWriter& o, const ModelRecord& m) { o.Real("        v0=", m.V0); }},
    {PairList, [](LineWriter& o, const ModelRecord& m) { WritePairList(o, m.PTable); }},
    {LimitOcr, [](LineWriter& o, const ModelRecord& m) { o.Real("        limocr=", m.LimitOcr); }},
    {Csepsi, [](LineWriter& o, const ModelRecord& m) { o.Integer("        csepsi=", m.Csepsi); }},
    {FlowType,
     [](LineWriter& o, const ModelRecord& m) { o.Integer("        flowtype=", m.FlowType); }},
    {K0, [](LineWriter& o, const ModelRecord& m) { o.Real("        k0=", m.K0); }},
    {LambdaK, [](LineWriter& o, const ModelRecord& m) { o.Real("        ramdak=", m.LambdaK); }},
    {Subm, [](LineWriter& o, const ModelRecord& m) { o.Real("        subm=", m.Subm); }},
    {CalcType,
     [](LineWriter& o, const ModelRecord& m) { o.Integer("        calctype=", m.CalcType); }},
};

void WriteModel(LineWriter& out, const ModelRecord& m, ModelLinesOf linesOf) {
    out.Literal("    [MODEL]");
    out.Quoted("        label=", m.Label);
    out.Real("        upper=", m.TopElevation);
    out.Integer("        div=", m.Divisions);
    out.Flag("        ech=", m.Ech);
    out.Real("        gt=", m.UnitWeight);
    out.Literal("        #--- material parameters ---");
    out.Integer("        mdl=", m.ModelType);
    const ParameterLines lines = linesOf(m.ModelType);
    for (const ParameterLineWriter& p : kParameterLines) {
        if (lines.Has(p.line)) p.write(out, m);
    }
    if (lines.Has(Drain)) {
        out.Literal("        #--- drain ---");
        out.Flag("        drn=", m.Drains);
        out.Real("        rad=", m.DrainRadius);
        out.Real("        ptc=", m.DrainPitch);
        out.Integer("        pos=", m.DrainPattern);
    }
    out.Literal("");
}

void WriteLayers(LineWriter& out, const LayerSection& layers, ModelLinesOf linesOf) {
    out.Literal("[LAYER]");
    out.Real("    wz=", layers.WaterLevel);
    out.Real("    lower=", layers.BottomElevation);
    out.Integer("    top=", layers.TopDrainage);
    out.Integer("    bottom=", layers.BottomDrainage);
    out.Literal("");
    const int count = std::min(layers.ModelCount, layers.Models.Count());
    for (int i = 1; i <= count; ++i) WriteModel(out, layers.Models(i), linesOf);
}

void WriteLoad(LineWriter& out, const LoadRecord& load) {
    switch (LoadKindOf(load.Kind)) {
        case LoadKind::Fill:
            out.Literal("    [BANK]");
            break;
        case LoadKind::Removal:
            out.Literal("    [BKES]");
            break;
        default:
            out.Literal("    [HEAD]");
            break;
    }
    if (LoadKindOf(load.Kind) == LoadKind::WaterHead) {
        out.Integer("        layer=", load.Layer);
    } else {
        out.Real("        gt=", load.UnitWeight);
    }
    // "+" marks an elevation; a negative height carries its own "-" and so reads back as an
    // elevation whatever it was.
    out.Real(load.ByElevation != kFalse && load.Height >= 0 ? "        h=+" : "        h=",
             load.Height);
    out.Literal("");
}

void WriteProcess(LineWriter& out, const ProcessSection& process) {
    out.Literal("[PROCESS]");
    const int stages = std::min(process.StageCount, process.Stages.Count());
    for (int s = 1; s <= stages; ++s) {
        const StageRecord& stage = process.Stages(s);
        out.Literal("    [STAGE]");
        out.Quoted("        label=", stage.Label);
        out.Real("        days=", stage.Days);
        out.Integer("        divd=", stage.TimeDivisions);
        out.Integer("        result=", stage.ResultFlag);
        out.Literal("");
        const int loads = std::min(stage.LoadCount, stage.Loads.Count());
        for (int i = 1; i <= loads; ++i) WriteLoad(out, stage.Loads(i));
    }
}

}  // namespace

bool TryWriteProject(const std::string& path, const ProjectData& project, ModelLinesOf linesOf) {
    std::unique_ptr<TextSink> sink = platform::Text().CreateReplacement(path);
    if (!sink) return false;
    LineWriter out(*sink);
    WriteHead(out);
    WriteProperty(out, project.Property);
    WriteLayers(out, project.Layers, linesOf);
    WriteProcess(out, project.Process);
    WriteResultSection(*sink, project.Results, out.Buffer());
    return sink->Commit();
}

void WriteProject(const std::string& path, const ProjectData& project, ModelLinesOf linesOf) {
    // The caller is told nothing; a failed write has left the old file as it was.
    static_cast<void>(TryWriteProject(path, project, linesOf));
}

}  // namespace bermwise::project
