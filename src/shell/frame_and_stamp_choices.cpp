/*
 * Links two checkable menu items to the choices the grabs follow. The items hold the state: a
 * change goes to the item first, then Apply copies both items into the shared GrabChoices.
 * Settings are neither read nor written until KeepBetweenRuns is called.
 */
#include "shell/frame_and_stamp_choices.h"

#include <string>

#include "capture/grab_choices.h"
#include "runtime/settings.h"

namespace tarnvel {
namespace {

constexpr char kSettingsApp[] = "Tarnvel";
constexpr char kGrabSection[] = "Grab";
constexpr char kWindowFramesKey[] = "Window frames";
constexpr char kStampKey[] = "Stamp grabs";

// Anything but a plain "0" keeps the default, on: a damaged file never takes the stamp away unasked.
bool KeptChoice(const char* key) { return runtime::GetSetting(kSettingsApp, kGrabSection, key, "1") != "0"; }

void KeepChoice(const char* key, bool on) { runtime::SaveSetting(kSettingsApp, kGrabSection, key, on ? "1" : "0"); }

}  // namespace

FrameAndStampChoices::FrameAndStampChoices(runtime::MenuItem& windowFramesItem, runtime::MenuItem& stampGrabsItem)
    : windowFramesItem_(windowFramesItem), stampGrabsItem_(stampGrabsItem) {
    windowFramesItem_.SetChecked(true);
    stampGrabsItem_.SetChecked(true);
    Apply();
}

void FrameAndStampChoices::KeepBetweenRuns() {
    kept_ = true;
    // Loading saves nothing: a missing key reads as "1" and stays unwritten until its item is
    // toggled.
    windowFramesItem_.SetChecked(KeptChoice(kWindowFramesKey));
    stampGrabsItem_.SetChecked(KeptChoice(kStampKey));
    Apply();
}

void FrameAndStampChoices::ToggleWindowFrames() {
    windowFramesItem_.SetChecked(!windowFramesItem_.Checked());
    if (kept_) KeepChoice(kWindowFramesKey, windowFramesItem_.Checked());
    Apply();
}

void FrameAndStampChoices::ToggleStamp() {
    stampGrabsItem_.SetChecked(!stampGrabsItem_.Checked());
    if (kept_) KeepChoice(kStampKey, stampGrabsItem_.Checked());
    Apply();
}

// Writes only these two fields, because the pointer and hiding choices in the same object are set
// by the grab settings code.
void FrameAndStampChoices::Apply() {
    GrabChoices& choices = CurrentGrabChoices();
    choices.windowFrames = windowFramesItem_.Checked();
    choices.stamp = stampGrabsItem_.Checked();
}

}  // namespace tarnvel
