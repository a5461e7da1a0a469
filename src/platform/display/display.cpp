/*
 * Offers window, screen and device-context calls as free functions that pass their work to one
 * display backend for the whole process. The first call that needs the backend chooses it from the
 * environment; the choice, or the error it ended in, then stays until SetDisplayBackend or
 * ResetDisplayBackend changes it. Without a backend the calls return a zero handle, false or a
 * similar empty answer, and BackendError tells why. Two installable callbacks sit beside it: one
 * is told of refused screen reads, the other paints when a backend asks for it.
 */
#include "display/display.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "display/portal_screen.h"
#include "numbers/busy_flag.h"
#include "display/test_desktop.h"
#include "x11/x11_backend.h"

namespace display {
namespace {

struct BackendState {
    std::unique_ptr<DisplayBackend> backend;
    // Kept apart from the pointer, so that a failed choice is remembered and not tried again at
    // each call.
    bool attempted = false;
    bool throughPortal = false;
    std::string error;
    // Device contexts handed out by GetDC / GetWindowDC, with the window each belongs to.
    std::map<uint32_t, uint32_t> windowOfDc;
    // The last refused read, until the one who asked takes it.
    bool refused = false;
    std::string refusal;
};

BackendState& State() {
    static BackendState state;
    return state;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// TARNVEL_TEST_DESKTOP=WIDTHxHEIGHT, or WIDTHxHEIGHTx8 for a 256-colour palette display.
std::unique_ptr<DisplayBackend> MakeTestDesktop(std::string& error) {
    // These defaults hold when the variable is unset, and the depth also when only two fields are
    // given: "800x600" fills width and height and leaves depth at 32.
    int width = 1024, height = 768, depth = 32;
    const std::string size = Environment("TARNVEL_TEST_DESKTOP");
    if (!size.empty()) {
        const int fields = std::sscanf(size.c_str(), "%dx%dx%d", &width, &height, &depth);
        if (fields < 2 || width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
            (depth != 8 && depth != 24 && depth != 32)) {
            error = "TARNVEL_TEST_DESKTOP=" + size + " is not WIDTHxHEIGHT or WIDTHxHEIGHTx8";
            return nullptr;
        }
    }
    // Depths 24 and 32 give the same 32-bit pixel format; only 8 selects the palette one.
    return std::make_unique<TestDesktop>(width, height,
                                         depth == 8 ? gdi::PixelFormat::Indexed8 : gdi::PixelFormat::Bgrx32);
}

std::unique_ptr<DisplayBackend> MakeX11(std::string& error, std::shared_ptr<ScreenSource> screen = nullptr) {
    x11::BackendOptions options;
    // Goes through RunPaintPump rather than taking the installed function itself, so a pump set or
    // replaced after the backend was made is still the one that runs.
    options.paintPump = [] { RunPaintPump(); };
    options.screenSource = std::move(screen);
    std::string failure;
    auto backend = x11::X11Backend::Create(options, failure);
    if (!backend) error = "no display: " + failure + " (run under an X server, e.g. xvfb-run)";
    return backend;
}

// A Wayland desktop: our windows on XWayland (a Wayland client cannot ask for
// a topmost see-through frame), the screen from the desktop portal.
std::unique_ptr<DisplayBackend> MakeXWayland(std::string& error) {
    if (Environment("DISPLAY").empty()) {
        error = "no display: this Wayland desktop runs no XWayland (DISPLAY is not set), which Tarnvel's windows need";
        return nullptr;
    }
    auto backend = MakeX11(error, MakePortalScreen());
    // Set only once the backend exists, so a failed start does not count as reading through the
    // portal.
    State().throughPortal = backend != nullptr;
    return backend;
}

// An explicit TARNVEL_DISPLAY wins, and an unknown value is an error rather than a reason to
// guess. Otherwise WAYLAND_DISPLAY is looked at before DISPLAY, because a Wayland desktop with
// XWayland sets both and would pass for a plain X server.
std::unique_ptr<DisplayBackend> MakeBackend(std::string& error) {
    const std::string choice = Environment("TARNVEL_DISPLAY");
    if (choice == "test") return MakeTestDesktop(error);
    if (choice == "x11") return MakeX11(error);
    if (choice == "portal") return MakeXWayland(error);
    if (!choice.empty()) {
        error = "TARNVEL_DISPLAY=" + choice + " is not one of x11, portal, test";
        return nullptr;
    }
    if (!Environment("WAYLAND_DISPLAY").empty()) return MakeXWayland(error);
    if (Environment("DISPLAY").empty()) {
        error = "no display: DISPLAY is not set (run under an X server, e.g. xvfb-run)";
        return nullptr;
    }
    return MakeX11(error);
}

std::function<void(const std::string&)>& ScreenRefusedTeller() {
    static std::function<void(const std::string&)> teller;
    return teller;
}

std::function<void()>& PaintPump() {
    static std::function<void()> pump;
    return pump;
}

// Makes a device context over the window's surface and notes which window it was taken for;
// ReleaseDC accepts only contexts noted here. A context that could not be made leaves no note.
gdi::HDC TakeDC(HWND window, bool clientArea) {
    DisplayBackend* backend = Backend();
    if (!backend) return gdi::HDC();
    auto surface = backend->Surface(window, clientArea);
    if (!surface) return gdi::HDC();
    const gdi::HDC dc = gdi::CreateDisplayDC(std::move(surface));
    if (dc) State().windowOfDc[dc.value] = window.value;
    return dc;
}

}  // namespace

DisplayBackend* Backend() {
    BackendState& state = State();
    if (!state.attempted) {
        // Raised before the backend is made, so a call to Backend() from inside that work gets
        // null instead of starting a second one.
        state.attempted = true;
        state.backend = MakeBackend(state.error);
    }
    return state.backend.get();
}

// Installs the given backend and hands the former one to the caller, who may put it back later.
// Passing null also counts as a choice: Backend() then stays null and does not turn to the
// environment.
std::unique_ptr<DisplayBackend> SetDisplayBackend(std::unique_ptr<DisplayBackend> backend) {
    BackendState& state = State();
    state.attempted = true;
    state.throughPortal = false;
    state.error = backend ? "" : "no display backend installed";
    std::swap(state.backend, backend);
    return backend;
}

// Destroys the backend and forgets the choice, so the next call to Backend() reads the environment
// afresh. A refusal not yet taken is dropped as well.
void ResetDisplayBackend() {
    BackendState& state = State();
    state.backend.reset();
    state.attempted = false;
    state.throughPortal = false;
    state.error.clear();
    state.refused = false;
    state.refusal.clear();
}

bool ReadsScreenThroughPortal() {
    // Called for its effect: the flag has no meaning until a backend has been chosen.
    Backend();
    return State().throughPortal;
}

std::string BackendError() {
    Backend();
    return State().error;
}

const char kScreenRefusedMessage[] = "This desktop does not let Tarnvel read the screen.";

// An empty function turns the telling off; refusals are still kept for TakeScreenRefusal.
void SetScreenRefusedTeller(std::function<void(const std::string& line)> teller) {
    ScreenRefusedTeller() = std::move(teller);
}

void ReportScreenRefused(const std::string& reason) {
    BackendState& state = State();
    // Stored before the teller runs, so the refusal can already be taken from within it, and is
    // kept when no teller is installed.
    state.refusal = reason;
    state.refused = true;
    if (!ScreenRefusedTeller()) return;
    std::string line = kScreenRefusedMessage;
    if (!reason.empty()) line += " " + reason;
    ScreenRefusedTeller()(line);
}

std::optional<std::string> TakeScreenRefusal() {
    BackendState& state = State();
    // The flag decides, not the text: a refusal reported without a reason comes back as an empty
    // string, not as nullopt. Taking it clears it, so a second call finds nothing.
    if (!state.refused) return std::nullopt;
    state.refused = false;
    return std::exchange(state.refusal, std::string());
}

void SetPaintPump(std::function<void()> pump) { PaintPump() = std::move(pump); }

void RunPaintPump() {
    // A paint that itself reads the screen must not start the pump again.
    static bool running = false;
    // Does nothing when no pump is installed, since calling an empty std::function would throw.
    if (running || !PaintPump()) return;
    const platform::BusyFlag held(running);  // lowered even when the paint throws
    PaintPump()();
}

HWND GetDesktopWindow() {
    DisplayBackend* backend = Backend();
    return backend ? backend->DesktopWindow() : HWND();
}

gdi::HDC GetDC(HWND window) { return TakeDC(window, true); }
gdi::HDC GetWindowDC(HWND window) { return TakeDC(window, false); }

// Returns 1 only when the context was handed out for this same window and could be deleted. A
// wrong window gives 0 and leaves the context usable and still noted.
int32_t ReleaseDC(HWND window, gdi::HDC dc) {
    auto& owners = State().windowOfDc;
    auto found = owners.find(dc.value);
    if (!dc || found == owners.end() || found->second != window.value) return 0;
    // The note goes before the context does, so a second release of the same handle finds nothing
    // and returns 0.
    owners.erase(found);
    return gdi::DeleteDC(dc) ? 1 : 0;
}

HWND GetForegroundWindow() {
    DisplayBackend* backend = Backend();
    return backend ? backend->ForegroundWindow() : HWND();
}

bool GetWindowRect(HWND window, RECT* rect) {
    DisplayBackend* backend = Backend();
    // The order matters: the pointer is tested before it is dereferenced for the backend. A zero
    // window is passed on here, while GetClientScreenRect refuses it.
    return backend && rect && backend->WindowRect(window, *rect);
}

bool GetClientScreenRect(HWND window, RECT* rect) {
    DisplayBackend* backend = Backend();
    return backend && rect && window && backend->ClientRect(window, *rect);
}

bool SetWindowPos(HWND window, HWND insertAfter, int32_t x, int32_t y, int32_t width, int32_t height,
                  uint32_t flags) {
    DisplayBackend* backend = Backend();
    return backend && backend->SetWindowPos(window, insertAfter, x, y, width, height, flags);
}

bool MoveClientArea(HWND window, int32_t x, int32_t y) {
    DisplayBackend* backend = Backend();
    return backend && window && backend->MoveClientArea(window, x, y);
}

int32_t GetWindowLongA(HWND window, int index) {
    DisplayBackend* backend = Backend();
    return backend ? backend->GetWindowLong(window, index) : 0;
}

int32_t SetWindowLongA(HWND window, int index, int32_t value) {
    DisplayBackend* backend = Backend();
    return backend ? backend->SetWindowLong(window, index, value) : 0;
}

bool SetLayeredWindowAttributes(HWND window, gdi::COLORREF key, uint8_t alpha, uint32_t flags) {
    DisplayBackend* backend = Backend();
    return backend && backend->SetLayeredWindowAttributes(window, key, alpha, flags);
}

bool SetWindowDisplayAffinity(HWND window, uint32_t affinity) {
    DisplayBackend* backend = Backend();
    return backend && window && backend->SetWindowDisplayAffinity(window, affinity);
}

bool GetCursorImage(CURSORIMAGE* image) {
    DisplayBackend* backend = Backend();
    return backend && image && backend->CursorImage(*image);
}

bool CanChooseScreenArea() {
    DisplayBackend* backend = Backend();
    return backend && backend->CanChooseArea();
}

bool CanGetCursorImage() {
    DisplayBackend* backend = Backend();
    return backend && backend->CanGiveCursorImage();
}

AreaChoice ChooseScreenArea(RECT* area) {
    DisplayBackend* backend = Backend();
    // A null area is answered like a missing backend, before the user is asked anything.
    if (!backend || !area) return AreaChoice::Unavailable;
    return backend->ChooseArea(*area);
}

bool CanFindWindows() {
    DisplayBackend* backend = Backend();
    return backend && backend->FindsWindows();
}

HWND GetActiveWindow(bool skipOwn) {
    DisplayBackend* backend = Backend();
    return backend ? backend->ActiveWindow(skipOwn) : HWND();
}

bool GetWindowGrabRect(HWND window, bool withFrame, RECT* rect) {
    DisplayBackend* backend = Backend();
    return backend && rect && window && backend->WindowGrabRect(window, withFrame, *rect);
}

WindowPick PickWindow(HWND& picked) {
    // Cleared first, so a handle left from an earlier pick does not survive when there is no
    // backend.
    picked = HWND();
    DisplayBackend* backend = Backend();
    return backend ? backend->PickWindow(picked) : WindowPick::Unsupported;
}

bool LogicalToPhysicalRect(RECT* rect) {
    DisplayBackend* backend = Backend();
    return backend && rect && backend->LogicalToPhysicalRect(*rect);
}

double DesktopDotsPerInch() {
    DisplayBackend* backend = Backend();
    // 0 stands for no backend, so callers must test the result before dividing by it.
    return backend ? backend->DesktopDotsPerInch() : 0;
}

bool ApplyColourKeyShape(HWND window, const gdi::PixelBuffer& renderedPixels) {
    DisplayBackend* backend = Backend();
    return backend && backend->ApplyColourKeyShape(window, renderedPixels);
}

}  // namespace display
