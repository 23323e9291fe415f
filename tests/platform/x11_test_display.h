// tests/platform/x11_test_display.h - a private X server (Xvfb) for one test, and windows on it.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace bermwise::test {

/// Starts `Xvfb -displayfd` so that the server picks a free display number itself (tests run in
/// parallel, and CI has no display of its own); stops it when destroyed. Check Started() first:
/// when Xvfb is not installed Failure() says so and the test should skip.
class TestDisplay {
public:
    TestDisplay() {
        const std::optional<std::string> xvfb = FindProgram("Xvfb");
        if (!xvfb) {
            failure_ = "Xvfb is not installed (Debian package xvfb)";
            missing_ = true;
            return;
        }
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) {
            failure_ = "no pipe for Xvfb";
            return;
        }
        server_ = ::fork();
        if (server_ == 0) {
            const int fd = ::dup(pipe[1]);  // without close-on-exec, for Xvfb to write into
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string fdText = std::to_string(fd);
            ::execl(xvfb->c_str(), "Xvfb", "-displayfd", fdText.c_str(), "-nolisten", "tcp",
                    "-screen", "0", "320x240x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipe[1]);
        std::string number;
        pollfd wait{pipe[0], POLLIN, 0};
        char c = 0;
        // The server writes its display number and a line feed once it accepts clients.
        while (::poll(&wait, 1, 20000) == 1 && ::read(pipe[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(pipe[0]);
        if (number.empty()) {
            failure_ = "Xvfb did not report a display";
            return;
        }
        name_ = ":" + number;
        client_ = XOpenDisplay(name_.c_str());
        if (client_ == nullptr) failure_ = "cannot connect to Xvfb at " + name_;
    }

    ~TestDisplay() {
        if (client_ != nullptr) XCloseDisplay(client_);
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            int status = 0;
            ::waitpid(server_, &status, 0);
        }
    }
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

    [[nodiscard]] bool Started() const { return client_ != nullptr; }
    /// True when Xvfb is absent (skip); otherwise a failure to start is a failed test.
    [[nodiscard]] bool Missing() const { return missing_; }
    [[nodiscard]] const std::string& Failure() const { return failure_; }
    /// The display name, ":N".
    [[nodiscard]] const std::string& Name() const { return name_; }
    [[nodiscard]] Display* Client() const { return client_; }
    [[nodiscard]] Window Root() const { return DefaultRootWindow(client_); }

    /// A top-level window with an optional WM_NAME in Latin-1 (XStoreName) and an optional
    /// _NET_WM_NAME in UTF-8.
    Window MakeWindow(const std::optional<std::string>& wmName,
                      const std::optional<std::string>& netWmName = std::nullopt) {
        const Window window = XCreateSimpleWindow(client_, Root(), 0, 0, 10, 10, 0, 0, 0);
        if (wmName) XStoreName(client_, window, wmName->c_str());
        if (netWmName) {
            XChangeProperty(client_, window, Intern("_NET_WM_NAME"), Intern("UTF8_STRING"), 8,
                            PropModeReplace,
                            reinterpret_cast<const unsigned char*>(netWmName->data()),
                            static_cast<int>(netWmName->size()));
        }
        XSync(client_, False);
        return window;
    }

    /// A window whose WM_NAME comes from UTF-8 text through Xlib's own conversion (compound
    /// text or UTF8_STRING), as older toolkits set it.
    Window MakeWindowUtf8WmName(const std::string& title) {
        const Window window = XCreateSimpleWindow(client_, Root(), 0, 0, 10, 10, 0, 0, 0);
        Xutf8SetWMProperties(client_, window, title.c_str(), nullptr, nullptr, 0, nullptr, nullptr,
                             nullptr);
        XSync(client_, False);
        return window;
    }

    void Destroy(Window window) {
        XDestroyWindow(client_, window);
        XSync(client_, False);
    }

    /// Sets the root window's _NET_CLIENT_LIST as a window manager keeps it.
    void SetClientList(const std::vector<Window>& windows) {
        std::vector<unsigned long> ids(windows.begin(), windows.end());
        XChangeProperty(client_, Root(), Intern("_NET_CLIENT_LIST"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(ids.data()),
                        static_cast<int>(ids.size()));
        XSync(client_, False);
    }

    ::Atom Intern(const char* name) { return XInternAtom(client_, name, False); }

private:
    static std::optional<std::string> FindProgram(const std::string& name) {
        const char* path = std::getenv("PATH");
        std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
        std::string folder;
        while (std::getline(folders, folder, ':')) {
            const std::string candidate = folder + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        return std::nullopt;
    }

    pid_t server_ = -1;
    std::string name_;
    std::string failure_;
    bool missing_ = false;
    Display* client_ = nullptr;
};

// Starts the display for a test; skips when Xvfb is absent, fails when it does not start.
#define BERMWISE_START_TEST_DISPLAY(display)                          \
    do {                                                              \
        if ((display).Missing()) GTEST_SKIP() << (display).Failure(); \
        ASSERT_TRUE((display).Started()) << (display).Failure();      \
    } while (false)

}  // namespace bermwise::test
