/*
 * Keeps modifiers in file order and plays them onto a configuration. load gathers into a local
 * vector and swaps it in only once the whole element has been read, so a cut document leaves the
 * previous list in place. apply does not reset the configuration's values first, so a second call
 * multiplies and adds again.
 */
#include "game/model/GLevelModifierList.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/TextUtils.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GPropertyFields.h"
#include "game/model/GUnknownType.h"

namespace quorvane {

using namespace corvado;

namespace {

// Factors and amounts a modifier may carry; beyond, or not a number, the
// level's values would run off to infinity.
constexpr f32 maxModifierValue = 1e6f;

} // namespace

GLevelModifierList::GLevelModifierList() = default;

GLevelModifierList::~GLevelModifierList() = default;

bool GLevelModifierList::load(IXMLReader* reader)
{
    if (!reader)
        return false;
    std::vector<CSharedRef<GLevelModifier>> parsed;
    CXmlChildWalk children(reader);
    while (children.next()) {
        // Left unset here: typeFromName fills it on success, and only that branch reads it.
        ELevelModifierType type;
        if (reader->getNodeName() != L"Modifier") {
            // Passed over below.
        } else if (GLevelModifier::typeFromName(reader->getAttributeValue(core::stringw(L"Type")), type)) {
            // A missing Value matters by type: 0 turns a multiplied value into 0 but leaves an
            // added one unchanged.
            f32 value = reader->getAttributeValueAsFloat(core::stringw(L"Value"), 0.f);
            // A Value of 5000000 is stored as 1000000, and the modifier is kept.
            if (boundValue(value, -maxModifierValue, maxModifierValue))
                CEngineLog::Instance().log("Modifier value out of range, bounded",
                                           toUtf8(reader->getAttributeValue(core::stringw(L"Type"))).c_str(),
                                           ELS_WARNING);
            parsed.push_back(CSharedRef<GLevelModifier>(new GLevelModifier(type, value)));
        } else {
            logUnknownType("Unknown level modifier type, skipped", reader);
        }
        // Whatever a child holds is passed over, so its insides are never
        // taken for siblings.
        if (!skipXmlElement(reader))
            return false;
    }
    if (children.isTruncated())
        return false;
    // The old entries move into parsed and are released when it goes out of scope.
    modifiers.swap(parsed);
    return true;
}

void GLevelModifierList::apply(GLevelConfiguration& configuration) const
{
    // Order counts for the flag types, where the last modifier wins.
    for (const CSharedRef<GLevelModifier>& modifier : modifiers)
        configuration.modifierValues.apply(modifier->getType(), modifier->getValue());
}

void GLevelModifierList::add(ELevelModifierType type, f32 value)
{
    modifiers.push_back(CSharedRef<GLevelModifier>(new GLevelModifier(type, value)));
}

const GLevelModifier* GLevelModifierList::getModifier(u32 index) const
{
    return index < modifiers.size() ? modifiers[index].get() : nullptr;
}

} // namespace quorvane
