// platform/stderr_dialogs.h - message boxes on standard error, for runs that have no display or
// desktop to show a box on; both backends use this one.
#pragma once

#include <string>

#include "platform/dialogs.h"

namespace bermwise::platform {

/// Message boxes for runs without a display: "title: text" (UTF-8) and a line feed on standard
/// error, answered at once. Safe to call from several threads: each message is written whole,
/// never interleaved with another one.
class StderrDialogs final : public Dialogs {
public:
    void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon) override;
};

}  // namespace bermwise::platform
