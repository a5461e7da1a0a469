/*
 * Keeps the grab menu's delay, pointer and hiding choices in step with the stored settings.
 * LoadGrabSettings restores the menu items at the start; after that, each command changes its item
 * and saves it at once. The pointer and hiding choices are also copied into the shared
 * GrabChoices, whereas the delay stays in the menu and is read back through CheckedDelaySeconds.
 */
#include "shell/grab_settings.h"

#include <array>
#include <string>

#include "capture/grab_choices.h"
#include "capture/pointer_on_grab.h"
#include "runtime/settings.h"
#include "shell/main_window.h"

namespace tarnvel {
namespace {

constexpr char kSettingsApp[] = "Tarnvel";
constexpr char kGrabSection[] = "Grab";
constexpr char kDelayKey[] = "Delay";
constexpr char kPointerKey[] = "IncludePointer";
constexpr char kHideKey[] = "HideTarnvel";

struct DelayItem {
    runtime::MenuItem& item;
    int seconds;
};

// The one list of delays that loading, checking and reading share; a new delay needs its row here
// and a larger array size.
std::array<DelayItem, 6> DelayItems(MainWindow& window) {
    return {{{window.delayNoneItem, 0},
             {window.delay1Item, 1},
             {window.delay2Item, 2},
             {window.delay3Item, 3},
             {window.delay5Item, 5},
             {window.delay10Item, 10}}};
}

void CheckDelay(MainWindow& window, int seconds) {
    bool found = false;
    for (const DelayItem& delay : DelayItems(window)) found = found || delay.seconds == seconds;
    // A kept value that names no item (an edited file) counts as none.
    if (!found) seconds = 0;
    // Sets every item, not just the chosen one, so exactly one stays checked.
    for (const DelayItem& delay : DelayItems(window)) delay.item.SetChecked(delay.seconds == seconds);
}

void HandChoicesToGrabs(const MainWindow& window) {
    GrabChoices& choices = CurrentGrabChoices();
    // A disabled item can still be checked, so the user's choice survives on a desktop that
    // withholds the pointer, yet the grabs do not act on it.
    choices.includePointer = window.includePointerItem.Checked() && window.includePointerItem.Enabled();
    choices.hideOwnWindows = window.hideTarnvelItem.Checked();
}

std::string OnOff(bool on) { return on ? "1" : "0"; }

}  // namespace

void LoadGrabSettings(MainWindow& window) {
    const std::string delay = runtime::GetSetting(kSettingsApp, kGrabSection, kDelayKey, "0");
    int seconds = 0;
    for (const DelayItem& item : DelayItems(window)) {
        // Compared as text, so no parsing can fail: "5" matches, while "05" or "abc" leaves the
        // delay at 0.
        if (delay == std::to_string(item.seconds)) seconds = item.seconds;
    }
    CheckDelay(window, seconds);
    window.includePointerItem.SetChecked(runtime::GetSetting(kSettingsApp, kGrabSection, kPointerKey, "0") == "1");
    // Where the desktop draws the pointer itself, no program can have it.
    const bool pointerGiven = PointerCanBeDrawn();
    // Must come before HandChoicesToGrabs, which reads the enabled state.
    window.includePointerItem.SetEnabled(pointerGiven);
    window.includePointerItem.SetToolTipText(
        pointerGiven ? "" : "This desktop draws the pointer itself and does not give programs its picture.");
    window.hideTarnvelItem.SetChecked(runtime::GetSetting(kSettingsApp, kGrabSection, kHideKey, "0") == "1");
    HandChoicesToGrabs(window);
}

void ChooseDelay(MainWindow& window, int seconds) {
    CheckDelay(window, seconds);
    // Saves what was really checked, not the argument: 4 names no item, so "0" is stored.
    runtime::SaveSetting(kSettingsApp, kGrabSection, kDelayKey, std::to_string(CheckedDelaySeconds(window)));
}

void ToggleIncludePointer(MainWindow& window) {
    window.includePointerItem.SetChecked(!window.includePointerItem.Checked());
    runtime::SaveSetting(kSettingsApp, kGrabSection, kPointerKey, OnOff(window.includePointerItem.Checked()));
    HandChoicesToGrabs(window);
}

void ToggleHideTarnvel(MainWindow& window) {
    window.hideTarnvelItem.SetChecked(!window.hideTarnvelItem.Checked());
    runtime::SaveSetting(kSettingsApp, kGrabSection, kHideKey, OnOff(window.hideTarnvelItem.Checked()));
    HandChoicesToGrabs(window);
}

int CheckedDelaySeconds(MainWindow& window) {
    for (const DelayItem& delay : DelayItems(window)) {
        if (delay.item.Checked()) return delay.seconds;
    }
    return 0;
}

}  // namespace tarnvel
