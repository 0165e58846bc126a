// Helpers of the update-check tests: the served folder, nginx's access log, and
// one run of CheckForUpdate with its messages caught.
#pragma once

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/utils.h>

#include "tests/support/file_bytes.h"
#include "tests/support/fill.h"
#include "tests/support/message_catcher.h"
#include "tests/support/narrow.h"
#include "tests/support/shared.h"
#include "update/updatecheck.h"

namespace update_check_test {

using namespace rig::texts;
using rig::Narrow;

// `url` with the test hosts named: {nginx} (nginx serves the update-info files
// there), {raw} (a server of the test's own listens) and {closed} (nothing
// listens); rig/shared.py names them and writes the hosts file.
inline std::wstring TestUrl(const std::wstring& url) {
    auto wide = [](const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); };
    return rig::Fill<wchar_t>(url, {{"nginx", wide(rig::hosts::kNginxHost)},
                                    {"raw", wide(rig::hosts::kRawHost)},
                                    {"closed", wide(rig::hosts::kClosedHost)}});
}

inline std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Puts a file into the folder nginx serves.
inline void Serve(const std::string& relativePath, const std::string& bytes) {
    const std::string root = Env("TESSALOOM_WWW");
    ASSERT_FALSE(root.empty()) << "run through CTest: nginx must serve TESSALOOM_WWW";
    const std::filesystem::path path = std::filesystem::path(root) / relativePath;
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(rig::WriteFileBytes(path, bytes)) << path;
}

// Lines of nginx's access log ("$request_uri $status").
inline std::vector<std::string> AccessLog() {
    std::vector<std::string> lines;
    std::ifstream in(Env("TESSALOOM_NGINX_LOG"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// How long a test waits for nginx to log a request it has already answered.
inline constexpr std::chrono::seconds kAccessLogWait{10};

// nginx writes a request's line only after it has sent the reply, so a client
// that has read the reply can be faster than the log: wait for at least
// `count` lines, but no longer than kAccessLogWait.
inline std::vector<std::string> AccessLogOfAtLeast(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + kAccessLogWait;
    std::vector<std::string> lines = AccessLog();
    while (lines.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lines = AccessLog();
    }
    return lines;
}

struct CheckRun {
    bool result = false;
    std::wstring setupUrl;
    std::vector<CaughtMessage> messages;
    bool busyAtEveryMessage = true;
    bool busyAfter = false;
    long long startTime = 0;  // seconds since 1970 around the call
    long long endTime = 0;
};

// Runs the check with every message box caught and answered.
inline CheckRun RunCheck(const std::wstring& installed, const std::wstring& url,
                         const std::function<void(const CaughtMessage&)>& onMessage = {}) {
    CheckRun run;
    MessageCatcher catcher;
    catcher.onMessage = [&](const CaughtMessage& message) {
        run.busyAtEveryMessage = run.busyAtEveryMessage && wxIsBusy();
        if (onMessage) onMessage(message);
    };
    run.startTime = std::time(nullptr);
    run.result = CheckForUpdate(installed, url, run.setupUrl);
    run.endTime = std::time(nullptr);
    run.busyAfter = wxIsBusy();
    run.messages = catcher.messages;
    return run;
}

// True when `target` is `prefix` followed by a time between the two bounds.
inline bool EndsInTimeBetween(const std::string& target, const std::string& prefix, long long from, long long to) {
    if (target.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string digits = target.substr(prefix.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const long long time = std::stoll(digits);
    return time >= from && time <= to;
}

}  // namespace update_check_test
