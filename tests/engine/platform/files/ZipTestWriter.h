/*
 * makeZip goes over the inputs once, appending each entry's local record to the output while it
 * builds the matching directory record in a second string. That string goes on the end after the
 * last entry, followed by the end record. rawDeflate supplies the compressed data and putLe writes
 * the number fields, low byte first.
 */
#pragma once
// Writes ZIP bytes for the archive tests: stored or raw-deflated entries, with
// local headers, a central directory and its end record. Records where each
// entry's data begins so a test can damage it.
#include <zlib.h>

#include <string>
#include <vector>

namespace corvado {
namespace testing {

struct SZipInput {
    std::string name;
    std::string data;
    int method = 8;              // 0 stored, 8 deflated
    bool dataDescriptor = false; // sizes and CRC after the data, zeros in the local header
};

struct SZipBytes {
    std::string bytes;
    std::vector<size_t> dataOffsets;
    std::vector<size_t> storedSizes;
    size_t directoryOffset = 0;
};

// Negative window bits make zlib leave out its own header and checksum, which is the form a ZIP
// entry holds. The buffer is sized from deflateBound, so one call with Z_FINISH can take the whole
// input, and the string is then cut to the bytes written.
inline std::string rawDeflate(const std::string& data, int level = 6)
{
    z_stream stream = {};
    deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Appends the low bytes of value, lowest first: 0x04034b50 in 4 bytes becomes 50 4b 03 04. Higher
// bits that do not fit are dropped.
inline void putLe(std::string& out, unsigned long value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

inline SZipBytes makeZip(const std::vector<SZipInput>& inputs)
{
    SZipBytes zip;
    std::string central;
    for (const SZipInput& input : inputs) {
        // Only method 8 compresses. Any other number goes into both headers as given, with the
        // data copied unchanged.
        const std::string stored = input.method == 8 ? rawDeflate(input.data) : input.data;
        const unsigned long crc = crc32(0L, reinterpret_cast<const Bytef*>(input.data.data()), static_cast<uInt>(input.data.size()));
        const unsigned flags = input.dataDescriptor ? 8 : 0;
        // Taken before the header is written, since the directory has to point at the header's
        // first byte.
        const size_t localOffset = zip.bytes.size();
        std::string& out = zip.bytes;
        putLe(out, 0x04034b50, 4);
        putLe(out, 20, 2);
        putLe(out, flags, 2);
        putLe(out, static_cast<unsigned long>(input.method), 2);
        putLe(out, 0, 4); // time and date
        putLe(out, input.dataDescriptor ? 0 : crc, 4);
        putLe(out, input.dataDescriptor ? 0 : stored.size(), 4);
        putLe(out, input.dataDescriptor ? 0 : input.data.size(), 4);
        putLe(out, input.name.size(), 2);
        putLe(out, 0, 2);
        out += input.name;
        // The extra field is empty, so the data starts right after the name.
        zip.dataOffsets.push_back(out.size());
        zip.storedSizes.push_back(stored.size());
        out += stored;
        if (input.dataDescriptor) {
            putLe(out, 0x08074b50, 4);
            putLe(out, crc, 4);
            putLe(out, stored.size(), 4);
            putLe(out, input.data.size(), 4);
        }
        putLe(central, 0x02014b50, 4);
        putLe(central, 20, 2);
        putLe(central, 20, 2);
        putLe(central, flags, 2);
        putLe(central, static_cast<unsigned long>(input.method), 2);
        putLe(central, 0, 4);
        // The directory holds the real CRC and sizes even when the local header has zeros.
        putLe(central, crc, 4);
        putLe(central, stored.size(), 4);
        putLe(central, input.data.size(), 4);
        putLe(central, input.name.size(), 2);
        putLe(central, 0, 2); // extra
        putLe(central, 0, 2); // comment
        putLe(central, 0, 2); // disk
        putLe(central, 0, 2); // internal attributes
        putLe(central, 0, 4); // external attributes
        putLe(central, localOffset, 4);
        central += input.name;
    }
    zip.directoryOffset = zip.bytes.size();
    zip.bytes += central;
    putLe(zip.bytes, 0x06054b50, 4);
    putLe(zip.bytes, 0, 2);
    putLe(zip.bytes, 0, 2);
    putLe(zip.bytes, inputs.size(), 2);
    putLe(zip.bytes, inputs.size(), 2);
    putLe(zip.bytes, central.size(), 4);
    putLe(zip.bytes, zip.directoryOffset, 4);
    putLe(zip.bytes, 0, 2);
    return zip;
}

} // namespace testing
} // namespace corvado
