// The compiled-in code page 932 tables against the system's converter of the machine the test
// runs on: every single byte, every lead and trail pair and every code point of the basic plane
// must give what the converter gives, or cp932_tables.inc must be generated again.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "platform/posix/cp932_system.h"

namespace bermwise::platform::posix {
namespace {

#include "platform/posix/cp932_tables.inc"

/// Index and values of the first entry where two lists differ (or where the shorter ends).
template <class A, class B>
std::string FirstDifference(const A& compiled, const B& system) {
    const std::size_t n = std::min(std::size(compiled), std::size(system));
    for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<std::uint32_t>(compiled[i]) != static_cast<std::uint32_t>(system[i])) {
            return "entry " + std::to_string(i) + ": compiled " +
                   std::to_string(static_cast<std::uint32_t>(compiled[i])) + ", converter " +
                   std::to_string(static_cast<std::uint32_t>(system[i]));
        }
    }
    if (std::size(compiled) != std::size(system)) {
        return "lengths " + std::to_string(std::size(compiled)) + " and " +
               std::to_string(std::size(system));
    }
    return "";
}

TEST(Cp932Tables, AreWhatTheSystemConverterGives) {
    const Cp932SystemMaps system = ReadSystemCp932();
    EXPECT_EQ(FirstDifference(kCp932Single, system.single), "");
    EXPECT_EQ(FirstDifference(kCp932Pairs, system.pairs), "");
    EXPECT_EQ(FirstDifference(kCp932Encode, system.encode), "");
    // The tables are the code page's, not empty ones that would agree with a broken converter.
    EXPECT_GT(system.encode.size(), 7000u);
    EXPECT_EQ(system.single[0xB1], U'ｱ');
}

}  // namespace
}  // namespace bermwise::platform::posix
