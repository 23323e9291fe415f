// uncertainty/uncertain_parameters.h - the file of uncertain soil parameters: which factors and
// layer-boundary shifts vary, how widely, and how they go together.
//
// One line per uncertain quantity, in the key/value syntax of the settings files ("#" comments):
//
//     compressibility = lognormal 0.25        # a factor of mean 1, coefficient of variation 0.25
//     permeability = lognormal 0.5 1,3        # only layers 1 and 3
//     yield = lognormal 0.2                   # on the yield stress where a model has one
//     boundary 2 = normal 0.3                 # the top of layer 2 shifted, standard deviation [m]
//     correlation = compressibility permeability 0.5
//
// A factor is lognormal with mean 1; a shift is normal with mean 0. A kind of factor may have
// several lines for layers that do not overlap; a line without layers covers every layer. A
// correlation is the correlation of the two quantities' normal scores (for a factor, of its
// logarithm); it names each quantity by its key, which must then belong to one line only.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "project/project.h"

namespace bermwise::uncertainty {

enum class ParameterKind { Compressibility, Permeability, Yield, Boundary };

/// One uncertain quantity of the file.
struct UncertainParameter {
    ParameterKind kind = ParameterKind::Compressibility;
    /// Boundary: the layer whose top elevation moves (2 or more: the ground surface is not
    /// uncertain).
    int boundary = 0;
    /// Factors: the layers they apply to, numbered from 1, ascending; empty for every layer.
    std::vector<int> layers;
    /// Factors: the coefficient of variation; a shift: the standard deviation [m]. 0 or more.
    double spread = 0;
    /// The physical line of the file it was read from, from 1.
    std::size_t line = 0;

    /// The key it was given by: "compressibility", "boundary 2".
    [[nodiscard]] std::string Name() const;
    /// Whether a factor of this line applies to layer n (1..).
    [[nodiscard]] bool Covers(int n) const;
};

/// The whole file: its quantities in the order of the file and the correlation of their
/// normal scores.
struct UncertainParameters {
    std::vector<UncertainParameter> parameters;
    /// parameters.size() squared, row by row; the identity when the file has no correlation.
    std::vector<double> correlation;

    [[nodiscard]] std::size_t Count() const noexcept { return parameters.size(); }
    [[nodiscard]] double Correlation(std::size_t i, std::size_t j) const {
        return correlation[i * parameters.size() + j];
    }
    /// A text that differs for any two files that sample differently (kinds, layers, spreads to
    /// the bit, correlations), to tell slices of one run from slices of another.
    [[nodiscard]] std::string Fingerprint() const;
};

/// A file that was read, or why it could not be.
struct ParametersOutcome {
    std::optional<UncertainParameters> parameters;
    std::string error;  ///< the message, naming the line; empty when read
};

/// Reads the decoded lines of a file. Any line that cannot be read, a quantity given twice for
/// the same layer, a correlation that names no line or an ambiguous one, or correlations that no
/// set of quantities can have (not positive definite) gives an error and no parameters.
[[nodiscard]] ParametersOutcome ParseUncertainParameters(std::span<const std::string> lines);

/// Reads the file at path through the platform's text files; a file that cannot be read is an
/// error as well.
[[nodiscard]] ParametersOutcome ReadUncertainParameters(const std::string& path);

/// Empty when every layer and boundary the parameters name exists in project; else the
/// message, naming the line.
[[nodiscard]] std::string CheckAgainstProject(const UncertainParameters& parameters,
                                              const project::ProjectData& project);

/// The lower Cholesky factor of a symmetric matrix of size n (row by row), or nullopt when the
/// matrix is not positive definite.
[[nodiscard]] std::optional<std::vector<double>> CholeskyFactor(std::span<const double> matrix,
                                                                std::size_t n);

}  // namespace bermwise::uncertainty
