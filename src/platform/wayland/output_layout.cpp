/*
 * Asks the Wayland compositor for its screens over a short-lived connection. Binding the globals
 * fills a Registry with Output records, and the listeners then write each event into the record
 * whose address they were given. ReadOutputLayout drives this with two blocking round trips, since
 * nothing arrives unless the connection is dispatched. Afterwards it copies out the usable
 * records, and the destructors release the protocol objects before the connection closes.
 */
#include "wayland/output_layout.h"

#include <wayland-client.h>

#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <utility>

#include "xdg-output-client.h"

namespace wayland {
namespace {

// Owns its two protocol objects, so a copy would destroy them twice; records are built in place in
// the list and reached by reference.
struct Output {
    wl_output* output = nullptr;
    zxdg_output_v1* logical = nullptr;
    OutputPlace place;
    bool turned = false;  // a quarter turn: the mode's sides are swapped on the screen
    bool placed = false;
    ~Output() {
        // The xdg output was made from the wl_output, so it goes first.
        if (logical) zxdg_output_v1_destroy(logical);
        if (output) wl_output_destroy(output);
    }
};

struct Registry {
    std::list<Output> outputs;  // a list: the listeners hold each one's address
    zxdg_output_manager_v1* manager = nullptr;
    ~Registry() {
        // Cleared by hand because members are destroyed only after this body has run, which would
        // leave the xdg outputs outliving their manager.
        outputs.clear();
        if (manager) zxdg_output_manager_v1_destroy(manager);
    }
};

void OnGeometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                int32_t transform) {
    // The quarter turns, plain or flipped, are the odd transform values 1, 3, 5 and 7; 0, 2, 4 and
    // 6 keep width and height as they are.
    static_cast<Output*>(data)->turned = (transform & 1) != 0;
}

void OnMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    // An output may list several modes; only the one in use counts.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto* output = static_cast<Output*>(data);
    output->place.modeWidth = width;
    output->place.modeHeight = height;
}

// The empty handlers have to exist: libwayland aborts the program when an event arrives for a
// listener entry that is null.
void OnOutputDone(void*, wl_output*) {}
void OnScale(void*, wl_output*, int32_t) {}
void OnName(void*, wl_output*, const char*) {}
void OnDescription(void*, wl_output*, const char*) {}

const wl_output_listener kOutputListener{OnGeometry, OnMode, OnOutputDone, OnScale, OnName, OnDescription};

void OnLogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    auto* output = static_cast<Output*>(data);
    output->place.x = x;
    output->place.y = y;
    // A position of 0,0 is valid and also the default, so a flag tells whether one was received.
    output->placed = true;
}

void OnLogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    auto* output = static_cast<Output*>(data);
    output->place.width = width;
    output->place.height = height;
}

void OnLogicalDone(void*, zxdg_output_v1*) {}
void OnLogicalName(void*, zxdg_output_v1*, const char*) {}
void OnLogicalDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kLogicalListener{OnLogicalPosition, OnLogicalSize, OnLogicalDone, OnLogicalName,
                                               OnLogicalDescription};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* found = static_cast<Registry*>(data);
    // Bound at version 2 even when the compositor offers more, so no event arrives that the
    // listener tables have no entry for.
    if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
        Output& output = found->outputs.emplace_back();
        output.output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
        wl_output_add_listener(output.output, &kOutputListener, &output);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && version >= 2) {
        found->manager = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 2));
    }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

struct DisplayCloser {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
};
struct RegistryDestroyer {
    void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
};

}  // namespace

bool ReadOutputLayout(std::vector<OutputPlace>& outputs, std::string& failure) {
    // Every failure below leaves the caller's list empty, not holding an earlier layout.
    outputs.clear();
    // Only the desktop we run on: without its name the library would try any "wayland-0".
    if (!std::getenv("WAYLAND_DISPLAY")) {
        failure = "Tarnvel does not run on a Wayland desktop.";
        return false;
    }
    const std::unique_ptr<wl_display, DisplayCloser> display(wl_display_connect(nullptr));
    if (!display) {
        failure = "Tarnvel could not reach the Wayland desktop to learn where its screens are.";
        return false;
    }
    // Declared after the display, so its protocol objects are destroyed while the connection is
    // still open.
    Registry found;
    {
        const std::unique_ptr<wl_registry, RegistryDestroyer> registry(wl_display_get_registry(display.get()));
        wl_registry_add_listener(registry.get(), &kRegistryListener, &found);
        // The first round trip names the globals; the second brings their state.
        if (wl_display_roundtrip(display.get()) < 0) {
            failure = "The Wayland desktop did not answer when asked for its screens.";
            return false;
        }
        if (!found.manager) {
            failure = "The Wayland desktop does not say where its screens are (it offers no xdg-output).";
            return false;
        }
        // Done only now because the globals come in no fixed order: the manager may be announced
        // after some outputs.
        for (Output& output : found.outputs) {
            output.logical = zxdg_output_manager_v1_get_xdg_output(found.manager, output.output);
            zxdg_output_v1_add_listener(output.logical, &kLogicalListener, &output);
        }
        if (wl_display_roundtrip(display.get()) < 0) {
            failure = "The Wayland desktop did not answer when asked for its screens.";
            return false;
        }
    }
    for (Output& output : found.outputs) {
        // An output without a logical position or a positive size has no place in the layout and
        // is left out.
        if (!output.placed || output.place.width <= 0 || output.place.height <= 0) continue;
        // The mode is reported unturned: 1920x1080 on a screen turned a quarter becomes 1080x1920,
        // matching its logical sides. Swapped here, once both events are in, so their order does
        // not matter.
        if (output.turned) std::swap(output.place.modeWidth, output.place.modeHeight);
        outputs.push_back(output.place);
    }
    if (outputs.empty()) {
        failure = "The Wayland desktop names no screen.";
        return false;
    }
    return true;
}

}  // namespace wayland
