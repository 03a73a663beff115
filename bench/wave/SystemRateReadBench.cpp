// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "wave/VTSystemRateReader.h"

// Streaming a file as the sound input's reader does (VTSystemRateReader, one stereo half-buffer
// of 22050 frames at a time): 10 seconds of 16-bit stereo WAV at 44100 Hz, read as stored, and
// at 48000, 22050 and 96000 Hz, converted to 44100 Hz. realtime_factor says how many seconds
// of sound one second of the reader's thread reads.

namespace {

constexpr int kSeconds = 10;
constexpr std::uint32_t kHalfBufferFrames = 22050;

std::string makeFile(int rate) {
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("vantrel-bench-" + std::to_string(::getpid()) + "-" + std::to_string(rate) + ".wav"))
            .string();
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sf) return {};
    std::vector<float> frames(2 * std::size_t(rate) * kSeconds);
    for (std::size_t f = 0; f < frames.size() / 2; ++f) {
        const double t = double(f) / rate;
        frames[2 * f] = float(0.4 * std::sin(2 * M_PI * 220.0 * t));
        frames[2 * f + 1] = float(0.3 * std::sin(2 * M_PI * 331.0 * t));
    }
    sf_writef_float(sf, frames.data(), sf_count_t(frames.size() / 2));
    sf_close(sf);
    return path;
}

void streamWhole(benchmark::State& state) {
    const std::string path = makeFile(int(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("the file could not be written");
        return;
    }
    std::vector<std::int16_t> half(2 * std::size_t(kHalfBufferFrames));
    for (auto _ : state) {
        VTSystemRateReader reader;
        VTWaveFileInfo info;
        if (!reader.open(path, info)) {
            state.SkipWithError("the file could not be read");
            break;
        }
        while (reader.read(half.data(), kHalfBufferFrames) == kHalfBufferFrames)
            benchmark::ClobberMemory();
    }
    state.counters["realtime_factor"] = benchmark::Counter(
        double(kSeconds) * double(state.iterations()), benchmark::Counter::kIsRate);
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(streamWhole)
    ->Name("BM_SoundInStreamTenSecondsStereo")
    ->Arg(44100)
    ->Arg(48000)
    ->Arg(22050)
    ->Arg(96000)
    ->Unit(benchmark::kMillisecond);
