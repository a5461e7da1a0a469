/*
 * Splits an image into horizontal bands and later merges the separately encoded bands into one
 * JPEG. PlanBands fixes each band's rows, the caller fills in the bytes and size, and JoinBands
 * takes the same vector with the same width and mcuSide, since the restart interval is worked out
 * again from the first band's rows. JoinBands checks every band before it writes any output: it
 * locates the segments of each, then compares headers and scans the data against those positions.
 */
#include "ijl/jpeg_bands.h"

#include <algorithm>

namespace ijl::detail {
namespace {

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kBaselineFrame = 0xC0;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kRestartInterval = 0xDD;
constexpr uint8_t kFirstRestart = 0xD0;
constexpr int64_t kLargestRestartInterval = 65535;

// Where the parts of a single-scan JPEG lie.
struct Layout {
    std::size_t frameHeader = 0;  // the SOF0 marker
    std::size_t scanHeader = 0;   // the SOS marker
    std::size_t dataStart = 0;    // the entropy-coded data after the SOS segment
    std::size_t dataEnd = 0;      // the EOI marker
};

// Walks the segments from just after SOI to the first SOS. It succeeds only if a baseline frame
// header came before that SOS, so progressive files are refused. The data is taken to run up to
// the EOI in the last two bytes.
bool FindLayout(const uint8_t* bytes, std::size_t size, Layout& layout) {
    if (size < 4 || bytes[0] != kMarker || bytes[1] != kStartOfImage) return false;
    if (bytes[size - 2] != kMarker || bytes[size - 1] != kEndOfImage) return false;
    bool frameSeen = false;
    for (std::size_t i = 2; i + 4 <= size;) {
        if (bytes[i] != kMarker) return false;
        const uint8_t marker = bytes[i + 1];
        const std::size_t length = (std::size_t(bytes[i + 2]) << 8) | bytes[i + 3];
        // The length counts its own two bytes but not the marker, so less than 2 is malformed. The
        // upper bound keeps every segment clear of the EOI, which lets later walks read without
        // checking the size again.
        if (length < 2 || i + 2 + length > size - 2) return false;
        if (marker == kBaselineFrame) {
            layout.frameHeader = i;
            frameSeen = true;
        }
        if (marker == kStartOfScan) {
            layout.scanHeader = i;
            layout.dataStart = i + 2 + length;
            layout.dataEnd = size - 2;
            return frameSeen;
        }
        i += 2 + length;
    }
    return false;
}

void Append(std::vector<uint8_t>& out, const uint8_t* from, const uint8_t* to) { out.insert(out.end(), from, to); }

// The library may be told by its environment to optimise each band's Huffman
// tables, or to add restart markers of its own: then the bands cannot share
// one header. Joinable bands have the first band's headers byte for byte
// (but for the frame's height) and no marker inside their data.
bool SharesTheFirstBandsHeaders(const uint8_t* first, const Layout& head, const uint8_t* band, const Layout& layout) {
    // Equal data offsets also keep the byte comparison below inside both buffers.
    if (layout.dataStart != head.dataStart || layout.frameHeader != head.frameHeader) return false;
    for (std::size_t i = 0; i < head.dataStart; ++i) {
        // The height follows the marker (2 bytes), the length (2) and the sample precision (1),
        // hence offsets 5 and 6. Bands differ there when the last one is shorter.
        const bool heightField = i == head.frameHeader + 5 || i == head.frameHeader + 6;
        if (!heightField && band[i] != first[i]) return false;
    }
    return true;
}

// In entropy-coded data a real 0xFF byte is followed by a stuffed 0x00; any other pair is a
// marker.
bool HasNoMarkersInsideItsData(const uint8_t* bytes, const Layout& layout) {
    for (std::size_t i = layout.dataStart; i + 1 < layout.dataEnd; ++i)
        if (bytes[i] == kMarker && bytes[i + 1] != 0x00) return false;
    return true;
}

// Checking the first band is enough, as the others must match its headers byte for byte.
bool HasNoRestartInterval(const uint8_t* bytes, const Layout& layout) {
    for (std::size_t i = 2; i < layout.scanHeader;) {
        if (bytes[i + 1] == kRestartInterval) return false;
        i += 2 + ((std::size_t(bytes[i + 2]) << 8) | bytes[i + 3]);
    }
    return true;
}

}  // namespace

std::vector<EncodedBand> PlanBands(int32_t width, int32_t height, int32_t mcuSide, unsigned bandCount) {
    std::vector<EncodedBand> bands;
    const int64_t mcusPerRow = (int64_t(width) + mcuSide - 1) / mcuSide;
    const int64_t mostMcuRows = kLargestRestartInterval / mcusPerRow;
    if (mostMcuRows == 0 || bandCount == 0) return bands;
    const int64_t mcuRows = (int64_t(height) + mcuSide - 1) / mcuSide;
    // For 1920x1080 with mcuSide 8 and 8 bands: 240 MCUs a row allow at most 273 MCU rows a band,
    // and 135 MCU rows split 8 ways round up to 17. Bands are then 136 rows, the last starting at
    // row 952 with 128. Tall images may get more bands than asked for, because of that cap.
    const int64_t mcuRowsPerBand = std::clamp<int64_t>((mcuRows + bandCount - 1) / bandCount, 1, mostMcuRows);
    const int64_t rowsPerBand = mcuRowsPerBand * mcuSide;
    for (int64_t top = 0; top < height; top += rowsPerBand) {
        EncodedBand band;
        band.top = static_cast<int32_t>(top);
        band.rows = static_cast<int32_t>(std::min<int64_t>(rowsPerBand, height - top));
        bands.push_back(std::move(band));
    }
    return bands;
}

bool JoinBands(const std::vector<EncodedBand>& bands, int32_t width, int32_t height, int32_t mcuSide,
               std::vector<uint8_t>& out) {
    if (bands.empty()) return false;
    std::vector<Layout> layouts(bands.size());
    std::size_t total = 0;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        if (!bands[i].bytes || !FindLayout(bands[i].bytes.get(), bands[i].size, layouts[i])) return false;
        // The two extra bytes are for a restart marker.
        total += layouts[i].dataEnd - layouts[i].dataStart + 2;
    }
    const uint8_t* first = bands[0].bytes.get();
    const Layout& head = layouts[0];
    if (!HasNoRestartInterval(first, head)) return false;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        if (!SharesTheFirstBandsHeaders(first, head, bands[i].bytes.get(), layouts[i])) return false;
        if (!HasNoMarkersInsideItsData(bands[i].bytes.get(), layouts[i])) return false;
    }
    out.clear();
    out.reserve(head.dataStart + 6 + total + 2);

    // The first band's headers, the frame made as tall as the whole image.
    Append(out, first, first + head.scanHeader);
    out[head.frameHeader + 5] = static_cast<uint8_t>(height >> 8);
    out[head.frameHeader + 6] = static_cast<uint8_t>(height & 0xFF);
    // Bands of 136 rows at width 1920 give 240 * 17 = 4080 MCUs. Only the last band may hold
    // fewer, as the scan simply ends there.
    const int64_t interval = (int64_t(width) + mcuSide - 1) / mcuSide * (bands[0].rows / mcuSide);
    // By now out holds the headers, so a caller must discard it on false.
    if (interval <= 0 || interval > kLargestRestartInterval) return false;
    const uint8_t restart[] = {kMarker, kRestartInterval, 0, 4, uint8_t(interval >> 8), uint8_t(interval & 0xFF)};
    Append(out, restart, restart + sizeof restart);
    Append(out, first + head.scanHeader, first + head.dataStart);

    for (std::size_t i = 0; i < bands.size(); ++i) {
        if (i > 0) {
            out.push_back(kMarker);
            // Restart markers count modulo 8: the second band is preceded by 0xD0, the ninth by
            // 0xD7, the tenth by 0xD0 again.
            out.push_back(static_cast<uint8_t>(kFirstRestart + ((i - 1) & 7)));
        }
        const uint8_t* bytes = bands[i].bytes.get();
        Append(out, bytes + layouts[i].dataStart, bytes + layouts[i].dataEnd);
    }
    out.push_back(kMarker);
    out.push_back(kEndOfImage);
    return true;
}

}  // namespace ijl::detail
