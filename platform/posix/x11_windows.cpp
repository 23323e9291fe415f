// platform/posix/x11_windows.cpp - window titles through Xlib.
#include "platform/posix/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace bermwise::platform::posix {
namespace {

// A window can close between the moment we learn of it and the moment we ask for its title;
// the default handler would end the program for that BadWindow. During a listing every error
// only makes the one request fail.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

class ErrorsIgnored {
public:
    explicit ErrorsIgnored(Display* display)
        : display_(display), previous_(XSetErrorHandler(IgnoreError)) {}
    ~ErrorsIgnored() {
        XSync(display_, False);  // errors still in flight arrive while we ignore them
        XSetErrorHandler(previous_);
    }
    ErrorsIgnored(const ErrorsIgnored&) = delete;
    ErrorsIgnored& operator=(const ErrorsIgnored&) = delete;

private:
    Display* display_;
    XErrorHandler previous_;
};

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

DisplayHandle Open(const std::string& name) {
    return DisplayHandle(XOpenDisplay(name.empty() ? nullptr : name.c_str()));
}

struct XFreer {
    void operator()(unsigned char* data) const { XFree(data); }
};
using XData = std::unique_ptr<unsigned char, XFreer>;

// A property's raw items of the given type and format, or nullopt when the window has none.
struct Property {
    XData data;
    unsigned long items = 0;
};

std::optional<Property> ReadProperty(Display* display, Window window, Atom name, Atom type,
                                     int format) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* raw = nullptr;
    constexpr long kMaxLongs = 1L << 20;  // far more than any title or client list
    if (XGetWindowProperty(display, window, name, 0, kMaxLongs, False, type, &actualType,
                           &actualFormat, &items, &remaining, &raw) != Success) {
        return std::nullopt;
    }
    Property property{XData(raw), items};
    if (actualType != type || actualFormat != format || raw == nullptr) return std::nullopt;
    return property;
}

std::string TitleOf(Display* display, Window window, Atom netWmName, Atom utf8String) {
    if (netWmName != None && utf8String != None) {
        if (std::optional<Property> name =
                ReadProperty(display, window, netWmName, utf8String, 8)) {
            return std::string(reinterpret_cast<const char*>(name->data.get()), name->items);
        }
    }
    XTextProperty text{};
    if (XGetWMName(display, window, &text) == 0 || text.value == nullptr) return {};
    XData owned(text.value);
    char** list = nullptr;
    int count = 0;
    std::string title;
    if (Xutf8TextPropertyToTextList(display, &text, &list, &count) >= Success && list != nullptr) {
        for (int i = 0; i < count; ++i) title += list[i];
        XFreeStringList(list);
    }
    return title;
}

std::vector<Window> TopLevelWindows(Display* display, Window root) {
    std::vector<Window> windows;
    const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", True);
    if (clientList != None) {
        if (std::optional<Property> list = ReadProperty(display, root, clientList, XA_WINDOW, 32)) {
            // Xlib hands 32-bit items to the client as longs.
            const auto* ids = reinterpret_cast<const unsigned long*>(list->data.get());
            windows.assign(ids, ids + list->items);
            return windows;
        }
    }
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0 &&
        children != nullptr) {
        windows.assign(children, children + count);
        XFree(children);
    }
    return windows;
}

}  // namespace

X11WindowList::X11WindowList(std::string display) : display_(std::move(display)) {}

std::vector<std::string> X11WindowList::TopLevelTitles() {
    std::vector<std::string> titles;
    const DisplayHandle display = Open(display_);
    if (!display) return titles;
    const ErrorsIgnored guard(display.get());
    const Atom netWmName = XInternAtom(display.get(), "_NET_WM_NAME", True);
    const Atom utf8String = XInternAtom(display.get(), "UTF8_STRING", True);
    for (int screen = 0; screen < ScreenCount(display.get()); ++screen) {
        const Window root = RootWindow(display.get(), screen);
        for (const Window window : TopLevelWindows(display.get(), root)) {
            titles.push_back(TitleOf(display.get(), window, netWmName, utf8String));
        }
    }
    return titles;
}

bool X11DisplayReachable(const std::string& display) { return Open(display) != nullptr; }

}  // namespace bermwise::platform::posix
