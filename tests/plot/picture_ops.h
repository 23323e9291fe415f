// tests/plot/picture_ops.h - looking into a laid-out chart: its operations of one kind, and
// whether it writes a text.
#pragma once

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "platform/picture.h"

namespace bermwise::plot::testing {

template <class Op>
std::vector<Op> OpsOf(const platform::Picture& picture) {
    std::vector<Op> found;
    for (const platform::PictureOp& op : picture.ops) {
        if (const auto* one = std::get_if<Op>(&op)) found.push_back(*one);
    }
    return found;
}

inline bool HasText(const platform::Picture& picture, const std::string& text) {
    const auto texts = OpsOf<platform::TextOp>(picture);
    return std::any_of(texts.begin(), texts.end(),
                       [&](const platform::TextOp& op) { return op.text == text; });
}

}  // namespace bermwise::plot::testing
