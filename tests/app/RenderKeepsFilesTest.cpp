// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "AudioTestFiles.h"
#include "ProgramRunner.h"

// A render never destroys a file: not a sample or recording the patch uses, and not the file it
// was to replace when it is stopped or the disk refuses it.
namespace {

namespace fs = std::filesystem;
using AudioTestFiles::readWav;
using ProgramRunner::Outcome;
using ProgramRunner::readText;
using ProgramRunner::Sandbox;

std::string example(const std::string& name) {
    return std::string(VANTREL_EXAMPLES_DIR) + "/" + name;
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void writeText(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A song folder in the sandbox: the examples' patches beside a copy of their samples, so the
// players find them there, and patches whose SoundIn plays, or SoundOut records into, a file of
// the sandbox.
class RenderKeepsFiles : public ::testing::Test {
protected:
    RenderKeepsFiles() {
        fs::create_directories(song(""));
        fs::copy(example("samples"), song("samples"), fs::copy_options::recursive);
        for (const char* patch : {"loops.vtx", "groove.vtx", "test-tone.vtx"})
            fs::copy_file(example(patch), song(patch));
        writeText(song("soundin.vtx"),
                  replaced(readText(std::string(VANTREL_TEST_DATA_DIR) + "/soundin-file.vtx"),
                           "@SAMPLES@", song("samples")));
        writeText(song("recorder.vtx"),
                  replaced(readText(example("loops.vtx")), "SoundOut\tSoundOut\t{ \"\"",
                           "SoundOut\tSoundOut\t{ \"" + recording() + "\""));
        // A take whose header was never completed (its RIFF size still 0): the recorder reopens
        // it, and closing it would bring the header up to date, changing the file.
        std::string take = readText(song("samples/loop.wav"));
        take.replace(4, 4, std::string(4, '\0'));
        writeText(recording(), take);
    }

    std::string song(const std::string& name) const { return box.path("song/" + name); }
    std::string recording() const { return box.path("take.wav"); }
    // Sends `signal` (`times` times) once the render writes its new file beside `target`.
    static std::function<void(int)> signalWhenWriting(const std::string& target, int signal,
                                                      int times = 1) {
        return [target, signal, times](int pid) {
            const fs::path folder = fs::path(target).parent_path();
            std::string prefix = ".";
            prefix += fs::path(target).filename().string();
            prefix += ".save-";
            auto writing = [&] {
                for (const auto& entry : fs::directory_iterator(folder))
                    if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
                return false;
            };
            // Given up after a minute so that a render that never writes cannot hang the test.
            for (int waited = 0; waited < 60000 && !writing(); waited += 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            for (int k = 0; k < times; ++k) kill(pid, signal);
        };
    }

    Sandbox box;
};

TEST_F(RenderKeepsFiles, OutputThatThePatchUsesIsRefused) {
    fs::create_symlink(song("samples/kick.wav"), box.path("kick-link.wav"));
    fs::create_hard_link(song("samples/tom.wav"), box.path("tom-too.wav"));
    struct Case {
        const char* patch;
        std::string output;
        const char* contraption;
        std::string file;  // the file as the patch names it
    } cases[] = {
        {"loops.vtx", song("samples/loop.wav"), "LoopPlayer_1", song("samples/loop.wav")},
        {"loops.vtx", song("samples/voice.wav"), "BubbleBlower_1", song("samples/voice.wav")},
        {"groove.vtx", song("samples/../samples/kick.wav"), "Drums_1", song("samples/kick.wav")},
        {"groove.vtx", box.path("kick-link.wav"), "Drums_1", song("samples/kick.wav")},
        {"groove.vtx", box.path("tom-too.wav"), "Drums_1", song("samples/tom.wav")},
        {"soundin.vtx", song("samples/voice.wav"), "SoundIn", song("samples/voice.wav")},
        {"recorder.vtx", recording(), "SoundOut", recording()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.patch) + " -> " + c.output);
        const std::string before = readText(c.file);
        const auto songFiles = filesIn(song("samples")), boxFiles = filesIn(box.dir());
        const Outcome o = box.run({"--render", song(c.patch), c.output});
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("vantrel: the output file \"" + c.output +
                             "\" is a file of the patch: " + c.contraption),
                  std::string::npos)
            << o.err;
        EXPECT_NE(o.err.find(c.file), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(readText(c.file), before);
        EXPECT_EQ(filesIn(song("samples")), songFiles);
        EXPECT_EQ(filesIn(box.dir()), boxFiles);
    }
}

// The recorder opens its file with the patch but writes nothing unless a take is recorded.
TEST_F(RenderKeepsFiles, RecorderFileIsLeftAsItWasByARenderElsewhere) {
    const std::string before = readText(recording());
    const Outcome o = box.run({"--render", song("recorder.vtx"), box.path("mix.wav")});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(readText(recording()), before);
    EXPECT_EQ(readWav(box.path("mix.wav")).samples.size(), 2u * 88200u);

    // A recording yet to be made: the render leaves no file of that name, whether it writes
    // elsewhere or is refused for naming it.
    const std::string fresh = box.path("fresh-take.wav");
    writeText(song("fresh.vtx"),
              replaced(readText(example("loops.vtx")), "SoundOut\tSoundOut\t{ \"\"",
                       "SoundOut\tSoundOut\t{ \"" + fresh + "\""));
    EXPECT_EQ(box.run({"--render", song("fresh.vtx"), box.path("mix.wav")}).status, 0);
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(box.run({"--render", song("fresh.vtx"), fresh}).status, 1);
    EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(RenderKeepsFiles, StoppedRenderLeavesTheOldFileAndNoOther) {
    struct Case {
        int signal;
        int status;
        bool oldFile;
        int times = 1;  // the second ends the program at once
    } cases[] = {
        {SIGINT, 130, true},      {SIGTERM, 143, true},  {SIGHUP, 129, true},
        {SIGINT, 130, false},     {SIGTERM, 143, false}, {SIGINT, 130, true, 2},
        {SIGTERM, 143, false, 2},
    };
    const std::string mix = box.path("mix.wav");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "signal " << c.signal << " x" << c.times << (c.oldFile ? " over" : " new"));
        const std::string old = "the previous mix, not even a wave file";
        if (c.oldFile) writeText(mix, old);
        const auto before = filesIn(box.dir());
        // Hours of sound: only the signal ends it.
        const Outcome o = box.runWhile(
            {"--render", song("groove.vtx"), mix, "--mode", "timed", "--length", "10000"},
            signalWhenWriting(mix, c.signal, c.times));
        EXPECT_EQ(o.status, c.status) << o.err;
        if (c.times == 1) {
            EXPECT_NE(o.err.find("render cancelled; no file written"), std::string::npos) << o.err;
        }
        EXPECT_EQ(filesIn(box.dir()), before);
        if (c.oldFile) {
            EXPECT_EQ(readText(mix), old);
        } else {
            EXPECT_FALSE(fs::exists(mix));
        }
        fs::remove(mix);
    }
}

TEST_F(RenderKeepsFiles, FullDiskKeepsTheOldFileAndSaysWhy) {
    const std::string mix = box.path("mix.wav");
    const std::string old = readText(song("samples/voice.wav"));
    writeText(mix, old);
    const auto before = filesIn(box.dir());
    // Ten seconds are 1.7 MB: the disk "fills" a third of the way.
    const Outcome o = box.runWithFileSizeLimit(
        {"--render", song("groove.vtx"), mix, "--mode", "timed", "--length", "10"}, 600000);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("Vantrel: An error occurred while saving the file.\n" + mix +
                         ": File too large\n"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(readText(mix), old);
    EXPECT_EQ(filesIn(box.dir()), before);
}

TEST_F(RenderKeepsFiles, CompletedRenderReplacesTheFileKeepingItsPermissions) {
    const std::string mix = box.path("mix.wav");
    writeText(mix, "old");
    ASSERT_EQ(chmod(mix.c_str(), 0640), 0);
    fs::create_symlink(mix, box.path("mix-link.wav"));
    const auto before = filesIn(box.dir());
    const Outcome o = box.run({"--render", song("test-tone.vtx"), box.path("mix-link.wav")});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto wav = readWav(mix);
    ASSERT_TRUE(wav.ok);
    EXPECT_EQ(wav.dataSize, 352800u);
    EXPECT_TRUE(fs::is_symlink(box.path("mix-link.wav"))) << "the link still leads to the file";
    struct stat info {};
    ASSERT_EQ(stat(mix.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(filesIn(box.dir()), before);
}

}  // namespace
