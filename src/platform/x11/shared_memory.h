#pragma once
// A System V shared memory segment attached to the X server (MIT-SHM), so the
// server writes screen pixels straight into our memory. The segment is marked
// for removal as soon as both sides are attached: it cannot outlive the
// program, whatever way the program ends.

#include <xcb/shm.h>

#include <cstddef>
#include <cstdint>

namespace x11 {

class SharedMemorySegment {
public:
    SharedMemorySegment() = default;
    ~SharedMemorySegment();
    SharedMemorySegment(const SharedMemorySegment&) = delete;
    SharedMemorySegment& operator=(const SharedMemorySegment&) = delete;

    // Makes sure the segment holds at least size bytes; false when no segment can be had.
    bool Reserve(xcb_connection_t* connection, std::size_t size);
    // The server refused to attach a segment of ours (another host, another IPC namespace).
    bool Refused() const { return refused_; }
    void Release();
    // The connection is closing, and the server drops its side with it: from
    // now on only our side is let go.
    void Disown() { connection_ = nullptr; }

    xcb_shm_seg_t Id() const { return segment_; }
    const uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_shm_seg_t segment_ = 0;
    uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool refused_ = false;
};

}  // namespace x11
