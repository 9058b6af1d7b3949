#pragma once
// Shared pieces of the fuzz targets: a silent engine log, an in-memory file
// over the input, and a content manager over Irrlicht's NULL driver with a
// small picture in a private folder for the readers that load pages. Each
// target builds what it needs once and keeps it for the whole run.
#include "engine/core/CEngineLog.h"
#include "engine/core/CSharedRef.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/CContentProcessorsManager.h"
#include "engine/platform/files/CMemoryReadFile.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/CImageLoaderRegistry.h"

#include <irrlicht/IImage.h>
#include <irrlicht/IVideoDriver.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace corvado {
namespace fuzz {

// Log lines cost time and say nothing the fuzzer needs; QUORVANE_FUZZ_LOG set
// in the environment keeps them (to see what a seed reaches).
inline void silenceLog()
{
    if (!std::getenv("QUORVANE_FUZZ_LOG"))
        CEngineLog::Instance().setSink([](s32, const c8*, const c8*) {});
}

// The input as a read file named name; the bytes are not copied or owned.
inline CSharedRef<IReadFile> inputFile(const uint8_t* data, size_t size, const char* name)
{
    return CSharedRef<IReadFile>(new CMemoryReadFile(data, static_cast<long>(size), name, false));
}

// The private folders made by this process, removed when it exits.
inline std::vector<std::string>& privateFolders()
{
    static std::vector<std::string> folders;
    return folders;
}

inline void removePrivateFolders()
{
    std::error_code ignored;
    for (const std::string& folder : privateFolders())
        std::filesystem::remove_all(folder, ignored);
}

// A private folder under the temporary folder, made once per process.
inline std::string privateFolder(const char* target)
{
    std::random_device seed;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("quorvane-fuzz-" + std::string(target) + "-" + std::to_string(seed()));
    std::filesystem::create_directories(folder);
    if (privateFolders().empty())
        std::atexit(removePrivateFolders);
    privateFolders().push_back(folder.string());
    return folder.string();
}

// A content manager with the engine's processors over the NULL driver, and a
// folder holding "page.png" (16 x 16) for documents that name pictures.
struct SContentEnvironment {
    explicit SContentEnvironment(const char* target)
        : folder(privateFolder(target)), driver(CImageLoaderRegistry::Instance().getNullDriver()),
          files(createFileSystem()), processors(new CContentProcessorsManager(driver, nullptr, files.get(), nullptr)),
          manager(new CContentManager(driver, files.get(), processors.get()))
    {
        video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(16, 16));
        image->fill(video::SColor(255, 200, 100, 50));
        const std::string page = folder + "/page.png";
        if (!driver->writeImageToFile(image, page.c_str()))
            std::abort();
        image->drop();
    }

    std::string folder;
    video::IVideoDriver* driver;
    CSharedRef<IFileSystem> files;
    CSharedRef<CContentProcessorsManager> processors;
    CSharedRef<CContentManager> manager;
};

} // namespace fuzz
} // namespace corvado
