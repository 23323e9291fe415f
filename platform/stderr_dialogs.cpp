// platform/stderr_dialogs.cpp - message boxes on standard error.
#include "platform/stderr_dialogs.h"

#include <cstdio>
#include <mutex>

namespace bermwise::platform {

void StderrDialogs::ShowMessage(const std::string& title, const std::string& text,
                                MessageIcon /*icon*/) {
    std::string message = title;
    message.append(": ").append(text).push_back('\n');
    // One message at a time, whole: messages of calculations on other threads wait for it.
    static std::mutex oneAtATime;
    const std::lock_guard<std::mutex> lock(oneAtATime);
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fflush(stderr);
}

}  // namespace bermwise::platform
