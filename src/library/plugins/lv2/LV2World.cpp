// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/lv2/LV2World.h"

#include <fcntl.h>
#include <unistd.h>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/port-props/port-props.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/units/units.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include "library/plugins/lv2/LV2ManifestIndex.h"
#include "signal/SGConstants.h"

#ifndef VANTREL_MULTIARCH
// Empty by default, so no multiarch folder is added unless the build defines one.
#define VANTREL_MULTIARCH ""
#endif

namespace {

// lilv and its parser report every fault of a bundle on standard error, several lines each;
// while the world loads those go nowhere, and the world says in one line what it skipped.
// Standard error is the process's: worlds loading on two threads at once share one quiet spell,
// which ends when the last of them is done.
class QuietStandardError {
public:
    // Only the first of several users redirects, since the count is kept under the mutex. Flushing
    // first sends buffered output to the real standard error. dup keeps the original descriptor.
    // /dev/null replaces it only when both the dup and the open succeeded; otherwise standard
    // error is left as it was.
    QuietStandardError() {
        std::lock_guard<std::mutex> hold(mutex());
        if (users()++ > 0) return;
        std::fflush(stderr);
        saved() = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved() >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    // Only the last user restores. The flush sends what was written during the quiet spell to
    // /dev/null, then the saved descriptor goes back and its copy is closed.
    ~QuietStandardError() {
        std::lock_guard<std::mutex> hold(mutex());
        if (--users() > 0) return;
        std::fflush(stderr);
        if (saved() >= 0) {
            dup2(saved(), STDERR_FILENO);
            close(saved());
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    // Function-local statics, so every QuietStandardError shares the one mutex, count and saved
    // descriptor.
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static int& users() {
        static int n = 0;
        return n;
    }
    static int& saved() {
        static int fd = -1;
        return fd;
    }
};

// A null node, or a node without a string, gives an empty string.
std::string nodeString(const LilvNode* node) {
    if (node == nullptr) return {};
    const char* s = lilv_node_as_string(node);
    return s ? s : "";
}

// Takes ownership of a node lilv gives.
std::string takeString(LilvNode* node) {
    std::string s = nodeString(node);
    lilv_node_free(node);
    return s;
}

// The folder of a bundle's file URI, ending in '/'.
std::string bundleFolder(const LilvNode* bundleUri) {
    // lilv_file_uri_parse turns the bundle's file URI into a local path allocated by lilv, hence
    // lilv_free. A null result leaves the folder empty.
    char* path = lilv_file_uri_parse(nodeString(bundleUri).c_str(), nullptr);
    std::string folder = path ? path : "";
    lilv_free(path);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Prints the bundle folder without its trailing '/'. Callers report after their quiet block ends,
// so this line reaches the real standard error.
void reportBroken(const LilvPlugin* plugin) {
    std::string bundle = bundleFolder(lilv_plugin_get_bundle_uri(plugin));
    if (!bundle.empty()) bundle.pop_back();
    std::fprintf(stderr, "LV2: skipped the plug-in bundle %s: its metadata is broken\n",
                 bundle.c_str());
}

// Only integer or float literal nodes are read. Anything else, or a value that is NaN or infinite,
// gives the fallback.
float nodeFloat(const LilvNode* node, float fallback) {
    if (node == nullptr || !(lilv_node_is_float(node) || lilv_node_is_int(node))) return fallback;
    float v = lilv_node_as_float(node);
    return std::isfinite(v) ? v : fallback;
}

// The symbols of the common units, for when the units' own description is not installed.
std::string unitSymbolOf(const std::string& unitUri) {
    // A linear search of a fixed table; a unit not in it gives an empty symbol.
    static const std::pair<const char*, const char*> known[] = {
        {LV2_UNITS__db, "dB"}, {LV2_UNITS__hz, "Hz"},  {LV2_UNITS__khz, "kHz"},
        {LV2_UNITS__ms, "ms"}, {LV2_UNITS__s, "s"},    {LV2_UNITS__pc, "%"},
        {LV2_UNITS__bpm, "BPM"}, {LV2_UNITS__cent, "ct"}, {LV2_UNITS__semitone12TET, "semi"},
        {LV2_UNITS__degree, "deg"}, {LV2_UNITS__frame, "frames"}, {LV2_UNITS__beat, "beats"},
    };
    for (const auto& [uri, symbol] : known)
        if (unitUri == uri) return symbol;
    return {};
}

}  // namespace

// URI nodes for the port classes and properties that describePort tests. They are made once per
// world and freed with it.
struct LV2World::Nodes {
    explicit Nodes(LilvWorld* w)
        : audio(lilv_new_uri(w, LV2_CORE__AudioPort)),
          cv(lilv_new_uri(w, LV2_CORE__CVPort)),
          control(lilv_new_uri(w, LV2_CORE__ControlPort)),
          atom(lilv_new_uri(w, LV2_ATOM__AtomPort)),
          input(lilv_new_uri(w, LV2_CORE__InputPort)),
          output(lilv_new_uri(w, LV2_CORE__OutputPort)),
          optional(lilv_new_uri(w, LV2_CORE__connectionOptional)),
          integer(lilv_new_uri(w, LV2_CORE__integer)),
          toggled(lilv_new_uri(w, LV2_CORE__toggled)),
          enumeration(lilv_new_uri(w, LV2_CORE__enumeration)),
          sampleRate(lilv_new_uri(w, LV2_CORE__sampleRate)),
          midiEvent(lilv_new_uri(w, LV2_MIDI__MidiEvent)),
          timePosition(lilv_new_uri(w, LV2_TIME__Position)),
          unit(lilv_new_uri(w, LV2_UNITS__unit)),
          unitSymbol(lilv_new_uri(w, LV2_UNITS__symbol)),
          minimumSize(lilv_new_uri(w, LV2_RESIZE_PORT__minimumSize)) {}
    // Frees each of the sixteen nodes made by the constructor.
    ~Nodes() {
        for (LilvNode* n : {audio, cv, control, atom, input, output, optional, integer, toggled,
                            enumeration, sampleRate, midiEvent, timePosition, unit, unitSymbol,
                            minimumSize})
            lilv_node_free(n);
    }
    LilvNode *audio, *cv, *control, *atom, *input, *output, *optional, *integer, *toggled,
        *enumeration, *sampleRate, *midiEvent, *timePosition, *unit, *unitSymbol, *minimumSize;
};

// One world per process, made on first use.
LV2World& LV2World::instance() {
    static LV2World world;
    return world;
}

// The nodes are made in the world just created, and the destructor frees them before freeing the
// world.
LV2World::LV2World() : world_(lilv_world_new()), nodes_(new Nodes(world_)) {}

LV2World::~LV2World() {
    delete nodes_;
    lilv_world_free(world_);
}

// Either variable may be unset; foldersFrom takes null for that.
std::vector<std::string> LV2World::defaultFolders() {
    return foldersFrom(std::getenv("LV2_PATH"), std::getenv("HOME"));
}

// LV2_PATH is split at ':' and empty entries are skipped. For example, "/a::/b:" gives {"/a",
// "/b"}: the empty entry between the colons and the one after the trailing colon are dropped.
std::vector<std::string> LV2World::foldersFrom(const char* lv2Path, const char* home) {
    std::vector<std::string> folders;
    if (lv2Path != nullptr) {
        std::string all(lv2Path);
        std::size_t start = 0;
        while (start <= all.size()) {
            std::size_t end = all.find(':', start);
            if (end == std::string::npos) end = all.size();
            if (end > start) folders.push_back(all.substr(start, end - start));
            start = end + 1;
        }
    }
    // The defaults apply only when LV2_PATH yields no folder, that is when it is unset, empty or
    // only colons. They are ~/.lv2 when HOME is set and not empty, then /usr/local/lib/lv2 and
    // /usr/lib/lv2, then the multiarch folder when the build names one.
    if (!folders.empty()) return folders;
    if (home != nullptr && *home != '\0') folders.push_back(std::string(home) + "/.lv2");
    folders.push_back("/usr/local/lib/lv2");
    folders.push_back("/usr/lib/lv2");
    if (*VANTREL_MULTIARCH != '\0')
        folders.push_back(std::string("/usr/lib/") + VANTREL_MULTIARCH + "/lv2");
    return folders;
}

// The required features this host accepts. describe marks a plug-in that requires any other
// feature as unavailable.
bool LV2World::isSupportedFeature(const std::string& uri) {
    static const std::set<std::string> supported = {
        LV2_URID__map,          LV2_URID__unmap,          LV2_OPTIONS__options,
        LV2_WORKER__schedule,   LV2_BUF_SIZE__boundedBlockLength,
        LV2_BUF_SIZE__fixedBlockLength,                   LV2_BUF_SIZE__powerOf2BlockLength,
        LV2_CORE__isLive,       LV2_CORE__hardRTCapable,  LV2_CORE__inPlaceBroken,
        LV2_STATE__mapPath,     LV2_STATE__makePath,      LV2_STATE__freePath,
        LV2_STATE__loadDefaultState,
    };
    return supported.count(uri) != 0;
}

// Runs once per world; later calls do nothing, even when given other folders. The folders are
// joined with ':', so {"/a", "/b"} becomes "/a:/b", and the path is set before lilv_world_load_all
// so lilv searches these folders.
void LV2World::loadEverything(const std::vector<std::string>& folders) {
    if (loaded_) return;
    loaded_ = true;
    useFolders(folders);
    std::string path;
    for (const std::string& f : folders_) path += (path.empty() ? "" : ":") + f;
    LilvNode* pathNode = lilv_new_string(world_, path.c_str());
    lilv_world_set_option(world_, LILV_OPTION_LV2_PATH, pathNode);
    lilv_node_free(pathNode);
    QuietStandardError quiet;
    // Bundles loaded one by one before are not read again.
    lilv_world_load_all(world_);
}

// Does nothing once everything is loaded. It also does nothing for a bundle loaded before, since
// inserting a duplicate into bundles_ fails.
void LV2World::loadBundle(const std::string& bundle) {
    if (loaded_ || !bundles_.insert(bundle).second) return;
    LilvNode* uri = lilv_new_file_uri(world_, nullptr, bundle.c_str());
    QuietStandardError quiet;
    lilv_world_load_bundle(world_, uri);
    lilv_node_free(uri);
}

// Runs once; a second call returns an empty list. Plug-ins that fail verification are collected
// and reported after the quiet block, so only the one-line reports reach standard error.
std::vector<LV2PluginInfo> LV2World::scan(const std::vector<std::string>& folders) {
    std::vector<LV2PluginInfo> found;
    if (scanned_) return found;
    scanned_ = true;
    loadEverything(folders);
    std::vector<const LilvPlugin*> broken;
    {
        QuietStandardError quiet;
        const LilvPlugins* plugins = lilv_world_get_all_plugins(world_);
        LILV_FOREACH(plugins, i, plugins) {
            const LilvPlugin* p = lilv_plugins_get(plugins, i);
            if (!lilv_plugin_verify(p)) {
                broken.push_back(p);
                continue;
            }
            found.push_back(describe(p));
        }
    }
    for (const LilvPlugin* p : broken) reportBroken(p);
    return found;
}

// While not everything is loaded, the manifest index, built on first need, names the bundles that
// declare the URI. They are loaded one by one, stopping at the first that yields the plug-in. If
// it is still missing, everything is loaded. A plug-in that fails verification is reported and
// gives nullopt.
std::optional<LV2PluginInfo> LV2World::find(const std::string& uri,
                                            const std::vector<std::string>& folders) {
    useFolders(folders);
    if (!loaded_ && plugin(uri) == nullptr) {
        if (!index_) index_ = std::make_unique<LV2ManifestIndex>(folders_);
        for (const std::string& bundle : index_->bundlesOf(uri)) {
            loadBundle(bundle);
            if (plugin(uri) != nullptr) break;
        }
    }
    if (plugin(uri) == nullptr) loadEverything(folders_);
    const LilvPlugin* p = plugin(uri);
    if (p == nullptr) return std::nullopt;
    bool verified = false;
    std::optional<LV2PluginInfo> info;
    {
        QuietStandardError quiet;
        verified = lilv_plugin_verify(p);
        if (verified) info = describe(p);
    }
    if (!verified) reportBroken(p);
    return info;
}

// Tries the cheapest source first: a plug-in already loaded, then the bundle the info recorded,
// then every folder. The last step happens only when folders are known.
const LilvPlugin* LV2World::pluginOf(const LV2PluginInfo& info) {
    if (const LilvPlugin* p = plugin(info.uri)) return p;
    if (!info.bundle.empty()) loadBundle(info.bundle);
    if (const LilvPlugin* p = plugin(info.uri)) return p;
    // Described from another bundle than the one this world would take: look in all of them.
    if (!folders_.empty()) loadEverything(folders_);
    return plugin(info.uri);
}

// Makes a temporary node for each lookup; the result is null when the world has no plug-in with
// that URI.
const LilvPlugin* LV2World::plugin(const std::string& uri) const {
    LilvNode* node = lilv_new_uri(world_, uri.c_str());
    const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
    lilv_node_free(node);
    return p;
}

// The label loses a trailing "Plugin" and any trailing spaces, so "Reverb Plugin" becomes
// "Reverb". A label that is exactly "Plugin" is not longer than the suffix and stays as it is. An
// empty label, or the generic plug-in class, gives "Other".
std::string LV2World::classNameOf(const LilvPlugin* plugin) {
    const LilvPluginClass* cls = lilv_plugin_get_class(plugin);
    std::string label = cls ? nodeString(lilv_plugin_class_get_label(cls)) : "";
    std::string uri = cls ? nodeString(lilv_plugin_class_get_uri(cls)) : "";
    // The classes' labels read "Reverb Plugin" and the like; the menu says "Reverb".
    constexpr std::string_view suffix = "Plugin";
    if (label.size() > suffix.size() && label.ends_with(suffix))
        label.erase(label.size() - suffix.size());
    while (!label.empty() && label.back() == ' ') label.pop_back();
    if (label.empty() || uri == LV2_CORE__Plugin) return "Other";
    return label;
}

// The name falls back to the URI. Only the first reason found, whether an unsupported feature or
// an unsupported port, is kept. A plug-in with a reason is still fully described.
LV2PluginInfo LV2World::describe(const LilvPlugin* plugin) {
    LV2PluginInfo info;
    info.uri = nodeString(lilv_plugin_get_uri(plugin));
    info.name = takeString(lilv_plugin_get_name(plugin));
    if (info.name.empty()) info.name = info.uri;
    info.vendor = takeString(lilv_plugin_get_author_name(plugin));
    info.className = classNameOf(plugin);
    info.bundle = bundleFolder(lilv_plugin_get_bundle_uri(plugin));
    LilvNodes* required = lilv_plugin_get_required_features(plugin);
    LILV_FOREACH(nodes, i, required) {
        std::string feature = nodeString(lilv_nodes_get(required, i));
        if (!isSupportedFeature(feature) && info.unavailableReason.empty())
            info.unavailableReason = "it requires the feature " + feature;
    }
    lilv_nodes_free(required);
    // Ports are described by index, so info.ports[k] is port k.
    const std::uint32_t count = lilv_plugin_get_num_ports(plugin);
    info.ports.resize(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        describePort(plugin, lilv_plugin_get_port_by_index(plugin, k), info.ports[k]);
        const LV2PortInfo& port = info.ports[k];
        // A port of an unknown kind makes the plug-in unavailable only when that port is not
        // marked connectionOptional.
        if (port.type == LV2PortInfo::Type::Other && !port.optional && info.unavailableReason.empty())
            info.unavailableReason = "its port " + port.symbol + " is of a kind not supported";
    }
    return info;
}

// The kinds are tested in the order audio, CV, control, atom, and the first match wins. A port of
// none of these kinds keeps whatever type info already held.
void LV2World::describePort(const LilvPlugin* plugin, const LilvPort* port, LV2PortInfo& info) {
    const Nodes& n = *nodes_;
    info.index = lilv_port_get_index(plugin, port);
    info.symbol = nodeString(lilv_port_get_symbol(plugin, port));
    info.name = takeString(lilv_port_get_name(plugin, port));
    if (info.name.empty()) info.name = info.symbol;
    info.input = lilv_port_is_a(plugin, port, n.input);
    info.optional = lilv_port_has_property(plugin, port, n.optional);
    if (lilv_port_is_a(plugin, port, n.audio))
        info.type = LV2PortInfo::Type::Audio;
    else if (lilv_port_is_a(plugin, port, n.cv))
        info.type = LV2PortInfo::Type::CV;
    else if (lilv_port_is_a(plugin, port, n.control))
        info.type = LV2PortInfo::Type::Control;
    else if (lilv_port_is_a(plugin, port, n.atom))
        info.type = LV2PortInfo::Type::Atom;
    // For atom ports, whether they take MIDI events and time positions. A resize-port minimum size
    // is used only when it is a positive integer; otherwise minimumBufferSize is left as it was.
    if (info.type == LV2PortInfo::Type::Atom) {
        info.midiEvents = lilv_port_supports_event(plugin, port, n.midiEvent);
        info.timePosition = lilv_port_supports_event(plugin, port, n.timePosition);
        LilvNodes* sizes = lilv_port_get_value(plugin, port, n.minimumSize);
        if (sizes && lilv_nodes_size(sizes) > 0) {
            const LilvNode* s = lilv_nodes_get_first(sizes);
            if (lilv_node_is_int(s) && lilv_node_as_int(s) > 0)
                info.minimumBufferSize = static_cast<std::uint32_t>(lilv_node_as_int(s));
        }
        lilv_nodes_free(sizes);
    }
    // Everything below applies to control ports only.
    if (info.type != LV2PortInfo::Type::Control) return;

    // A missing minimum becomes 0 and a missing maximum 1. For a rate-relative port both are
    // multiplied by the graph's rate: at 48000, a maximum of 0.5 becomes 24000.
    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range(plugin, port, &def, &min, &max);
    // A rate-relative range is given in multiples of the rate the plug-in runs at: the graph's.
    const bool rateRelative = lilv_port_has_property(plugin, port, n.sampleRate);
    const float scale = rateRelative ? static_cast<float>(SGSampleRate) : 1.0f;
    info.minimum = nodeFloat(min, 0.0f) * scale;
    info.maximum = nodeFloat(max, 1.0f) * scale;
    // Reversed bounds are swapped, so a minimum of 10 and a maximum of 2 give the range 2 to 10.
    if (info.maximum < info.minimum) std::swap(info.minimum, info.maximum);
    info.defaultValue = nodeFloat(def, info.minimum) * scale;
    // The default is clamped into the range, so a default of 12 in 0 to 10 becomes 10.
    if (info.defaultValue < info.minimum) info.defaultValue = info.minimum;
    if (info.defaultValue > info.maximum) info.defaultValue = info.maximum;
    lilv_node_free(def);
    lilv_node_free(min);
    lilv_node_free(max);

    // When several properties are present, toggled wins over enumeration, and enumeration over
    // integer.
    if (lilv_port_has_property(plugin, port, n.toggled))
        info.display = LV2PortInfo::Display::Toggle;
    else if (lilv_port_has_property(plugin, port, n.enumeration))
        info.display = LV2PortInfo::Display::Enumeration;
    else if (lilv_port_has_property(plugin, port, n.integer))
        info.display = LV2PortInfo::Display::Integer;
    // Scale points are sorted by ascending value; a point whose value is not a number counts as 0.
    if (LilvScalePoints* points = lilv_port_get_scale_points(plugin, port)) {
        LILV_FOREACH(scale_points, i, points) {
            const LilvScalePoint* sp = lilv_scale_points_get(points, i);
            info.scalePoints.emplace_back(nodeFloat(lilv_scale_point_get_value(sp), 0.0f),
                                          nodeString(lilv_scale_point_get_label(sp)));
        }
        lilv_scale_points_free(points);
        std::sort(info.scalePoints.begin(), info.scalePoints.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    // An enumeration without its list of values is shown as the whole numbers it takes.
    if (info.display == LV2PortInfo::Display::Enumeration && info.scalePoints.empty())
        info.display = LV2PortInfo::Display::Integer;

    // Only the first unit, and only when it is a URI. Its symbol comes from the unit's description
    // loaded in the world, or from the built-in table when that gives none.
    LilvNodes* units = lilv_port_get_value(plugin, port, n.unit);
    if (units && lilv_nodes_size(units) > 0) {
        const LilvNode* unit = lilv_nodes_get_first(units);
        if (lilv_node_is_uri(unit)) {
            LilvNodes* symbols = lilv_world_find_nodes(world_, unit, n.unitSymbol, nullptr);
            if (symbols && lilv_nodes_size(symbols) > 0)
                info.unitSymbol = nodeString(lilv_nodes_get_first(symbols));
            lilv_nodes_free(symbols);
            if (info.unitSymbol.empty()) info.unitSymbol = unitSymbolOf(nodeString(unit));
        }
    }
    lilv_nodes_free(units);
}
