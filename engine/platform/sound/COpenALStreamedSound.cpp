/*
 * Feeds a long sound to its source in chunks. play rewinds the decoder, fills the buffers in order
 * and registers with the driver; refill then takes back each played buffer, decodes the next chunk
 * into it and queues it again. Both use fillChunk, which writes the shared chunk array and sets
 * chunkFill, followed by queueChunk, which uploads just that much. The two calls therefore belong
 * together, in that order and under the stream lock.
 */
#include "engine/platform/sound/COpenALStreamedSound.h"

#include "engine/core/CEngineLog.h"
#include "engine/platform/sound/COpenALAudioDriver.h"

#include <limits>
#include <new>

namespace corvado {

namespace {

// Holds the driver's stream lock for one scope, when there is a driver.
class CStreamGuard {
public:
    // Keeps the mutex and not the driver, so the unlock reaches the same mutex that was locked.
    explicit CStreamGuard(COpenALAudioDriver* driver) : mutex(driver ? &driver->getStreamLock() : nullptr)
    {
        if (mutex)
            mutex->lock();
    }
    ~CStreamGuard()
    {
        if (mutex)
            mutex->unlock();
    }
    CStreamGuard(const CStreamGuard&) = delete;
    CStreamGuard& operator=(const CStreamGuard&) = delete;

private:
    CMutex* mutex;
};

} // namespace

COpenALStreamedSound::COpenALStreamedSound(const CContentKey& key, COpenALAudioDriver* owner,
                                           BaseSoundDecoder* soundDecoder, u32 frames)
    : COpenALSound(key),
      driver(owner),
      decoder(CSharedRef<BaseSoundDecoder>::share(soundDecoder)),
      chunkFrames(frames)
{
    contentFlags = ECF_NOT_CACHEABLE;
    if (!decoder)
        return;
    alFormat = getOpenALFormat(decoder->getFormat());
    for (COpenALBufferId& buffer : buffers)
        buffer.create();
}

COpenALStreamedSound::~COpenALStreamedSound()
{
    // Leave the list first: once this returns no refill can be running or start.
    if (registered && driver)
        driver->unregisterStream(this);
    freeSource();
    for (COpenALBufferId& buffer : buffers)
        buffer.reset();
}

ISound* COpenALStreamedSound::clone()
{
    if (!driver)
        return nullptr;
    // The content name is the path as it was resolved when this sound was
    // loaded; resolving it again against today's current folder could miss.
    core::stringc path = getContentKey().getName();
    if (getContentKey().nameId < 0 && decoder)
        path = decoder->getName();
    ISound* copy = driver->createStreamedSound(path, getContentKey());
    if (!copy)
        return nullptr;
    // Only the settings are carried over, not the play position or a pause.
    copy->setVolume(getVolume());
    copy->setPosition(getPosition());
    copy->setLooping(isLooping());
    return copy;
}

// Decodes up to chunkFrames frames into chunk, which play must have allocated. False means not one
// frame came, as at the end of a sound that does not loop.
bool COpenALStreamedSound::fillChunk()
{
    chunkFill = decoder->read(chunk.get(), chunkFrames);
    const u32 frameBytes = decoder->getBytesPerFrame();
    // With 1000 frames to fill and 400 left in a looping sound, the first read gives 400, and
    // after the rewind the next asks for 600 and writes at byte 1600 when a frame has 4 bytes. A
    // sound shorter than the chunk goes round several times.
    while (chunkFill < chunkFrames && isLooping()) {
        if (!decoder->rewind())
            break;
        const u32 got = decoder->read(chunk.get() + static_cast<size_t>(chunkFill) * frameBytes,
                                      chunkFrames - chunkFill);
        // A rewind that yields nothing would loop for ever: the chunk ends here.
        if (got == 0)
            break;
        chunkFill += got;
    }
    return chunkFill != 0;
}

void COpenALStreamedSound::queueChunk(ALuint buffer)
{
    // Sized by chunkFill, so a short last chunk does not play samples left over from the one
    // before. The cast below holds because play refuses a full chunk larger than an ALsizei.
    const u64 bytes = soundByteSize(decoder->getFormat(), decoder->getChannels(), chunkFill);
    alBufferData(buffer, alFormat, chunk.get(), static_cast<ALsizei>(bytes), decoder->getSampleRate());
    const ALuint id = getSourceId();
    alSourceQueueBuffers(id, 1, &buffer);
}

bool COpenALStreamedSound::play()
{
    bool buffersMade = true;
    // One missing buffer is enough to fail. Buffers are made only in the constructor, so a later
    // play does not try again.
    for (const COpenALBufferId& buffer : buffers)
        buffersMade = buffersMade && buffer.get() != 0;
    if (!decoder || alFormat == 0 || !buffersMade) {
        CEngineLog::Instance().log("Failed to play streamed sound", getContentKey().getName().c_str(), ELS_ERROR);
        return false;
    }

    CStreamGuard hold(driver);
    // A queued buffer cannot be given new data, so an earlier play's queue is emptied before the
    // buffers are filled.
    stopSource();
    if (getSourceId() == 0 && !createSource())
        return false;
    if (!decoder->rewind())
        return false;
    // Allocated at the first play and kept for later ones. A size of 0 leaves it null and fails
    // like a refused allocation.
    if (!chunk) {
        const u64 bytes = soundByteSize(decoder->getFormat(), decoder->getChannels(), chunkFrames);
        // alBufferData takes a chunk's size as an ALsizei.
        if (bytes > 0 && bytes <= static_cast<u64>(std::numeric_limits<ALsizei>::max()))
            chunk.reset(new (std::nothrow) u8[static_cast<size_t>(bytes)]);
        if (!chunk) {
            CEngineLog::Instance().log("Failed to play streamed sound", getContentKey().getName().c_str(), ELS_ERROR);
            return false;
        }
    }
    // A sound of 1500 frames without looping, in chunks of 1000, queues 1000 and 500 and leaves
    // the third buffer unused.
    for (COpenALBufferId& buffer : buffers) {
        if (!fillChunk())
            break;
        queueChunk(buffer.get());
    }
    playing = true;
    alSourcePlay(getSourceId());
    // Done once: the flag stays set through stop, and the destructor goes by it to leave the
    // driver's list. The stream lock is held during the call.
    if (!registered && driver) {
        driver->registerStream(this);
        registered = true;
    }
    return true;
}

// The caller holds the stream lock. With the queue emptied, a later refill finds nothing processed
// and nothing queued, so it does not start the source again.
void COpenALStreamedSound::stopSource()
{
    if (getSourceId() == 0)
        return;
    playing = false;
    // The stop comes first because OpenAL does not let a playing source change its buffer.
    alSourceStop(getSourceId());
    // Detaching every buffer also empties the queue.
    alSourcei(getSourceId(), AL_BUFFER, 0);
}

void COpenALStreamedSound::stop()
{
    CStreamGuard hold(driver);
    stopSource();
}

void COpenALStreamedSound::refill()
{
    const ALuint id = getSourceId();
    if (id == 0 || !chunk)
        return;
    ALint processed = 0;
    alGetSourcei(id, AL_BUFFERS_PROCESSED, &processed);
    // Buffers come off the front of the queue and go to its back, so the chunks keep their order.
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(id, 1, &buffer);
        // A buffer for which nothing remains stays unqueued.
        if (buffer != 0 && fillChunk())
            queueChunk(buffer);
    }
    ALint state = 0;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING || state == AL_PAUSED)
        return;
    // OpenAL stops a source that has played its whole queue, and newly queued chunks do not start
    // it by themselves. Had all three run out and been filled again, playback goes on with the
    // oldest of them.
    ALint queued = 0;
    alGetSourcei(id, AL_BUFFERS_QUEUED, &queued);
    if (queued > 0)
        alSourcePlay(id);
    else
        // Nothing left to play, not even by rewinding: the stream has ended.
        playing = false;
}

s32 COpenALStreamedSound::getState()
{
    switch (getSourceState()) {
    case AL_PLAYING: return 2;
    case AL_PAUSED: return 1;
    case AL_INITIAL:
    // stopSource clears playing, and so does a refill with nothing left, so a looping sound that
    // was stopped reports 0.
    case AL_STOPPED: return playing && isLooping() ? 2 : 0;
    default: return 0;
    }
}

void COpenALStreamedSound::setPaused(bool paused)
{
    CStreamGuard hold(driver);
    pauseSource(paused);
}

void COpenALStreamedSound::setLooping(bool loop)
{
    CStreamGuard hold(driver);
    // Takes effect from the next decoded chunk; those already queued play as they were filled.
    storeLooping(loop);
}

void COpenALStreamedSound::detachFromDriver()
{
    // From here on the guards take no lock, clone returns null and play no longer registers.
    driver = nullptr;
    registered = false;
}

} // namespace corvado
