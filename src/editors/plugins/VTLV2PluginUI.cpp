// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/plugins/VTLV2PluginUI.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <suil/suil.h>

#include <cmath>
#include <limits>

#include "editors/plugins/VTX11Display.h"
#include "library/plugins/lv2/LV2SignalProcessor.h"
#include "library/plugins/lv2/LV2URIDMap.h"
#include "library/plugins/lv2/LV2World.h"
#include "signal/SGConstants.h"

// Last: Xlib defines names (Bool, None, Status) that other headers use.
#include <X11/Xlib.h>

namespace {

// The plug-in's first UI that is an X11 window of its own; none when it has none.
const LilvUI* x11UI(LilvUIs* uis) {
    // The class node is made only for this lookup and freed before returning; the break keeps the
    // first X11 UI in the collection's order.
    LilvWorld* world = LV2World::instance().world();
    LilvNode* x11 = lilv_new_uri(world, LV2_UI__X11UI);
    const LilvUI* found = nullptr;
    LILV_FOREACH(uis, i, uis) {
        const LilvUI* ui = lilv_uis_get(uis, i);
        if (lilv_ui_is_a(ui, x11)) {
            found = ui;
            break;
        }
    }
    lilv_node_free(x11);
    return found;
}

// A path of a file: URI as suil wants it; empty when the URI is no file's.
std::string pathOf(const LilvNode* uri) {
    // lilv_file_uri_parse gives an allocated string, or null when the URI is not a file URI; it is
    // copied before lilv_free releases it.
    char* path = lilv_file_uri_parse(lilv_node_as_uri(uri), nullptr);
    std::string result = path ? path : "";
    lilv_free(path);
    return result;
}

}  // namespace

// The features the UI is given; they must stay where they are while it lives.
struct VTLV2PluginUI::Features {
    LV2UI_Resize resize{};
    // The sample-rate option points at this field, so it must live in the struct and not on open's
    // stack.
    float sampleRate = static_cast<float>(SGSampleRate);
    // The first entry carries the sample rate; the second stays all zero and ends the list, as LV2
    // options arrays are ended.
    LV2_Options_Option options[2]{};
    LV2_Feature parent{LV2_UI__parent, nullptr};
    LV2_Feature resizeFeature{LV2_UI__resize, nullptr};
    LV2_Feature map{LV2_URID__map, nullptr};
    LV2_Feature unmap{LV2_URID__unmap, nullptr};
    LV2_Feature optionsFeature{LV2_OPTIONS__options, nullptr};
    // Asked for with no data: the UI gets the feature, and idle() later looks for the UI's own
    // idle interface.
    LV2_Feature idle{LV2_UI__idleInterface, nullptr};
    LV2_Feature instance{LV2_INSTANCE_ACCESS_URI, nullptr};
    // Seven features and the null that ends the list.
    const LV2_Feature* list[8]{};
};

bool VTLV2PluginUI::available(const LV2SignalProcessor& plugin) {
    LilvUIs* uis = lilv_plugin_get_uis(plugin.lilvPlugin());
    const bool found = uis && x11UI(uis) != nullptr;
    lilv_uis_free(uis);
    return found;
}

// Every port starts at NaN, which equals no value, so no port compares as already shown.
VTLV2PluginUI::VTLV2PluginUI(LV2SignalProcessor& plugin, Callbacks callbacks)
    : plugin_(plugin),
      callbacks_(std::move(callbacks)),
      shown_(plugin.info().ports.size(), std::numeric_limits<float>::quiet_NaN()),
      features_(std::make_unique<Features>()) {}

std::unique_ptr<VTLV2PluginUI> VTLV2PluginUI::open(LV2SignalProcessor& plugin,
                                                   std::uintptr_t parent, Callbacks callbacks,
                                                   std::string& error) {
    LilvUIs* uis = lilv_plugin_get_uis(plugin.lilvPlugin());
    const LilvUI* ui = uis ? x11UI(uis) : nullptr;
    if (ui == nullptr) {
        lilv_uis_free(uis);
        error = "The plug-in has no X11 user interface.";
        return nullptr;
    }
    // Plain new, because the constructor is private and std::make_unique cannot reach it.
    std::unique_ptr<VTLV2PluginUI> made(new VTLV2PluginUI(plugin, std::move(callbacks)));
    Features& f = *made->features_;
    LV2URIDMap& urids = LV2URIDMap::instance();
    // The handle is the object itself; resizeRequest casts it back.
    f.resize = {made.get(), &VTLV2PluginUI::resizeRequest};
    f.options[0] = {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_PARAMETERS__sampleRate), sizeof(float),
                    urids.map(LV2_ATOM__Float), &f.sampleRate};
    f.options[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
    // The LV2 parent feature carries the native window id as the pointer's value.
    f.parent.data = reinterpret_cast<void*>(parent);
    f.resizeFeature.data = &f.resize;
    f.map.data = urids.mapFeature();
    f.unmap.data = urids.unmapFeature();
    f.optionsFeature.data = f.options;
    f.instance.data = plugin.instanceHandle();
    // The local array is copied into the Features struct so the list stays at a fixed address
    // while the UI lives.
    const LV2_Feature* list[] = {&f.parent, &f.resizeFeature, &f.map,     &f.unmap,
                                 &f.optionsFeature, &f.idle,  &f.instance, nullptr};
    std::copy(std::begin(list), std::end(list), f.list);

    // writePort and portIndex get the controller given at suil_instance_new; there are no
    // subscribe or unsubscribe callbacks.
    made->host_ = suil_host_new(&VTLV2PluginUI::writePort, &VTLV2PluginUI::portIndex, nullptr,
                                nullptr);
    // X errors raised while the UI is made are found by comparing the count before and after, once
    // sync at 118 has made the server answer every pending request.
    const std::uint64_t errorsBefore = VTX11Display::errorCount();
    // Container and UI type are both X11UI, so suil embeds the window without a wrapper. The
    // pathOf temporaries live until the call ends, so their c_str pointers stay valid during it.
    made->instance_ = suil_instance_new(
        made->host_, made.get(), LV2_UI__X11UI, plugin.info().uri.c_str(),
        lilv_node_as_uri(lilv_ui_get_uri(ui)), LV2_UI__X11UI,
        pathOf(lilv_ui_get_bundle_uri(ui)).c_str(), pathOf(lilv_ui_get_binary_uri(ui)).c_str(),
        f.list);
    // Freed only now, because `ui` points into this collection.
    lilv_uis_free(uis);
    VTX11Display::sync();
    // Returning null destroys `made`, and its destructor frees whatever suil had made.
    if (made->instance_ == nullptr) {
        error = "The plug-in's user interface did not open.";
        return nullptr;
    }
    if (VTX11Display::errorCount() != errorsBefore) {
        error = "The plug-in's user interface failed with an X error (" +
                VTX11Display::lastError() + ").";
        return nullptr;
    }
    // For an X11 UI the widget is the window id.
    made->window_ = reinterpret_cast<std::uintptr_t>(suil_instance_get_widget(made->instance_));
    // Null when the UI offers no idle interface; idle() checks for it.
    made->idleInterface_ = suil_instance_extension_data(made->instance_, LV2_UI__idleInterface);
    // true sends every value, so the UI starts out showing the plug-in's current state.
    made->sendChangedValues(true);
    return made;
}

VTLV2PluginUI::~VTLV2PluginUI() {
    // The instance is freed before the host it was made with, and sync pushes the teardown to the
    // server.
    if (instance_) suil_instance_free(instance_);
    if (host_) suil_host_free(host_);
    VTX11Display::sync();
}

PluginEditor::Size VTLV2PluginUI::size() const {
    XWindowAttributes a{};
    Display* d = VTX11Display::display();
    // A zero size when there is no display, no window yet, or the server cannot describe the
    // window.
    if (!d || window_ == 0 || XGetWindowAttributes(d, window_, &a) == 0) return {};
    return {a.width, a.height};
}

void VTLV2PluginUI::idle() {
    if (idleInterface_) {
        auto* idle = static_cast<const LV2UI_Idle_Interface*>(idleInterface_);
        idle->idle(suil_instance_get_handle(instance_));
    }
    sendChangedValues(false);
}

void VTLV2PluginUI::sendChangedValues(bool all) {
    // Unless `all` is set, a value equal to the last one sent is skipped: shown 0.5 and value 0.5
    // sends nothing, while 0.7 is sent and stored. Protocol 0 is a plain float control.
    auto send = [&](std::uint32_t port, float value) {
        float& shown = shown_[port];
        if (!all && shown == value) return;
        shown = value;
        suil_instance_port_event(instance_, port, sizeof(float), 0, &value);
    };
    // Parameters are doubles; the UI gets them narrowed to float.
    for (int k = 0; k < plugin_.parameterCount(); ++k)
        send(plugin_.parameterPort(k).index, static_cast<float>(plugin_.parameter(k).value()));
    // controlOutputs holds port indices, and their values are read by position.
    for (std::size_t k = 0; k < plugin_.controlOutputs().size(); ++k)
        send(plugin_.controlOutputs()[k], plugin_.controlOutputValue(static_cast<int>(k)));
}

void VTLV2PluginUI::writePort(void* controller, std::uint32_t port, std::uint32_t size,
                              std::uint32_t protocol, const void* buffer) {
    auto* self = static_cast<VTLV2PluginUI*>(controller);
    // Only plain control values; atom messages from UIs are not taken.
    if (protocol != 0 || size != sizeof(float) || port >= self->shown_.size()) return;
    const float value = *static_cast<const float*>(buffer);
    // The UI has the value already: it is not sent back.
    self->shown_[port] = value;
    // A negative result means the port has no parameter: its value is stored in shown_ but not
    // passed on.
    const int parameter = self->plugin_.parameterOfPort(port);
    if (parameter >= 0 && self->callbacks_.write) self->callbacks_.write(parameter, value);
}

std::uint32_t VTLV2PluginUI::portIndex(void* controller, const char* symbol) {
    auto* self = static_cast<VTLV2PluginUI*>(controller);
    // A linear search by symbol; a symbol no port has gives LV2UI_INVALID_PORT_INDEX.
    for (const LV2PortInfo& port : self->plugin_.info().ports)
        if (port.symbol == symbol) return port.index;
    return LV2UI_INVALID_PORT_INDEX;
}

int VTLV2PluginUI::resizeRequest(void* handle, int width, int height) {
    auto* self = static_cast<VTLV2PluginUI*>(handle);
    // A non-positive size is refused with a nonzero result; 0 tells the UI the request was taken.
    if (width <= 0 || height <= 0) return 1;
    if (self->callbacks_.resize) self->callbacks_.resize({width, height});
    return 0;
}
