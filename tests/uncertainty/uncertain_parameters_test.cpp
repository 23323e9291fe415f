// tests/uncertainty/uncertain_parameters_test.cpp - the file of uncertain parameters: what it
// reads, and every line it refuses, by number.
#include "uncertainty/uncertain_parameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fakes.h"

namespace bermwise::uncertainty {
namespace {

// Feeds lines of text to the reader of uncertain parameters and checks both outcomes: the
// parameters with their correlations, or an error that starts with the number of the offending
// line. Parse lets a test write its file as a list of strings; only one test goes through a file.
// What a file says is judged in two steps, first by the parser alone and then by
// CheckAgainstProject, which knows how many layers there are. The last test covers the matrix
// factor on its own.
ParametersOutcome Parse(std::vector<std::string> lines) { return ParseUncertainParameters(lines); }

TEST(UncertainParameters, ReadsEveryKindWithLayersAndCorrelation) {
    const ParametersOutcome read = Parse({
        "# the site's ground",
        "compressibility = lognormal 0.25        # every layer",
        "permeability = lognormal 0.5 1,3",
        "",
        "yield = lognormal 0.2",
        "boundary 2 = normal 0.3",
        "correlation = compressibility permeability 0.5",
        "correlation = boundary 2 yield -0.25",
    });
    ASSERT_TRUE(read.parameters) << read.error;
    const UncertainParameters& p = *read.parameters;
    ASSERT_EQ(p.Count(), 4U);
    EXPECT_EQ(p.parameters[0].kind, ParameterKind::Compressibility);
    EXPECT_EQ(p.parameters[0].spread, 0.25);
    // An entry without a layer list keeps the list empty, which stands for every layer, not for
    // none.
    EXPECT_TRUE(p.parameters[0].layers.empty());
    EXPECT_EQ(p.parameters[0].line, 2U);
    EXPECT_EQ(p.parameters[1].kind, ParameterKind::Permeability);
    EXPECT_EQ(p.parameters[1].layers, (std::vector<int>{1, 3}));
    EXPECT_TRUE(p.parameters[1].Covers(3));
    EXPECT_FALSE(p.parameters[1].Covers(2));
    EXPECT_EQ(p.parameters[2].kind, ParameterKind::Yield);
    EXPECT_EQ(p.parameters[2].line, 5U);
    EXPECT_EQ(p.parameters[3].kind, ParameterKind::Boundary);
    EXPECT_EQ(p.parameters[3].boundary, 2);
    EXPECT_EQ(p.parameters[3].spread, 0.3);
    EXPECT_EQ(p.parameters[3].Name(), "boundary 2");

    EXPECT_EQ(p.Correlation(0, 1), 0.5);
    EXPECT_EQ(p.Correlation(1, 0), 0.5);
    // Indices follow the order of the parameter lines, not of the correlation line: yield is 2 and
    // boundary 2 is 3. The name of a boundary has two words, so the correlation line has to be
    // split by names and not simply by blanks.
    EXPECT_EQ(p.Correlation(2, 3), -0.25);
    EXPECT_EQ(p.Correlation(3, 2), -0.25);
    // A pair without a correlation line is uncorrelated.
    EXPECT_EQ(p.Correlation(0, 2), 0.0);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(p.Correlation(i, i), 1.0);
}

TEST(UncertainParameters, OneKindOnLayersThatDoNotOverlap) {
    const ParametersOutcome read = Parse({
        "permeability = lognormal 0.5 1",
        "permeability = lognormal 0.3 2, 4",
        "compressibility = lognormal 0 3",
    });
    ASSERT_TRUE(read.parameters) << read.error;
    // A blank after the comma belongs to the list and does not end it. The next check shows that a
    // spread of 0 is accepted, whereas a negative one is refused below.
    EXPECT_EQ(read.parameters->parameters[1].layers, (std::vector<int>{2, 4}));
    EXPECT_EQ(read.parameters->parameters[2].spread, 0.0);
}

TEST(UncertainParameters, EveryUnreadableLineIsNamed) {
    struct Case {
        std::vector<std::string> lines;
        std::string error;
    };
    const std::string head = "不確定ﾊﾟﾗﾒｰﾀ ";
    // An entry without layers overlaps any other entry of its kind, so yield on every layer
    // clashes with yield on layer 2. A pair counts as the same in either order. In the last case
    // the determinant is 1 - 2 x 0.729 - 3 x 0.81 = -2.89, so no such correlation matrix exists,
    // and the error names the line that completed it.
    const std::vector<Case> cases = {
        {{"compressibility lognormal 0.25"}, "1行目: 項目が不明です"},
        {{"# a comment", "porosity = lognormal 0.1"}, "2行目: 項目が不明です"},
        {{"compressibility = normal 0.25"}, "1行目: 分布が読めません（lognormal"},
        {{"compressibility = lognormal"}, "1行目: 分布が読めません（lognormal"},
        {{"compressibility = lognormal -0.1"}, "1行目: 分布が読めません（lognormal"},
        {{"compressibility = lognormal 0.1x"}, "1行目: 分布が読めません（lognormal"},
        {{"permeability = lognormal 0.5 1,,3"}, "1行目: 層番号が読めません"},
        {{"permeability = lognormal 0.5 0"}, "1行目: 層番号が読めません"},
        {{"permeability = lognormal 0.5 1,1"}, "1行目: 層番号が読めません"},
        {{"permeability = lognormal 0.5 1.5"}, "1行目: 層番号が読めません"},
        {{"boundary 1 = normal 0.3"}, "1行目: 層境界の番号が読めません"},
        {{"boundary = normal 0.3"}, "1行目: 層境界の番号が読めません"},
        {{"boundary 2 = lognormal 0.3"}, "1行目: 分布が読めません（normal"},
        {{"boundary 2 = normal 0.3 1"}, "1行目: 分布が読めません（normal"},
        {{"yield = lognormal 0.2", "yield = lognormal 0.3 2"}, "2行目: 同じ層に二度"},
        {{"permeability = lognormal 0.5 1,3", "permeability = lognormal 0.5 3"},
         "2行目: 同じ層に二度"},
        {{"boundary 2 = normal 0.3", "boundary 2 = normal 0.1"}, "2行目: 同じ層に二度"},
        {{"yield = lognormal 0.2", "correlation = yield 0.5"}, "2行目: 相関が読めません"},
        {{"yield = lognormal 0.2", "correlation = yield yield 0.5"}, "2行目: 相関が読めません"},
        {{"yield = lognormal 0.2", "compressibility = lognormal 0.2",
          "correlation = yield compressibility 1"},
         "3行目: 相関が読めません"},
        {{"yield = lognormal 0.2", "correlation = yield permeability 0.5"},
         "2行目: 相関の「permeability」に当たる行がありません。"},
        {{"yield = lognormal 0.2 1", "yield = lognormal 0.2 2", "compressibility = lognormal 0.2",
          "correlation = compressibility yield 0.5"},
         "4行目: 相関の「yield」に当たる行が複数あります。"},
        {{"yield = lognormal 0.2", "compressibility = lognormal 0.2",
          "correlation = yield compressibility 0.5", "correlation = compressibility yield 0.4"},
         "4行目: この組の相関は二度"},
        // Each pair is possible, the three together are not.
        {{"yield = lognormal 0.2", "compressibility = lognormal 0.2",
          "permeability = lognormal 0.2", "correlation = yield compressibility 0.9",
          "correlation = compressibility permeability 0.9",
          "correlation = yield permeability -0.9"},
         "6行目: 相関の組み合わせが成り立ちません"},
    };
    for (const Case& c : cases) {
        const ParametersOutcome read = Parse(c.lines);
        EXPECT_FALSE(read.parameters) << c.lines.back();
        // rfind with position 0 only tests the beginning, so a message may go on after the
        // expected text, for example with the form the line should have.
        EXPECT_EQ(read.error.rfind(head + c.error, 0), 0U) << read.error;
    }
}

TEST(UncertainParameters, LayersAndBoundariesMustExistInTheProject) {
    project::ProjectData project;
    // Only the layer count is set. Boundary n needs a layer n: with three layers boundary 3
    // passes, and boundary 4 is reported as the absent layer 4.
    project.Layers.ModelCount = 3;
    const struct {
        std::string line;
        std::string error;  // empty: accepted
    } cases[] = {
        {"permeability = lognormal 0.5 1,3", ""},
        {"permeability = lognormal 0.5 1,4", "不確定ﾊﾟﾗﾒｰﾀ 1行目: 層4がﾌﾟﾛｼﾞｪｸﾄにありません。"},
        {"boundary 3 = normal 0.2", ""},
        {"boundary 4 = normal 0.2", "不確定ﾊﾟﾗﾒｰﾀ 1行目: 層4がﾌﾟﾛｼﾞｪｸﾄにありません。"},
        {"compressibility = lognormal 0.5", ""},
    };
    for (const auto& c : cases) {
        const ParametersOutcome read = Parse({c.line});
        // Parsing has to accept layer 4, because the reader does not see the project; the refusal
        // belongs to the second step.
        ASSERT_TRUE(read.parameters) << read.error;
        EXPECT_EQ(CheckAgainstProject(*read.parameters, project), c.error) << c.line;
    }
}

TEST(UncertainParameters, FingerprintTellsFilesThatSampleDifferently) {
    auto print = [](std::vector<std::string> lines) {
        // value() throws when the lines do not parse, so a mistyped line fails the test instead of
        // comparing two empty results.
        return Parse(std::move(lines)).parameters.value().Fingerprint();
    };
    const std::string base = print({"compressibility = lognormal 0.25", "yield = lognormal 0.2"});
    EXPECT_EQ(base.size(), 16U);
    // Comments and blanks do not change what is sampled.
    EXPECT_EQ(print({"# x", "compressibility =  lognormal 0.25 ", "yield = lognormal 0.20"}), base);
    // This spread is the next double above 0.25, so the fingerprint has to tell apart values that
    // differ in their last bit; a spread printed with few digits would not.
    EXPECT_NE(print({"compressibility = lognormal 0.25000000000000006", "yield = lognormal 0.2"}),
              base);
    EXPECT_NE(print({"compressibility = lognormal 0.25 1", "yield = lognormal 0.2"}), base);
    // The same two parameters in another order count as a different file.
    EXPECT_NE(print({"yield = lognormal 0.2", "compressibility = lognormal 0.25"}), base);
    EXPECT_NE(print({"compressibility = lognormal 0.25", "yield = lognormal 0.2",
                     "correlation = yield compressibility 0.1"}),
              base);
}

TEST(UncertainParameters, FileThroughThePlatform) {
    // The fake platform is not passed to the reader; it takes effect by being in scope, so it has
    // to live until the last read.
    test::FakePlatform os;
    os.text.Put("/w/ground.txt", "compressibility = lognormal 0.25\n");
    const ParametersOutcome read = ReadUncertainParameters("/w/ground.txt");
    ASSERT_TRUE(read.parameters) << read.error;
    EXPECT_EQ(read.parameters->Count(), 1U);
    const ParametersOutcome missing = ReadUncertainParameters("/w/none.txt");
    EXPECT_FALSE(missing.parameters);
    // A file that cannot be read has no line to blame, so this message carries no number.
    EXPECT_EQ(missing.error, "不確定ﾊﾟﾗﾒｰﾀのﾌｧｲﾙが読めません。");
}

TEST(UncertainParameters, CholeskyFactorReproducesTheMatrix) {
    // The matrix is stored row by row. Its factor has the rows (1, 0, 0), (0.5, 0.866, 0) and
    // (0.2, -0.462, 0.864); rows 1 and 2 multiply to 0.1 - 0.4 = -0.3, the entry expected there.
    const std::vector<double> m = {1, 0.5, 0.2, 0.5, 1, -0.3, 0.2, -0.3, 1};
    const auto l = CholeskyFactor(m, 3);
    ASSERT_TRUE(l);
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            double sum = 0;
            for (std::size_t k = 0; k < 3; ++k) sum += (*l)[i * 3 + k] * (*l)[j * 3 + k];
            EXPECT_NEAR(sum, m[i * 3 + j], 1e-15);
            if (j > i) {
                EXPECT_EQ((*l)[i * 3 + j], 0.0);
            }
        }
    }
    // Two fully correlated parameters leave 1 - 1 = 0 for the second pivot, which counts as no
    // factor; the parser likewise refuses a correlation of 1.
    EXPECT_FALSE(CholeskyFactor(std::vector<double>{1, 1, 1, 1}, 2));
}

}  // namespace
}  // namespace bermwise::uncertainty
