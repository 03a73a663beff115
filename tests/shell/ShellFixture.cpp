// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellFixture.h"

#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <random>

#include "makers/VTPluginMakers.h"

namespace vantrel::test {
namespace {

// Registering during static initialisation hands the environment to googletest, which calls SetUp
// before the first test and TearDown after the last; the returned pointer is kept only so that the
// call is made.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ShellEnvironment);

std::filesystem::path freshFolder(const std::string& stem) {
    // The generator is seeded from the clock and the process id, and the loop keeps drawing new
    // suffixes until create_directory reports that it made a new folder, so no two calls share
    // one.
    static std::mt19937 random(static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ getpid()));
    for (;;) {
        auto p = std::filesystem::temp_directory_path() /
                 (stem + "-" + std::to_string(getpid()) + "-" + std::to_string(random()));
        std::error_code ec;
        if (std::filesystem::create_directory(p, ec)) return p;
    }
}

}  // namespace

void ShellEnvironment::SetUp() {
    localeFolder_ = freshFolder("vantrel-locale");
    // localedef compiles the locale into the private folder with its output silenced; if that
    // fails, no environment is changed and commaLocale_ stays false.
    const std::string command = "localedef -i de_DE -f UTF-8 '" +
                                (localeFolder_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) {
        setenv("LOCPATH", localeFolder_.c_str(), 1);
        setenv("LC_ALL", "de_DE.UTF-8", 1);
        // The application takes the locale from the environment, as it does for a user.
        if (std::setlocale(LC_ALL, "") != nullptr) commaLocale_ = *localeconv()->decimal_point == ',';
        std::setlocale(LC_ALL, "C");
    }
    // QApplication keeps references to argc and argv for its whole life, so they must outlive this
    // function, hence static.
    static int argc = 1;
    static char name[] = "test_shell";
    static char* argv[] = {name, nullptr};
    app_ = new VTApplication(argc, argv);
    numericAfterStart_ = std::setlocale(LC_NUMERIC, nullptr);
    registerPluginMakers();
}

void ShellEnvironment::TearDown() {
    // The application is deleted before its locale folder is removed.
    delete app_;
    app_ = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(localeFolder_, ec);
}

TempFolder::TempFolder() : path_(freshFolder("vantrel-shell")) {}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// Writes the contents in binary to a file in this folder and returns its path; if the file cannot
// be opened, nothing is written but the path is still returned.
std::string TempFolder::file(const std::string& name, const std::string& contents) const {
    const auto p = path_ / name;
    FILE* f = std::fopen(p.c_str(), "wb");
    if (f) {
        std::fwrite(contents.data(), 1, contents.size(), f);
        std::fclose(f);
    }
    return p.string();
}

void answerNextDialog(std::function<void(QDialog&)> answer) {
    // A modal dialog's exec() runs its own event loop, and the timer fires inside it, so the
    // answer must be queued before the dialog opens; every 5 ms it checks for an active modal
    // QDialog, and the first one found stops the timer and receives the answer.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(*dialog);
        }
    });
    timer->start();
}

}  // namespace vantrel::test
