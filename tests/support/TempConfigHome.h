// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vantrel::test {

// A fresh XDG_CONFIG_HOME for the life of the object, so the user's own settings are never
// touched; the previous value comes back afterwards.
class TempConfigHome {
public:
    TempConfigHome() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "vantrel-settings-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadOld_ = old != nullptr;
        if (hadOld_) old_ = old;
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    ~TempConfigHome() {
        if (hadOld_)
            setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempConfigHome(const TempConfigHome&) = delete;
    TempConfigHome& operator=(const TempConfigHome&) = delete;

    const std::string& dir() const { return dir_; }

private:
    std::string dir_, old_;
    bool hadOld_ = false;
};

}  // namespace vantrel::test
