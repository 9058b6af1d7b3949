// qcapack: writes an asset archive (.qca) from the files below a folder.
//
//   qcapack <folder> <archive.qca> (--key-file <file> | --empty-key)
//
// The key comes from --key-file (the file's bytes, less one final line break)
// or from the environment variable QUORVANE_ASSETS_KEY; never from the command
// line, so it does not show in process lists or build logs. --empty-key writes
// an archive that is not enciphered. Names are stored relative to the folder
// with '/' separators, sorted as the engine's reader sorts them. A document
// (".xml", ".qscn", ".qfnt") written in UTF-8 with characters outside ASCII
// and without a byte-order mark is stored with the mark before it: the
// engine's XML reader takes a document without one for one byte a character.
#include "engine/core/CSharedRef.h"
#include "engine/platform/files/CAssetArchive.h"
#include "engine/platform/files/CWriteFile.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/IReadFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace corvado;

namespace {

const u32 headerSize = 16;
const u32 maxDepth = 64;

struct SPackedFile {
    core::stringc name;     // as stored
    core::stringc diskPath; // as opened
    u64 size;               // as stored, the mark included
    u64 offset;
    bool marked;            // the UTF-8 mark goes before the file's bytes
};

const u8 utf8Mark[3] = {0xEF, 0xBB, 0xBF};
// Documents are a few kB; anything larger is stored as it is.
const long maxMarkedBytes = 64L * 1024 * 1024;

// Well-formed UTF-8 with at least one character outside ASCII.
bool isUtf8BeyondAscii(const std::vector<u8>& bytes)
{
    bool beyond = false;
    for (size_t at = 0; at < bytes.size();) {
        const u8 lead = bytes[at];
        const u32 more = lead < 0x80 ? 0 : lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2
                       : lead >= 0xF0 && lead <= 0xF4 ? 3 : 4;
        if (more == 4 || (more > 0 && at + more >= bytes.size()))
            return false;
        for (u32 i = 1; i <= more; ++i)
            if ((bytes[at + i] & 0xC0) != 0x80)
                return false;
        beyond = beyond || more > 0;
        at += 1 + more;
    }
    return beyond;
}

bool isDocumentName(const core::stringc& name)
{
    for (const char* ending : {".xml", ".qscn", ".qfnt"}) {
        const u32 length = static_cast<u32>(std::strlen(ending));
        if (name.size() > length && name.subString(name.size() - length, length).equals_ignore_case(ending))
            return true;
    }
    return false;
}

// Whether the document wants the mark: UTF-8 beyond ASCII, none there yet.
bool wantsMark(IReadFile& file, const core::stringc& name)
{
    const long size = file.getSize();
    if (!isDocumentName(name) || size < 1 || size > maxMarkedBytes)
        return false;
    std::vector<u8> bytes(static_cast<size_t>(size));
    if (file.read(bytes.data(), static_cast<u32>(size)) != static_cast<s32>(size) || !file.seek(0))
        return false;
    const bool hasMark = bytes.size() >= 3 && std::equal(utf8Mark, utf8Mark + 3, bytes.begin());
    return !hasMark && isUtf8BeyondAscii(bytes);
}

bool fail(const char* text, const core::stringc& subject)
{
    std::fprintf(stderr, "qcapack: %s: %s\n", text, subject.c_str());
    return false;
}

bool collect(IFileSystem& fileSystem, const core::stringc& folder, const core::stringc& prefix, u32 depth,
             std::vector<SPackedFile>& files)
{
    if (depth > maxDepth)
        return fail("folders nested too deeply (a link loop?)", folder);
    core::array<SFileListEntry> entries;
    if (!fileSystem.getFileList(folder, entries))
        return fail("cannot list folder", folder);
    for (u32 i = 0; i < entries.size(); ++i) {
        const core::stringc diskPath = folder + "/" + entries[i].name;
        const core::stringc name = prefix.empty() ? entries[i].name : prefix + "/" + entries[i].name;
        if (entries[i].isFolder) {
            if (!collect(fileSystem, diskPath, name, depth + 1, files))
                return false;
            continue;
        }
        CSharedRef<IReadFile> file(fileSystem.createAndOpenFile(diskPath));
        if (!file)
            return fail("cannot open", diskPath);
        if (name.size() > 0xffff)
            return fail("name too long", name);
        const bool marked = wantsMark(*file, name);
        files.push_back(SPackedFile{name, diskPath, static_cast<u64>(file->getSize()) + (marked ? 3 : 0), 0, marked});
    }
    return true;
}

bool readKey(const char* keyFile, bool emptyKey, core::stringc& key)
{
    if (emptyKey) {
        key = "";
        return true;
    }
    if (keyFile) {
        std::FILE* in = std::fopen(keyFile, "rb");
        if (!in)
            return fail("cannot read key file", keyFile);
        std::vector<char> bytes;
        char chunk[4096];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof(chunk), in)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
        const bool readError = std::ferror(in) != 0;
        std::fclose(in);
        if (readError)
            return fail("cannot read key file", keyFile);
        if (!bytes.empty() && bytes.back() == '\n')
            bytes.pop_back();
        if (!bytes.empty() && bytes.back() == '\r')
            bytes.pop_back();
        key = core::stringc(bytes.data(), static_cast<u32>(bytes.size()));
    } else if (const char* fromEnvironment = std::getenv("QUORVANE_ASSETS_KEY")) {
        key = fromEnvironment;
    } else {
        return fail("no key: give --key-file, set QUORVANE_ASSETS_KEY, or pass --empty-key", "");
    }
    if (key.size() != std::strlen(key.c_str()))
        return fail("key holds a zero byte", keyFile ? keyFile : "QUORVANE_ASSETS_KEY");
    return true;
}

void putLe16(std::vector<u8>& out, u32 value)
{
    out.push_back(static_cast<u8>(value));
    out.push_back(static_cast<u8>(value >> 8));
}

void putLe32(std::vector<u8>& out, u64 value)
{
    for (u32 i = 0; i < 4; ++i)
        out.push_back(static_cast<u8>(value >> (8 * i)));
}

u32 keyIndexAt(u64 position, const core::stringc& key)
{
    return key.empty() ? 0 : static_cast<u32>((position - headerSize) % key.size());
}

bool pack(IFileSystem& fileSystem, const core::stringc& folder, const core::stringc& output, const core::stringc& key)
{
    std::vector<SPackedFile> files;
    if (!collect(fileSystem, folder, "", 0, files))
        return false;
    std::sort(files.begin(), files.end(), [](const SPackedFile& a, const SPackedFile& b) { return a.name < b.name; });

    u64 position = headerSize;
    for (SPackedFile& file : files) {
        file.offset = position;
        position += file.size;
    }
    const u64 directoryOffset = position;
    std::vector<u8> directory;
    for (const SPackedFile& file : files) {
        putLe16(directory, file.name.size());
        directory.insert(directory.end(), file.name.c_str(), file.name.c_str() + file.name.size());
        putLe32(directory, file.offset);
        putLe32(directory, file.size);
    }
    if (directoryOffset + directory.size() > 0xffffffffu)
        return fail("the files do not fit in an archive of 4 GB", folder);

    CSharedRef<CWriteFile> out(fileSystem.createAndWriteFile(output, false));
    if (!out)
        return fail("cannot create", output);
    std::vector<u8> header;
    header.insert(header.end(), {'Q', 'C', 'A', 0});
    putLe32(header, directoryOffset);
    putLe32(header, files.size());
    putLe32(header, 0);
    bool ok = out->write(header.data(), headerSize) == static_cast<s32>(headerSize);

    std::vector<u8> chunk(1 << 16);
    for (const SPackedFile& file : files) {
        if (!ok)
            break;
        CSharedRef<IReadFile> in(fileSystem.createAndOpenFile(file.diskPath));
        const u64 markBytes = file.marked ? 3 : 0;
        if (!in || static_cast<u64>(in->getSize()) + markBytes != file.size) {
            fail("file changed while packing", file.diskPath);
            ok = false;
            break;
        }
        u32 keyIndex = keyIndexAt(file.offset, key);
        if (file.marked) {
            u8 mark[3] = {utf8Mark[0], utf8Mark[1], utf8Mark[2]};
            keyIndex = CAssetArchive::decipher(mark, 3, key, keyIndex);
            ok = out->write(mark, 3) == 3;
        }
        u64 left = file.size - markBytes;
        while (ok && left > 0) {
            const u32 piece = static_cast<u32>(std::min<u64>(left, chunk.size()));
            if (in->read(chunk.data(), piece) != static_cast<s32>(piece)) {
                fail("cannot read", file.diskPath);
                ok = false;
                break;
            }
            keyIndex = CAssetArchive::decipher(chunk.data(), piece, key, keyIndex);
            ok = out->write(chunk.data(), piece) == static_cast<s32>(piece);
            left -= piece;
        }
    }
    if (ok && !directory.empty()) {
        CAssetArchive::decipher(directory.data(), directory.size(), key, keyIndexAt(directoryOffset, key));
        ok = out->write(directory.data(), static_cast<u32>(directory.size())) == static_cast<s32>(directory.size());
    }
    // Either way an old archive stays whole unless the new one is complete.
    if (!ok) {
        out->discard();
        return fail("could not write", output);
    }
    if (!out->close())
        return fail("could not write", output);
    std::printf("qcapack: %u files in %s\n", static_cast<unsigned>(files.size()), output.c_str());
    return true;
}

int usage()
{
    std::fprintf(stderr, "usage: qcapack <folder> <archive.qca> [--key-file <file> | --empty-key]\n"
                         "       without either, the key comes from QUORVANE_ASSETS_KEY\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const char* positional[2] = {nullptr, nullptr};
    u32 positionalCount = 0;
    const char* keyFile = nullptr;
    bool emptyKey = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--key-file") == 0 && i + 1 < argc)
            keyFile = argv[++i];
        else if (std::strcmp(argv[i], "--empty-key") == 0)
            emptyKey = true;
        else if (argv[i][0] != '-' && positionalCount < 2)
            positional[positionalCount++] = argv[i];
        else
            return usage();
    }
    if (positionalCount != 2 || (keyFile && emptyKey))
        return usage();
    core::stringc key;
    if (!readKey(keyFile, emptyKey, key))
        return 1;
    CSharedRef<IFileSystem> fileSystem(createFileSystem());
    return pack(*fileSystem, positional[0], positional[1], key) ? 0 : 1;
}
