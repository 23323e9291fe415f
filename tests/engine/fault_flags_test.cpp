// The fault flags a phase is judged by: each of the three is seen, whether the SSE unit or the
// x87 unit raised it, and inexact or underflow results are no fault.
#include "engine/core/fault_flags.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <limits>

namespace bermwise::engine {
namespace {

// volatile: the compiler must not fold the operation away at compile time.
volatile double gZero = 0.0;
volatile double gOne = 1.0;
volatile double gHuge = std::numeric_limits<double>::max();
volatile long double gLongZero = 0.0L;
volatile long double gLongOne = 1.0L;

struct FlagCase {
    const char* name;
    void (*raise)();
    bool fault;
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

const FlagCase kCases[] = {
    {"nothing", [] {}, false},
    {"division by zero", [] { gOne = gOne / gZero; }, true},
    {"invalid 0/0", [] { gZero = gZero / gZero; }, true},
    {"overflow", [] { gHuge = gHuge * 2.0; }, true},
    // long double is the x87 unit on x86: its status word must be read too.
    {"x87 division by zero", [] { gLongOne = gLongOne / gLongZero; }, true},
    {"x87 invalid 0/0", [] { gLongZero = gLongZero / gLongZero; }, true},
    {"inexact only", [] { gOne = gOne / 3.0; }, false},
    {"underflow only", [] { gOne = gOne * 1e-300 * 1e-300; }, false},
};

class FaultFlagsTest : public ::testing::TestWithParam<FlagCase> {
protected:
    void SetUp() override {
        gZero = 0.0;
        gOne = 1.0;
        gHuge = std::numeric_limits<double>::max();
        gLongZero = 0.0L;
        gLongOne = 1.0L;
    }
    void TearDown() override { std::feclearexcept(FE_ALL_EXCEPT); }
};

TEST_P(FaultFlagsTest, SeesTheFaultAndForgetsItWhenCleared) {
    ClearFaultFlags();
    ASSERT_FALSE(FaultFlagsRaised());
    GetParam().raise();
    EXPECT_EQ(FaultFlagsRaised(), GetParam().fault);
    // The standard test must agree: the engine's other checks and the tests use it.
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID) != 0, GetParam().fault);
    ClearFaultFlags();
    EXPECT_FALSE(FaultFlagsRaised());
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID), 0);
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultFlagsTest, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace bermwise::engine
