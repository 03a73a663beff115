// SPDX-License-Identifier: GPL-3.0-or-later
// The sound-file folders kept in the INI file, as the program keeps them between runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WaveTestFiles.h"
#include "platform/qt/VTIniSettingsStore.h"
#include "wave/VTSoundFilePaths.h"

using namespace WaveTestFiles;

TEST(SoundFilePathsStoreTest, TheListSurvivesTheIniFile) {
    ScratchDir dir;
    std::string ini = dir.path("settings.ini");
    {
        VTIniSettingsStore store(ini);
        VTSoundFilePaths paths("/opt/vantrel/");
        paths.setSearchPaths({"/home/u/My Samples/", "/mnt/sfx/"});
        paths.saveSearchPaths(store);
    }
    VTIniSettingsStore store(ini);
    VTSoundFilePaths paths("/opt/vantrel/");
    paths.loadSearchPaths(store);
    EXPECT_EQ(paths.searchPaths(), (std::vector<std::string>{"/home/u/My Samples/", "/mnt/sfx/"}));
}
