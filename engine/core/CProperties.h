#pragma once
// A bag of named typed values in insertion order, found by name: node
// properties, states, key frames, settings, profiles. Read from and written to
// one XML element ("Properties" by default). Counted (1 after construction);
// shared by its owners. A bag may read the names it lacks from a fallback bag
// (a player's from the player defaults) instead of holding copies of them.
// Main thread only.
#include "engine/core/IPropertyData.h"

#include <map>
#include <memory>
#include <vector>

namespace corvado {

class AtlasTexture;
class IContentResolver;

class CProperties : public IReferenceCounted {
public:
    // manager turns the names of content-reference values into content when a
    // document is read; not counted, may be null.
    explicit CProperties(IContentResolver* manager = nullptr);
    ~CProperties() override;
    CProperties(const CProperties&) = delete;
    CProperties& operator=(const CProperties&) = delete;

    IContentResolver* getContentManager() const { return manager; }

    // From now on the bag reads, walks and writes as if filled from bag's own
    // entries with a copy of each name it lacks (the first of each name),
    // sharing their value objects, in bag's order after its own entries; bag
    // is held and read as it is at each use. The copies are made only when
    // this bag is changed (add, set, setAt: what is set stays this bag's);
    // clear and readXml drop the fallback. Null: none.
    void setFallback(CProperties* bag);
    CProperties* getFallback() const { return fallback.get(); }

    // Appends an entry, even when the name is there already; get then finds the
    // newer one, and both are written.
    void add(const core::stringc& name, const CPropertyRef& value);
    // Appends source's entry at index (nothing for an index not below its
    // count), sharing its name and its value object with source.
    void addShared(const CProperties& source, u32 index);
    // Replaces the value of the entry get would find, else adds.
    void set(const core::stringc& name, const CPropertyRef& value);
    s32 indexOf(const core::stringc& name) const;
    // Whether indexOf finds the name.
    bool contains(const core::stringc& name) const { return indexOf(name) >= 0; }
    // Null when the name is absent or its entry holds no value.
    CPropertyRef get(const core::stringc& name) const;

    u32 getCount() const;
    // Room for count entries in all, so that adding that many moves none.
    void reserve(u32 count) { content.entries.reserve(count); }
    // Null, the empty name, or nothing at all for an index not below the count.
    CPropertyRef getAt(u32 index) const;
    const core::stringc& getNameAt(u32 index) const;
    void setAt(u32 index, const CPropertyRef& value);

    // Same manager, same names in the same order, every value cloned.
    CSharedRef<CProperties> clone() const;
    void clear();

    // Reads the entries of the reader's current element (elementName, empty for
    // "Properties"), up to its closing tag; elements of no known value type are
    // passed over whole, and a document that ends early keeps what was read.
    // With checkName the reader must be on an element of that name. False, the bag unchanged, without a reader, on a
    // wrong name, or for bags nested deeper than maxPropertiesDepth. depth is
    // how deep this bag sits in others; callers leave it 0.
    bool readXml(IXMLReader* reader, bool checkName = true, const core::stringw& elementName = core::stringw(),
                 u32 depth = 0);
    // Writes every entry with a value, each followed by a line break; enclose
    // wraps them in an element of elementName (empty for "Properties"). False
    // without a writer, for bags nested too deeply, or when the writer failed.
    bool writeXml(IXMLWriter* writer, bool writeHeader = false, const core::stringw& elementName = core::stringw(),
                  bool enclose = true, u32 depth = 0) const;

    void addInt(const core::stringc& name, s32 value);
    void addBool(const core::stringc& name, bool value);
    void addFloat(const core::stringc& name, f32 value);
    void addColor(const core::stringc& name, video::SColor value);
    void addVector2d(const core::stringc& name, const core::vector2df& value);
    void addVector3d(const core::stringc& name, const core::vector3df& value);
    void addString(const core::stringc& name, const core::stringc& value);
    // texture is grabbed through owner, the manager of its key.
    void addAtlasTexture(const core::stringc& name, AtlasTexture* texture, IContentResolver* owner);
    void addStringWArray(const core::stringc& name, const core::array<core::stringw>& value);
    // bag is grabbed by the value.
    void addNestedProperties(const core::stringc& name, CProperties* bag);

    void setInt(const core::stringc& name, s32 value);
    void setBool(const core::stringc& name, bool value);
    void setFloat(const core::stringc& name, f32 value);
    void setString(const core::stringc& name, const core::stringc& value);

    // The value when it is of that class, else 0 or false.
    s32 getInt(const core::stringc& name) const;
    bool getBool(const core::stringc& name) const;
    // The text of a value of any class; empty when absent.
    core::stringc getString(const core::stringc& name) const;

private:
    struct SEntry {
        // Shared by the bags filled from one another (every player's copy of
        // the defaults), so that such an entry costs no memory of its own.
        std::shared_ptr<const core::stringc> name;
        CPropertyRef value;
    };
    struct SContent {
        std::vector<SEntry> entries;
        // Name to the index of its last entry; kept only for bags of more
        // than indexedFrom entries (smaller ones are searched from the back).
        std::map<core::stringc, s32> index;
        void add(const SEntry& entry);
        s32 find(const core::stringc& name) const;
    };

    bool readProperty(IXMLReader* reader, SContent& target, u32 depth) const;
    // Whether the fallback's entry at index is one this bag reads: a name it
    // lacks, the first of that name there.
    bool readsFallbackAt(size_t index) const;
    // The fallback's index of the entry seen at position at (not below the own
    // entries' count), or -1.
    s32 fallbackIndexAt(u32 at) const;
    // The first fallback entry of name, when this bag reads it, or -1.
    s32 fallbackIndexOf(const core::stringc& name) const;
    // Copies in the fallback's entries this bag reads and drops the fallback.
    void takeFallback();

    IContentResolver* manager;
    SContent content;
    CSharedRef<CProperties> fallback;
};

} // namespace corvado
