#pragma once
// The localised texts of the game: narrow keys (case-sensitive) to wide texts,
// read from "Dictionary" documents. Fills in "%key%" references and "#p"
// markers on request. Made and owned by the device; main thread only.
#include "engine/core/CSharedRef.h"

#include <map>

namespace corvado {

class IFileSystem;

class CDictionary : public virtual IReferenceCounted {
public:
    // Documents are opened through fileSystem, which is grabbed; without one
    // every load fails.
    explicit CDictionary(IFileSystem* fileSystem);
    ~CDictionary() override;
    CDictionary(const CDictionary&) = delete;
    CDictionary& operator=(const CDictionary&) = delete;

    // Replaces every "%key%" by lookup(key) (not searched again) and "%%" by
    // "%". A '%' that opens no complete reference is kept as it stands.
    virtual core::stringw substitute(const core::stringw& text) const;
    // The text of the key; "%key%" when there is none, so that it shows.
    virtual core::stringw lookup(const core::stringc& key) const;
    // lookup(key) with its first four "#p" markers replaced by the arguments in
    // order; later markers stay. References are not expanded.
    virtual core::stringw format(const core::stringc& key, const core::stringw& argument1,
                                 const core::stringw& argument2, const core::stringw& argument3,
                                 const core::stringw& argument4) const;
    // Adds the "s" entries of a "Dictionary" document (key in "n", text as the
    // content); a key read again takes the later text. False, the dictionary
    // unchanged, when the file cannot be opened or the document ends before
    // its closing "Dictionary" tag (logged).
    virtual bool load(const core::stringc& path);
    virtual void clear();

    u32 getCount() const { return static_cast<u32>(entries.size()); }

private:
    CSharedRef<IFileSystem> files;
    std::map<core::stringc, core::stringw> entries;
};

} // namespace corvado
