#pragma once
// The document side of the classes' property tables: every entry made with
// declareField or declareProperty (PropertyBinding.h) is read from a
// document's bag, saved into one when it differs from its default and copied
// from a template, with no other line in its class. BaseNode's getProperties,
// setProperties and copyFrom call these. Main thread only.
#include "engine/core/IPropertyTableOwner.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace corvado {

class CProperties;

// The indices in table of the entries named, in the order given: for a class
// whose documents order its entries otherwise than its table.
std::vector<size_t> documentOrder(const CPropertyTable& table, std::initializer_list<const c8*> names);
// A derived class's: its parent's order over the parent's parentSize
// entries, each of them the order leaves out after it in table order, then
// the class's own entries named, in the order given (the others follow in
// table order).
std::vector<size_t> documentOrder(const std::vector<size_t>& parentOrder, size_t parentSize,
                                  const CPropertyTable& table, std::initializer_list<const c8*> names);
// The same for Class deriving from Parent.
template <class Parent, class Class>
std::vector<size_t> documentOrderOf(std::initializer_list<const c8*> names)
{
    return documentOrder(Parent::getClassDocumentOrder(), Parent::getClassPropertyTable().size(),
                         Class::getClassPropertyTable(), names);
}

// Each declared entry of owner's table whose value differs from its
// default: those of first in its order, then the others in table order.
void saveDeclaredProperties(const IPropertyTableOwner& owner, CProperties& bag,
                            const std::vector<size_t>& first = std::vector<size_t>());
// Each declared entry the bag holds, in the same order.
void readDeclaredProperties(IPropertyTableOwner& owner, const CProperties& bag,
                            const std::vector<size_t>& first = std::vector<size_t>());
// Each declared entry of target's table from first up to end that copies
// answers true for (the target, the source and the entry's declaring class's
// type id, -1 for a class without one), in table order.
void copyDeclaredProperties(IPropertyTableOwner& target, const IPropertyTableOwner& source,
                            bool (*copies)(const IPropertyTableOwner& target, const IPropertyTableOwner& source,
                                           s32 ownerType),
                            size_t first = 0, size_t end = static_cast<size_t>(-1));

} // namespace corvado
