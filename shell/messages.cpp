// shell/messages.cpp - the add-in's message box.
#include "shell/messages.h"

#include "platform/dialogs.h"

namespace bermwise::shell {

void ShowError(const std::string& message) {
    platform::Ui().ShowMessage(kMessageTitle, message, platform::MessageIcon::Error);
}

}  // namespace bermwise::shell
