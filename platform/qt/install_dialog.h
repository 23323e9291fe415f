// platform/qt/install_dialog.h - the installer's confirmation dialog with Qt Widgets.
#pragma once

#include <functional>
#include <memory>

#include "platform/platform.h"

class QDialog;
class QFont;
class QWidget;

namespace bermwise::platform::qt {

/// The dialog's font: "ＭＳ Ｐゴシック" 9 pt where the system has it, else the Japanese Gothic
/// of the set-up (IPAPGothic, then IPAGothic), else the application's font at 9 pt.
[[nodiscard]] QFont InstallDialogFont();

/// Builds the dialog, not yet shown: window title content.caption, system menu, minimise and
/// close boxes; 215 x 109 dialog units in its font; the installer's icon (also the window icon),
/// the instruction, each caption beside a read-only field named "field1002", "field1003", ...
/// in the order of content.fields; the default button "button1" (content.startLabel) calls
/// onStart and then accepts the dialog; "button2" (content.cancelLabel) rejects it.
[[nodiscard]] std::unique_ptr<QDialog> BuildInstallDialog(const InstallDialogContent& content,
                                                          std::function<void()> onStart,
                                                          QWidget* parent = nullptr);

/// The dialog shown modally (centred on the screen) with Qt Widgets; false without a running
/// Qt Widgets application.
class QtInstallDialogs final : public InstallDialogs {
public:
    [[nodiscard]] bool RunInstallDialog(const InstallDialogContent& content,
                                        const std::function<void()>& onStart) override;
};

}  // namespace bermwise::platform::qt
