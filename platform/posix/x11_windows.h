// platform/posix/x11_windows.h - the top-level windows of the X11 display and their titles.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace bermwise::platform::posix {

/// The top-level windows of an X11 display. With a window manager these are the windows of its
/// _NET_CLIENT_LIST on the root window; without one (a bare X server has no such list) they are
/// the root window's children. A window's title is its _NET_WM_NAME (UTF-8), else its WM_NAME
/// converted to UTF-8; windows without a title give an empty text. The display is opened for
/// each call and closed again; a display that cannot be opened gives no windows. X errors (a
/// window closed while the list is read) are caught for the call: such a window gives an empty
/// title, and the caller's error handler is put back afterwards.
class X11WindowList final : public WindowList {
public:
    /// display: an X display name such as ":1"; empty means the one $DISPLAY names.
    explicit X11WindowList(std::string display = {});

    std::vector<std::string> TopLevelTitles() override;

private:
    std::string display_;
};

/// True when the X display (empty: $DISPLAY) can be opened now.
[[nodiscard]] bool X11DisplayReachable(const std::string& display = {});

}  // namespace bermwise::platform::posix
