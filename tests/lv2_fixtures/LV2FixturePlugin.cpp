// SPDX-License-Identifier: GPL-3.0-or-later
// A small LV2 plug-in for the host's tests, with what the Debian plug-ins the tests use lack:
// state and the worker. Its output is a constant level; setting the "Load" control asks the
// worker (off the audio thread) to compute a new level, twice the control's value. The level
// is its saved state. A second plug-in of the library refuses to be instantiated. The library
// also serves a dynamic manifest: a bundle whose manifest names the library as such declares a
// third plug-in that no manifest.ttl mentions (never instantiated). A MIDI echo sends every
// MIDI event it gets back through its MIDI output at the same frame, and its audio output
// counts the events at each frame (a switch makes it end its output with a torn event).
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/dynmanifest/dynmanifest.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <thread>

#include "LV2FixtureSaveGate.h"

namespace {

LV2FixtureSaveGate saveGate;

constexpr const char* kStatefulUri = "urn:vantrel:test:stateful";
constexpr const char* kFailingUri = "urn:vantrel:test:failing";
constexpr const char* kLevelKey = "urn:vantrel:test#level";

struct Stateful {
    const float* load = nullptr;
    const float* in = nullptr;
    float* out = nullptr;
    float* levelOut = nullptr;
    const LV2_Atom_Sequence* control = nullptr;
    float* tempoOut = nullptr;
    float* barOut = nullptr;
    float tempo = 0.0f;
    float bar = -1.0f;
    LV2_URID position = 0, beatsPerMinute = 0, barKey = 0, longType = 0;
    float lastLoad = 0.0f;
    float level = 0.0f;
    LV2_URID levelKey = 0, floatType = 0;
    LV2_Worker_Schedule* schedule = nullptr;
};

const void* feature(const LV2_Feature* const* features, const char* uri) {
    for (int i = 0; features && features[i]; ++i)
        if (std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
    return nullptr;
}

LV2_Handle instantiate(const LV2_Descriptor*, double, const char*,
                       const LV2_Feature* const* features) {
    auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
    auto* schedule = static_cast<LV2_Worker_Schedule*>(
        const_cast<void*>(feature(features, LV2_WORKER__schedule)));
    if (map == nullptr || schedule == nullptr) return nullptr;
    auto* self = new (std::nothrow) Stateful;
    if (self == nullptr) return nullptr;
    self->levelKey = map->map(map->handle, kLevelKey);
    self->floatType = map->map(map->handle, LV2_ATOM__Float);
    self->schedule = schedule;
    self->position = map->map(map->handle, LV2_TIME__Position);
    self->beatsPerMinute = map->map(map->handle, LV2_TIME__beatsPerMinute);
    self->barKey = map->map(map->handle, LV2_TIME__bar);
    self->longType = map->map(map->handle, LV2_ATOM__Long);
    return self;
}

LV2_Handle refuse(const LV2_Descriptor*, double, const char*, const LV2_Feature* const*) {
    return nullptr;
}

void connect(LV2_Handle h, std::uint32_t port, void* data) {
    auto* self = static_cast<Stateful*>(h);
    switch (port) {
        case 0: self->load = static_cast<const float*>(data); break;
        case 1: self->in = static_cast<const float*>(data); break;
        case 2: self->out = static_cast<float*>(data); break;
        case 3: self->levelOut = static_cast<float*>(data); break;
        case 4: self->control = static_cast<const LV2_Atom_Sequence*>(data); break;
        case 5: self->tempoOut = static_cast<float*>(data); break;
        case 6: self->barOut = static_cast<float*>(data); break;
    }
}

void run(LV2_Handle h, std::uint32_t frames) {
    auto* self = static_cast<Stateful*>(h);
    if (self->load && *self->load != self->lastLoad) {
        self->lastLoad = *self->load;
        float request = *self->load;
        self->schedule->schedule_work(self->schedule->handle, sizeof request, &request);
    }
    // The transport's tempo and bar, from the time:Position objects of the control input.
    if (self->control) {
        LV2_ATOM_SEQUENCE_FOREACH(self->control, ev) {
            const auto* obj = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
            if (obj->body.otype != self->position) continue;
            const LV2_Atom* bpm = nullptr;
            const LV2_Atom* bar = nullptr;
            lv2_atom_object_get(obj, self->beatsPerMinute, &bpm, self->barKey, &bar, 0);
            if (bpm && bpm->type == self->floatType)
                self->tempo = reinterpret_cast<const LV2_Atom_Float*>(bpm)->body;
            if (bar && bar->type == self->longType)
                self->bar = static_cast<float>(reinterpret_cast<const LV2_Atom_Long*>(bar)->body);
        }
    }
    if (self->tempoOut) *self->tempoOut = self->tempo;
    if (self->barOut) *self->barOut = self->bar;
    for (std::uint32_t i = 0; i < frames; ++i) self->out[i] = self->level + self->in[i] * 0.0f;
    if (self->levelOut) *self->levelOut = self->level;
}

void cleanup(LV2_Handle h) { delete static_cast<Stateful*>(h); }

LV2_Worker_Status work(LV2_Handle, LV2_Worker_Respond_Function respond,
                       LV2_Worker_Respond_Handle handle, std::uint32_t size, const void* data) {
    if (size != sizeof(float)) return LV2_WORKER_ERR_UNKNOWN;
    float answer = *static_cast<const float*>(data) * 2.0f;
    return respond(handle, sizeof answer, &answer);
}

LV2_Worker_Status workResponse(LV2_Handle h, std::uint32_t size, const void* data) {
    if (size != sizeof(float)) return LV2_WORKER_ERR_UNKNOWN;
    static_cast<Stateful*>(h)->level = *static_cast<const float*>(data);
    return LV2_WORKER_SUCCESS;
}

LV2_State_Status save(LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle,
                      std::uint32_t, const LV2_Feature* const*) {
    auto* self = static_cast<Stateful*>(h);
    // A slow save, as a plug-in with much state has: held for as long as the test says.
    saveGate.saving.store(true);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (saveGate.held.load() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    saveGate.saving.store(false);
    return store(handle, self->levelKey, &self->level, sizeof self->level, self->floatType,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

// Only a float level is taken; anything else is refused and changes nothing.
LV2_State_Status restore(LV2_Handle h, LV2_State_Retrieve_Function retrieve,
                         LV2_State_Handle handle, std::uint32_t, const LV2_Feature* const*) {
    auto* self = static_cast<Stateful*>(h);
    std::size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    const void* value = retrieve(handle, self->levelKey, &size, &type, &flags);
    if (value == nullptr) return LV2_STATE_ERR_NO_PROPERTY;
    if (type != self->floatType || size != sizeof(float)) return LV2_STATE_ERR_BAD_TYPE;
    self->level = *static_cast<const float*>(value);
    return LV2_STATE_SUCCESS;
}

const void* extensionData(const char* uri) {
    static const LV2_Worker_Interface worker = {&work, &workResponse, nullptr};
    static const LV2_State_Interface state = {&save, &restore};
    if (std::strcmp(uri, LV2_WORKER__interface) == 0) return &worker;
    if (std::strcmp(uri, LV2_STATE__interface) == 0) return &state;
    return nullptr;
}

constexpr const char* kMidiEchoUri = "urn:vantrel:test:midi-echo";

// While set, the echo ends its output with a torn event: a frame time without the event, as a
// plug-in that ran out of room may leave it.
std::atomic<bool> echoTears{false};

struct MidiEcho {
    const LV2_Atom_Sequence* in = nullptr;
    LV2_Atom_Sequence* out = nullptr;
    float* audio = nullptr;
    LV2_URID midiEvent = 0;
    LV2_Atom_Forge forge;
};

LV2_Handle instantiateEcho(const LV2_Descriptor*, double, const char*,
                           const LV2_Feature* const* features) {
    auto* map = static_cast<LV2_URID_Map*>(const_cast<void*>(feature(features, LV2_URID__map)));
    if (map == nullptr) return nullptr;
    auto* self = new (std::nothrow) MidiEcho;
    if (self == nullptr) return nullptr;
    self->midiEvent = map->map(map->handle, LV2_MIDI__MidiEvent);
    lv2_atom_forge_init(&self->forge, map);
    return self;
}

void connectEcho(LV2_Handle h, std::uint32_t port, void* data) {
    auto* self = static_cast<MidiEcho*>(h);
    if (port == 0) self->in = static_cast<const LV2_Atom_Sequence*>(data);
    if (port == 1) self->out = static_cast<LV2_Atom_Sequence*>(data);
    if (port == 2) self->audio = static_cast<float*>(data);
}

void runEcho(LV2_Handle h, std::uint32_t frames) {
    auto* self = static_cast<MidiEcho*>(h);
    for (std::uint32_t i = 0; i < frames; ++i) self->audio[i] = 0.0f;
    // The host says the room it gives in the output's size.
    const std::uint32_t room = self->out->atom.size;
    lv2_atom_forge_set_buffer(&self->forge, reinterpret_cast<std::uint8_t*>(self->out),
                              sizeof(LV2_Atom) + room);
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head(&self->forge, &sequence, 0);
    LV2_ATOM_SEQUENCE_FOREACH(self->in, event) {
        if (event->body.type != self->midiEvent) continue;
        const auto frame = event->time.frames;
        if (frame >= 0 && frame < std::int64_t(frames)) self->audio[frame] += 1.0f;
        // Only whole events go out: what does not fit is dropped.
        const std::uint32_t needed = sizeof(LV2_Atom_Event) + lv2_atom_pad_size(event->body.size);
        if (self->forge.offset + needed > self->forge.size) continue;
        lv2_atom_forge_frame_time(&self->forge, frame);
        lv2_atom_forge_atom(&self->forge, event->body.size, self->midiEvent);
        lv2_atom_forge_write(&self->forge, LV2_ATOM_BODY_CONST(&event->body), event->body.size);
    }
    if (echoTears.load()) lv2_atom_forge_frame_time(&self->forge, 0);
    lv2_atom_forge_pop(&self->forge, &sequence);
}

void cleanupEcho(LV2_Handle h) { delete static_cast<MidiEcho*>(h); }

const LV2_Descriptor kDescriptors[] = {
    {kStatefulUri, &instantiate, &connect, nullptr, &run, nullptr, &cleanup, &extensionData},
    {kFailingUri, &refuse, &connect, nullptr, &run, nullptr, &cleanup, nullptr},
    {kMidiEchoUri, &instantiateEcho, &connectEcho, nullptr, &runEcho, nullptr, &cleanupEcho,
     nullptr},
};

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index) {
    return index < std::size(kDescriptors) ? &kDescriptors[index] : nullptr;
}

// The tests reach the gate by this name (dlsym) in the library the host loaded.
extern "C" LV2_SYMBOL_EXPORT LV2FixtureSaveGate* vantrel_test_save_gate() { return &saveGate; }

// The tests reach the echo's tearing switch by this name too.
extern "C" LV2_SYMBOL_EXPORT std::atomic<bool>* vantrel_test_echo_tears() { return &echoTears; }

// The dynamic manifest's plug-in: one control input, described only when lilv asks.
extern "C" LV2_SYMBOL_EXPORT int lv2_dyn_manifest_open(LV2_Dyn_Manifest_Handle* handle,
                                                       const LV2_Feature* const*) {
    *handle = nullptr;
    return 0;
}

extern "C" LV2_SYMBOL_EXPORT int lv2_dyn_manifest_get_subjects(LV2_Dyn_Manifest_Handle,
                                                               FILE* file) {
    std::fputs("<urn:vantrel:test:dynamic> a <" LV2_CORE__Plugin "> .\n", file);
    return 0;
}

extern "C" LV2_SYMBOL_EXPORT int lv2_dyn_manifest_get_data(LV2_Dyn_Manifest_Handle, FILE* file,
                                                           const char* uri) {
    if (std::strcmp(uri, "urn:vantrel:test:dynamic") != 0) return 1;
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&lv2_dyn_manifest_get_data), &self);
    std::fprintf(file,
                 "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                 "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                 "<urn:vantrel:test:dynamic> a lv2:Plugin ; lv2:binary <file://%s> ;\n"
                 "  doap:name \"Vantrel Test: Dynamic\" ;\n"
                 "  lv2:port [ a lv2:InputPort, lv2:ControlPort ; lv2:index 0 ;\n"
                 "    lv2:symbol \"level\" ; lv2:name \"Level\" ;\n"
                 "    lv2:default 0.5 ; lv2:minimum 0.0 ; lv2:maximum 1.0 ] .\n",
                 self.dli_fname ? self.dli_fname : "");
    return 0;
}

extern "C" LV2_SYMBOL_EXPORT void lv2_dyn_manifest_close(LV2_Dyn_Manifest_Handle) {}
