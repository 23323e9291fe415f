// platform/win32/install_dialog.cpp - the dialog box of the installer's resources, filled in.
#include "platform/win32/install_dialog.h"

#include <windows.h>

#include <exception>

#include "platform/win32/message_box.h"
#include "platform/win32/resource_ids.h"
#include "platform/win32/wide_text.h"

namespace bermwise::platform::win32 {
namespace {

// What RunInstallDialog and DialogProcedure share for one showing of the dialog. It lives on
// RunInstallDialog's stack, which is enough because DialogBoxParamW returns only after the dialog
// has ended; content and onStart are borrowed from the caller.
struct DialogState {
    const InstallDialogContent* content = nullptr;
    const std::function<void()>* onStart = nullptr;
    HICON smallIcon = nullptr;
    HICON largeIcon = nullptr;
    bool started = false;
    std::exception_ptr failure;
};

// Loaded without LR_SHARED, so the caller owns the icon and must destroy it; null when loading
// fails.
HICON InstallerIcon(int size) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                         MAKEINTRESOURCEW(BERMWISE_IDI_INSTALL), IMAGE_ICON, size,
                                         size, LR_DEFAULTCOLOR));
}

void Fill(HWND dialog, DialogState& state) {
    const InstallDialogContent& content = *state.content;
    SetWindowTextW(dialog, Widen(content.caption).c_str());
    SetDlgItemTextW(dialog, BERMWISE_IDC_INSTRUCTION, Widen(content.instruction).c_str());
    // Captions and fields are found by adding the row to the first id, so each group's ids must
    // stay consecutive in the resource. With two fields, rows 0 and 1 are filled and the others
    // hidden.
    for (int row = 0; row < BERMWISE_INSTALL_FIELDS; ++row) {
        const auto at = static_cast<std::size_t>(row);
        HWND caption = GetDlgItem(dialog, BERMWISE_IDC_FIRST_CAPTION + row);
        HWND field = GetDlgItem(dialog, BERMWISE_IDC_FIRST_FIELD + row);
        if (at < content.fields.size()) {
            SetWindowTextW(caption, Widen(content.fields[at].label).c_str());
            SetWindowTextW(field, Widen(content.fields[at].value).c_str());
        } else {
            ShowWindow(caption, SW_HIDE);
            ShowWindow(field, SW_HIDE);
        }
    }
    SetDlgItemTextW(dialog, IDOK, Widen(content.startLabel).c_str());
    SetDlgItemTextW(dialog, IDCANCEL, Widen(content.cancelLabel).c_str());

    // WM_SETICON does not hand over ownership, so the icons stay in the state until the dialog is
    // gone.
    state.smallIcon = InstallerIcon(GetSystemMetrics(SM_CXSMICON));
    state.largeIcon = InstallerIcon(GetSystemMetrics(SM_CXICON));
    SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(state.smallIcon));
    SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(state.largeIcon));
}

INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Keeps the state pointer with the window, since later messages do not carry it.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        Fill(dialog, *reinterpret_cast<DialogState*>(lParam));
        // In front, as the one window of a program the user has just started.
        SetForegroundWindow(dialog);
        SetFocus(GetDlgItem(dialog, IDOK));
        return FALSE;  // the focus has been set
    }
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // The pointer is still null for messages that arrive before WM_INITDIALOG, such as WM_SETFONT.
    if (state == nullptr || message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
        case IDOK:
            // The dialog stays open while the install runs, so its message box is owned by it.
            if (!state->started) {
                // Set before the call: a message box opened by onStart runs its own message loop,
                // and another IDOK handled there must not start the work twice.
                state->started = true;
                try {
                    if (*state->onStart) (*state->onStart)();
                } catch (...) {
                    // An exception must not unwind through the system's frames that called this
                    // procedure, so it is kept here and rethrown by RunInstallDialog.
                    state->failure = std::current_exception();
                }
            }
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:  // also Esc and the close box
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

bool Win32InstallDialogs::RunInstallDialog(const InstallDialogContent& content,
                                           const std::function<void()>& onStart) {
    if (!DesktopVisible()) return false;
    DialogState state;
    state.content = &content;
    state.onStart = &onStart;
    const INT_PTR result =
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(BERMWISE_IDD_INSTALL), nullptr,
                        &DialogProcedure, reinterpret_cast<LPARAM>(&state));
    // The icons are released before the rethrow, so a failed onStart does not leak them.
    if (state.smallIcon != nullptr) DestroyIcon(state.smallIcon);
    if (state.largeIcon != nullptr) DestroyIcon(state.largeIcon);
    if (state.failure) std::rethrow_exception(state.failure);
    // IDOK is 1 and IDCANCEL is 2, so both give true: the result says that the dialog was shown,
    // not that the user chose to start.
    return result != -1 && result != 0;  // 0: no owner, -1: the dialog could not be made
}

}  // namespace bermwise::platform::win32
