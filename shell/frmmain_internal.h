// shell/frmmain_internal.h - helpers shared by the sources of frmmain.
#pragma once

#include <string>

namespace bermwise::shell {

/// A message box with the add-in's title and the error icon.
void ShowError(const std::string& message);

}  // namespace bermwise::shell
