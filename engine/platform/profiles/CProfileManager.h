#pragma once
// The players' persistent data: player profiles with one active, the common
// profile of this user account and the global profile of the computer, each a
// CProfileProperties bag. Stored as "profile.dat" in the per-user data folder
// (common and player profiles) and in the common data folder (global
// profile), as XML XORed with the profiles key setting. Process-wide
// singleton; main thread only.
#include "engine/core/CSingleton.h"
#include "engine/platform/profiles/CProfileProperties.h"

#include <functional>
#include <utility>
#include <vector>

namespace corvado {

class IFileSystem;
class IReadFile;
class IXMLReader;
class IWriteFile;
class CVirtualFile;

class CProfileManager : public virtual IReferenceCounted {
public:
    static CProfileManager& Instance() { return CSingleton<CProfileManager>::Instance(); }

    // Four empty bags (global, common, common defaults, player defaults); no
    // players. Tests may make their own managers; the game uses Instance().
    CProfileManager();
    ~CProfileManager() override;
    CProfileManager(const CProfileManager&) = delete;
    CProfileManager& operator=(const CProfileManager&) = delete;

    // Read directly by the game. The manager holds one reference to each bag;
    // activeProfile is one of profiles (or null) and holds none of its own.
    CSharedRef<CProfileProperties> commonDefaults;
    CSharedRef<CProfileProperties> playerDefaults;
    CSharedRef<CProfileProperties> globalProfile;
    CSharedRef<CProfileProperties> commonProfile;
    CProfileProperties* activeProfile;
    std::vector<CSharedRef<CProfileProperties>> profiles;

    // The store is read and written through this file system (grabbed): its
    // data folders and its profiles key setting. Until one is set, the
    // manager makes its own on first use.
    void setFileSystem(IFileSystem* fileSystem);
    IFileSystem* getFileSystem();

    u32 getProfileCount() const { return static_cast<u32>(profiles.size()); }
    // Null for an index not below the count.
    CProfileProperties* getProfile(u32 index) const;
    // The first profile with exactly this name, or null.
    CProfileProperties* find(const core::stringw& name) const;
    // An index beyond the list makes no profile active.
    void setActiveProfile(u32 index);
    // Drops the profile (the others keep their order); afterwards no profile is
    // active. Nothing is saved.
    void removeProfile(u32 index);
    // Appends a new profile that reads what it lacks from playerDefaults (as
    // if filled from them); not made active, not saved. False for an empty
    // name or one that find finds.
    bool addProfile(const core::stringw& name);
    // The longest player name (the name field's bound); a longer stored one
    // is cut to it on load.
    static constexpr u32 maxNameLength = 16;
    // The largest store read, and so the largest written: a save that would
    // pass it fails and leaves the old store.
    static constexpr long maxStoreBytes = 32L * 1024 * 1024;

    // Removes the temporary files that interrupted saves left beside the
    // per-user store (logged), then loadProfiles, loadGlobal, then the common
    // profile is filled from commonDefaults. True: a missing or unreadable
    // store only leaves the profiles as they were.
    bool load();
    // The per-user store, in time linear in the number of players. False,
    // everything as it was, when the file is missing; a corrupt or truncated
    // file is logged and left on disk as it is, and the next save first keeps
    // a copy of it as "profile.dat.bad" (replacing an older one).
    bool loadProfiles();
    // The same for the global profile from the all-users data folder; false
    // without one.
    bool loadGlobal();

    // Safe replacement of the per-user file: true only when every write, the
    // sync, the close and the rename succeeded; otherwise the old file stays.
    // An unreadable store that could not be kept aside is not replaced, nor
    // is one that load found there and could not open (no permission, a
    // folder), nor is a store larger than maxStoreBytes written.
    bool save();
    // Called after each save of the per-user store that failed (none: no
    // call).
    void setSaveFailedCallback(std::function<void()> callback) { saveFailed = std::move(callback); }
    // The same for the global file in the common data folder.
    bool saveGlobal();
    // save for the common profile and the players, saveGlobal for the global
    // profile; false for any other bag.
    bool saveProfile(CProfileProperties* bag);

    // Copies source to destination from their positions on, XORing every byte
    // with key in turn; the key position runs on across the copy's blocks.
    // An empty key copies unchanged. False when a read or a write failed.
    static bool xorCopy(IReadFile* source, IWriteFile* destination, const core::stringc& key);

private:
    core::stringc storePath(bool global);
    core::stringc cryptKey();
    bool writeEncrypted(CVirtualFile* plain, const core::stringc& path);
    bool saveStore(bool global);
    void removeLeftoverTemporaries();
    // A copy of the store at path beside it, logged with keptText; false
    // (logged) when none was made.
    bool keepOldStore(const core::stringc& path, const c8* keptText);
    // Walks the store's "Profiles" root (decrypted as the XML reader reads the
    // file), handing each child element to onElement (false: the file is
    // corrupt; what it does not read is passed over). True when the root was
    // closed. unopened: something is at path that does not open (logged).
    bool walkStore(const core::stringc& path, const std::function<bool(IXMLReader*)>& onElement, bool& unopened);

    CSharedRef<IFileSystem> files;
    // The per-user store is there but failed to load.
    bool unreadableStore = false;
    // The per-user store is there but could not be opened: it is never replaced.
    bool unopenedStore = false;
    // The store was read with players renamed: the next save keeps it first.
    bool keepStoreAtNextSave = false;
    std::function<void()> saveFailed;
};

} // namespace corvado
