/*
 * Stores a growing file as a list of equally sized memory blocks, so growth never moves bytes
 * already written. write first adds the blocks it needs; read and write then share walkBlocks,
 * which splits a range at block borders and advances pos. seek stops at size, so no gap of
 * unwritten bytes can arise.
 */
#include "engine/platform/files/CVirtualFile.h"

#include "engine/core/CEngineLog.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace corvado {

CVirtualFile::CVirtualFile(const core::stringc& fileName, u32 blockBytes)
    : blockSize(blockBytes ? blockBytes : 0x10000), size(0), pos(0), name(fileName)
{
}

CVirtualFile::~CVirtualFile()
{
    for (u8* block : blocks)
        delete[] block;
}

// The caller must make sure the blocks cover pos to pos + count, as no bound is checked here. With
// blocks of 65536, pos 65530 and count 10, copy gets 6 bytes at offset 65530 of block 0 (done 0),
// then 4 at offset 0 of block 1 (done 6).
template <class Copy>
void CVirtualFile::walkBlocks(u32 count, Copy copy)
{
    u32 done = 0;
    while (done < count) {
        const u32 at = static_cast<u32>(pos);
        const u32 block = at / blockSize;
        const u32 offset = at % blockSize;
        u32 piece = blockSize - offset;
        if (piece > count - done)
            piece = count - done;
        copy(blocks[block] + offset, done, piece);
        done += piece;
        pos += static_cast<s32>(piece);
    }
}

s32 CVirtualFile::read(void* buffer, u32 sizeToRead)
{
    if (!buffer || pos >= size)
        return 0;
    u32 count = sizeToRead;
    if (count > static_cast<u32>(size - pos))
        count = static_cast<u32>(size - pos);
    u8* out = static_cast<u8*>(buffer);
    walkBlocks(count, [out](u8* data, u32 done, u32 piece) { std::memcpy(out + done, data, piece); });
    return static_cast<s32>(count);
}

s32 CVirtualFile::write(const void* buffer, u32 sizeToWrite)
{
    if (!buffer || sizeToWrite == 0)
        return 0;
    // Positions and the size are s32: a file cannot pass 2^31 - 1 bytes, and
    // the result must fit the s32 it is returned in.
    const u64 endPos = static_cast<u64>(pos) + sizeToWrite;
    // All or nothing: a write that would pass the limit stores no part of its data.
    if (endPos > static_cast<u64>(std::numeric_limits<s32>::max()))
        return 0;

    // Always one byte more than the end of the write, so that the block count
    // covers pos + n itself.
    const u64 needed = endPos / blockSize + 1;
    // Writing 65536 bytes at 0 with blocks of that size needs 2, the second still unused.
    while (blocks.size() < needed) {
        u8* block = new (std::nothrow) u8[blockSize];
        if (!block) {
            c8 text[512];
            std::snprintf(text, sizeof(text), "Not enough memory for write data in virtualFile %s", name.c_str());
            CEngineLog::Instance().log(text, ELS_ERROR);
            // Blocks added before the failure stay for a later write; pos and size are unchanged.
            return 0;
        }
        blocks.push_back(block);
    }

    const u8* in = static_cast<const u8*>(buffer);
    walkBlocks(sizeToWrite, [in](u8* data, u32 done, u32 piece) { std::memcpy(data, in + done, piece); });
    // Overwriting inside the file leaves size alone; only a write past the old end raises it.
    if (pos > size)
        size = pos;
    return static_cast<s32>(sizeToWrite);
}

bool CVirtualFile::seek(long finalPos, bool relativeMovement)
{
    long target = finalPos;
    if (relativeMovement) {
        // pos is at most 2^31 - 1, so only a huge finalPos could overflow.
        if (finalPos > std::numeric_limits<long>::max() - pos)
            return false;
        target = pos + finalPos;
    }
    if (target < 0 || target > size)
        return false;
    pos = static_cast<s32>(target);
    return true;
}

long CVirtualFile::getSize() const { return size; }

long CVirtualFile::getPos() const { return pos; }

const core::stringc& CVirtualFile::getFileName() const { return name; }

} // namespace corvado
