// The profile loader over any bytes: the input is both stores ("profile.dat"
// of the user and of the computer, without a key), served from memory by a
// file system of two files, and read through a fresh CProfileManager; the
// bags it took are written out again, into memory.
#include "FuzzSupport.h"
#include "engine/core/IXMLWriter.h"
#include "engine/platform/files/CFileSystem.h"
#include "engine/platform/files/CVirtualFile.h"
#include "engine/platform/profiles/CProfileManager.h"

using namespace corvado;

namespace {

// The disk replaced by the input: the two stores exist and read as the
// input, nothing else exists, and nothing is written or removed.
class CInputStoreFiles : public CFileSystem {
public:
    void setInput(const uint8_t* bytes, size_t count)
    {
        data = bytes;
        size = count;
    }

    bool existFile(const core::stringc& path, bool) const override { return isStore(path); }
    bool removeFile(const core::stringc&) override { return false; }
    IReadFile* createAndOpenFile(const core::stringc& path) override
    {
        if (!isStore(path))
            return nullptr;
        return new CMemoryReadFile(data, static_cast<long>(size), path.c_str(), false);
    }
    CWriteFile* createAndWriteFile(const core::stringc&, bool) override { return nullptr; }
    bool getFileList(const core::stringc&, core::array<SFileListEntry>& entries) const override
    {
        entries.clear();
        return true;
    }
    core::stringc getUserDataFolder() override { return "/fuzz/user"; }
    core::stringc getCommonDataFolder() override { return "/fuzz/common"; }

private:
    static bool isStore(const core::stringc& path)
    {
        return path == "/fuzz/user/profile.dat" || path == "/fuzz/common/profile.dat";
    }

    const uint8_t* data = nullptr;
    size_t size = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CInputStoreFiles* files = [] {
        fuzz::silenceLog();
        CInputStoreFiles* made = new CInputStoreFiles;
        // No setting: the stores are read without a key.
        made->setSettingReader([](const c8*) { return core::stringc(); });
        return made;
    }();
    files->setInput(data, size);
    CSharedRef<CProfileManager> manager(new CProfileManager);
    manager->setFileSystem(files);
    if (manager->load()) {
        for (u32 i = 0; i < manager->getProfileCount(); ++i)
            manager->find(manager->getProfile(i)->getName());
        manager->setActiveProfile(0);
        CSharedRef<CVirtualFile> written(new CVirtualFile("written.dat", 4096));
        CSharedRef<IXMLWriter> writer(files->createXMLWriter(written.get()));
        manager->commonProfile->writeParameters(writer.get());
        manager->globalProfile->writeParameters(writer.get());
        if (manager->activeProfile)
            manager->activeProfile->writeParameters(writer.get());
    }
    return 0;
}
