// A rename (as common/FileSet.h takes one) that does its step, then kills the process outright after the
// after-th one (0: before the first), as SIGKILL or a power cut would end it there: a test runs the
// work in a child (support/ChildProcess.h) and looks at what the kill left.
#pragma once

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace tarvelin::testing {

inline std::function<std::string(const std::string&, const std::string&)> KillingRename(int after) {
    return [after, renames = 0](const std::string& from, const std::string& to) mutable -> std::string {
        if (after == 0) ::raise(SIGKILL);
        std::error_code error;
        std::filesystem::rename(from, to, error);
        if (++renames == after) ::raise(SIGKILL);
        return error ? error.message() : "";
    };
}

}  // namespace tarvelin::testing
