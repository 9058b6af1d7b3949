/*
 * Moves property values between objects, document bags and templates by walking an object's
 * property table. The documentOrder overloads turn entry names into table indices, and saving and
 * reading pass such a list through one shared walk, so both visit entries in the same order.
 * Copying walks a plain index range instead. Entries lacking the needed saver, reader or copier
 * are skipped.
 */
#include "engine/core/DeclaredProperties.h"

#include "engine/core/CProperties.h"

#include <algorithm>

namespace corvado {

namespace {

// Calls visit on each entry of first, then on every other entry, in order.
template <class Visit>
void walkInDocumentOrder(const CPropertyTable& table, const std::vector<size_t>& first, Visit visit)
{
    for (const size_t index : first) {
        // An index past the table's end is skipped; one listed twice is visited twice.
        if (index < table.size())
            visit(table[index]);
    }
    for (size_t index = 0; index < table.size(); ++index) {
        if (std::find(first.begin(), first.end(), index) == first.end())
            visit(table[index]);
    }
}

} // namespace

std::vector<size_t> documentOrder(const CPropertyTable& table, std::initializer_list<const c8*> names)
{
    std::vector<size_t> order;
    for (const c8* name : names) {
        // The first match wins, and a name with no match adds nothing.
        for (size_t index = 0; index < table.size(); ++index) {
            if (table[index].name == name) {
                order.push_back(index);
                break;
            }
        }
    }
    return order;
}

std::vector<size_t> documentOrder(const std::vector<size_t>& parentOrder, size_t parentSize,
                                  const CPropertyTable& table, std::initializer_list<const c8*> names)
{
    std::vector<size_t> order;
    for (const size_t index : parentOrder) {
        if (index < parentSize)
            order.push_back(index);
    }
    // With parentOrder {2, 0} and parentSize 4, order is now 2, 0 and gains 1, 3.
    for (size_t index = 0; index < parentSize; ++index) {
        if (std::find(parentOrder.begin(), parentOrder.end(), index) == parentOrder.end())
            order.push_back(index);
    }
    for (const c8* name : names) {
        // Starting at parentSize relies on the parent's entries filling the table's front, and
        // keeps a name from matching one of them.
        for (size_t index = parentSize; index < table.size(); ++index) {
            if (table[index].name == name) {
                order.push_back(index);
                break;
            }
        }
    }
    return order;
}

void saveDeclaredProperties(const IPropertyTableOwner& owner, CProperties& bag, const std::vector<size_t>& first)
{
    walkInDocumentOrder(owner.getPropertyTable(), first, [&](const SPropertyDescriptor& entry) {
        if (!entry.saver)
            return;
        // A ref that tests false leaves the key out of the bag.
        if (const CPropertyRef changed = entry.saver(owner, entry.fallback))
            bag.add(entry.documentKey(), changed);
    });
}

void readDeclaredProperties(IPropertyTableOwner& owner, const CProperties& bag, const std::vector<size_t>& first)
{
    walkInDocumentOrder(owner.getPropertyTable(), first, [&](const SPropertyDescriptor& entry) {
        // A key absent from the bag leaves the owner's value untouched.
        if (entry.reader && bag.indexOf(entry.documentKey()) >= 0)
            entry.reader(owner, bag.get(entry.documentKey()));
    });
}

void copyDeclaredProperties(IPropertyTableOwner& target, const IPropertyTableOwner& source,
                            bool (*copies)(const IPropertyTableOwner& target, const IPropertyTableOwner& source,
                                           s32 ownerType),
                            size_t first, size_t end)
{
    const CPropertyTable& table = target.getPropertyTable();
    // The table size caps the default end, the largest size_t.
    for (size_t i = first; i < end && i < table.size(); ++i) {
        const SPropertyDescriptor& entry = table[i];
        if (entry.copier && copies(target, source, entry.ownerType))
            entry.copier(target, source);
    }
}

} // namespace corvado
