/*
 * Turns RIFF/WAVE files into decoders that hand out whole PCM frames. parseWav walks the chunks
 * and notes the format and the place of the sample data; isALoadableFileFormat runs it as a quiet
 * probe, and the WavSoundDecoder constructor runs it again with errors logged. formatOf then maps
 * bits, channels and speaker mask to a format code or refuses them. The walk leaves the file
 * position behind the sample data, so rewind() has to come before the first read().
 */
#include "engine/platform/sound/WavSoundReader.h"

#include "engine/core/CEngineLog.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/sound/BaseSoundDecoder.h"

#include <cstring>
#include <limits>

namespace corvado {

namespace {

constexpr u16 tagPcm = 1;
constexpr u16 tagExtensible = 0xFFFE;
constexpr u32 formatBlockSize = 40;
// Tag, channels, rate, byte rate, block align and bits: the least a format
// block must hold to mean anything.
constexpr u32 formatBlockMinimum = 16;

struct WavFileInfo {
    s32 kind = 0; // 0 none, 1 plain PCM, 2 extensible
    u16 formatTag = 0;
    u16 channels = 0;
    u32 samplesPerSec = 0;
    u32 avgBytesPerSec = 0;
    u16 blockAlign = 0;
    u16 bitsPerSample = 0;
    u16 extraSize = 0;
    u16 validBitsPerSample = 0;
    u32 channelMask = 0;
    u32 dataSize = 0;
    u32 dataOffset = 0;
};

u16 readU16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

// Little-endian whatever the host. Each byte is widened to u32 before its shift, because a byte of
// 0x80 or more shifted by 24 as an int would reach the sign bit.
u32 readU32(const u8* p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

bool sameIdNoCase(const u8* id, const c8* expected)
{
    for (int i = 0; i < 4; ++i) {
        c8 c = static_cast<c8>(id[i]);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<c8>(c - 'A' + 'a');
        c8 e = expected[i];
        if (e >= 'A' && e <= 'Z')
            e = static_cast<c8>(e - 'A' + 'a');
        if (c != e)
            return false;
    }
    return true;
}

bool readExactly(IReadFile* file, void* buffer, u32 size)
{
    return file->read(buffer, size) == static_cast<s32>(size);
}

void report(bool loud, const c8* text, IReadFile* file)
{
    if (loud)
        CEngineLog::Instance().log(text, file->getFileName().c_str(), ELS_ERROR);
}

// Walks the chunks from the file's current position. On failure `out` is left
// cleared. Only a file that says RIFF/WAVE is reported when `loud`: anything
// else may still belong to another reader.
bool parseWav(IReadFile* file, WavFileInfo& out, bool loud)
{
    out = WavFileInfo();
    u8 header[12];
    if (!readExactly(file, header, sizeof(header)) || !sameIdNoCase(header, "RIFF") ||
        !sameIdNoCase(header + 8, "WAVE"))
        return false;

    WavFileInfo info;
    const s64 fileSize = file->getSize();
    s64 pos = file->getPos();
    for (;;) {
        u8 chunk[8];
        if (fileSize - pos < 8 || !readExactly(file, chunk, sizeof(chunk)))
            break;
        pos += 8;
        const u32 size = readU32(chunk + 4);
        // Compared as s64 against the bytes left: in 32 bits, pos + size could wrap for a size
        // near 4 GB and slip through.
        if (static_cast<s64>(size) > fileSize - pos) {
            report(loud, "Corrupt WAV file: a chunk runs past the end of the file", file);
            return false;
        }
        // A format block of more than 40 bytes takes the other branch and is skipped like an
        // unknown chunk, so the read below cannot overrun its buffer.
        if (sameIdNoCase(chunk, "fmt ") && size <= formatBlockSize) {
            // Zero-filled because a block may be as short as 16 bytes: the extra size at offset
            // 16, and the mask of a short extensible block, then read as 0 instead of leftover
            // stack bytes.
            u8 block[formatBlockSize] = {};
            if (!readExactly(file, block, size)) {
                report(loud, "Could not read the WAV format block", file);
                return false;
            }
            const u16 tag = readU16(block);
            if (size >= formatBlockMinimum && (tag == tagPcm || tag == tagExtensible)) {
                info.kind = tag == tagPcm ? 1 : 2;
                info.formatTag = tag;
                info.channels = readU16(block + 2);
                info.samplesPerSec = readU32(block + 4);
                info.avgBytesPerSec = readU32(block + 8);
                info.blockAlign = readU16(block + 12);
                info.bitsPerSample = readU16(block + 14);
                info.extraSize = readU16(block + 16);
                info.validBitsPerSample = tag == tagExtensible ? readU16(block + 18) : 0;
                info.channelMask = tag == tagExtensible ? readU32(block + 20) : 0;
            }
        } else {
            if (std::memcmp(chunk, "data", 4) == 0) {
                if (pos > static_cast<s64>(std::numeric_limits<u32>::max())) {
                    report(loud, "WAV sound data lies beyond 4 GB", file);
                    return false;
                }
                // A later data chunk replaces an earlier one. It may also come before the format
                // block, since the two are judged together only after the walk.
                info.dataSize = size;
                info.dataOffset = static_cast<u32>(pos);
            }
            if (!file->seek(static_cast<long>(pos + size))) {
                report(loud, "Could not skip a WAV chunk", file);
                return false;
            }
        }
        pos += size;
        // Chunks are word-aligned; a last chunk without its pad byte is common.
        if ((size & 1) != 0) {
            // A 5-byte chunk whose data starts at 20 ends at 25, and its pad byte puts the next
            // header at 26. Without this step every later chunk would be read one byte off.
            if (pos >= fileSize || !file->seek(static_cast<long>(pos + 1)))
                break;
            ++pos;
        }
    }

    if (info.dataSize == 0 || info.dataOffset == 0 || info.kind == 0) {
        report(loud, "WAV file without sound data or without a PCM format block", file);
        return false;
    }
    out = info;
    return true;
}

// The sample-format code of a parsed file; only 8- and 16-bit samples are
// accepted, so 24- and 32-bit files are refused rather than played as noise.
s32 formatOf(const WavFileInfo& info)
{
    const u16 bits = info.bitsPerSample;
    if (bits != 8 && bits != 16)
        return ESF_NONE;
    const bool wide = bits == 16;
    if (info.kind == 1) {
        switch (info.channels) {
        case 1: return wide ? ESF_MONO16 : ESF_MONO8;
        case 2: return wide ? ESF_STEREO16 : ESF_STEREO8;
        case 4: return wide ? ESF_QUAD16 : ESF_NONE;
        default: return ESF_NONE;
        }
    }
    // Extensible files are matched on channel count and speaker mask together: two channels with
    // mask 0x3 are stereo, with 0x30 the rear pair, which exists in 16 bits only. A mask that fits
    // no row, 0 included, is refused.
    const struct {
        u16 channels;
        u32 mask;
        s32 narrowCode;
        s32 wideCode;
    } table[] = {
        {1, 0x4, ESF_MONO8, ESF_MONO16},    {2, 0x3, ESF_STEREO8, ESF_STEREO16},
        {2, 0x30, ESF_NONE, ESF_REAR16},    {4, 0x33, ESF_NONE, ESF_QUAD16},
        {6, 0x3F, ESF_NONE, ESF_51CHN16},   {7, 0x13F, ESF_NONE, ESF_61CHN16},
        {8, 0x63F, ESF_NONE, ESF_71CHN16},
    };
    for (const auto& row : table) {
        if (row.channels == info.channels && row.mask == info.channelMask)
            return wide ? row.wideCode : row.narrowCode;
    }
    return ESF_NONE;
}

class WavSoundDecoder : public BaseSoundDecoder {
public:
    explicit WavSoundDecoder(IReadFile* source) : file(source)
    {
        if (!file)
            return;
        // Grabbed before the first check that can return, so the drop in the destructor is
        // balanced even when the file turns out to be unusable.
        file->grab();
        WavFileInfo parsed;
        if (!parseWav(file, parsed, true))
            return;
        const s32 code = formatOf(parsed);
        if (code == ESF_NONE || parsed.samplesPerSec == 0 ||
            parsed.samplesPerSec > static_cast<u32>(std::numeric_limits<s32>::max())) {
            CEngineLog::Instance().log("Unsupported WAV sample format", file->getFileName().c_str(), ELS_ERROR);
            return;
        }
        // Rounds down to whole frames: 1001 bytes of 16-bit stereo, 4 bytes a frame, give 250
        // frames, and the odd byte is left out.
        const u32 frames = parsed.dataSize / static_cast<u32>(soundByteSize(code, parsed.channels, 1));
        if (frames == 0) {
            CEngineLog::Instance().log("WAV file holds no whole frame", file->getFileName().c_str(), ELS_ERROR);
            return;
        }
        // Reached only when every check has passed. An early return above leaves frameCount alone,
        // and createDecoder recognises a failed parse by its count of 0.
        info = parsed;
        channels = parsed.channels;
        sampleRate = static_cast<s32>(parsed.samplesPerSec);
        format = code;
        frameCount = frames;
        name = file->getFileName();
        // Counted from whole frames, not from dataSize, so a partial frame at the end of the chunk
        // lies outside the readable range.
        dataEnd = static_cast<s64>(info.dataOffset) + soundByteSize(format, channels, frameCount);
    }

    ~WavSoundDecoder() override
    {
        if (file)
            file->drop();
    }

    bool rewind() override
    {
        if (!file)
            return false;
        return file->seek(static_cast<long>(info.dataOffset));
    }

    u32 read(void* buffer, u32 frames) override
    {
        if (!file || frameCount == 0 || !buffer)
            return 0;
        // Never past the last whole frame of the data chunk, whatever follows it.
        const s64 pos = file->getPos();
        if (pos < static_cast<s64>(info.dataOffset) || pos >= dataEnd)
            return 0;
        const u32 frameBytes = getBytesPerFrame();
        const u64 left = static_cast<u64>(dataEnd - pos) / frameBytes;
        const u64 wanted = frames < left ? frames : left;
        // One read call takes at most what an s32 result can report.
        const u64 maxFrames = static_cast<u64>(std::numeric_limits<s32>::max()) / frameBytes;
        // Keeps the byte count within s32: with 4-byte frames the limit is 536870911 frames, or
        // 2147483644 bytes. A larger request simply returns fewer frames than asked for.
        const u32 take = static_cast<u32>(wanted < maxFrames ? wanted : maxFrames);
        const s32 got = file->read(buffer, take * frameBytes);
        if (got <= 0)
            return 0;
        // With 4-byte frames, 10 bytes read count as 2 frames, and the file goes back to pos + 8.
        const u32 whole = static_cast<u32>(got) / frameBytes;
        // A short read may end inside a frame: step back so the next read stays aligned.
        if (whole * frameBytes != static_cast<u32>(got))
            file->seek(static_cast<long>(pos + static_cast<s64>(whole) * frameBytes));
        return whole;
    }

private:
    IReadFile* file;
    WavFileInfo info;
    s64 dataEnd = 0;
};

} // namespace

bool WavSoundReader::isALoadableFileExtension(const core::stringc& fileName) const
{
    return fileName.find(".wav") >= 0;
}

bool WavSoundReader::isALoadableFileFormat(IReadFile* file) const
{
    if (!file)
        return false;
    WavFileInfo probe;
    // Parsing starts at the current position and moves it, so the file must stand at its RIFF
    // header on entry and be repositioned before another parse. True does not promise a decoder: a
    // 24-bit PCM file passes here and is refused by formatOf later.
    return parseWav(file, probe, false);
}

BaseSoundDecoder* WavSoundReader::createDecoder(IReadFile* file) const
{
    WavSoundDecoder* decoder = new WavSoundDecoder(file);
    // The constructor cannot return a failure, so it shows as an empty decoder; dropping that one
    // also releases its hold on the file.
    if (decoder->getFrameCount() == 0) {
        decoder->drop();
        return nullptr;
    }
    return decoder;
}

} // namespace corvado
