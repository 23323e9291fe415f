// tests/report/report_print_test.cpp - the report of the shipped example printed to PDF by a real
// browser (headless Chromium), as a designer prints it: the pages the report lays out, and the
// fill height and the residual settlement in its text as the seek and design commands give them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plot/result_charts.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace bermwise::report {
namespace {

// The program of that name on PATH; nullopt when there is none.
std::optional<std::string> OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path == nullptr ? "/usr/bin:/bin" : path;
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return std::nullopt;
}

// A program's standard output, written to a file of the test's folder through the shell.
std::string OutputOf(const test::TempDir& dir, const std::vector<std::string>& command) {
    std::string line = "exec";
    for (const std::string& word : command) line += " '" + word + "'";
    const std::string out = dir.File("out.txt");
    const test::ChildOutcome outcome = test::RunChild("/bin/sh", {"-c", line + " > '" + out + "'"});
    EXPECT_EQ(outcome.exitCode, 0) << line << "\n" << outcome.errors;
    return test::ReadBytes(out);
}

// The value after "caption<TAB>" on its line.
std::string Field(const std::string& out, const std::string& caption) {
    const std::size_t at = out.find(caption + "\t");
    if (at == std::string::npos) return {};
    const std::size_t start = at + caption.size() + 1;
    const std::size_t end = out.find_first_of("\t\n", start);
    return out.substr(start, end - start);
}

std::string WithoutBlanks(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c != ' ' && c != '\n' && c != '\t' && c != '\f' && c != '\r') out += c;
    }
    return out;
}

TEST(ReportInABrowser, PrintsThePagesAndFiguresOfTheExample) {
    const auto chromium = OnPath("chromium");
    const auto pdfinfo = OnPath("pdfinfo");
    const auto pdftotext = OnPath("pdftotext");
    if (!chromium || !pdfinfo || !pdftotext) {
        GTEST_SKIP() << "chromium, pdfinfo or pdftotext is not installed (scripts/setup.sh)";
    }
    test::TempDir dir;
    const std::string example = test::ReadBytes(BERMWISE_EXAMPLES "/embankment.kvp");
    const std::string sought = dir.File("sought.kvp");
    const std::string reported = dir.File("site.kvp");
    test::WriteBytes(sought, example);
    test::WriteBytes(reported, example);

    // What the seek and design commands say of the example sought to the batch's target.
    const std::string seek =
        OutputOf(dir, {BERMWISE_CLI, "seek", sought, "--target", "3", "--allow", "0.05"});
    const std::string height = Field(seek, "入力標高");
    const std::string design = OutputOf(dir, {BERMWISE_CLI, "design", sought});
    const std::string residual = Field(design, "residual_10y");
    ASSERT_FALSE(height.empty()) << seek;
    ASSERT_FALSE(residual.empty()) << design;

    const std::string html = dir.File("site-report.html");
    const test::ChildOutcome made = test::RunChild(
        BERMWISE_CLI, {"report", reported, "--target", "3", "--allow", "0.05", "--out", html});
    ASSERT_EQ(made.exitCode, 0) << made.errors;

    // A browser of its own: a fresh profile and home, nothing fetched, no sandbox as root (where
    // Chromium refuses to start with one), and a bound on its time.
    const std::string pdf = dir.File("site-report.pdf");
    std::vector<std::string> arguments = {"--kill-after=10",
                                          "120",
                                          *chromium,
                                          "--headless",
                                          "--disable-gpu",
                                          "--no-first-run",
                                          "--disable-background-networking",
                                          "--disable-component-update",
                                          "--disable-sync",
                                          "--no-pdf-header-footer",
                                          "--user-data-dir=" + dir.File("profile"),
                                          "--print-to-pdf=" + pdf};
    if (geteuid() == 0) arguments.emplace_back("--no-sandbox");
    arguments.push_back("file://" + html);
    test::ChildOptions options;
    options.environment = std::vector<std::string>{
        "PATH=/usr/bin:/bin", "HOME=" + dir.path(), "LANG=C.UTF-8",
        "XDG_CONFIG_HOME=" + dir.File("config"), "XDG_CACHE_HOME=" + dir.File("cache")};
    const test::ChildOutcome printed = test::RunChild("/usr/bin/timeout", arguments, options);
    ASSERT_EQ(printed.exitCode, 0) << printed.errors;
    ASSERT_TRUE(std::filesystem::exists(pdf)) << printed.errors;

    // The project, then the seek and the design figures, then two charts a page: a table or a
    // chart that ran over its page would add one.
    const std::size_t charts = std::size(plot::kAllCharts);
    const std::string info = OutputOf(dir, {*pdfinfo, pdf});
    const std::size_t pagesAt = info.find("Pages:");
    ASSERT_NE(pagesAt, std::string::npos) << info;
    EXPECT_EQ(std::stoul(info.substr(pagesAt + 6)), 2 + (charts + 1) / 2) << info;

    // Each row of a table on one line of the text, its cells in order.
    const std::string text =
        WithoutBlanks(OutputOf(dir, {*pdftotext, "-layout", "-enc", "UTF-8", pdf, "-"}));
    EXPECT_NE(text.find("盛土高" + height + "m(ステージ2)"), std::string::npos) << height;
    EXPECT_NE(text.find("残留沈下量10年(指定)" + residual + "m"), std::string::npos) << residual;
    // The charts are drawn, their text as text: every chart's title is in the PDF.
    for (const plot::ChartKind kind : plot::kAllCharts) {
        const std::string title = plot::BuildChart(kind, {}, {}).title;
        EXPECT_NE(text.find(WithoutBlanks(title)), std::string::npos) << title;
    }
}

}  // namespace
}  // namespace bermwise::report
