#pragma once
// The process-wide profile store over a fresh per-user data folder while the
// scope lives: XDG_DATA_HOME points into a temporary folder (restored
// afterwards), the store is emptied as before a first start and saves through
// a file system of its own. readBack loads what was saved into a second
// manager, as the next start of the game would. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "tests/engine/platform/files/TestFiles.h"

#include <cstdlib>
#include <string>

namespace quorvane {
namespace testing {

class CProfileStoreScope {
public:
    CProfileStoreScope()
    {
        const char* value = std::getenv("XDG_DATA_HOME");
        hadHome = value != nullptr;
        previousHome = value ? value : "";
        setenv("XDG_DATA_HOME", folder.at("data").c_str(), 1);
        files->setSettingReader([](const corvado::c8* key) {
            const std::string name(key);
            if (name == "PublisherName")
                return corvado::core::stringc("Publisher");
            if (name == "TitleName")
                return corvado::core::stringc("Title");
            return corvado::core::stringc();
        });
        empty();
        store().setFileSystem(files.get());
    }
    ~CProfileStoreScope()
    {
        empty();
        if (hadHome)
            setenv("XDG_DATA_HOME", previousHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    CProfileStoreScope(const CProfileStoreScope&) = delete;
    CProfileStoreScope& operator=(const CProfileStoreScope&) = delete;

    static corvado::CProfileManager& store() { return corvado::CProfileManager::Instance(); }

    // Adds a player (and makes it active when asked); false when refused.
    bool addPlayer(const wchar_t* name, bool active = true)
    {
        if (!store().addProfile(name))
            return false;
        if (active)
            store().setActiveProfile(store().getProfileCount() - 1);
        return true;
    }

    // The saved file as the next start reads it.
    corvado::CSharedRef<corvado::CProfileManager> readBack() const
    {
        corvado::CSharedRef<corvado::CProfileManager> next(new corvado::CProfileManager);
        next->setFileSystem(files.get());
        next->load();
        return next;
    }

private:
    static void empty()
    {
        corvado::CProfileManager& profiles = store();
        profiles.profiles.clear();
        profiles.activeProfile = nullptr;
        for (corvado::CSharedRef<corvado::CProfileProperties>* bag : {&profiles.commonDefaults, &profiles.playerDefaults,
                                                                      &profiles.globalProfile, &profiles.commonProfile})
            *bag = corvado::CSharedRef<corvado::CProfileProperties>(new corvado::CProfileProperties(&profiles));
    }

    corvado::testing::CTempFolder folder;
    corvado::CSharedRef<corvado::IFileSystem> files{corvado::createFileSystem()};
    bool hadHome = false;
    std::string previousHome;
};

} // namespace testing
} // namespace quorvane
