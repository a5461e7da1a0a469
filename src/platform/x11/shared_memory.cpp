/*
 * Creates, attaches and lets go of one shared memory segment. Reserve keeps a segment that is
 * large enough and otherwise replaces it, so earlier Data pointers and Ids become invalid when it
 * grows.
 */
#include "x11/shared_memory.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include "x11/connection.h"

namespace x11 {

SharedMemorySegment::~SharedMemorySegment() { Release(); }

void SharedMemorySegment::Release() {
    if (!data_) return;
    if (connection_) {
        xcb_shm_detach(connection_, segment_);
        xcb_flush(connection_);
    }
    shmdt(data_);
    data_ = nullptr;
    size_ = 0;
    segment_ = 0;
}

bool SharedMemorySegment::Reserve(xcb_connection_t* connection, std::size_t size) {
    if (data_ && size <= size_) return true;
    Release();
    connection_ = connection;
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    // The checked request waits for the server's answer. The id must not be removed before that,
    // or the server could find no segment to attach.
    const bool attached =
        Error(xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, id, 0))) == nullptr;
    // Both sides are attached (or the server refused): nobody else may find it now.
    shmctl(id, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(address);
        // Set only here, so callers can tell a refusing server from a failed shmget or shmat.
        refused_ = true;
        return false;
    }
    segment_ = segment;
    data_ = static_cast<uint8_t*>(address);
    size_ = size;
    return true;
}

}  // namespace x11
