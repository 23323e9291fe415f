// platform/win32/install_dialog.h - the installer's confirmation dialog from its dialog resource.
#pragma once

#include <functional>

#include "platform/platform.h"

namespace bermwise::platform::win32 {

/// The dialog BERMWISE_IDD_INSTALL of the program's resources (install_dialog.rc, linked into
/// the installer): 215 x 109 dialog units in "ＭＳ Ｐゴシック" 9 pt, centred, system menu,
/// minimise and close boxes, the installer's icon BERMWISE_IDI_INSTALL (also its small and
/// large window icons), the instruction, four captions with read-only fields 1002 to 1005, the
/// default button IDOK and the button IDCANCEL. The texts come from the content: the caption,
/// the instruction, the fields top to bottom (fields beyond the four are not shown, captions
/// and fields left over are hidden) and the two button labels.
///
/// IDOK calls onStart once (the message box it shows belongs to the dialog, which is still
/// open) and then closes the dialog; IDCANCEL, Esc and the close box close it without calling
/// onStart. False, with nothing shown, when no desktop can show it (a service's session, no
/// display) or the resource is missing.
class Win32InstallDialogs final : public InstallDialogs {
public:
    [[nodiscard]] bool RunInstallDialog(const InstallDialogContent& content,
                                        const std::function<void()>& onStart) override;
};

}  // namespace bermwise::platform::win32
