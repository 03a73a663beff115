// SPDX-License-Identifier: GPL-3.0-or-later
// How long the start-up scan of LV2 plug-ins takes: reading the metadata of 500 or so plug-ins
// and describing each (ports, ranges, classes, features), without loading a library. The
// plug-ins are copies of Debian's swh-lv2 bundles, each copy under URIs of its own, in a
// temporary folder. And what finding one plug-in for a patch costs, among every bundle
// installed against a folder of two bundles, and as it cost when every bundle was read.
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

constexpr const char* kDelay = "http://drobilla.net/plugins/mda/Delay";

// Two bundles, the delay's and another, as links in a temporary folder.
class TwoBundles {
public:
    TwoBundles() {
        std::random_device random;
        folder_ = fs::temp_directory_path() / ("vantrel-lv2-two-" + std::to_string(random()));
        fs::create_directories(folder_);
        fs::create_directory_symlink(std::string(kSource) + "/mda.lv2", folder_ / "mda.lv2");
        fs::create_directory_symlink(std::string(kSource) + "/amp-swh.lv2", folder_ / "amp-swh.lv2");
    }
    ~TwoBundles() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    std::string path() const { return folder_.string(); }

private:
    fs::path folder_;
};

// Arguments: 0 for every bundle installed, 1 for the two bundles.
void BM_LV2FindOnePlugin(benchmark::State& state) {
    TwoBundles two;
    const std::string folder = state.range(0) == 0 ? std::string(kSource) : two.path();
    bool found = false;
    for (auto _ : state) {
        LV2World world;
        found = world.find(kDelay, {folder}).has_value();
        benchmark::DoNotOptimize(found);
    }
    if (!found) state.SkipWithError("mda-lv2 is not installed");
}
BENCHMARK(BM_LV2FindOnePlugin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What a patch naming one plug-in paid before: every plug-in of every bundle described.
void BM_LV2DescribeEveryPlugin(benchmark::State& state) {
    for (auto _ : state) {
        LV2World world;
        benchmark::DoNotOptimize(world.scan({kSource}).size());
    }
}
BENCHMARK(BM_LV2DescribeEveryPlugin)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
