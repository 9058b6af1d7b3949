#pragma once
// Fixtures shared by the sound tests: an in-memory read file, a WAV writer, a
// fake decoder, a log capture and an OpenAL loopback device that renders on
// demand (faster than real time, no sound card).
#include "engine/core/CEngineLog.h"
#include "engine/core/CSharedRef.h"
#include "engine/platform/files/CFileSystem.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/sound/BaseSoundDecoder.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace soundtest {

using namespace corvado;

// The OpenAL tests never need a sound card; the environment may say otherwise.
inline void useNullAudioBackend() { setenv("ALSOFT_DRIVERS", "null", 0); }

// An IReadFile over bytes. Counts the bytes read (from any thread) and can be
// told to deliver nothing from some position on, as if the file were cut, or
// to fail there with a read error.
class CByteReadFile : public IReadFile {
public:
    CByteReadFile(std::vector<u8> content, const char* fileName) : bytes(std::move(content)), name(fileName) {}

    s32 read(void* buffer, u32 sizeToRead) override
    {
        const long end = cutAt.load() >= 0 && cutAt.load() < static_cast<long>(bytes.size())
                             ? cutAt.load()
                             : static_cast<long>(bytes.size());
        long available = end - pos;
        if (available <= 0)
            return failAtCut.load() && cutAt.load() >= 0 ? -1 : 0;
        const long take = static_cast<long>(sizeToRead) < available ? static_cast<long>(sizeToRead) : available;
        std::memcpy(buffer, bytes.data() + pos, static_cast<size_t>(take));
        pos += take;
        bytesRead += take;
        return static_cast<s32>(take);
    }
    bool seek(long finalPos, bool relativeMovement = false) override
    {
        const long target = relativeMovement ? pos + finalPos : finalPos;
        if (target < 0 || target > static_cast<long>(bytes.size()))
            return false;
        pos = target;
        return true;
    }
    long getSize() const override { return static_cast<long>(bytes.size()); }
    long getPos() const override { return pos; }
    const core::stringc& getFileName() const override { return name; }

    void cutFrom(long position, bool asError = false)
    {
        failAtCut = asError;
        cutAt = position;
    }
    long totalBytesRead() const { return bytesRead.load(); }

private:
    std::vector<u8> bytes;
    core::stringc name;
    long pos = 0;
    std::atomic<long> cutAt{-1};
    std::atomic<bool> failAtCut{false};
    std::atomic<long> bytesRead{0};
};

inline void putU16(std::vector<u8>& out, u32 v)
{
    out.push_back(static_cast<u8>(v));
    out.push_back(static_cast<u8>(v >> 8));
}

inline void putU32(std::vector<u8>& out, u32 v)
{
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

// The real file system, except that the files the test puts here open first
// under their exact names (a new file each time), and every name asked for is
// recorded.
class CRecordingFileSystem : public CFileSystem {
public:
    IReadFile* createAndOpenFile(const core::stringc& path) override;

    std::map<std::string, std::vector<u8>> files;
    std::vector<std::string> opened;
};

// Writes RIFF/WAVE files chunk by chunk; sizes are whatever the test says.
class WavWriter {
public:
    explicit WavWriter(const char* riff = "RIFF", const char* wave = "WAVE")
    {
        bytes.insert(bytes.end(), riff, riff + 4);
        putU32(bytes, 0);
        bytes.insert(bytes.end(), wave, wave + 4);
    }

    // A chunk whose header says `declaredSize` but holds `body`; odd bodies get
    // their pad byte unless told otherwise.
    WavWriter& chunk(const char* id, const std::vector<u8>& body, long declaredSize = -1, bool pad = true)
    {
        bytes.insert(bytes.end(), id, id + 4);
        putU32(bytes, declaredSize >= 0 ? static_cast<u32>(declaredSize) : static_cast<u32>(body.size()));
        bytes.insert(bytes.end(), body.begin(), body.end());
        if (pad && (body.size() & 1))
            bytes.push_back(0);
        return *this;
    }

    WavWriter& pcmFormat(u16 channels, u32 rate, u16 bits, u16 tag = 1, const char* id = "fmt ")
    {
        std::vector<u8> body;
        putU16(body, tag);
        putU16(body, channels);
        putU32(body, rate);
        putU32(body, rate * channels * bits / 8);
        putU16(body, static_cast<u16>(channels * bits / 8));
        putU16(body, bits);
        return chunk(id, body);
    }

    WavWriter& extensibleFormat(u16 channels, u32 rate, u16 bits, u32 mask)
    {
        std::vector<u8> body;
        putU16(body, 0xFFFE);
        putU16(body, channels);
        putU32(body, rate);
        putU32(body, rate * channels * bits / 8);
        putU16(body, static_cast<u16>(channels * bits / 8));
        putU16(body, bits);
        putU16(body, 22);
        putU16(body, bits);
        putU32(body, mask);
        // KSDATAFORMAT_SUBTYPE_PCM
        const u8 guid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        body.insert(body.end(), guid, guid + 16);
        return chunk("fmt ", body);
    }

    WavWriter& data(const std::vector<u8>& body, long declaredSize = -1, bool pad = true)
    {
        return chunk("data", body, declaredSize, pad);
    }

    // Appends raw bytes (a cut header, trailing junk).
    WavWriter& raw(const std::vector<u8>& tail)
    {
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return *this;
    }

    std::vector<u8> build() const
    {
        std::vector<u8> out = bytes;
        const u32 riffSize = static_cast<u32>(out.size() - 8);
        for (int i = 0; i < 4; ++i)
            out[4 + i] = static_cast<u8>(riffSize >> (8 * i));
        return out;
    }

private:
    std::vector<u8> bytes;
};

// A sample that differs from its neighbours, so any gap or shift shows.
inline s16 rampSample(u32 frame) { return static_cast<s16>(static_cast<s32>((frame * 7u) % 20000u) - 10000); }

inline std::vector<u8> rampBytes(u32 frames, u32 channels = 1)
{
    std::vector<u8> out;
    out.reserve(frames * channels * 2);
    for (u32 f = 0; f < frames; ++f)
        for (u32 c = 0; c < channels; ++c)
            putU16(out, static_cast<u16>(rampSample(f) + static_cast<s16>(c)));
    return out;
}

// The bytes of a 16-bit WAV file of `frames` ramp frames.
inline std::vector<u8> rampWav(u32 frames, u16 channels, u32 rate)
{
    return WavWriter().pcmFormat(channels, rate, 16).data(rampBytes(frames, channels)).build();
}

inline CByteReadFile* makeRampWav(u32 frames, u16 channels, u32 rate, const char* name)
{
    return new CByteReadFile(rampWav(frames, channels, rate), name);
}

inline IReadFile* CRecordingFileSystem::createAndOpenFile(const core::stringc& path)
{
    opened.push_back(path.c_str());
    auto found = files.find(path.c_str());
    if (found == files.end())
        return CFileSystem::createAndOpenFile(path);
    return new CByteReadFile(found->second, path.c_str());
}

// Whether an Ogg Vorbis encoder (oggenc, else sox) is installed.
inline const char* oggEncoder()
{
    if (std::system("command -v oggenc >/dev/null 2>&1") == 0)
        return "oggenc";
    if (std::system("command -v sox >/dev/null 2>&1") == 0)
        return "sox";
    return nullptr;
}

// WAV bytes encoded to Ogg Vorbis in a temporary folder of their own; empty
// when no encoder is installed or it failed.
inline std::vector<u8> encodeOgg(const std::vector<u8>& wav)
{
    const char* encoder = oggEncoder();
    if (!encoder)
        return {};
    namespace fs = std::filesystem;
    std::random_device entropy;
    const fs::path folder = fs::temp_directory_path() /
                            ("corvado-ogg-" + std::to_string(entropy()) + "-" + std::to_string(entropy()));
    fs::create_directories(folder);
    const fs::path in = folder / "in.wav";
    const fs::path out = folder / "out.ogg";
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
    const std::string command = std::string(encoder) == "sox"
                                    ? "sox \"" + in.string() + "\" \"" + out.string() + "\""
                                    : "oggenc -Q -o \"" + out.string() + "\" \"" + in.string() + "\"";
    std::vector<u8> ogg;
    if (std::system(command.c_str()) == 0) {
        std::ifstream file(out, std::ios::binary);
        ogg.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return ogg;
}

// A decoder that makes 16-bit mono ramp frames. It can be told to give nothing
// after its next rewind, like a file that went away.
class CRampDecoder : public BaseSoundDecoder {
public:
    explicit CRampDecoder(u32 frames, s32 code = ESF_MONO16, s32 rate = 44100)
    {
        name = "ramp";
        channels = 1;
        sampleRate = rate;
        format = code;
        frameCount = frames;
    }
    bool rewind() override
    {
        ++rewinds;
        position = 0;
        if (dryAfterRewind)
            empty = true;
        return rewindWorks;
    }
    u32 read(void* buffer, u32 frames) override
    {
        if (empty)
            return 0;
        u32 n = 0;
        s16* out = static_cast<s16*>(buffer);
        while (n < frames && position < frameCount && n < shortReadLimit)
            out[n++] = rampSample(position++);
        return n;
    }

    bool rewindWorks = true;
    bool dryAfterRewind = false;
    bool empty = false;
    u32 shortReadLimit = 0xFFFFFFFF;
    u32 rewinds = 0;
    u32 position = 0;
};

// True when rendered frames hold the ramp from frame `first` on, repeating every
// `period` frames, each scaled by `gain`.
inline ::testing::AssertionResult isRamp(const std::vector<float>& out, u32 first, u32 period, float gain = 1.0f)
{
    for (size_t i = 0; i < out.size(); ++i) {
        const float expected = rampSample(static_cast<u32>((first + i) % period)) * gain;
        if (std::abs(out[i] - expected) > 0.5f)
            return ::testing::AssertionFailure() << "frame " << i << ": " << out[i] << " instead of " << expected;
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult isSilent(const std::vector<float>& out)
{
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] != 0.0f)
            return ::testing::AssertionFailure() << "frame " << i << ": " << out[i];
    return ::testing::AssertionSuccess();
}

// Captures log lines as "severity|text|hint".
class LogCapture {
public:
    LogCapture()
    {
        CEngineLog::Instance().setSink([this](s32 level, const c8* text, const c8* hint) {
            lines.push_back(std::to_string(level) + "|" + text + "|" + (hint ? hint : ""));
        });
    }
    ~LogCapture() { CEngineLog::Instance().setSink(nullptr); }
    bool contains(const std::string& text) const
    {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;
};

// An OpenAL loopback device with a current context: one mono float channel at
// 44100 Hz, which reproduces a 16-bit mono source sample for sample.
class LoopbackAudio {
public:
    static constexpr int deviceRate = 44100;

    LoopbackAudio()
    {
        device = alcLoopbackOpenDeviceSOFT(nullptr);
        if (!device)
            return;
        const ALCint attributes[] = {ALC_FREQUENCY, deviceRate, ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, 0};
        context = alcCreateContext(device, attributes);
        if (context)
            alcMakeContextCurrent(context);
    }
    ~LoopbackAudio()
    {
        if (context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device)
            alcCloseDevice(device);
    }
    LoopbackAudio(const LoopbackAudio&) = delete;
    LoopbackAudio& operator=(const LoopbackAudio&) = delete;

    bool ready() const { return context != nullptr; }

    // The next `frames` output frames as 16-bit sample values.
    std::vector<float> render(u32 frames)
    {
        std::vector<float> out(frames);
        alcRenderSamplesSOFT(device, out.data(), static_cast<ALCsizei>(frames));
        for (float& v : out)
            v *= 32768.0f;
        return out;
    }

private:
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

} // namespace soundtest
