/*
 * Turns BMP, JPEG, TGA, PCX and Netpbm files held in memory into A8R8G8B8 images, and tests
 * whether the first picture of a WAL file lies inside its file. A decoder reads its header fields,
 * has imageSizeAllowed judge the claimed size, and only then lets CImageTarget create and lock an
 * image. It fills the image row by row and hands it over with release(); a return before that
 * leaves the target's destructor to drop the half-filled image. JPEG takes the same path through
 * libjpeg, but keeps its working state on the heap because fatal errors leave by longjmp. Nothing
 * is kept between calls.
 */
#include "engine/platform/graphics/ImageDecoders.h"

#include <irrlicht/IImage.h>
#include <irrlicht/IVideoDriver.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace corvado {

namespace {

u32 read16(const u8* p)
{
    // Low byte first, whatever the byte order of the machine. The caller must have checked that
    // both bytes exist.
    return u32(p[0]) | (u32(p[1]) << 8);
}

u32 read32(const u8* p)
{
    return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}

// An A8R8G8B8 image and its rows while it is filled.
class CImageTarget {
public:
    CImageTarget(video::IVideoDriver* driver, u32 imageWidth, u32 imageHeight)
        : width(imageWidth), height(imageHeight),
          image(driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(imageWidth, imageHeight))),
          pixels(image ? static_cast<u8*>(image->lock()) : nullptr)
    {
        // An image that cannot be locked is dropped at once, so a non-null image means a locked
        // one with usable pixels. ok() and the destructor both rely on that.
        if (image && !pixels) {
            image->drop();
            image = nullptr;
        }
    }
    ~CImageTarget()
    {
        // Still set only when release() was not called: a decoder gave up part way, and its locked
        // image is unlocked and dropped here.
        if (image) {
            image->unlock();
            image->drop();
        }
    }
    // A copy would unlock and drop the same image a second time.
    CImageTarget(const CImageTarget&) = delete;
    CImageTarget& operator=(const CImageTarget&) = delete;

    bool ok() const { return image != nullptr; }
    // Rows are stepped by the image's pitch in bytes, which need not be width * 4. There is no
    // range check: callers keep y below height and call this only after ok() and before release().
    u32* row(u32 y) { return reinterpret_cast<u32*>(pixels + size_t(y) * image->getPitch()); }
    // Passes the reference from createImage on to the caller, who must drop it. Clearing image
    // turns the destructor into a no-op; a call without an image would dereference null, so ok()
    // has to be checked first.
    video::IImage* release()
    {
        image->unlock();
        video::IImage* made = image;
        image = nullptr;
        return made;
    }

    const u32 width;
    const u32 height;

private:
    // Must stay declared before pixels: members are initialised in declaration order, and pixels
    // is obtained by locking image.
    video::IImage* image;
    u8* pixels;
};

u32 argb(u32 a, u32 r, u32 g, u32 b)
{
    // Each channel must already be within 0..255, since a larger value would spill into the
    // channel above it.
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// A value under a bit mask, scaled to 0..255.
u32 maskedChannel(u32 value, u32 mask, u32 whenNoMask)
{
    // A mask of 0 has no lowest set bit, so the loop below would never find one. Callers pass 255
    // for a missing alpha (opaque) and 0 for a missing colour.
    if (!mask)
        return whenNoMask;
    u32 shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const u32 bits = mask >> shift;
    const u32 channel = (value & mask) >> shift;
    // Adding half the divisor rounds to nearest, and u64 keeps the product of a wide mask from
    // wrapping. With mask 0x7c00 and value 0x4000, shift is 10, bits 31 and channel 16, giving (16
    // * 255 + 15) / 31 = 132.
    return bits == 0xff ? channel : u32((u64(channel) * 255 + bits / 2) / bits);
}

} // namespace

// ---------------------------------------------------------------- WAL

bool walFitsItsFile(const u8* data, u32 size)
{
    // name[32], width, height, four picture offsets, ...: 100 bytes.
    const u32 headerSize = 100;
    if (size < headerSize)
        return false;
    const u32 width = read32(data + 32), height = read32(data + 36), offset = read32(data + 40);
    // One byte per pixel. The sum is made in 64 bits so that a huge offset cannot wrap to a small
    // one: a 64 x 64 picture at offset 100 needs at least 4196 bytes.
    return imageSizeAllowed(width, height) && offset >= headerSize && u64(offset) + u64(width) * height <= size;
}

// ---------------------------------------------------------------- BMP

bool looksLikeBmp(const u8* data, u32 size)
{
    return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

namespace {

// Run-length BMP data (RLE8 or RLE4) into palette indices, bottom-up rows.
bool decodeBmpRle(const u8* in, u32 length, u32 bitsPerPixel, u32 width, u32 height, std::vector<u8>& indices)
{
    // Pixels that the data skips or never reaches keep index 0.
    indices.assign(size_t(width) * height, 0);
    u32 x = 0, y = 0, at = 0;
    // x goes on counting beyond the row's end, where pixels are discarded instead of wrapping into
    // the next row. Only an end-of-line or a delta code changes y.
    auto put = [&](u8 index) {
        if (x < width && y < height)
            indices[size_t(y) * width + x] = index;
        ++x;
    };
    // Also ends when the rows are full or fewer than two bytes remain, and that counts as success.
    // Only a delta or an absolute run cut off by the end of the data fails.
    while (at + 1 < length && y < height) {
        const u32 count = in[at];
        const u32 value = in[at + 1];
        at += 2;
        if (count > 0) {
            // In RLE4 the two nibbles of value alternate, high one first: count 5 with value 0x12
            // gives 1, 2, 1, 2, 1.
            for (u32 i = 0; i < count; ++i)
                put(u8(bitsPerPixel == 8 ? value : (i % 2 ? value & 0x0f : value >> 4)));
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            // Delta: the next two bytes move the position right and up. y may land beyond the last
            // row, which ends the loop.
            if (at + 1 >= length)
                return false;
            x += in[at];
            y += in[at + 1];
            at += 2;
        } else {
            // Absolute run: value, here 3 or more, is the number of literal pixels. Five RLE4
            // pixels take 3 bytes, and 4 with their padding.
            const u32 bytes = bitsPerPixel == 8 ? value : (value + 1) / 2;
            // The pad byte is not demanded, so a final run without it still decodes. at may then
            // pass length by one, which the loop condition handles.
            if (at + bytes > length)
                return false;
            for (u32 i = 0; i < value; ++i)
                put(u8(bitsPerPixel == 8 ? in[at + i] : (i % 2 ? in[at + i / 2] & 0x0f : in[at + i / 2] >> 4)));
            at += (bytes + 1) & ~1u; // absolute runs are padded to 16 bits
        }
    }
    return true;
}

} // namespace

video::IImage* decodeBmp(video::IVideoDriver* driver, const u8* data, u32 size)
{
    // 26 bytes are the 14-byte file header plus the shortest info header of 12, enough for every
    // fixed read of the 12-byte branch.
    if (!looksLikeBmp(data, size) || size < 26)
        return nullptr;
    const u32 dataOffset = read32(data + 10);
    const u32 infoSize = read32(data + 14);
    // Signed 64-bit, so that negating a height of -2^31 cannot overflow.
    s64 width, height;
    u32 bitsPerPixel, compression = 0, colorsUsed = 0, paletteEntrySize = 4;
    // The short header has 16-bit sizes and 3-byte palette entries; its compression and colorsUsed
    // stay 0.
    if (infoSize == 12) {
        width = read16(data + 18);
        height = s16(read16(data + 20));
        bitsPerPixel = read16(data + 24);
        paletteEntrySize = 3;
    } else if (infoSize >= 40 && u64(14) + infoSize <= size) {
        width = s32(read32(data + 18));
        height = s32(read32(data + 22));
        bitsPerPixel = read16(data + 28);
        compression = read32(data + 30);
        colorsUsed = read32(data + 46);
    } else {
        return nullptr;
    }
    // A negative height marks rows stored from the top down; the sign is removed once it has been
    // noted.
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    // A negative width is passed as 0, which imageSizeAllowed refuses. Past this point both sides
    // fit in u32 and w * h cannot overflow.
    if (!imageSizeAllowed(u64(width < 0 ? 0 : width), u64(height)))
        return nullptr;
    const u32 w = u32(width), h = u32(height);

    // Masks of 16 and 32-bit pixels.
    u32 masks[4] = {0, 0, 0, 0};
    if (compression == 3) {
        // Right after the 40-byte header, or inside a longer one: offset 54
        // either way; the alpha mask only inside headers of 56 bytes or more.
        const u32 maskAt = 54;
        // With three masks, masks[3] stays 0 and maskedChannel then returns 255, so the image is
        // opaque.
        const u32 maskCount = infoSize >= 56 ? 4 : 3;
        if (u64(maskAt) + 4 * maskCount > size)
            return nullptr;
        for (u32 i = 0; i < maskCount; ++i)
            masks[i] = read32(data + maskAt + 4 * i);
    } else if (bitsPerPixel == 16) {
        // Without explicit masks a 16-bit pixel is 5-5-5, its top bit unused.
        masks[0] = 0x7c00;
        masks[1] = 0x03e0;
        masks[2] = 0x001f;
    } else if (bitsPerPixel == 32) {
        // masks[3] is left at 0: the fourth byte of a plain 32-bit pixel is not taken as alpha.
        masks[0] = 0x00ff0000;
        masks[1] = 0x0000ff00;
        masks[2] = 0x000000ff;
    }

    // Palette.
    std::vector<u32> palette;
    if (bitsPerPixel <= 8) {
        if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8)
            return nullptr;
        // A count of 0 means the full palette, 2, 16 or 256 entries by depth. A larger claim is
        // cut to 256, as no index of 8 bits reaches further.
        u32 entries = colorsUsed ? colorsUsed : (1u << bitsPerPixel);
        if (entries > 256)
            entries = 256;
        const u64 paletteAt = u64(14) + infoSize + (compression == 3 ? 12 : 0);
        if (paletteAt + u64(entries) * paletteEntrySize > size)
            return nullptr;
        for (u32 i = 0; i < entries; ++i) {
            // Entries are stored blue, green, red; a fourth byte, if there is one, is ignored.
            const u8* e = data + paletteAt + u64(i) * paletteEntrySize;
            palette.push_back(argb(255, e[2], e[1], e[0]));
        }
    } else if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) {
        return nullptr;
    }
    // A palette may be shorter than the depth allows, so an index beyond it becomes opaque black
    // instead of an out-of-range read.
    auto colourOf = [&](u32 index) { return index < palette.size() ? palette[index] : argb(255, 0, 0, 0); };

    // Must come before the subtraction below, which would wrap for an offset beyond the file.
    if (dataOffset >= size)
        return nullptr;
    const u8* pixels = data + dataOffset;
    const u32 available = size - dataOffset;

    CImageTarget target(driver, w, h);
    if (!target.ok())
        return nullptr;

    if (compression == 1 || compression == 2) {
        // Each run-length scheme belongs to one depth, and its rows are accepted only bottom-up.
        if ((compression == 1 && bitsPerPixel != 8) || (compression == 2 && bitsPerPixel != 4) || topDown)
            return nullptr;
        std::vector<u8> indices;
        if (!decodeBmpRle(pixels, available, bitsPerPixel, w, h, indices))
            return nullptr;
        for (u32 y = 0; y < h; ++y) {
            // Row 0 of the indices is the bottom row of the picture.
            u32* row = target.row(h - 1 - y);
            for (u32 x = 0; x < w; ++x)
                row[x] = colourOf(indices[size_t(y) * w + x]);
        }
        return target.release();
    }
    if (compression != 0 && !(compression == 3 && (bitsPerPixel == 16 || bitsPerPixel == 32)))
        return nullptr;

    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so 12
    // bytes.
    const u64 rowSize = ((u64(w) * bitsPerPixel + 31) / 32) * 4;
    // This one test covers every read of the loop below, including the padding of the last row.
    if (rowSize * h > available)
        return nullptr;
    for (u32 y = 0; y < h; ++y) {
        const u8* in = pixels + rowSize * y;
        u32* row = target.row(topDown ? y : h - 1 - y);
        for (u32 x = 0; x < w; ++x) {
            switch (bitsPerPixel) {
            case 1:
                // The highest bit of a byte is its leftmost pixel; likewise the high nibble comes
                // first at 4 bits.
                row[x] = colourOf((in[x / 8] >> (7 - x % 8)) & 1);
                break;
            case 4:
                row[x] = colourOf(x % 2 ? in[x / 2] & 0x0f : in[x / 2] >> 4);
                break;
            case 8:
                row[x] = colourOf(in[x]);
                break;
            case 24:
                row[x] = argb(255, in[3 * x + 2], in[3 * x + 1], in[3 * x]);
                break;
            default: {
                const u32 value = bitsPerPixel == 16 ? read16(in + 2 * x) : read32(in + 4 * x);
                row[x] = argb(maskedChannel(value, masks[3], 255), maskedChannel(value, masks[0], 0),
                              maskedChannel(value, masks[1], 0), maskedChannel(value, masks[2], 0));
            }
            }
        }
    }
    return target.release();
}

// ---------------------------------------------------------------- JPEG

bool looksLikeJpeg(const u8* data, u32 size)
{
    // The start marker D8 followed by the FF that opens the next marker.
    return size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff;
}

namespace {

struct SJpegError {
    // Must stay the first member: the callbacks get a pointer to this manager and cast it back to
    // SJpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // libjpeg's first warning: the stream was damaged and decoded anyway.
    char warning[JMSG_LENGTH_MAX] = {};
};

void onJpegError(j_common_ptr info)
{
    // libjpeg requires that error_exit does not return. The jump lands at the setjmp in
    // decodeJpeg, whose frame is still active while runJpeg works.
    std::longjmp(reinterpret_cast<SJpegError*>(info->err)->jump, 1);
}

// Level -1 is a warning (a damaged or cut stream that still decodes, its
// missing part filled in); higher levels are trace messages.
void onJpegMessage(j_common_ptr info, int level)
{
    SJpegError* error = reinterpret_cast<SJpegError*>(info->err);
    // Only the first warning is kept, since later ones are often consequences of it. Trace
    // messages are dropped, and nothing is printed.
    if (level < 0 && error->warning[0] == '\0')
        (*info->err->format_message)(info, error->warning);
}

// All that changes between setjmp and a longjmp lives here, on the heap, so
// that the jump leaves no local variable with an indeterminate value.
struct SJpegState {
    jpeg_decompress_struct info;
    SJpegError error;
    // Owned here and not as a local of runJpeg, because longjmp would skip its destructor and
    // leave the image locked and undropped. decodeJpeg deletes it on either way out.
    CImageTarget* target = nullptr;
    video::IImage* made = nullptr;
};

// May leave by return or by a jump out of nearly any libjpeg call, so it must hold no local that
// needs a destructor. state.made is set only at the very end, after everything that can fail.
bool runJpeg(video::IVideoDriver* driver, const u8* data, u32 size, SJpegState& state)
{
    jpeg_decompress_struct& info = state.info;
    // libjpeg's memory source ends a short stream with a made-up end marker
    // and never skips past its buffer.
    jpeg_mem_src(&info, data, size);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    // Checked before jpeg_start_decompress, which allocates working memory according to these
    // sizes.
    if (!imageSizeAllowed(info.image_width, info.image_height))
        return false;
    // Output settings belong between jpeg_read_header, which fills in the defaults, and
    // jpeg_start_decompress, which acts on them.
    info.out_color_space = JCS_RGB;
    // As Irrlicht's own loader decodes: the same pixels as before.
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    // The loop below reads 3 bytes per pixel and writes one row per scanline, so any other output
    // layout is refused.
    if (info.output_components != 3 || info.output_width != info.image_width
        || info.output_height != info.image_height)
        return false;
    state.target = new CImageTarget(driver, info.output_width, info.output_height);
    if (!state.target->ok())
        return false;
    // One line from libjpeg's own pool, so a jump cannot leak it: libjpeg frees it with the image
    // or when it is destroyed.
    JSAMPARRAY line = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                info.output_width * 3, 1);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const u32 y = info.output_scanline;
        if (jpeg_read_scanlines(&info, line, 1) != 1)
            return false;
        u32* row = state.target->row(y);
        const u8* in = line[0];
        for (u32 x = 0; x < info.output_width; ++x)
            row[x] = argb(255, in[3 * x], in[3 * x + 1], in[3 * x + 2]);
    }
    jpeg_finish_decompress(&info);
    // Released only after jpeg_finish_decompress, which can still jump; until then the target owns
    // the image.
    state.made = state.target->release();
    return true;
}

} // namespace

video::IImage* decodeJpeg(video::IVideoDriver* driver, const u8* data, u32 size)
{
    core::stringc damage;
    return decodeJpeg(driver, data, size, damage);
}

video::IImage* decodeJpeg(video::IVideoDriver* driver, const u8* data, u32 size, core::stringc& damage)
{
    if (!looksLikeJpeg(data, size))
        return nullptr;
    // The pointer itself does not change after setjmp, so it is still valid after a jump; what
    // does change is behind it.
    SJpegState* const state = new SJpegState;
    // The error manager has to be in place before jpeg_create_decompress, which may already report
    // through it. The two callbacks replace defaults that jpeg_std_error has just set.
    state->info.err = jpeg_std_error(&state->error.manager);
    state->error.manager.error_exit = onJpegError;
    state->error.manager.emit_message = onJpegMessage;
    jpeg_create_decompress(&state->info);
    // After a jump setjmp returns 1, the condition is false and control goes straight to the
    // cleanup below, with made still null.
    if (setjmp(state->error.jump) == 0 && !runJpeg(driver, data, size, *state) && state->made) {
        state->made->drop();
        state->made = nullptr;
    }
    video::IImage* const made = state->made;
    // damage is written only when there is an image; a failed decode leaves the caller's string as
    // it was.
    if (made)
        damage = state->error.warning;
    // After a success the target has already released its image and this frees only the object;
    // after a failure it also drops the image. state goes last, since libjpeg's struct lives
    // inside it.
    delete state->target;
    jpeg_destroy_decompress(&state->info);
    delete state;
    return made;
}

// ---------------------------------------------------------------- TGA

namespace {

const char tgaSignature[] = "TRUEVISION-XFILE.";

// A pixel of 8 (grey), 15/16, 24 or 32 bits.
u32 tgaColour(const u8* p, u32 bits)
{
    switch (bits) {
    case 8:
        return argb(255, p[0], p[0], p[0]);
    case 15:
    case 16: {
        const u32 v = read16(p);
        const u32 r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        // The attribute bit is unreliable in practice: 16-bit pixels are opaque.
        return argb(255, (r * 255 + 15) / 31, (g * 255 + 15) / 31, (b * 255 + 15) / 31);
    }
    case 24:
        return argb(255, p[2], p[1], p[0]);
    default:
        return argb(p[3], p[2], p[1], p[0]);
    }
}

} // namespace

bool looksLikeTga(const u8* data, u32 size)
{
    const u32 signature = sizeof tgaSignature; // with its closing zero
    // The footer is 26 bytes, two 4-byte offsets and the 18-byte signature, and must fit behind
    // the 18-byte header: 44 bytes at least.
    return size >= 18 + 8 + signature && std::memcmp(data + size - signature, tgaSignature, signature) == 0;
}

video::IImage* decodeTga(video::IVideoDriver* driver, const u8* data, u32 size)
{
    if (size < 18)
        return nullptr;
    const u32 idLength = data[0], colourMapType = data[1], imageType = data[2];
    const u32 mapFirst = read16(data + 3), mapLength = read16(data + 5), mapBits = data[7];
    const u32 width = read16(data + 12), height = read16(data + 14), bits = data[16], descriptor = data[17];
    const bool rle = imageType >= 9;
    // Run-length types 9 to 11 are types 1 to 3 plus 8. Type 0 and types such as 12 fall outside
    // 1..3 and are refused below.
    const u32 kind = rle ? imageType - 8 : imageType; // 1 mapped, 2 true colour, 3 grey
    if (kind < 1 || kind > 3 || !imageSizeAllowed(width, height))
        return nullptr;
    if ((kind == 1 && bits != 8) || (kind == 3 && bits != 8)
        || (kind == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32))
        return nullptr;

    // 64 bits, so that adding map and pixel sizes cannot wrap. The colour map follows the header
    // and the id field.
    u64 at = 18 + u64(idLength);
    std::vector<u32> palette;
    if (colourMapType == 1) {
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
            return nullptr;
        const u32 entryBytes = (mapBits + 7) / 8;
        if (at + u64(mapLength) * entryBytes > size)
            return nullptr;
        for (u32 i = 0; i < mapLength; ++i)
            palette.push_back(tgaColour(data + at + u64(i) * entryBytes, mapBits));
        // The map is stepped over even for true-colour and grey pictures, which do not use it.
        at += u64(mapLength) * entryBytes;
    } else if (kind == 1 || colourMapType != 0) {
        return nullptr;
    }

    const u32 pixelBytes = (bits + 7) / 8;
    auto colourAt = [&](const u8* p) {
        if (kind == 1) {
            const u32 index = p[0];
            // The map may start at an index other than 0: with mapFirst 16, pixel value 20 is
            // palette[4]. Values below mapFirst or beyond the map become opaque black.
            return index >= mapFirst && index - mapFirst < palette.size() ? palette[index - mapFirst]
                                                                           : argb(255, 0, 0, 0);
        }
        return tgaColour(p, bits);
    };

    CImageTarget target(driver, width, height);
    if (!target.ok())
        return nullptr;
    const bool topDown = (descriptor & 0x20) != 0;
    const u64 total = u64(width) * height;
    u64 done = 0;
    // Position follows from the number of pixels stored, so a run may cross row ends. Callers must
    // keep done below total.
    auto store = [&](u32 colour) {
        const u32 y = u32(done / width), x = u32(done % width);
        target.row(topDown ? y : height - 1 - y)[x] = colour;
        ++done;
    };
    if (!rle) {
        // Raw pixels are checked once as a whole; packets have to be checked one by one, as their
        // sizes are known only on reading.
        if (at + total * pixelBytes > size)
            return nullptr;
        while (done < total)
            store(colourAt(data + at + done * pixelBytes));
        return target.release();
    }
    while (done < total) {
        if (at >= size)
            return nullptr;
        const u32 header = data[at++];
        // The low 7 bits hold the count less one: 0x83 is one pixel repeated 4 times, 0x03 is 4
        // literal pixels.
        const u64 count = (header & 0x7f) + 1;
        // A packet running past the picture is refused, not cut, which keeps store within the
        // rows.
        if (count > total - done)
            return nullptr;
        if (header & 0x80) {
            if (at + pixelBytes > size)
                return nullptr;
            const u32 colour = colourAt(data + at);
            at += pixelBytes;
            for (u64 i = 0; i < count; ++i)
                store(colour);
        } else {
            if (at + count * pixelBytes > size)
                return nullptr;
            for (u64 i = 0; i < count; ++i, at += pixelBytes)
                store(colourAt(data + at));
        }
    }
    return target.release();
}

// ---------------------------------------------------------------- PCX

bool looksLikePcx(const u8* data, u32 size)
{
    return size >= 128 && data[0] == 0x0a && data[2] == 1 && data[1] <= 5;
}

video::IImage* decodePcx(video::IVideoDriver* driver, const u8* data, u32 size)
{
    if (!looksLikePcx(data, size))
        return nullptr;
    const u32 bits = data[3];
    const u32 xMin = read16(data + 4), yMin = read16(data + 6), xMax = read16(data + 8), yMax = read16(data + 10);
    const u32 planes = data[65], bytesPerLine = read16(data + 66);
    if (xMax < xMin || yMax < yMin || bits != 8 || (planes != 1 && planes != 3 && planes != 4))
        return nullptr;
    // Both corners are inclusive: xMin 0 and xMax 319 give 320.
    const u32 width = xMax - xMin + 1, height = yMax - yMin + 1;
    // A line shorter than the width would make the pixel loop read into the next plane.
    if (!imageSizeAllowed(width, height) || bytesPerLine < width)
        return nullptr;

    // 256-colour palette: 769 bytes from the end, led by 12.
    u32 end = size;
    std::vector<u32> palette;
    if (planes == 1) {
        if (size < 128 + 769 || data[size - 769] != 12)
            return nullptr;
        const u8* p = data + size - 768;
        for (u32 i = 0; i < 256; ++i)
            palette.push_back(argb(255, p[3 * i], p[3 * i + 1], p[3 * i + 2]));
        // The run data stops where the palette block starts, so palette bytes are never decoded as
        // pixels.
        end = size - 769;
    }

    // Runs may cross line ends; decode the whole picture, never past it. A
    // run of two bytes gives at most 63, so data too short to fill the lines
    // is refused before they are made (a line may be far wider than the image).
    const u64 lineBytes = u64(planes) * bytesPerLine;
    // Counts 63 for every byte although a run takes two, so it never refuses data that could
    // suffice, and it limits the buffer to 63 times the data.
    if (end <= 128 || lineBytes * height > u64(end - 128) * 63)
        return nullptr;
    std::vector<u8> lines(size_t(lineBytes * height), 0);
    u64 filled = 0;
    u32 at = 128;
    while (filled < lines.size() && at < end) {
        u32 count = 1;
        u8 value = data[at++];
        // Two high bits set mark a count of 0 to 63, with the value in the next byte. A literal of
        // 0xc0 or more therefore needs a run: 0xc1 0xf0 gives a single 0xf0.
        if ((value & 0xc0) == 0xc0) {
            count = value & 0x3f;
            if (at >= end)
                break;
            value = data[at++];
        }
        for (u32 i = 0; i < count && filled < lines.size(); ++i)
            lines[filled++] = value;
    }
    if (filled < lines.size())
        return nullptr;

    CImageTarget target(driver, width, height);
    if (!target.ok())
        return nullptr;
    for (u32 y = 0; y < height; ++y) {
        const u8* line = lines.data() + lineBytes * y;
        u32* row = target.row(y);
        for (u32 x = 0; x < width; ++x) {
            // A line holds its planes one after another, bytesPerLine apart: red, green, blue,
            // then alpha if there are four. Bytes beyond width are padding and are skipped.
            if (planes == 1)
                row[x] = palette[line[x]];
            else
                row[x] = argb(planes == 4 ? line[3 * bytesPerLine + x] : 255, line[x], line[bytesPerLine + x],
                              line[2 * bytesPerLine + x]);
        }
    }
    return target.release();
}

// ---------------------------------------------------------------- PNM

bool looksLikePnm(const u8* data, u32 size)
{
    SPnmHeader header;
    return parsePnmHeader(data, size, header);
}

namespace {

// The samples of a plain (text) file, one at a time. A bitmap's samples are
// single digits that need no space between them.
class CPnmTextSamples {
public:
    CPnmTextSamples(const u8* begin, const u8* end, bool singleDigits)
        : at(begin), stop(end), single(singleDigits)
    {
    }

    // Skips white space and comments, then reads one decimal number. Returns false at the end of
    // the data or at a byte that is no digit, leaving value untouched.
    bool next(u64& value)
    {
        for (;;) {
            while (at < stop && (*at == ' ' || (*at >= '\t' && *at <= '\r')))
                ++at;
            if (at >= stop || *at != '#')
                break;
            while (at < stop && *at != '\n' && *at != '\r')
                ++at;
        }
        if (at >= stop || *at < '0' || *at > '9')
            return false;
        value = 0;
        // In single-digit mode the loop stops after one digit, so "1011" yields four samples.
        do {
            value = value * 10 + u64(*at++ - '0');
            // Holding the value at 65536 keeps any number of digits from overflowing while they
            // are still consumed.
            if (value > 0xffff)
                value = 0xffff + 1; // above every maximum: clamped by the caller
        } while (!single && at < stop && *at >= '0' && *at <= '9');
        return true;
    }

private:
    const u8* at;
    const u8* stop;
    bool single;
};

} // namespace

video::IImage* decodePnm(video::IVideoDriver* driver, const u8* data, u32 size)
{
    SPnmHeader header;
    if (!parsePnmHeader(data, size, header) || !imageSizeAllowed(header.width, header.height) || header.maxValue == 0
        || header.maxValue > 0xffff)
        return nullptr;
    const u32 width = u32(header.width), height = u32(header.height);
    const u64 maxValue = header.maxValue;
    const bool bitmap = header.kind == 1 || header.kind == 4;
    const bool text = header.kind <= 3;
    const u32 channels = header.kind == 3 || header.kind == 6 ? 3 : 1;
    const u8* in = data + header.dataOffset;
    const u64 available = size - header.dataOffset;

    const u32 sampleBytes = maxValue > 255 ? 2 : 1;
    const u64 rowBytes = header.kind == 4 ? (u64(width) + 7) / 8 : u64(width) * channels * sampleBytes;
    // Plain files have no fixed sample length, so they are not measured here; each missing sample
    // is noticed when next() fails.
    if (!text && rowBytes * height > available)
        return nullptr;

    CImageTarget target(driver, width, height);
    if (!target.ok())
        return nullptr;
    CPnmTextSamples samples(in, data + size, header.kind == 1);
    // Clamps to the maximum, then scales with rounding: 7 of 15 becomes (7 * 255 + 7) / 15 = 119.
    // maxValue is not 0, as the header check above ensures.
    auto level = [&](u64 value) { return u32(((value > maxValue ? maxValue : value) * 255 + maxValue / 2) / maxValue); };
    for (u32 y = 0; y < height; ++y) {
        const u8* row = in + rowBytes * y;
        u32* out = target.row(y);
        for (u32 x = 0; x < width; ++x) {
            u64 value[3] = {0, 0, 0};
            for (u32 c = 0; c < channels; ++c) {
                if (text) {
                    if (!samples.next(value[c]))
                        return nullptr;
                } else if (header.kind == 4) {
                    value[c] = (row[x / 8] >> (7 - x % 8)) & 1;
                } else {
                    const u8* sample = row + (u64(x) * channels + c) * sampleBytes;
                    // Two-byte samples have the high byte first, unlike the little-endian fields
                    // of the other formats here.
                    value[c] = sampleBytes == 2 ? (u64(sample[0]) << 8) | sample[1] : sample[0];
                }
            }
            if (bitmap) {
                const u32 grey = value[0] ? 0 : 255;
                out[x] = argb(255, grey, grey, grey);
            } else if (channels == 1) {
                const u32 grey = level(value[0]);
                out[x] = argb(255, grey, grey, grey);
            } else {
                out[x] = argb(255, level(value[0]), level(value[1]), level(value[2]));
            }
        }
    }
    return target.release();
}

} // namespace corvado
