// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "wave/VTSoundFileReader.h"

// Loading a sound file the way the players' loader reads it (VTSoundFileReader, into 16-bit
// samples): 60 seconds of stereo as 16-bit WAV, read as stored, and as 16- and 24-bit FLAC,
// decoded (the 24-bit one dithered down). The time is one whole file; frames_per_second says
// how much faster than real time the load is.

namespace {

constexpr int kSeconds = 60;
constexpr int kRate = 44100;

std::string makeFile(const char* name, int format) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("vantrel-bench-" + std::to_string(::getpid()) + "-" + name))
                                 .string();
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = format;
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sf) return {};
    std::vector<float> block(2 * 4410);
    std::uint32_t noise = 1;
    for (int b = 0; b < kSeconds * 10; ++b) {
        for (int f = 0; f < 4410; ++f) {
            const double t = double(b * 4410 + f) / kRate;
            noise = noise * 1664525u + 1013904223u;
            // A tone with some noise, so that FLAC has something to code.
            const float v = float(0.4 * std::sin(2 * M_PI * 220.0 * t) +
                                  0.05 * (double(noise >> 8) / 16777216.0 - 0.5));
            block[2 * f] = v;
            block[2 * f + 1] = -v;
        }
        sf_writef_float(sf, block.data(), 4410);
    }
    sf_close(sf);
    return path;
}

void loadWhole(benchmark::State& state, const char* name, int format) {
    const std::string path = makeFile(name, format);
    if (path.empty()) {
        state.SkipWithError("the file could not be written");
        return;
    }
    std::vector<std::int16_t> samples(std::size_t(kSeconds) * kRate * 2);
    for (auto _ : state) {
        VTSoundFileReader reader;
        VTWaveFileInfo info;
        if (!reader.open(path, info)) {
            state.SkipWithError("the file could not be read");
            break;
        }
        benchmark::DoNotOptimize(reader.read(samples.data(), info.frames));
        benchmark::ClobberMemory();
    }
    state.counters["frames_per_second"] = benchmark::Counter(
        double(kSeconds) * kRate * double(state.iterations()), benchmark::Counter::kIsRate);
    std::filesystem::remove(path);
}

void BM_LoadSixtySecondsStereoWav16(benchmark::State& state) {
    loadWhole(state, "wav16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}
void BM_LoadSixtySecondsStereoFlac16(benchmark::State& state) {
    loadWhole(state, "flac16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
}
void BM_LoadSixtySecondsStereoFlac24(benchmark::State& state) {
    loadWhole(state, "flac24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
}

}  // namespace

BENCHMARK(BM_LoadSixtySecondsStereoWav16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSixtySecondsStereoFlac16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSixtySecondsStereoFlac24)->Unit(benchmark::kMillisecond);
