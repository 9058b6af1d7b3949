#include "game/model/GLevelModifierList.h"

#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "game/model/GLevelConfiguration.h"

namespace quorvane {

using namespace corvado;

GLevelModifierList::GLevelModifierList() = default;

GLevelModifierList::~GLevelModifierList() = default;

bool GLevelModifierList::load(IXMLReader* reader)
{
    if (!reader)
        return false;
    std::vector<CSharedRef<GLevelModifier>> parsed;
    CXmlChildWalk children(reader);
    while (children.next()) {
        ELevelModifierType type;
        if (reader->getNodeName() == L"Modifier" &&
            GLevelModifier::typeFromName(reader->getAttributeValue(core::stringw(L"Type")), type)) {
            const f32 value = reader->getAttributeValueAsFloat(core::stringw(L"Value"), 0.f);
            parsed.push_back(CSharedRef<GLevelModifier>(new GLevelModifier(type, value)));
        }
        // Whatever a child holds is passed over, so its insides are never
        // taken for siblings.
        if (!skipXmlElement(reader))
            return false;
    }
    if (children.isTruncated())
        return false;
    modifiers.swap(parsed);
    return true;
}

void GLevelModifierList::apply(GLevelConfiguration& configuration) const
{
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
