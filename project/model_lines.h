// project/model_lines.h - the parameter lines a [MODEL] block can hold, in the order the host
// writes them, and the set of them one compression model writes. Which model writes which lines
// belongs to the model: the writer is handed that as a function and knows no model itself.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace bermwise::project {

/// One parameter line of a [MODEL] block after its mdl line; the enumerators stand in the order
/// the lines are written.
enum class ParameterLine : std::uint8_t {
    Hd,         ///< hd
    MviMode,    ///< mvi
    Mv,         ///< mv
    Cv,         ///< cv
    E0,         ///< e0
    Cc,         ///< cc
    Cs,         ///< cs
    Cvc,        ///< cvc
    Cvs,        ///< cvs
    PcMode,     ///< pci
    Pc,         ///< pc
    CrMode,     ///< cri
    Cr,         ///< cr
    Secondary,  ///< sai
    Alpha,      ///< alp
    V0,         ///< v0
    PairList,   ///< pv={ ... }
    LimitOcr,   ///< limocr
    Csepsi,     ///< csepsi
    FlowType,   ///< flowtype
    K0,         ///< k0
    LambdaK,    ///< ramdak
    Subm,       ///< subm
    CalcType,   ///< calctype
    Drain,      ///< the drain block: drn, rad, ptc, pos under its own comment line
};

/// The lines one model writes, whatever order they are listed in.
class ParameterLines {
public:
    constexpr ParameterLines() = default;
    constexpr ParameterLines(std::initializer_list<ParameterLine> lines) {
        for (const ParameterLine line : lines) bits_ |= Bit(line);
    }
    [[nodiscard]] constexpr bool Has(ParameterLine line) const { return (bits_ & Bit(line)) != 0; }
    friend constexpr bool operator==(ParameterLines, ParameterLines) = default;

private:
    static constexpr std::uint32_t Bit(ParameterLine line) {
        return std::uint32_t{1} << static_cast<unsigned>(line);
    }
    std::uint32_t bits_ = 0;
};

/// The lines a layer of the model number mdl writes (any number, including ones no model has).
using ModelLinesOf = ParameterLines (*)(std::int32_t mdl);

}  // namespace bermwise::project
