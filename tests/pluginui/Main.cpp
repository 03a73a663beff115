// SPDX-License-Identifier: GPL-3.0-or-later
// Plug-ins' own editors need a real X server: this program starts a virtual one before Qt,
// and runs Qt on its xcb platform instead of the offscreen one the other tests use.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "VirtualDisplay.h"
#include "editors/plugins/VTX11Display.h"
#include "library/plugins/VSTPluginRegistry.h"
#include "makers/VTMakerTable.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no server.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    vantrel::test::VirtualDisplay display;
    if (!display.running()) {
        std::fprintf(stderr, "%s\n", display.error().c_str());
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    int code = 0;
    {
        QApplication app(argc, argv);
        VTX11Display::trapErrors();
        registerAllMakers();
        // The test plug-ins and Debian's DISTRHO collection, as the program's scan finds them.
        VSTPluginRegistry::instance().scanAndRegister({VANTREL_VST_FIXTURE_DIR, "/usr/lib/vst"});
        code = RUN_ALL_TESTS();
    }
    return code;
}
