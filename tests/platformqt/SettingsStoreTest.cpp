// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/VTMemorySettingsStore.h"
#include "platform/VTSettingsKeys.h"
#include "platform/qt/VTIniSettingsStore.h"
#include "support/TempConfigHome.h"

namespace fs = std::filesystem;
using vantrel::test::TempConfigHome;

namespace {

// Copies the whole file into a string through the stream buffer. A file that cannot be opened
// yields nothing, so the string is empty.
std::string readText(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Both stores must behave alike: the same suite runs on each, the INI one also across a reopen.
class StoreFactory {
public:
    virtual ~StoreFactory() = default;
    virtual VTSettingsStore& store() = 0;
    virtual VTSettingsStore& reopened() = 0;  // what a later run of the program sees
};

// Both calls return the same object, so for the memory store a "reopen" checks only that values
// read back from the same store.
class MemoryFactory : public StoreFactory {
public:
    VTSettingsStore& store() override { return store_; }
    VTSettingsStore& reopened() override { return store_; }

private:
    VTMemorySettingsStore store_;
};

// Members are destroyed in reverse order, so store_ goes before home_, the temporary config home
// it works in.
class IniFactory : public StoreFactory {
public:
    // The store is made on first use.
    VTSettingsStore& store() override {
        if (!store_) store_ = std::make_unique<VTIniSettingsStore>();
        return *store_;
    }
    VTSettingsStore& reopened() override {
        // The old store is destroyed before the new one is made. The reopen tests depend on what
        // it wrote being in the file by the time the new store reads it.
        store_.reset();
        store_ = std::make_unique<VTIniSettingsStore>();
        return *store_;
    }

private:
    TempConfigHome home_;
    std::unique_ptr<VTIniSettingsStore> store_;
};

class SettingsStoreTest : public ::testing::TestWithParam<const char*> {
protected:
    // Any parameter other than "Ini" selects the memory store.
    void SetUp() override {
        if (std::string(GetParam()) == "Ini")
            factory_ = std::make_unique<IniFactory>();
        else
            factory_ = std::make_unique<MemoryFactory>();
    }
    std::unique_ptr<StoreFactory> factory_;
};

}  // namespace

TEST_P(SettingsStoreTest, TypedValuesSurviveAReopen) {
    VTSettingsStore& s = factory_->store();
    std::vector<std::uint8_t> blob = {0, 1, 2, 0xff, '\n', '=', '[', ']', 0x7f};
    // The path holds a space, '=', ';' and ',', characters that mean something in INI syntax. They
    // must come back as written.
    s.writeString(VTSettingsKeys::ClosedFiles, "File_0", "/home/u/My Songs/a b=c;d,e.vtx");
    // A leading '@' and a backslash, which INI text can treat specially.
    s.writeString(VTSettingsKeys::ClosedFiles, "File_1", "@odd \\ text");
    s.writeString(VTSettingsKeys::ClosedFiles, "File_2", "");
    s.writeInteger(VTSettingsKeys::WaveStream, "InputBufferSize", 4096);
    s.writeInteger(VTSettingsKeys::MidiAndSync, "SyncInDevice", -1);
    s.writeBool(VTSettingsKeys::MainWindow, "Maximized", true);
    s.writeBool(VTSettingsKeys::MainWindow, "StatusBar", false);
    // The blob has NUL, 0xff, a newline, '=', brackets and 0x7f, bytes that cannot stand as-is in
    // a text line.
    s.writeBinary(VTSettingsKeys::Toolbars, "State", blob);

    VTSettingsStore& r = factory_->reopened();
    EXPECT_EQ(r.readString(VTSettingsKeys::ClosedFiles, "File_0"),
              "/home/u/My Songs/a b=c;d,e.vtx");
    EXPECT_EQ(r.readString(VTSettingsKeys::ClosedFiles, "File_1"), "@odd \\ text");
    EXPECT_EQ(r.readString(VTSettingsKeys::ClosedFiles, "File_2"), "");
    EXPECT_EQ(r.readInteger(VTSettingsKeys::WaveStream, "InputBufferSize"), 4096);
    EXPECT_EQ(r.readInteger(VTSettingsKeys::MidiAndSync, "SyncInDevice"), -1);
    EXPECT_EQ(r.readBool(VTSettingsKeys::MainWindow, "Maximized"), true);
    EXPECT_EQ(r.readBool(VTSettingsKeys::MainWindow, "StatusBar"), false);
    EXPECT_EQ(r.readBinary(VTSettingsKeys::Toolbars, "State"), blob);
}

// A value read as the wrong type comes back empty rather than converted. "yes" is neither an
// integer nor a bool, a binary value is not a string, and a string is not binary. Meters was never
// written, so neither its value nor its key exists.
TEST_P(SettingsStoreTest, AbsentOrMistypedValuesReadAsNothing) {
    VTSettingsStore& s = factory_->store();
    s.writeString(VTSettingsKeys::WaveStream, "Overdrive", "yes");
    s.writeBinary(VTSettingsKeys::Toolbars, "State", {1, 2});
    VTSettingsStore& r = factory_->reopened();
    EXPECT_FALSE(r.readInteger(VTSettingsKeys::WaveStream, "Overdrive"));
    EXPECT_FALSE(r.readBool(VTSettingsKeys::WaveStream, "Overdrive"));
    EXPECT_FALSE(r.readString(VTSettingsKeys::Toolbars, "State"));
    EXPECT_FALSE(r.readBinary(VTSettingsKeys::WaveStream, "Overdrive"));
    EXPECT_FALSE(r.readString(VTSettingsKeys::WaveStream, "Missing"));
    EXPECT_FALSE(r.readInteger(VTSettingsKeys::Meters, "InputMeters"));
    EXPECT_FALSE(r.keyExists(VTSettingsKeys::Meters));
}

// A key made by createKey has no values but still exists, also after a reopen. deleteKey removes
// it, and a further reopen confirms that the deletion was stored.
TEST_P(SettingsStoreTest, BareKeysExistUntilDeleted) {
    VTSettingsStore& s = factory_->store();
    EXPECT_FALSE(s.keyExists(VTSettingsKeys::DontRequestInitialHelp));
    s.createKey(VTSettingsKeys::DontRequestInitialHelp);
    EXPECT_TRUE(s.keyExists(VTSettingsKeys::DontRequestInitialHelp));
    EXPECT_TRUE(s.valueNames(VTSettingsKeys::DontRequestInitialHelp).empty());

    VTSettingsStore& r = factory_->reopened();
    EXPECT_TRUE(r.keyExists(VTSettingsKeys::DontRequestInitialHelp));
    EXPECT_TRUE(r.valueNames(VTSettingsKeys::DontRequestInitialHelp).empty());
    r.deleteKey(VTSettingsKeys::DontRequestInitialHelp);
    EXPECT_FALSE(factory_->reopened().keyExists(VTSettingsKeys::DontRequestInitialHelp));
}

// deleteValue removes only the named value, and an absent name changes nothing. valueNames lists
// the four survivors in the order shown. Deleting every value still leaves the key in place,
// empty.
TEST_P(SettingsStoreTest, DeletingValuesKeepsTheKeyAndTheOthers) {
    VTSettingsStore& s = factory_->store();
    for (int i = 0; i < 5; ++i)
        s.writeString(VTSettingsKeys::SFPaths, "Path_" + std::to_string(i),
                      "/d" + std::to_string(i));
    s.deleteValue(VTSettingsKeys::SFPaths, "Path_3");
    s.deleteValue(VTSettingsKeys::SFPaths, "Path_9");  // absent: nothing happens
    VTSettingsStore& r = factory_->reopened();
    EXPECT_EQ(r.valueNames(VTSettingsKeys::SFPaths),
              (std::vector<std::string>{"Path_0", "Path_1", "Path_2", "Path_4"}));
    for (const char* n : {"Path_0", "Path_1", "Path_2", "Path_4"})
        r.deleteValue(VTSettingsKeys::SFPaths, n);
    VTSettingsStore& again = factory_->reopened();
    EXPECT_TRUE(again.keyExists(VTSettingsKeys::SFPaths));
    EXPECT_TRUE(again.valueNames(VTSettingsKeys::SFPaths).empty());
    EXPECT_FALSE(again.valueExists(VTSettingsKeys::SFPaths, "Path_0"));
}

// Each TEST_P above runs once per store, named after its parameter.
INSTANTIATE_TEST_SUITE_P(Stores, SettingsStoreTest, ::testing::Values("Memory", "Ini"));

// The default constructor puts the file at "<config home>/Harlowfen/Vantrel-0.8.ini". The inner
// scope ends the store before the file is read back.
TEST(IniSettingsStoreTest, LivesUnderXdgConfigHomeAndStaysReadableText) {
    TempConfigHome home;
    {
        VTIniSettingsStore s;
        EXPECT_EQ(s.fileName(), home.dir() + "/Harlowfen/Vantrel-0.8.ini");
        s.writeString(VTSettingsKeys::SFPaths, "Path_0", "/home/u/Samples/");
        s.writeInteger(VTSettingsKeys::Meters, "InputMeters", 5);
    }
    // The file stays plain text: a section header, the path without quotes, and the integer in
    // decimal.
    std::string text = readText(home.dir() + "/Harlowfen/Vantrel-0.8.ini");
    EXPECT_NE(text.find("[SFPaths]"), std::string::npos) << text;
    EXPECT_NE(text.find("Path_0=/home/u/Samples/"), std::string::npos) << text;
    EXPECT_NE(text.find("InputMeters=5"), std::string::npos) << text;
}

// The file is written by hand before the store opens it. " 3 " with blanks reads as 3, and "1"
// reads as true. "four" is no integer, and 99999999999 is above the 32-bit limit of 2147483647, so
// both read as absent rather than as a clipped number.
TEST(IniSettingsStoreTest, HandEditedIntegersAreRead) {
    TempConfigHome home;
    fs::create_directories(home.dir() + "/Harlowfen");
    std::ofstream(home.dir() + "/Harlowfen/Vantrel-0.8.ini")
        << "[WaveStream]\nOutDevice0= 3 \nOverdrive=1\nInputBufferCount=four\n"
           "OutputBufferSize=99999999999\n";
    VTIniSettingsStore s;
    EXPECT_EQ(s.readInteger(VTSettingsKeys::WaveStream, "OutDevice0"), 3);
    EXPECT_EQ(s.readBool(VTSettingsKeys::WaveStream, "Overdrive"), true);
    EXPECT_FALSE(s.readInteger(VTSettingsKeys::WaveStream, "InputBufferCount"));
    EXPECT_FALSE(s.readInteger(VTSettingsKeys::WaveStream, "OutputBufferSize"));
}

TEST(IniSettingsStoreTest, DamagedOrUnwritableFilesAreSilent) {
    TempConfigHome home;
    fs::create_directories(home.dir() + "/Harlowfen");
    // The string is built with an explicit length of 16, so its leading NUL is kept. A plain
    // C-string constructor would stop at it.
    std::ofstream(home.dir() + "/Harlowfen/Vantrel-0.8.ini", std::ios::binary)
        << std::string("\0\xff[[[=\n\x01garbage", 16);
    {
        VTIniSettingsStore s;
        EXPECT_FALSE(s.readString(VTSettingsKeys::MainWindow, "Left"));
    }
    // A store whose folder cannot be made keeps nothing and complains about nothing.
    std::ofstream(home.dir() + "/blocker") << "x";
    VTIniSettingsStore blocked(home.dir() + "/blocker/sub/settings.ini");
    blocked.writeInteger(VTSettingsKeys::Meters, "InputMeters", 1);
    blocked.flush();
    EXPECT_FALSE(fs::exists(home.dir() + "/blocker/sub/settings.ini"));
}
