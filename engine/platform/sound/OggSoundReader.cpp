#include "engine/platform/sound/OggSoundReader.h"

#include "engine/core/CEngineLog.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/sound/BaseSoundDecoder.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace corvado {

namespace {

size_t readCallback(void* buffer, size_t size, size_t count, void* source)
{
    if (size == 0 || count == 0)
        return 0;
    IReadFile* file = static_cast<IReadFile*>(source);
    const size_t limit = static_cast<size_t>(std::numeric_limits<s32>::max());
    const size_t bytes = count > limit / size ? limit : size * count;
    const s32 got = file->read(buffer, static_cast<u32>(bytes));
    if (got < 0) {
        // vorbisfile tells an error from the end of the data by errno.
        errno = EIO;
        return 0;
    }
    return static_cast<size_t>(got) / size;
}

// vorbisfile wants fseek's contract: 0 on success, -1 on failure.
int seekCallback(void* source, ogg_int64_t offset, int whence)
{
    IReadFile* file = static_cast<IReadFile*>(source);
    s64 target;
    switch (whence) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = static_cast<s64>(file->getPos()) + offset; break;
    case SEEK_END: target = static_cast<s64>(file->getSize()) + offset; break;
    default: return -1;
    }
    if (target < 0 || target > static_cast<s64>(file->getSize()))
        return -1;
    return file->seek(static_cast<long>(target)) ? 0 : -1;
}

// The decoder owns the file, never vorbisfile.
int closeCallback(void*) { return 0; }

long tellCallback(void* source) { return static_cast<IReadFile*>(source)->getPos(); }

const ov_callbacks oggCallbacks = {readCallback, seekCallback, closeCallback, tellCallback};

// Whether the file ends with a whole Ogg page that closes its stream (the
// end-of-stream flag): vorbisfile plays a cut file as a shorter whole one.
// The file is read from its end and put back where it was.
bool endsWithTheLastPage(IReadFile* file)
{
    // A page is at most 27 + 255 + 255 * 255 bytes: the last one begins in this tail.
    const long tailBytes = 27 + 255 + 255 * 255;
    const long size = file->getSize();
    const long was = file->getPos();
    const long from = size > tailBytes ? size - tailBytes : 0;
    std::vector<u8> tail(static_cast<size_t>(size - from));
    const bool read = !tail.empty() && file->seek(from)
        && file->read(tail.data(), static_cast<u32>(tail.size())) == static_cast<s32>(tail.size());
    file->seek(was);
    if (!read)
        return false;
    const size_t count = tail.size();
    for (size_t at = 0; at + 27 <= count; ++at) {
        if (std::memcmp(&tail[at], "OggS", 4) != 0)
            continue;
        const size_t segments = tail[at + 26];
        if (at + 27 + segments > count)
            continue;
        size_t end = at + 27 + segments;
        for (size_t i = 0; i < segments; ++i)
            end += tail[at + 27 + i];
        if (end == count)
            return (tail[at + 5] & 0x04) != 0;
    }
    return false;
}

s32 formatForChannels(int channels)
{
    switch (channels) {
    case 1: return ESF_MONO16;
    case 2: return ESF_STEREO16;
    case 4: return ESF_QUAD16;
    case 6: return ESF_51CHN16;
    default: return ESF_NONE;
    }
}

// Vorbis stores 5.1 as FL, C, FR, RL, RR, LFE; the engine plays FL, FR, C, LFE, RL, RR.
void reorderSixChannels(s16* samples, u32 frames)
{
    for (u32 i = 0; i < frames; ++i, samples += 6) {
        const s16 fl = samples[0], c = samples[1], fr = samples[2];
        const s16 rl = samples[3], rr = samples[4], lfe = samples[5];
        samples[0] = fl;
        samples[1] = fr;
        samples[2] = c;
        samples[3] = lfe;
        samples[4] = rl;
        samples[5] = rr;
    }
}

class OggSoundDecoder : public BaseSoundDecoder {
public:
    explicit OggSoundDecoder(IReadFile* source) : file(source)
    {
        if (!file)
            return;
        file->grab();
        const bool whole = endsWithTheLastPage(file);
        // On a failed open vorbisfile calls no close: the file stays ours.
        if (ov_open_callbacks(file, &stream, nullptr, 0, oggCallbacks) != 0)
            return;
        open = true;
        const vorbis_info* info = ov_info(&stream, -1);
        if (info && info->rate > 0 && info->rate <= std::numeric_limits<s32>::max()) {
            channels = info->channels;
            sampleRate = static_cast<s32>(info->rate);
            format = formatForChannels(info->channels);
        }
        if (format != ESF_NONE) {
            const ogg_int64_t total = ov_pcm_total(&stream, -1);
            if (total > 0) {
                frameCount = total > static_cast<ogg_int64_t>(std::numeric_limits<u32>::max())
                                 ? std::numeric_limits<u32>::max()
                                 : static_cast<u32>(total);
                name = file->getFileName();
            }
        }
        if (frameCount == 0) {
            CEngineLog::Instance().log(format == ESF_NONE ? "Unsupported Ogg Vorbis channel layout"
                                                          : "Ogg Vorbis file holds no frames",
                                       file->getFileName().c_str(), ELS_ERROR);
            ov_clear(&stream);
            open = false;
        } else if (!whole) {
            CEngineLog::Instance().log("Ogg Vorbis file is cut short; it plays as far as it reads",
                                       file->getFileName().c_str(), ELS_WARNING);
        }
    }

    ~OggSoundDecoder() override
    {
        if (open)
            ov_clear(&stream);
        if (file)
            file->drop();
    }

    bool rewind() override { return open && ov_pcm_seek(&stream, 0) == 0; }

    u32 read(void* buffer, u32 frames) override
    {
        if (!open || !buffer)
            return 0;
        const u32 frameBytes = getBytesPerFrame();
        const u64 wanted = static_cast<u64>(frames) * frameBytes;
        c8* out = static_cast<c8*>(buffer);
        u64 got = 0;
        while (got < wanted) {
            const u64 left = wanted - got;
            const int ask = left > static_cast<u64>(std::numeric_limits<int>::max())
                                ? std::numeric_limits<int>::max()
                                : static_cast<int>(left);
            int link = 0;
            const long result = ov_read(&stream, out + got, ask, 0, 2, 1, &link);
            // 0 is the end; a negative result is an error (a hole, a bad link) and
            // never counts as data. The frames decoded so far are kept.
            if (result <= 0)
                break;
            // A chained stream whose link changes its layout cannot go on in this one.
            const vorbis_info* info = ov_info(&stream, link);
            if (!info || info->channels != channels)
                break;
            got += static_cast<u64>(result);
        }
        const u32 whole = static_cast<u32>(got / frameBytes);
        if (format == ESF_51CHN16)
            reorderSixChannels(static_cast<s16*>(buffer), whole);
        return whole;
    }

private:
    IReadFile* file;
    OggVorbis_File stream = {};
    bool open = false;
};

} // namespace

bool OggSoundReader::isALoadableFileExtension(const core::stringc& fileName) const
{
    return fileName.find(".ogg") >= 0;
}

bool OggSoundReader::isALoadableFileFormat(IReadFile* file) const
{
    if (!file)
        return false;
    OggVorbis_File probe = {};
    if (ov_open_callbacks(file, &probe, nullptr, 0, oggCallbacks) != 0)
        return false;
    const bool known = ov_info(&probe, -1) != nullptr;
    ov_clear(&probe);
    return known;
}

BaseSoundDecoder* OggSoundReader::createDecoder(IReadFile* file) const
{
    OggSoundDecoder* decoder = new OggSoundDecoder(file);
    if (decoder->getFrameCount() == 0) {
        decoder->drop();
        return nullptr;
    }
    return decoder;
}

} // namespace corvado
