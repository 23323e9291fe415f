// platform/dialogs.h - message boxes.
#pragma once

#include <string>

#include "platform/services.h"

namespace bermwise::platform {

enum class MessageIcon { Error, Information };

/// Message boxes.
struct Dialogs {
    virtual ~Dialogs() = default;
    /// A modal message box with the icon, the text and one OK button; returns when it has been
    /// answered. With no display it writes "title: text" to standard error and returns at once.
    virtual void ShowMessage(const std::string& title, const std::string& text,
                             MessageIcon icon) = 0;
};

}  // namespace bermwise::platform
