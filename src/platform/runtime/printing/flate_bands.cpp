/*
 * Turns rows of pixels into one zlib stream by cutting them into bands, deflating these on workers
 * and passing the results to the sink in row order. DeflateRows sends the two header bytes, then
 * the bands, then the Adler-32 of the uncompressed bytes. A Band is filled by one worker and read
 * afterwards by the ordered step; what the bands share is the stopped flag, which spares the ones
 * not yet begun once something has failed.
 */
#include "runtime/printing/flate_bands.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "gdi/worker_pool.h"

namespace runtime::printing {

namespace {

// ISA-L's fastest level deflates a screen's worth of pixels several times
// faster than zlib's, within a few per cent of its size; zlib still keeps
// the checksums.
constexpr size_t kBandBytes = size_t(256) << 10;

struct Band {
    int32_t firstRow = 0;
    int32_t rows = 0;
    std::string bytes;
    uLong checksum = 0;
    bool failed = false;
};

void CompressBand(Band& band, size_t rowBytes, const RowSource& source, bool last) {
    try {
        const size_t length = rowBytes * size_t(band.rows);
        std::vector<uint8_t> pixels(length);
        for (int32_t y = 0; y < band.rows; ++y) source(band.firstRow + y, pixels.data() + rowBytes * size_t(y));
        // Taken over the raw pixels, since a zlib checksum covers the data before compression.
        band.checksum = adler32_z(adler32(0, nullptr, 0), pixels.data(), length);

        std::vector<uint8_t> work(ISAL_DEF_LVL1_DEFAULT);
        isal_zstream stream;
        isal_deflate_init(&stream);
        stream.level = 1;
        stream.level_buf = work.data();
        stream.level_buf_size = uint32_t(work.size());
        stream.gzip_flag = IGZIP_DEFLATE;
        // The last band ends the stream; the others end on a byte boundary.
        stream.flush = last ? NO_FLUSH : SYNC_FLUSH;
        stream.end_of_stream = last ? 1 : 0;
        stream.next_in = pixels.data();
        stream.avail_in = uint32_t(length);
        // A first guess, doubled below whenever it is too small: a full band of 262144 bytes
        // starts with 69632. Growing may move the buffer, so next_out is worked out again from
        // produced on each turn.
        band.bytes.resize(length / 4 + 4096);
        size_t produced = 0;
        for (;;) {
            stream.next_out = reinterpret_cast<uint8_t*>(band.bytes.data()) + produced;
            stream.avail_out = uint32_t(band.bytes.size() - produced);
            if (isal_deflate(&stream) != COMP_OK) {
                band.failed = true;
                return;
            }
            produced = band.bytes.size() - stream.avail_out;
            // Input used up is not enough: with no room left in the output, the compressor may
            // still hold bytes to write.
            const bool finished = stream.avail_in == 0 && stream.avail_out > 0 &&
                                  (last ? stream.internal_state.state == ZSTATE_END
                                        : stream.internal_state.state == ZSTATE_NEW_HDR);
            if (finished) break;
            band.bytes.resize(band.bytes.size() * 2);
        }
        band.bytes.resize(produced);
    } catch (const std::bad_alloc&) {
        band.failed = true;
    }
}

}  // namespace

int64_t DeflateRows(int32_t rows, size_t rowBytes, const RowSource& source, const ByteSink& sink) {
    rows = std::max(rows, 0);
    // Rows of 5760 bytes go 45 to a band (262144 / 5760); 1000 rows then make 23 bands, the last
    // of 10 rows. A row longer than a band gets one to itself, and no rows at all still make one
    // empty band, which ends the stream.
    const int32_t rowsPerBand = std::max<int32_t>(1, int32_t(kBandBytes / std::max<size_t>(rowBytes, 1)));
    const int32_t bandCount = std::max<int32_t>(1, (rows + rowsPerBand - 1) / rowsPerBand);
    std::vector<Band> bands(static_cast<size_t>(bandCount));
    for (int32_t i = 0; i < bandCount; ++i) {
        bands[size_t(i)].firstRow = i * rowsPerBand;
        bands[size_t(i)].rows = std::min(rowsPerBand, rows - i * rowsPerBand);
    }

    // Each band goes out as soon as those before it have: the others go on
    // compressing meanwhile.
    std::atomic<bool> stopped{!sink(std::string_view("\x78\x01", 2))};  // deflate, 32 KiB window, fastest level
    int64_t length = 2;
    uLong checksum = adler32(0, nullptr, 0);
    gdi::RunInParallelInOrder(
        bandCount, gdi::AvailableWorkers(),
        [&](int32_t, int32_t index) {
            if (!stopped) CompressBand(bands[size_t(index)], rowBytes, source, index + 1 == bandCount);
        },
        [&](int32_t index) {
            Band& ready = bands[size_t(index)];
            if (ready.failed) stopped = true;
            if (!stopped) {
                stopped = !sink(ready.bytes);
                length += int64_t(ready.bytes.size());
                // Combining needs the band's uncompressed length and depends on order, so it
                // belongs in this ordered step.
                checksum = adler32_combine(checksum, ready.checksum, z_off_t(rowBytes) * ready.rows);
            }
            // Swapping gives the memory back now, where clear() could keep it until all bands are
            // done.
            std::string().swap(ready.bytes);
        });
    if (stopped) return -1;
    char trailer[4];
    // The zlib format wants the checksum's highest byte first.
    for (int i = 0; i < 4; ++i) trailer[i] = char((checksum >> (24 - 8 * i)) & 0xFF);
    if (!sink(std::string_view(trailer, 4))) return -1;
    return length + 4;
}

}  // namespace runtime::printing
