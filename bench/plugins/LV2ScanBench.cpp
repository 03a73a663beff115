// SPDX-License-Identifier: GPL-3.0-or-later
// How long the start-up scan of LV2 plug-ins takes: reading the metadata of 500 or so plug-ins
// and describing each (ports, ranges, classes, features), without loading a library. The
// plug-ins are copies of Debian's swh-lv2 bundles, each copy under URIs of its own, in a
// temporary folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "library/plugins/lv2/LV2World.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSource = "/usr/lib/lv2";
constexpr const char* kUriBase = "http://plugin.org.uk/swh-plugins/";

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Copies of the swh bundles until at least `wanted` plug-ins are there; gives the count.
int makeFolder(const fs::path& folder, int wanted) {
    int plugins = 0;
    for (int copy = 0; plugins < wanted; ++copy) {
        int before = plugins;
        for (const auto& bundle : fs::directory_iterator(kSource)) {
            const std::string name = bundle.path().filename().string();
            if (name.find("-swh.lv2") == std::string::npos) continue;
            const fs::path target = folder / (std::to_string(copy) + "-" + name);
            fs::create_directories(target);
            for (const auto& file : fs::directory_iterator(bundle.path())) {
                const fs::path to = target / file.path().filename();
                if (file.path().extension() == ".ttl") {
                    std::string text = readAll(file.path());
                    if (file.path().filename() == "manifest.ttl")
                        for (std::size_t at = text.find(":binary"); at != std::string::npos;
                             at = text.find(":binary", at + 1))
                            ++plugins;
                    replaceAll(text, kUriBase, std::string(kUriBase) + std::to_string(copy) + "/");
                    std::ofstream(to, std::ios::binary) << text;
                } else {
                    fs::create_symlink(file.path(), to);
                }
            }
        }
        if (plugins == before) break;  // swh-lv2 is not installed
    }
    return plugins;
}

void BM_LV2Scan500Plugins(benchmark::State& state) {
    std::random_device random;
    const fs::path folder =
        fs::temp_directory_path() / ("vantrel-lv2-bench-" + std::to_string(random()));
    const int bundled = makeFolder(folder, 500);
    std::size_t found = 0;
    for (auto _ : state) {
        LV2World world;
        found = world.scan({folder.string()}).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["plugins"] = static_cast<double>(found);
    state.counters["bundled"] = bundled;
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_LV2Scan500Plugins)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
