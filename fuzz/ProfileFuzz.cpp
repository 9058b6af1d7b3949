// The profile loader over any bytes: the input is written as both stores
// ("profile.dat" of the user and of the computer, without a key) and read
// through a fresh CProfileManager; the bags it took are written out again.
#include "FuzzSupport.h"
#include "engine/core/IXMLWriter.h"
#include "engine/platform/files/CVirtualFile.h"
#include "engine/platform/profiles/CProfileManager.h"

#include <fstream>

using namespace corvado;

namespace {

struct SProfileEnvironment {
    SProfileEnvironment() : folder(fuzz::privateFolder("profile"))
    {
        fuzz::silenceLog();
        // Read by the file system when it names its data folders.
        setenv("XDG_DATA_HOME", (folder + "/user").c_str(), 1);
        setenv("XDG_DATA_DIRS", (folder + "/common").c_str(), 1);
        std::filesystem::create_directories(folder + "/common");
        files = CSharedRef<IFileSystem>(createFileSystem());
        files->setSettingReader([](const c8* key) {
            const std::string name(key);
            if (name == "PublisherName")
                return core::stringc("Fuzz");
            if (name == "TitleName")
                return core::stringc("Profiles");
            return core::stringc();
        });
        userStore = files->getUserDataFolder().c_str() + std::string("/profile.dat");
        commonStore = files->getCommonDataFolder().c_str() + std::string("/profile.dat");
        if (userStore[0] != '/' || commonStore[0] != '/')
            std::abort();
    }

    std::string folder;
    CSharedRef<IFileSystem> files;
    std::string userStore;
    std::string commonStore;
};

void writeWhole(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SProfileEnvironment* environment = new SProfileEnvironment;
    writeWhole(environment->userStore, data, size);
    writeWhole(environment->commonStore, data, size);
    CSharedRef<CProfileManager> manager(new CProfileManager);
    manager->setFileSystem(environment->files.get());
    if (manager->load()) {
        for (u32 i = 0; i < manager->getProfileCount(); ++i)
            manager->find(manager->getProfile(i)->getName());
        manager->setActiveProfile(0);
        // What was read is written back into memory: a save to disk would
        // fsync on every input.
        CSharedRef<CVirtualFile> written(new CVirtualFile("written.dat", 4096));
        CSharedRef<IXMLWriter> writer(environment->files->createXMLWriter(written.get()));
        manager->commonProfile->writeParameters(writer.get());
        manager->globalProfile->writeParameters(writer.get());
        if (manager->activeProfile)
            manager->activeProfile->writeParameters(writer.get());
    }
    return 0;
}
