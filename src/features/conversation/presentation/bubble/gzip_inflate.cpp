/*
 * Unpacks a gzip buffer in memory, 16 KB at a time, and gives a result only if zlib reports the
 * end of the stream.
 */
#include "features/conversation/presentation/bubble/gzip_inflate.h"

#include <zlib.h>

namespace quillora {

std::optional<QByteArray> inflateGzip(const QByteArray &data, qsizetype limit)
{
    if (data.isEmpty())
        return std::nullopt;
    z_stream stream{};
    // 16 + MAX_WBITS: a gzip header and trailer around the deflate stream.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    QByteArray out;
    char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        out.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
        // Checked after each chunk, so the buffer passes the limit by at most one chunk before the
        // result is dropped.
        if (out.size() > limit) {
            status = Z_MEM_ERROR;
            break;
        }
        // Input used up with room left in the chunk means no more output can come; without this
        // exit the loop would depend on zlib reporting an error.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            break; // truncated input
    }
    // Reached from each exit of the loop, so zlib's state is freed on failure too.
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return out;
}

} // namespace quillora
