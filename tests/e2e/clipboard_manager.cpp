// A small clipboard manager for the tests, as the desktop's managers work:
// it owns CLIPBOARD_MANAGER, and when a program that owns CLIPBOARD asks it to
// SAVE_TARGETS (on the way out), it fetches every target the program offers
// (INCR transfers included), takes CLIPBOARD itself and serves the copies.
//
//   clipboard_manager STATUS_FILE
//       writes "ready" to the file once it owns CLIPBOARD_MANAGER, and
//       "saved N" after each hand-over; runs until stopped

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The limit for one quiet stretch, not for a whole transfer: every poll starts it anew, so a long
// INCR transfer may take longer in total.
constexpr int kWaitMs = 10000;
constexpr xcb_atom_t kNoAtom = XCB_ATOM_NONE;

xcb_connection_t* connection = nullptr;
xcb_window_t window = 0;

// xcb hands out replies allocated with malloc, so they are released with free and not delete.
template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t Atom(const char* name) {
    Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr), std::free);
    return reply ? reply->atom : kNoAtom;
}

struct Atoms {
    // main fills these by position, so the order here and the order there have to match.
    xcb_atom_t clipboard, manager, saveTargets, targets, multiple, timestamp, incr, transfer, atomType;
} atoms;

struct Saved {
    xcb_atom_t type;
    // Bits per unit, 8, 16 or 32; Serve needs it to turn a byte count into a unit count.
    uint8_t format;
    std::vector<uint8_t> bytes;
};
// The copies by target. They are emptied when a new hand-over starts and when another program
// takes CLIPBOARD.
std::map<xcb_atom_t, Saved> saved;
std::string statusFile;

// The whole file anew, so a reader never sees half a line.
void WriteStatus(const std::string& text) {
    // The part file lies beside the real one, so the rename stays within one file system and
    // replaces the old file in a single step.
    const std::string part = statusFile + ".part";
    if (FILE* file = std::fopen(part.c_str(), "w")) {
        std::fputs(text.c_str(), file);
        std::fclose(file);
        std::rename(part.c_str(), statusFile.c_str());
    }
}

// The next event of the wanted kind for our window; others that come first
// are answered later or not at all (none matter while we fetch).
xcb_generic_event_t* WaitFor(uint8_t kind, xcb_atom_t property) {
    for (;;) {
        // The queue is emptied before poll is called, because xcb may already have read events
        // from the socket, and poll would then wait for bytes that are no longer there. A null
        // result means a timeout or a lost connection; otherwise the caller frees the event.
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
            if (xcb_connection_has_error(connection)) return nullptr;
            pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
            if (poll(&descriptor, 1, kWaitMs) <= 0) return nullptr;
            continue;
        }
        // The top bit marks events sent by another client, as the answers of selection owners are,
        // so it is masked off before comparing.
        const uint8_t type = event->response_type & 0x7F;
        if (type == kind && kind == XCB_SELECTION_NOTIFY) return event;
        if (type == kind && kind == XCB_PROPERTY_NOTIFY) {
            auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            // Our own deleting reads raise property events too, with the state for a deletion;
            // only a new value means there is something to read.
            if (notify->atom == property && notify->state == XCB_PROPERTY_NEW_VALUE) return event;
        }
        std::free(event);
    }
}

// The property's whole value, deleted as it is read; INCR transfers gathered.
bool TakeProperty(Saved& out) {
    // The length is counted in units of four bytes, so UINT32_MAX / 4 asks for the whole value
    // without the byte count passing 32 bits.
    Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 1, window, atoms.transfer, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                UINT32_MAX / 4),
                               nullptr),
        std::free);
    if (!reply || reply->type == XCB_ATOM_NONE) return false;
    if (reply->type != atoms.incr) {
        const auto* value = static_cast<const uint8_t*>(xcb_get_property_value(reply.get()));
        out.type = reply->type;
        out.format = reply->format;
        out.bytes.assign(value, value + xcb_get_property_value_length(reply.get()));
        return true;
    }
    // Deleting the INCR property (done by the read above) asks for the first chunk.
    xcb_flush(connection);
    out.bytes.clear();
    // Each round waits for a chunk, then reads and deletes it, and the deletion asks the owner for
    // the next one. A chunk of length zero ends the transfer.
    for (;;) {
        xcb_generic_event_t* event = WaitFor(XCB_PROPERTY_NOTIFY, atoms.transfer);
        if (!event) return false;
        std::free(event);
        Owned<xcb_get_property_reply_t> chunk(
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 1, window, atoms.transfer, XCB_GET_PROPERTY_TYPE_ANY,
                                                    0, UINT32_MAX / 4),
                                   nullptr),
            std::free);
        xcb_flush(connection);
        if (!chunk) return false;
        const int length = xcb_get_property_value_length(chunk.get());
        if (length == 0) return true;
        const auto* value = static_cast<const uint8_t*>(xcb_get_property_value(chunk.get()));
        out.type = chunk->type;
        out.format = chunk->format;
        out.bytes.insert(out.bytes.end(), value, value + length);
    }
}

// Asks the owner of CLIPBOARD for one target. Every fetch uses the same transfer property, so they
// have to run one after another.
bool Fetch(xcb_atom_t target, Saved& out) {
    xcb_convert_selection(connection, window, atoms.clipboard, target, atoms.transfer, XCB_CURRENT_TIME);
    xcb_flush(connection);
    // An owner writes the property before it sends this event, so the property event of that write
    // is dropped during this wait and can't pass for the first INCR chunk.
    xcb_generic_event_t* event = WaitFor(XCB_SELECTION_NOTIFY, 0);
    if (!event) return false;
    const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
    const bool given = notify->property != XCB_ATOM_NONE;
    std::free(event);
    return given && TakeProperty(out);
}

void Notify(const xcb_selection_request_event_t& request, xcb_atom_t property) {
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    // With an empty event mask the server delivers the event to the client that created the
    // requestor's window.
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(connection);
}

void SaveTargets(const xcb_selection_request_event_t& request) {
    saved.clear();
    Saved list;
    // The list of targets consists of atoms, which are sent as 32-bit units; any other format
    // can't be read as such a list and ends the hand-over.
    bool done = Fetch(atoms.targets, list) && list.format == 32;
    if (done) {
        std::vector<xcb_atom_t> offered(list.bytes.size() / 4);
        std::memcpy(offered.data(), list.bytes.data(), offered.size() * 4);
        for (const xcb_atom_t target : offered) {
            // These describe or steer the selection itself and hold no content to keep.
            if (target == atoms.targets || target == atoms.multiple || target == atoms.timestamp ||
                target == atoms.saveTargets)
                continue;
            Saved copy;
            // A target that can't be fetched is left out, and the others are still saved.
            if (Fetch(target, copy)) saved[target] = std::move(copy);
        }
        // Taken only after the last fetch: Fetch asks whoever owns CLIPBOARD, so from here on the
        // requests would come back to this program.
        xcb_set_selection_owner(connection, window, atoms.clipboard, XCB_CURRENT_TIME);
    }
    Notify(request, done ? request.property : kNoAtom);
    WriteStatus("ready\nsaved " + std::to_string(saved.size()) + "\n");
}

void Serve(const xcb_selection_request_event_t& request) {
    // Older clients may name no property; by convention the target's atom then serves as the
    // property.
    const xcb_atom_t property = request.property == kNoAtom ? request.target : request.property;
    if (request.selection == atoms.manager && request.target == atoms.saveTargets) {
        SaveTargets(request);
        return;
    }
    if (request.selection != atoms.clipboard) {
        Notify(request, XCB_ATOM_NONE);
        return;
    }
    if (request.target == atoms.targets) {
        std::vector<xcb_atom_t> list{atoms.targets};
        for (const auto& [target, copy] : saved) list.push_back(target);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, atoms.atomType, 32,
                            static_cast<uint32_t>(list.size()), list.data());
        Notify(request, property);
        return;
    }
    const auto found = saved.find(request.target);
    if (found == saved.end()) {
        Notify(request, XCB_ATOM_NONE);
        return;
    }
    const Saved& copy = found->second;
    // The server counts units, not bytes: 12 bytes in format 32 are 3 units.
    const uint32_t units = static_cast<uint32_t>(copy.bytes.size() / (copy.format / 8));
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, copy.type, copy.format, units,
                        copy.bytes.data());
    // The notice follows the property, since the requestor reads the property as soon as the
    // notice arrives.
    Notify(request, property);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: clipboard_manager STATUS_FILE\n");
        return 2;
    }
    statusFile = argv[1];
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "clipboard_manager: no display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    window = xcb_generate_id(connection);
    // Without property events on this window WaitFor would not see the chunks of an INCR transfer.
    // Selection events need no mask.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    atoms = {Atom("CLIPBOARD"), Atom("CLIPBOARD_MANAGER"), Atom("SAVE_TARGETS"), Atom("TARGETS"),
             Atom("MULTIPLE"),  Atom("TIMESTAMP"),         Atom("INCR"),         Atom("_TARNVEL_TEST_TRANSFER"),
             XCB_ATOM_ATOM};
    xcb_set_selection_owner(connection, window, atoms.manager, XCB_CURRENT_TIME);
    // Taking a selection gives no reply, so the owner is asked for to learn whether it worked.
    Owned<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atoms.manager), nullptr),
        std::free);
    if (!owner || owner->owner != window) {
        std::fprintf(stderr, "clipboard_manager: another manager owns CLIPBOARD_MANAGER\n");
        return 1;
    }
    WriteStatus("ready\n");

    // Ends when the connection is lost. A hand-over runs inside Serve and reads from the same
    // event queue until it is done.
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_SELECTION_REQUEST) Serve(*reinterpret_cast<xcb_selection_request_event_t*>(event));
        if (type == XCB_SELECTION_CLEAR) {
            const auto* clear = reinterpret_cast<xcb_selection_clear_event_t*>(event);
            // Another program has put something newer on the clipboard, so the copies are out of
            // date.
            if (clear->selection == atoms.clipboard) saved.clear();
        }
        std::free(event);
    }
    xcb_disconnect(connection);
    return 0;
}
