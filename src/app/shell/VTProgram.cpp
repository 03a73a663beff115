// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell/VTProgram.h"

#include <QMainWindow>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/gui/VTQtMessageBox.h"
#include "app/shell/VTApplication.h"
#include "app/shell/VTMainFormWindow.h"
#include "app/shell/VTStartupCommandLine.h"
#include "app/shell/VTStartupMainWindow.h"
#include "editors/plugins/VTX11Display.h"
#include "platform/VTProgramPaths.h"
#include "platform/audio/KDAudioSystem.h"
#include "platform/audio/KDJackBackend.h"
#include "platform/qt/VTIniSettingsStore.h"

namespace VTProgram {
namespace {

bool setIn(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Takes "--screenshot FILE" (or "--screenshot=FILE") out of the arguments.
std::string takeScreenshotOption(std::vector<std::string>& args) {
    std::string file;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--screenshot" && i + 1 < args.size()) {
            file = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            break;
        }
        if (args[i].rfind("--screenshot=", 0) == 0) {
            file = args[i].substr(std::strlen("--screenshot="));
            args.erase(args.begin() + static_cast<long>(i));
            break;
        }
    }
    return file;
}

// Takes "--jack-name NAME" (or "--jack-name=NAME") and "--no-autoconnect" out of the arguments
// and names the JACK client with them; the command line has checked the name.
void takeJackOptions(std::vector<std::string>& args, std::string& midiClient) {
    KDJackCycleDevice::Naming naming;
    for (std::size_t i = 1; i < args.size();) {
        if (args[i] == "--") break;
        if (args[i] == "--no-autoconnect") {
            naming.autoconnect = false;
        } else if (args[i] == "--jack-name" && i + 1 < args.size()) {
            naming.clientName = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i));
        } else if (args[i].rfind("--jack-name=", 0) == 0) {
            naming.clientName = args[i].substr(std::strlen("--jack-name="));
        } else {
            ++i;
            continue;
        }
        args.erase(args.begin() + static_cast<long>(i));
    }
    KDAudioSystem::DefaultJack().SetNaming(naming);
    // The MIDI ports' client: a name of its own, so that JACK never renames the audio client
    // ("Vantrel-01") when both are open.
    midiClient = naming.clientName + " MIDI";
}

// Unattended runs: every message goes to standard error with the safe answer, as when no box
// is installed, but the slot is taken so that no window installs a box of its own.
class VTStandardErrorMessageBox : public VTMessageBox {
public:
    VTMessageAnswer ask(const std::string& text, const std::string& caption,
                        VTMessageButtons buttons, VTMessageIcon icon) override {
        VTMessageBox::setCurrent(nullptr);
        const VTMessageAnswer answer = VTMessageBox::show(text, caption, buttons, icon);
        VTMessageBox::setCurrent(this);
        return answer;
    }
};

void preferX11UnderWayland() {
    // Plug-ins embed their editors as X11 windows: under a Wayland session that offers
    // XWayland too, Qt's xcb platform is taken first, with Wayland behind it should it fail.
    // A platform the user chose stays.
    if (setIn("WAYLAND_DISPLAY") && setIn("DISPLAY") && !setIn("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

}  // namespace

bool hasDisplay() {
    return setIn("DISPLAY") || setIn("WAYLAND_DISPLAY") || setIn("QT_QPA_PLATFORM");
}

int run(int argc, char** argv, const VTStartup::MainWindowMaker& makeMainWindow) {
    std::vector<std::string> args(argv, argv + argc);
    const std::string screenshot = takeScreenshotOption(args);
    std::string midiClient;
    takeJackOptions(args, midiClient);
    if (!hasDisplay()) {
        // Without a display a bad argument is still worth its message, as from a script.
        if (!VTStartupCommandLine::parse(args).error.empty()) {
            VTStartupCommandLine::parseAndReport(args);
            std::fputs("Try 'vantrel --help'.\n", stderr);
            return kBadArguments;
        }
        std::fprintf(stderr,
                     "Vantrel: there is no display to show the main window on (neither DISPLAY "
                     "nor WAYLAND_DISPLAY is set).\nA patch can be rendered without one: "
                     "%s --render PATCH.vtx OUT.wav\n",
                     argc > 0 ? argv[0] : "vantrel");
        return 1;
    }

    preferX11UnderWayland();
    VTApplication app(argc, argv);
    // A plug-in's editor window that makes an X request fail must not end the program.
    VTX11Display::trapErrors();
    // Qt has taken out the options that are its own ("-style", "-platform" ...).
    args.assign(argv, argv + argc);
    takeScreenshotOption(args);
    takeJackOptions(args, midiClient);
    // A picture is taken unattended: messages go to standard error instead of waiting.
    VTQtMessageBox windowBox;
    VTStandardErrorMessageBox unattendedBox;
    VTMessageBox::setCurrent(screenshot.empty() ? static_cast<VTMessageBox*>(&windowBox)
                                                : &unattendedBox);
    VTIniSettingsStore settings;

    VTStartup::Options options;
    options.arguments = args;
    options.settings = &settings;
    options.midiClientName = midiClient;
    options.programFile = VTProgramPaths::programFile();
    options.dataHome = VTProgramPaths::dataHome();
    if (!screenshot.empty()) {
        options.splashMs = -1;
        options.offerWelcome = false;
    }
    int code = 0;
    {
        VTStartup startup(std::move(options));
        startup.start(makeMainWindow ? makeMainWindow : VTMainFormWindow::maker());
        if (!screenshot.empty()) {
            QTimer::singleShot(300, &app, [&] {
                const bool saved =
                    startup.mainWindow()->window().grab().save(QString::fromStdString(screenshot));
                if (!saved) std::fprintf(stderr, "Vantrel: cannot write %s\n", screenshot.c_str());
                QApplication::exit(saved ? 0 : 1);
            });
        }
        code = app.exec();
        startup.shutDown();
    }
    VTMessageBox::setCurrent(nullptr);
    return code;
}

}  // namespace VTProgram
