#include "png/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "gdi/worker_pool.h"

namespace png {
namespace {

constexpr int kZlibLevel = 2;
// The zlib header of a deflate stream with a 32 KiB window at a fast level.
constexpr char kZlibHeader[] = {'\x78', '\x5E'};
// PNG's own limit on a side.
constexpr int32_t kLargestSide = 0x7FFFFFFF / 4;
// Filtered bytes a band compresses on its own: a 1920x1080 screen makes
// about fifty.
constexpr std::size_t kBandBytes = std::size_t(128) << 10;
// zlib's window: each band starts from the bytes before it, so that the
// bands together compress about as well as one stream does.
constexpr std::size_t kWindowBytes = std::size_t(32) << 10;
// Bands compressed at once: each holds its rows and zlib's state (about half
// a megabyte) while it works, and more threads gain little.
constexpr int32_t kBandsAtOnce = 8;
// Well below a chunk's limit of 2^31 - 1 bytes.
constexpr std::size_t kLargestChunk = std::size_t(1) << 30;

constexpr uint8_t kFilterSub = 1;
constexpr uint8_t kFilterUp = 2;

constexpr char kRowMissing[] = "a row of the picture could not be read";
constexpr char kNoMemory[] = "there was not enough memory to compress the picture";
constexpr char kNotWritten[] = "the bytes could not be written";

void PutBigEndian(uint8_t* to, uint32_t value) {
    for (int i = 0; i < 4; ++i) to[i] = uint8_t(value >> (24 - 8 * i));
}

// One chunk from its pieces of data, which the checksum covers in order.
bool WriteChunk(const ByteSink& sink, const char type[4], std::initializer_list<std::string_view> pieces) {
    std::size_t length = 0;
    for (const std::string_view piece : pieces) length += piece.size();
    uint8_t head[8];
    PutBigEndian(head, uint32_t(length));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32_z(crc32(0, nullptr, 0), head + 4, 4);
    if (!sink(head, sizeof head)) return false;
    for (const std::string_view piece : pieces) {
        // An empty piece may have no address, and zlib reads a null one as "start again".
        if (piece.empty()) continue;
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(piece.data()), piece.size());
        if (!sink(piece.data(), piece.size())) return false;
    }
    uint8_t tail[4];
    PutBigEndian(tail, uint32_t(crc));
    return sink(tail, sizeof tail);
}

// The picture's rows as PNG lays them out: a filter byte, then R,G,B for each
// pixel, each byte less the one to its left (Sub) or above it (Up), whichever
// leaves the smaller bytes, as libpng chooses.
class RowFilter {
public:
    explicit RowFilter(int32_t width)
        : pixelBytes_(std::size_t(width) * 3), previous_(pixelBytes_), current_(pixelBytes_), up_(pixelBytes_) {}

    std::size_t LineBytes() const { return pixelBytes_ + 1; }

    // Starts above row y: the row before it, or nothing above the top row.
    bool Start(const ImageRows& rows, int32_t y) {
        if (y == 0) {
            std::fill(previous_.begin(), previous_.end(), uint8_t(0));
            return true;
        }
        const uint8_t* above = rows.bgrRow(y - 1);
        if (!above) return false;
        ToRgb(above, previous_.data());
        return true;
    }

    // Filters row y, the one after the last, into line (LineBytes() long).
    bool Next(const ImageRows& rows, int32_t y, uint8_t* line) {
        const uint8_t* bgr = rows.bgrRow(y);
        if (!bgr) return false;
        ToRgb(bgr, current_.data());
        const std::size_t n = pixelBytes_;
        const uint8_t* pixel = current_.data();
        const uint8_t* above = previous_.data();
        uint8_t* sub = line + 1;
        uint64_t subSum = 0, upSum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const uint8_t left = i >= 3 ? pixel[i - 3] : 0;
            sub[i] = uint8_t(pixel[i] - left);
            up_[i] = uint8_t(pixel[i] - above[i]);
            subSum += Magnitude(sub[i]);
            upSum += Magnitude(up_[i]);
        }
        if (upSum < subSum) {
            line[0] = kFilterUp;
            std::memcpy(sub, up_.data(), n);
        } else {
            line[0] = kFilterSub;
        }
        previous_.swap(current_);
        return true;
    }

private:
    // A filtered byte's size as a signed value: small either side of zero.
    static unsigned Magnitude(uint8_t value) { return value < 128 ? value : 256u - value; }

    void ToRgb(const uint8_t* bgr, uint8_t* rgb) const {
        for (std::size_t i = 0; i < pixelBytes_; i += 3) {
            rgb[i] = bgr[i + 2];
            rgb[i + 1] = bgr[i + 1];
            rgb[i + 2] = bgr[i];
        }
    }

    std::size_t pixelBytes_;
    std::vector<uint8_t> previous_, current_, up_;
};

// A raw deflate stream, ended on every path.
struct Deflater {
    Deflater() = default;
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    ~Deflater() {
        if (started) deflateEnd(&stream);
    }
    // Ready for a new band: started once, reset after.
    bool Ready() {
        if (started) return deflateReset(&stream) == Z_OK;
        started = deflateInit2(&stream, kZlibLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        return started;
    }
    z_stream stream{};
    bool started = false;
};

// Bytes left uninitialised: only what is written is ever touched.
struct Buffer {
    std::unique_ptr<uint8_t[]> data;
    std::size_t size = 0;
    uint8_t* AtLeast(std::size_t bytes) {
        if (size < bytes) {
            data.reset();
            data.reset(new uint8_t[bytes]);
            size = bytes;
        }
        return data.get();
    }
};

// What one lane reuses from band to band. Made on the calling thread before
// the lanes start: what a worker takes from the heap stays resident in its
// own arena after the write, half a megabyte for each thread that ever ran a
// lane.
struct Workspace {
    std::unique_ptr<RowFilter> filter;
    Buffer lines;
    Buffer output;
    Deflater deflater;
};

struct Band {
    int32_t firstRow = 0;
    int32_t rows = 0;
    std::string bytes;       // raw deflate, ending on a byte boundary
    uLong checksum = 0;      // Adler-32 of the band's filtered bytes
    std::size_t filtered = 0;
    const char* failure = nullptr;
};

// Filters and compresses one band. The rows before it (up to a window's
// worth) are filtered again to prime the dictionary, so no band waits for
// another.
void CompressBand(const ImageRows& rows, Band& band, int32_t rowsForWindow, bool last, Workspace& work) {
    try {
        RowFilter& filter = *work.filter;
        const std::size_t lineBytes = filter.LineBytes();
        const int32_t windowRows = std::min(rowsForWindow, band.firstRow);
        const int32_t firstFiltered = band.firstRow - windowRows;
        uint8_t* const lines = work.lines.AtLeast(lineBytes * std::size_t(windowRows + band.rows));
        if (!filter.Start(rows, firstFiltered)) {
            band.failure = kRowMissing;
            return;
        }
        for (int32_t i = 0; i < windowRows + band.rows; ++i) {
            if (!filter.Next(rows, firstFiltered + i, lines + lineBytes * std::size_t(i))) {
                band.failure = kRowMissing;
                return;
            }
        }
        const uint8_t* const input = lines + lineBytes * std::size_t(windowRows);
        band.filtered = lineBytes * std::size_t(band.rows);
        band.checksum = adler32_z(adler32(0, nullptr, 0), input, band.filtered);

        z_stream& stream = work.deflater.stream;
        if (!work.deflater.Ready()) {
            band.failure = kNoMemory;
            return;
        }
        const std::size_t window = std::min(kWindowBytes, lineBytes * std::size_t(windowRows));
        if (window > 0 && deflateSetDictionary(&stream, input - window, uInt(window)) != Z_OK) {
            band.failure = kNoMemory;
            return;
        }
        stream.next_in = const_cast<Bytef*>(input);
        stream.avail_in = uInt(band.filtered);
        uint8_t* output = work.output.AtLeast(deflateBound(&stream, uLong(band.filtered)) + 64);
        std::size_t produced = 0;
        // The last band ends the stream; the others end on a byte boundary.
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            stream.next_out = output + produced;
            stream.avail_out = uInt(work.output.size - produced);
            const int result = deflate(&stream, flush);
            produced = work.output.size - stream.avail_out;
            if (result == Z_STREAM_END) break;
            if (result != Z_OK && result != Z_BUF_ERROR) {
                band.failure = kNoMemory;
                return;
            }
            // A flush is complete once it leaves room in the output.
            if (!last && stream.avail_in == 0 && stream.avail_out > 0) break;
            Buffer larger;
            std::memcpy(larger.AtLeast(work.output.size * 2), output, produced);
            work.output = std::move(larger);
            output = work.output.data.get();
        }
        // Kept at its own size while it waits for the bands before it.
        band.bytes.assign(reinterpret_cast<const char*>(output), produced);
    } catch (const std::bad_alloc&) {
        band.failure = kNoMemory;
    }
}

bool WriteHeader(const ImageRows& rows, const ByteSink& sink) {
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (!sink(signature, 8)) return false;
    uint8_t header[13];
    PutBigEndian(header, uint32_t(rows.width));
    PutBigEndian(header + 4, uint32_t(rows.height));
    header[8] = 8;   // bits a sample
    header[9] = 2;   // RGB
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filters
    header[12] = 0;  // not interlaced
    return WriteChunk(sink, "IHDR", {std::string_view(reinterpret_cast<const char*>(header), sizeof header)});
}

// Data of one IDAT, split where it would pass a chunk's limit.
bool WriteImageData(const ByteSink& sink, std::string_view prefix, std::string_view data, std::string_view suffix) {
    while (data.size() > kLargestChunk) {
        if (!WriteChunk(sink, "IDAT", {prefix, data.substr(0, kLargestChunk)})) return false;
        prefix = {};
        data.remove_prefix(kLargestChunk);
    }
    return WriteChunk(sink, "IDAT", {prefix, data, suffix});
}

}  // namespace

bool WritePng(const ImageRows& rows, const ByteSink& sink, std::string& error) {
    error.clear();
    if (rows.width <= 0 || rows.height <= 0 || rows.width > kLargestSide || rows.height > kLargestSide ||
        !rows.bgrRow || !sink) {
        error = "the picture has no pixels to write";
        return false;
    }
    const char* failure = nullptr;
    try {
        const std::size_t lineBytes = std::size_t(rows.width) * 3 + 1;
        const int32_t rowsPerBand =
            int32_t(std::clamp<std::size_t>(kBandBytes / lineBytes, 1, std::size_t(rows.height)));
        const int32_t rowsForWindow =
            int32_t(std::min<std::size_t>((kWindowBytes + lineBytes - 1) / lineBytes, std::size_t(rows.height)));
        const int32_t bandCount = int32_t((int64_t(rows.height) + rowsPerBand - 1) / rowsPerBand);
        std::vector<Band> bands(static_cast<std::size_t>(bandCount));
        for (int32_t i = 0; i < bandCount; ++i) {
            bands[std::size_t(i)].firstRow = i * rowsPerBand;
            bands[std::size_t(i)].rows = std::min(rowsPerBand, rows.height - i * rowsPerBand);
        }

        if (!WriteHeader(rows, sink)) {
            error = kNotWritten;
            return false;
        }
        // Each band goes out as its own IDAT as soon as those before it have.
        std::atomic<const char*> stopped{nullptr};
        uLong checksum = adler32(0, nullptr, 0);
        const int32_t lanes = std::min({gdi::AvailableWorkers(), kBandsAtOnce, bandCount});
        std::vector<Workspace> workspaces(static_cast<std::size_t>(lanes));
        for (Workspace& workspace : workspaces) {
            workspace.filter = std::make_unique<RowFilter>(rows.width);
            workspace.lines.AtLeast(lineBytes * std::size_t(rowsForWindow + rowsPerBand));
            if (!workspace.deflater.Ready()) throw std::bad_alloc();
            const uLong bandBytes = uLong(lineBytes * std::size_t(rowsPerBand));
            workspace.output.AtLeast(deflateBound(&workspace.deflater.stream, bandBytes) + 64);
        }
        gdi::RunInParallelInOrder(
            bandCount, lanes,
            [&](int32_t lane, int32_t index) {
                if (!stopped) {
                    CompressBand(rows, bands[std::size_t(index)], rowsForWindow, index + 1 == bandCount,
                                 workspaces[std::size_t(lane)]);
                }
            },
            [&](int32_t index) {
                Band& band = bands[std::size_t(index)];
                if (!stopped && band.failure) stopped = band.failure;
                if (!stopped) {
                    checksum = adler32_combine(checksum, band.checksum, z_off_t(band.filtered));
                    char trailer[4];
                    PutBigEndian(reinterpret_cast<uint8_t*>(trailer), uint32_t(checksum));
                    const bool first = index == 0;
                    const bool last = index + 1 == bandCount;
                    if (!WriteImageData(sink, first ? std::string_view(kZlibHeader, 2) : std::string_view(),
                                        band.bytes, last ? std::string_view(trailer, 4) : std::string_view())) {
                        stopped = kNotWritten;
                    }
                }
                std::string().swap(band.bytes);
            });
        failure = stopped;
        if (!failure && !WriteChunk(sink, "IEND", {})) failure = kNotWritten;
    } catch (const std::bad_alloc&) {
        failure = kNoMemory;
    }
    if (failure) error = failure;
    return failure == nullptr;
}

}  // namespace png
