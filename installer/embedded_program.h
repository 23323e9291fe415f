// installer/embedded_program.h - the add-in's program file carried inside the install program.
#pragma once

#include <span>

namespace bermwise::installer {

/// The exact bytes of the bermwise program built with this install program. Defined by the
/// build (bermwise_embed_file) in a generated source; it is linked only into programs that carry
/// the add-in, so the installer library itself takes the bytes as a parameter.
[[nodiscard]] std::span<const unsigned char> EmbeddedProgram() noexcept;

}  // namespace bermwise::installer
