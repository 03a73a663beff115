// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/lv2/LV2ManifestIndex.h"

#include <serd/serd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <lv2/core/lv2.h>

namespace {

// The predicate each statement's expanded predicate is compared with.
constexpr const char* kRdfType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";

// What the reader's callbacks need: the prefixes and base seen so far, and where to put the
// plug-ins found.
struct Reading {
    // The manifest's current prefixes and base, so that CURIEs and relative URIs of later
    // statements expand.
    SerdEnv* env;
    // Plug-in URIs in the order the manifest states them.
    std::vector<std::string> plugins;
};

// A URI or CURIE node's full URI, its prefix or relative part resolved through env. Literals,
// blank nodes and nodes that cannot be expanded give an empty string, which matches none of the
// URIs it is compared with.
std::string expanded(const SerdEnv* env, const SerdNode* node) {
    if (node->type != SERD_URI && node->type != SERD_CURIE) return {};
    SerdNode full = serd_env_expand_node(env, node);
    std::string text = full.buf ? reinterpret_cast<const char*>(full.buf) : "";
    serd_node_free(&full);
    return text;
}

SerdStatus onBase(void* handle, const SerdNode* uri) {
    return serd_env_set_base_uri(static_cast<Reading*>(handle)->env, uri);
}

SerdStatus onPrefix(void* handle, const SerdNode* name, const SerdNode* uri) {
    return serd_env_set_prefix(static_cast<Reading*>(handle)->env, name, uri);
}

SerdStatus onStatement(void* handle, SerdStatementFlags, const SerdNode*, const SerdNode* subject,
                       const SerdNode* predicate, const SerdNode* object, const SerdNode*,
                       const SerdNode*) {
    auto* reading = static_cast<Reading*>(handle);
    // A blank-node subject has no URI to find a plug-in by, so it is skipped.
    if (subject->type != SERD_URI && subject->type != SERD_CURIE) return SERD_SUCCESS;
    if (expanded(reading->env, predicate) != kRdfType) return SERD_SUCCESS;
    if (expanded(reading->env, object) != LV2_CORE__Plugin) return SERD_SUCCESS;
    reading->plugins.push_back(expanded(reading->env, subject));
    return SERD_SUCCESS;
}

// A damaged manifest is lilv's to report when the bundle is loaded; here it only ends early.
SerdStatus ignoreError(void*, const SerdError*) { return SERD_SUCCESS; }

}  // namespace

LV2ManifestIndex::LV2ManifestIndex(const std::vector<std::string>& folders) {
    namespace fs = std::filesystem;
    // Folders are read in the order given, and bundles within one folder by name. The multimap
    // keeps equal keys in insertion order, which is the order bundlesOf gives.
    for (const std::string& folder : folders) {
        std::error_code error;
        std::vector<std::string> bundles;
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error))
            if (it->is_directory(error)) bundles.push_back(it->path().string() + "/");
        // Of two bundles declaring one plug-in in one folder, the first by name is taken,
        // whatever order the file system lists them in.
        std::sort(bundles.begin(), bundles.end());
        for (const std::string& bundle : bundles) readBundle(bundle);
    }
}

void LV2ManifestIndex::readBundle(const std::string& bundle) {
    // Bundle names end in '/', so appending the file name makes its path.
    const std::string manifest = bundle + "manifest.ttl";
    std::error_code error;
    if (!std::filesystem::is_regular_file(manifest, error)) return;
    // Counts bundles that have a manifest, whether or not it parses.
    ++bundleCount_;
    // The bundle's file URI is the base, so a manifest's relative URIs name files inside its
    // bundle.
    SerdNode base = serd_node_new_file_uri(reinterpret_cast<const uint8_t*>(bundle.c_str()),
                                           nullptr, nullptr, true);
    Reading reading{serd_env_new(&base), {}};
    SerdReader* reader = serd_reader_new(SERD_TURTLE, &reading, nullptr, onBase, onPrefix,
                                         onStatement, nullptr);
    serd_reader_set_error_sink(reader, ignoreError, nullptr);
    // The result is not checked: statements read before a fault stay in reading.plugins.
    serd_reader_read_file(reader, reinterpret_cast<const uint8_t*>(manifest.c_str()));
    serd_reader_free(reader);
    serd_env_free(reading.env);
    serd_node_free(&base);
    // Taken only once the reader is freed; the plug-in strings are moved into the index.
    for (std::string& plugin : reading.plugins) bundlesByPlugin_.emplace(std::move(plugin), bundle);
}

std::vector<std::string> LV2ManifestIndex::bundlesOf(std::string_view pluginUri) const {
    std::vector<std::string> found;
    // The std::less<> comparator looks the string_view up without building a std::string.
    auto [first, last] = bundlesByPlugin_.equal_range(pluginUri);
    // A bundle that declares one plug-in twice is listed once, at its first place.
    for (auto it = first; it != last; ++it)
        if (std::find(found.begin(), found.end(), it->second) == found.end())
            found.push_back(it->second);
    return found;
}
