#pragma once
// Reads the frame and quantisation markers of a JPEG file, to show how it was encoded.

#include <cstdint>
#include <string>
#include <vector>

namespace tarnvel::testing {

struct JpegMarkers {
    bool baseline = false;             // a SOF0 frame
    int frameMarkers = 0;              // SOF0..SOF15 (not DHT, JPG, DAC) seen
    int width = 0, height = 0;
    std::vector<uint8_t> sampling;     // H<<4|V of each component
    std::vector<uint16_t> firstTable;  // table 0 of the first DQT, in file order
    int restartInterval = 0;           // from DRI, in MCUs
    int restartMarkers = 0;            // RST0..RST7 in the entropy-coded data
    bool restartsInOrder = true;       // RSTn cycles 0..7
    bool endsWithEoi = false;
};

inline JpegMarkers ReadJpegMarkers(const std::string& bytes) {
    JpegMarkers markers;
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(bytes[i]); };
    if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return markers;
    std::size_t i = 2;
    while (i + 4 <= bytes.size() && byte(i) == 0xFF) {
        const uint8_t marker = byte(i + 1);
        const std::size_t length = (std::size_t(byte(i + 2)) << 8) | byte(i + 3);
        const std::size_t body = i + 4;
        if (body + length - 2 > bytes.size()) break;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            ++markers.frameMarkers;
            markers.baseline = marker == 0xC0;
            markers.height = (byte(body + 1) << 8) | byte(body + 2);
            markers.width = (byte(body + 3) << 8) | byte(body + 4);
            for (int c = 0; c < byte(body + 5); ++c) markers.sampling.push_back(byte(body + 6 + 3 * c + 1));
        } else if (marker == 0xDB && markers.firstTable.empty() && (byte(body) & 0x0F) == 0) {
            const bool sixteenBit = (byte(body) >> 4) != 0;
            for (int k = 0; k < 64; ++k)
                markers.firstTable.push_back(sixteenBit ? uint16_t((byte(body + 1 + 2 * k) << 8) | byte(body + 2 + 2 * k))
                                                        : byte(body + 1 + k));
        } else if (marker == 0xDD) {
            markers.restartInterval = (byte(body) << 8) | byte(body + 1);
        } else if (marker == 0xDA) {
            // Entropy-coded data follows: FF 00 is a stuffed byte, FF D0..D7 a restart.
            for (std::size_t k = body + length - 2; k + 1 < bytes.size(); ++k) {
                if (byte(k) != 0xFF) continue;
                const uint8_t next = byte(k + 1);
                if (next >= 0xD0 && next <= 0xD7) {
                    if (next - 0xD0 != markers.restartMarkers % 8) markers.restartsInOrder = false;
                    ++markers.restartMarkers;
                } else if (next == 0xD9) {
                    markers.endsWithEoi = k + 2 == bytes.size();
                    break;
                }
            }
            break;
        }
        i = body + length - 2;
    }
    return markers;
}

}  // namespace tarnvel::testing
