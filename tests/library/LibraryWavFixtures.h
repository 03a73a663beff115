// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// Sound files the contraption tests write for themselves: 16-bit PCM WAV files in a scratch
// folder that goes with the fixture.
namespace LibraryWavFixtures {

class ScratchFolder {
public:
    ScratchFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process id keep concurrent tests and runs out of each other's
        // folders. Outside a running test, info is null and "test" is used.
        std::string name = std::string("vantrel-lib-") + (info ? info->name() : "test") + "-" +
                           std::to_string(::getpid());
        dir_ = std::filesystem::temp_directory_path() / name;
        // create_directories also succeeds when the folder already exists.
        std::filesystem::create_directories(dir_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing. A failed removal is ignored.
        std::filesystem::remove_all(dir_, ec);
    }
    std::string path(const std::string& file) const { return (dir_ / file).string(); }
    std::string dirPath() const { return dir_.string(); }

private:
    std::filesystem::path dir_;
};

// Low byte first, as WAV's little-endian fields require.
inline void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xff));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}
inline void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    // A 32-bit field is two little-endian halves, low half first.
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// Interleaved samples of `channels` channels at `rate`.
inline void writeWav(const std::string& file, std::uint32_t rate, std::uint16_t channels,
                     const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> b;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of fmt chunk and 8 of
    // data header make 36, plus the samples. 1000 mono samples give 36 + 2000.
    put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    // Format 1 is integer PCM.
    put16(b, 1);
    put16(b, channels);
    put32(b, rate);
    // Byte rate and block align follow from 2 bytes a sample: 44100 Hz stereo gives 176400 bytes a
    // second and 4 bytes a frame.
    put32(b, rate * channels * 2);
    put16(b, channels * 2);
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, dataBytes);
    for (std::int16_t s : samples) put16(b, static_cast<std::uint16_t>(s));
    std::FILE* f = std::fopen(file.c_str(), "wb");
    // ASSERT_NE returns only from this function on failure, so the caller goes on without the
    // file.
    ASSERT_NE(f, nullptr) << file;
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// Writes bytes exactly as given, for files that are not valid WAV.
inline void writeBytes(const std::string& file, const std::string& bytes) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr) << file;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace LibraryWavFixtures
