// apps/bermwise-cli/cmd_observe.cpp - `observe READINGS [--method asaoka|hyperbolic|root-t|all]
// [--from DAY] [--to DAY] [--interval DAYS] [--at DAY,...] [--project PROJECT]`: the final
// settlement and the settlement to come predicted from settlement-plate readings alone.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/bermwise-cli/command.h"
#include "apps/bermwise-cli/readings_argument.h"
#include "monitoring/observe.h"
#include "project/project.h"

namespace bermwise::cli {
namespace {

// The optional values tell an option left out from a given 0, which is a valid day. An empty
// `project` means the prediction uses the readings alone.
struct ObserveArguments {
    ReadingsArguments readings;
    std::string method = "all";
    std::optional<double> from, to, interval;
    std::vector<double> at;
    std::string project;
    bool correctHyperbolic = false;
};

// Both inputs are read before the heading is printed, so a file that cannot be read leaves no
// partial table on standard output.
int RunObserve(const ObserveArguments& args) {
    monitoring::ReadingsFile file;
    if (!ReadReadingsArgument(args.readings, file)) return kFailure;
    project::ProjectData data;
    if (!args.project.empty() && !ReadProjectArgument(args.project, data)) return kFailure;

    std::vector<monitoring::Method> methods;
    for (const monitoring::Method m : {monitoring::Method::Asaoka, monitoring::Method::Hyperbolic,
                                       monitoring::Method::RootTime}) {
        // The choice is matched against MethodName, so the names ConfigureObserve admits must stay
        // equal to its texts; otherwise no method would be selected. The order of the list above
        // is the order in which the methods are passed on.
        if (args.method == "all" || args.method == monitoring::MethodName(m)) methods.push_back(m);
    }
    monitoring::ObserveOptions options;
    options.from = args.from;
    options.to = args.to;
    options.interval = args.interval;
    options.at = args.at;
    options.correctHyperbolic = args.correctHyperbolic;
    // Null says that no project was given; `data` is then still default-constructed and must not
    // be taken for one. The pointer refers to the local above, which outlives the calls using it.
    options.project = args.project.empty() ? nullptr : &data;

    // Once false it stays false: with two plates of which one has no fitting method, the command
    // fails although the other was predicted.
    bool everyPlateFitted = true;
    // The plate column appears only for several plates. The same condition chooses the name handed
    // to FormatReport below, and the two must change together to keep heading and rows aligned.
    std::cout << (file.plates.size() > 1 ? "plate\t" : "")
              << "method\tquantity\tvalue\tunit\tnote\n";
    for (const monitoring::PlateReadings& plate : file.plates) {
        const std::vector<monitoring::MethodReport> reports =
            monitoring::Observe(plate.readings, methods, options);
        bool fitted = false;
        // One fitting method is enough for a plate; the others may fail without affecting the exit
        // code.
        for (const monitoring::MethodReport& r : reports) fitted = fitted || r.fitted;
        everyPlateFitted = everyPlateFitted && fitted;
        for (const std::string& line :
             monitoring::FormatReport(reports, file.plates.size() > 1 ? plate.plate : ""))
            std::cout << line << '\n';
    }
    // Judged after the loop, so the rows of every plate are printed even when the command ends in
    // failure.
    if (!everyPlateFitted) {
        ReportError("読みに当てはめられる方法がありません。: " + args.readings.path);
        return kFailure;
    }
    return kSuccess;
}

Action ConfigureObserve(CLI::App& sub) {
    // Shared with the returned action, because parsing writes to these fields after this function
    // has ended.
    auto args = std::make_shared<ObserveArguments>();
    sub.add_option("READINGS", args->readings.path,
                   "settlement-plate readings (CSV: day or date, settlement [m], plate)")
        ->required();
    sub.add_option("--method", args->method, "asaoka, hyperbolic, root-t or all (the default)")
        ->check(CLI::IsMember({"asaoka", "hyperbolic", "root-t", "all"}));
    sub.add_option("--from", args->from,
                   "first day of the window; with --project the default is the end of the last "
                   "fill or removal stage before the last reading");
    sub.add_option("--to", args->to, "last day of the window");
    sub.add_option("--interval", args->interval,
                   "Asaoka's resampling interval [days]; default the median spacing")
        ->check(CLI::PositiveNumber);
    // "--at 365,730" gives two days, 365 and 730.
    sub.add_option("--at", args->at, "days to predict the settlement at")->delimiter(',');
    sub.add_option("--project", args->project,
                   "the project: its load changes and the drainage lengths of its clays (cv)");
    sub.add_flag("--correct-hyperbolic", args->correctHyperbolic,
                 "multiply the hyperbolic line's settlement to come by its Terzaghi factor");
    AddReadingsOptions(sub, args->readings);
    return [args] { return RunObserve(*args); };
}

}  // namespace

Command ObserveCommand() {
    return {"observe",
            "predict the final settlement from settlement-plate readings alone (Asaoka, "
            "hyperbolic, root-t); a tab-separated table on standard output",
            ConfigureObserve};
}

}  // namespace bermwise::cli
