#include "engine/platform/profiles/CProfileManager.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/files/CVirtualFile.h"
#include "engine/platform/files/CWriteFile.h"
#include "engine/platform/files/EngineSettings.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/files/KeyCipher.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace corvado {

namespace {

const c8* const storeName = "profile.dat";
// An unreadable store is kept beside the new one under its name and this.
const c8* const keptSuffix = ".bad";
// The name a stored player without one is kept under.
const wchar_t* const namelessPlayer = L"Player";
const u32 memoryBlockBytes = 0x10000;
const u32 xorBlockBytes = 4096;

// The store on disk, decrypted as it is read: the XML reader reads it
// straight into its own buffer, with no copy of the whole file in between.
class CDecryptingFile : public IReadFile {
public:
    CDecryptingFile(IReadFile* diskFile, const core::stringc& cryptKey)
        : disk(CSharedRef<IReadFile>::share(diskFile)), key(cryptKey)
    {
    }

    s32 read(void* buffer, u32 sizeToRead) override
    {
        const long at = disk->getPos();
        const s32 got = disk->read(buffer, sizeToRead);
        if (got < 0)
            failed = true;
        else if (got > 0 && at >= 0 && key.size() > 0)
            xorWithKey(static_cast<u8*>(buffer), static_cast<u32>(got), key, static_cast<u32>(at % key.size()));
        return got;
    }
    bool seek(long finalPos, bool relativeMovement) override { return disk->seek(finalPos, relativeMovement); }
    long getSize() const override { return disk->getSize(); }
    long getPos() const override { return disk->getPos(); }
    const core::stringc& getFileName() const override { return disk->getFileName(); }

    // A read of the disk file failed.
    bool hasFailed() const { return failed; }

private:
    CSharedRef<IReadFile> disk;
    core::stringc key;
    bool failed = false;
};

// The names of the players taken so far, so that each new one costs one
// look-up: open addressing over the names' hashes, the names themselves
// pointed to (they live in the bags, which outlive the set).
class CNameSet {
public:
    // False, nothing added, when the name is there.
    bool insert(const core::stringw& name)
    {
        // At most four fifths full: short probes, and a table of 200,000
        // players fits in 4 MB.
        if (5 * (count + 1) > 4 * slots.size())
            grow();
        const u64 hash = hashOf(name);
        size_t at = static_cast<size_t>(hash) & (slots.size() - 1);
        for (; slots[at].name; at = (at + 1) & (slots.size() - 1)) {
            if (slots[at].hash == hash && *slots[at].name == name)
                return false;
        }
        slots[at] = SSlot{hash, &name};
        ++count;
        return true;
    }

private:
    struct SSlot {
        u64 hash;
        const core::stringw* name;
    };

    static u64 hashOf(const core::stringw& name)
    {
        // FNV-1a over the characters.
        u64 hash = 14695981039346656037ull;
        for (u32 i = 0; i < name.size(); ++i)
            hash = (hash ^ static_cast<u64>(static_cast<u32>(name[i]))) * 1099511628211ull;
        return hash ^ (hash >> 29);
    }

    void grow()
    {
        std::vector<SSlot> old(slots.empty() ? 1024 : 2 * slots.size(), SSlot{0, nullptr});
        old.swap(slots);
        for (const SSlot& slot : old) {
            if (!slot.name)
                continue;
            size_t at = static_cast<size_t>(slot.hash) & (slots.size() - 1);
            while (slots[at].name)
                at = (at + 1) & (slots.size() - 1);
            slots[at] = slot;
        }
    }

    std::vector<SSlot> slots;
    size_t count = 0;
};

// Replaces the entries of target by those of source, sharing the values.
void assignBag(CProperties& target, const CProperties& source)
{
    target.clear();
    for (u32 i = 0; i < source.getCount(); ++i)
        target.add(source.getNameAt(i), source.getAt(i));
}

void writeProfileElement(IXMLWriter* writer, const wchar_t* element, const CProfileProperties& bag, bool named,
                         bool active, bool& ok)
{
    if (!named)
        writer->writeElement(element, false);
    else if (active)
        writer->writeElement(element, false, L"Name", bag.getName().c_str(), L"Active", L"true");
    else
        writer->writeElement(element, false, L"Name", bag.getName().c_str());
    writer->writeLineBreak();
    ok = bag.writeParameters(writer) && ok;
    writer->writeClosingTag(element);
    writer->writeLineBreak();
}

// Gives each player of renamed (their names empty or taken) the first free
// name of its own followed by " (2)", " (3)", ... (a nameless one the
// placeholder, then numbered), logged once each. True when there were any.
bool renameTakenNames(const std::vector<CProfileProperties*>& renamed, CNameSet& names)
{
    if (renamed.empty())
        return false;
    // The next number to try per name: many players of one name cost one
    // look-up each, not one per number taken.
    std::unordered_map<std::wstring, u32> nextNumber;
    for (CProfileProperties* profile : renamed) {
        const bool nameless = profile->getName().empty();
        const core::stringw base = nameless ? core::stringw(namelessPlayer) : profile->getName();
        u32& number = nextNumber.emplace(std::wstring(base.c_str(), base.size()), nameless ? 1u : 2u).first->second;
        do {
            core::stringw name = base;
            if (number > 1) {
                name += L" (";
                name += core::stringw(number);
                name += L")";
            }
            ++number;
            profile->setName(name);
        } while (!names.insert(profile->getName()));
        CEngineLog::Instance().log(nameless ? "A stored player without a name is kept as"
                                            : "A stored player whose name was taken is kept as",
                                   toUtf8(profile->getName()).c_str(), ELS_WARNING);
    }
    return true;
}

} // namespace

CProfileManager::CProfileManager() : activeProfile(nullptr)
{
    // Anything reached from here that asks for the manager gets this one.
    CSingleton<CProfileManager>::publish(this);
    globalProfile = CSharedRef<CProfileProperties>(new CProfileProperties(this));
    commonProfile = CSharedRef<CProfileProperties>(new CProfileProperties(this));
    commonDefaults = CSharedRef<CProfileProperties>(new CProfileProperties(this));
    playerDefaults = CSharedRef<CProfileProperties>(new CProfileProperties(this));
    CSingleton<CProfileManager>::publish(nullptr);
}

CProfileManager::~CProfileManager()
{
    // Bags the game still holds must not call back into a manager that is gone.
    activeProfile = nullptr;
    for (CSharedRef<CProfileProperties>& profile : profiles) {
        profile->setOwner(nullptr);
        profile.reset();
    }
    profiles.clear();
    for (CSharedRef<CProfileProperties>* bag : {&globalProfile, &commonProfile, &commonDefaults, &playerDefaults}) {
        if (*bag)
            (*bag)->setOwner(nullptr);
        bag->reset();
    }
}

void CProfileManager::setFileSystem(IFileSystem* fileSystem)
{
    files = CSharedRef<IFileSystem>::share(fileSystem);
}

IFileSystem* CProfileManager::getFileSystem()
{
    if (!files)
        files = CSharedRef<IFileSystem>(createFileSystem());
    return files.get();
}

CProfileProperties* CProfileManager::getProfile(u32 index) const
{
    return index < profiles.size() ? profiles[index].get() : nullptr;
}

CProfileProperties* CProfileManager::find(const core::stringw& name) const
{
    for (const CSharedRef<CProfileProperties>& profile : profiles)
        if (profile->getName() == name)
            return profile.get();
    return nullptr;
}

void CProfileManager::setActiveProfile(u32 index)
{
    activeProfile = getProfile(index);
}

void CProfileManager::removeProfile(u32 index)
{
    if (index >= profiles.size())
        return;
    activeProfile = nullptr;
    CSharedRef<CProfileProperties> removed = profiles[index];
    profiles.erase(profiles.begin() + index);
    removed->setOwner(nullptr);
}

bool CProfileManager::addProfile(const core::stringw& name)
{
    // A nameless profile could be saved but never read back.
    if (name.empty() || find(name))
        return false;
    CSharedRef<CProfileProperties> profile(new CProfileProperties(this, name));
    profile->setFallback(playerDefaults.get());
    profiles.push_back(profile);
    return true;
}

bool CProfileManager::load()
{
    removeLeftoverTemporaries();
    loadProfiles();
    loadGlobal();
    commonProfile->fillMissingFrom(*commonDefaults);
    return true;
}

void CProfileManager::removeLeftoverTemporaries()
{
    IFileSystem* fileSystem = getFileSystem();
    const core::stringc folder = fileSystem->getUserDataFolder();
    core::array<SFileListEntry> entries;
    if (folder.empty() || !fileSystem->getFileList(folder, entries))
        return;
    const core::stringc keptName = core::stringc(storeName) + keptSuffix;
    for (u32 i = 0; i < entries.size(); ++i) {
        const core::stringc& name = entries[i].name;
        if (entries[i].isFolder
            || !(CWriteFile::isTemporaryOf(name, storeName) || CWriteFile::isTemporaryOf(name, keptName)))
            continue;
        const core::stringc path = folder + "/" + name;
        if (fileSystem->removeFile(path))
            CEngineLog::Instance().log("Removed a temporary file of an interrupted save", path.c_str(), ELS_WARNING);
    }
}

bool CProfileManager::walkStore(const core::stringc& path, const std::function<bool(IXMLReader*)>& onElement,
                                bool& unopened)
{
    CSharedRef<IReadFile> disk(getFileSystem()->createAndOpenFile(path));
    // Missing is a first start; anything else there (no permission, a
    // folder) must not be taken for one.
    unopened = !disk && getFileSystem()->existFile(path, false);
    if (unopened)
        CEngineLog::Instance().log("Could not open profile file", path.c_str(), ELS_ERROR);
    if (!disk)
        return false;
    if (disk->getSize() > maxStoreBytes) {
        CEngineLog::Instance().log("Profile file is too large", path.c_str(), ELS_ERROR);
        return false;
    }
    CSharedRef<CDecryptingFile> plain(new CDecryptingFile(disk.get(), cryptKey()));
    disk.reset();
    CSharedRef<IXMLReader> reader(getFileSystem()->createXMLReader(plain.get()));
    if (plain->hasFailed()) {
        CEngineLog::Instance().log("Could not read profile file", path.c_str(), ELS_ERROR);
        return false;
    }
    plain.reset();
    if (!reader) {
        CEngineLog::Instance().log("Could not read profiles", path.c_str(), ELS_ERROR);
        return false;
    }
    bool complete = false;
    bool corrupt = false;
    if (moveToRootElement(reader.get(), L"Profiles")) {
        CXmlChildWalk children(reader.get(), 1, L"Profiles");
        while (!corrupt && children.next())
            corrupt = !onElement(reader.get());
        complete = children.isComplete();
    }
    if (!complete || corrupt) {
        // The file stays as it is on disk; the next save keeps a copy first.
        CEngineLog::Instance().log("Profile file is corrupt or truncated", path.c_str(), ELS_ERROR);
        return false;
    }
    return true;
}

bool CProfileManager::loadProfiles()
{
    const core::stringc path = storePath(false);
    if (path.empty())
        return false;

    // The common profile is read apart, and the players are appended, both
    // taken over only when the whole document was read.
    CSharedRef<CProfileProperties> common(new CProfileProperties(this));
    bool commonRead = false;
    const size_t kept = profiles.size();
    CProfileProperties* active = nullptr;
    // Players whose name is empty or was read before: kept, renamed below.
    std::vector<CProfileProperties*> renamed;
    CNameSet names;
    for (const CSharedRef<CProfileProperties>& profile : profiles)
        names.insert(profile->getName());
    static const core::stringw nameAttribute(L"Name");
    static const core::stringw activeAttribute(L"Active");
    bool unopened = false;
    const bool read = walkStore(path, [&](IXMLReader* reader) {
        const core::stringw& element = reader->getNodeName();
        if (element == L"CommonProfile") {
            commonRead = true;
            return common->readParameters(reader);
        }
        if (element != L"Profile")
            return true;
        const bool isActive = reader->getAttributeValue(activeAttribute) == L"true";
        core::stringw name = reader->getAttributeValue(nameAttribute);
        if (name.size() > maxNameLength) {
            name = name.subString(0, maxNameLength);
            CEngineLog::Instance().log("Stored player name too long, cut to", toUtf8(name).c_str(), ELS_WARNING);
        }
        CSharedRef<CProfileProperties> profile(new CProfileProperties(this, name));
        // Read even when skipped, so that its values are not taken for the walk's.
        if (!profile->readParameters(reader))
            return false;
        if (profile->getName().empty() || !names.insert(profile->getName()))
            renamed.push_back(profile.get());
        // Read from the defaults, not copied: a store of many players holds
        // one bag of defaults.
        profile->setFallback(playerDefaults.get());
        if (isActive)
            active = profile.get();
        profiles.push_back(std::move(profile));
        return true;
    }, unopened);
    // A store that is there but unreadable is kept aside at the next save;
    // one that does not even open is left alone.
    unopenedStore = unopened;
    unreadableStore = !read && !unopened && getFileSystem()->existFile(path, false);
    if (!read) {
        profiles.erase(profiles.begin() + static_cast<std::ptrdiff_t>(kept), profiles.end());
        return false;
    }

    if (commonRead)
        assignBag(*commonProfile, *common);
    if (active)
        activeProfile = active;
    // The store as it was is kept before the first save writes the new names.
    if (renameTakenNames(renamed, names))
        keepStoreAtNextSave = true;
    return true;
}



bool CProfileManager::loadGlobal()
{
    // Without the all-users folder there is no global data.
    const core::stringc path = storePath(true);
    if (path.empty())
        return false;
    CSharedRef<CProfileProperties> global(new CProfileProperties(this));
    bool globalRead = false;
    bool unopened = false;
    const bool read = walkStore(path, [&](IXMLReader* reader) {
        if (reader->getNodeName() != L"GlobalProfile")
            return true;
        globalRead = true;
        return global->readParameters(reader);
    }, unopened);
    if (!read)
        return false;
    if (globalRead)
        assignBag(*globalProfile, *global);
    return true;
}

bool CProfileManager::save()
{
    const bool saved = saveStore(false);
    if (!saved && saveFailed)
        saveFailed();
    return saved;
}

bool CProfileManager::saveGlobal()
{
    return saveStore(true);
}

bool CProfileManager::saveProfile(CProfileProperties* bag)
{
    if (!bag)
        return false;
    if (bag == globalProfile.get())
        return saveGlobal();
    if (bag == commonProfile.get())
        return save();
    for (const CSharedRef<CProfileProperties>& profile : profiles)
        if (profile.get() == bag)
            return save();
    return false;
}

bool CProfileManager::saveStore(bool global)
{
    const core::stringc path = storePath(global);
    if (path.empty()) {
        if (global)
            CEngineLog::Instance().log("No all-users data folder: the global profile is not saved", "", ELS_WARNING);
        return false;
    }
    if (!global && unopenedStore) {
        CEngineLog::Instance().log("The profile file that could not be opened stays: it is not replaced", path.c_str(),
                                   ELS_ERROR);
        return false;
    }
    if (!global && (unreadableStore || keepStoreAtNextSave)) {
        if (!keepOldStore(path, unreadableStore ? "Unreadable profile file kept as" : "Profile file kept as"))
            return false;
        unreadableStore = false;
        keepStoreAtNextSave = false;
    }
    CSharedRef<CVirtualFile> plain(new CVirtualFile(storeName, memoryBlockBytes));
    CSharedRef<IXMLWriter> writer(getFileSystem()->createXMLWriter(plain.get()));
    if (!writer)
        return false;

    bool ok = true;
    writer->writeXMLHeader();
    writer->writeElement(L"Profiles", false);
    writer->writeLineBreak();
    if (global) {
        writeProfileElement(writer.get(), L"GlobalProfile", *globalProfile, false, false, ok);
    } else {
        writeProfileElement(writer.get(), L"CommonProfile", *commonProfile, false, false, ok);
        for (const CSharedRef<CProfileProperties>& profile : profiles)
            writeProfileElement(writer.get(), L"Profile", *profile, true, profile.get() == activeProfile, ok);
    }
    writer->writeClosingTag(L"Profiles");
    writer->writeLineBreak();
    // The writer and the bags log their own failures.
    ok = writer->isOk() && ok;
    writer.reset();
    if (!ok || !plain->seek(0))
        return false;
    // What the next start would refuse to read is not written.
    if (plain->getSize() > maxStoreBytes) {
        CEngineLog::Instance().log("The profile file would be too large to read again: it is not saved", path.c_str(),
                                   ELS_ERROR);
        return false;
    }
    return writeEncrypted(plain.get(), path);
}

bool CProfileManager::keepOldStore(const core::stringc& path, const c8* keptText)
{
    const core::stringc kept = path + keptSuffix;
    CSharedRef<IReadFile> disk(getFileSystem()->createAndOpenFile(path));
    CSharedRef<CWriteFile> copy(disk ? getFileSystem()->createAndWriteFile(kept) : nullptr);
    if (!disk || !copy || !xorCopy(disk.get(), copy.get(), core::stringc()) || !copy->close()) {
        if (copy)
            copy->discard();
        CEngineLog::Instance().log("Could not keep the old profile file: it is not replaced", path.c_str(), ELS_ERROR);
        return false;
    }
    CEngineLog::Instance().log(keptText, kept.c_str(), ELS_WARNING);
    return true;
}

core::stringc CProfileManager::storePath(bool global)
{
    IFileSystem* fileSystem = getFileSystem();
    core::stringc folder = global ? fileSystem->getCommonDataFolder() : fileSystem->getUserDataFolder();
    if (folder.empty()) {
        if (!global)
            CEngineLog::Instance().log("No data folder for the profiles", "user", ELS_ERROR);
        return folder;
    }
    folder += "/";
    folder += storeName;
    return folder;
}

core::stringc CProfileManager::cryptKey()
{
    // Read at each use: the device may hand the file system its settings late.
    return getFileSystem()->getSetting(engineSettings::profilesCryptKey.key);
}

bool CProfileManager::writeEncrypted(CVirtualFile* plain, const core::stringc& path)
{
    CSharedRef<CWriteFile> disk(getFileSystem()->createAndWriteFile(path));
    if (!disk) {
        CEngineLog::Instance().log("Could not create profile file", path.c_str(), ELS_ERROR);
        return false;
    }
    if (!xorCopy(plain, disk.get(), cryptKey())) {
        // The old file stays as it was.
        disk->discard();
        CEngineLog::Instance().log("Could not write profile file", path.c_str(), ELS_ERROR);
        return false;
    }
    // Logs its own failure; the old file then stays as it was.
    return disk->close();
}

bool CProfileManager::xorCopy(IReadFile* source, IWriteFile* destination, const core::stringc& key)
{
    if (!source || !destination)
        return false;
    u32 keyAt = 0;
    u8 block[xorBlockBytes];
    for (;;) {
        const s32 got = source->read(block, xorBlockBytes);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        keyAt = xorWithKey(block, static_cast<u32>(got), key, keyAt);
        if (destination->write(block, static_cast<u32>(got)) != got)
            return false;
    }
}

} // namespace corvado
