#pragma once
// A zlib (Flate) stream of an image's rows, compressed in bands at once on
// the layer's worker threads and handed on in order as the bands finish, so
// that sending can go on while the rest is compressed. The bands join into
// one ordinary stream, as pigz makes them: each ends on a byte boundary, only
// the last is final, and the checksum is combined from theirs.

#include <cstdint>
#include <functional>
#include <string_view>

namespace runtime::printing {

// Fills row y's bytes (rowBytes of them) into the buffer given.
using RowSource = std::function<void(int32_t y, uint8_t* row)>;
// Takes the next bytes of the stream; false stops the stream.
using ByteSink = std::function<bool(std::string_view bytes)>;

// Compresses rows [0, rows), each rowBytes long, into sink. The source is
// called from several threads at once, never twice for one row; the sink
// from one thread at a time, in the stream's order. The stream's length in
// bytes, or -1 when memory ran out or the sink stopped it.
int64_t DeflateRows(int32_t rows, size_t rowBytes, const RowSource& source, const ByteSink& sink);

}  // namespace runtime::printing
