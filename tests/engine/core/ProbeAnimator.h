#pragma once
// A stand-in animator for the scene-document tests: it keeps one "Value"
// attribute, writes it back, and runs on a clock without ever ending, so a
// State holding it stays open until it is stopped. Registered with the node
// factory as "ProbeAnimator".
#include "engine/core/Base.h"
#include "engine/core/CEngineLog.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"

namespace corvado {
namespace fakes {

class ProbeAnimator : public Base {
public:
    static const wchar_t* staticClassName() { return L"ProbeAnimator"; }

    static void registerClass()
    {
        CNodeFactory::Instance().registerAnimatorCreator(staticClassName(), []() -> Base* { return new ProbeAnimator; });
    }

    const wchar_t* getTypeName() const override { return staticClassName(); }
    const wchar_t* getClassName() const override { return staticClassName(); }

    void setTarget(BaseNode* node) override { target = node; }
    void setTime(s32 ms, bool apply) override {}
    bool onTimer(u32 periodMs) override { return true; }

    bool readXml(IXMLReader* reader, IContentResolver* contentManager, const core::stringw& elementName) override
    {
        value = reader->getAttributeValue(core::stringw(L"Value"));
        if (reader->isEmptyElement())
            return true;
        u32 open = 1;
        while (reader->read()) {
            if (reader->getNodeType() == EXN_ELEMENT && !reader->isEmptyElement())
                ++open;
            else if (reader->getNodeType() == EXN_ELEMENT_END && --open == 0)
                return true;
        }
        CEngineLog::Instance().log("Probe animator element cut short", ELS_ERROR);
        return false;
    }

    bool writeXml(IXMLWriter* writer, const core::stringw& elementName) const override
    {
        core::array<core::stringw> names;
        core::array<core::stringw> values;
        names.push_back(L"Value");
        values.push_back(value);
        writeOpeningElement(writer, elementName, names, values);
        writer->writeClosingTag(elementName.c_str());
        writer->writeLineBreak();
        return writer->isOk();
    }

    Base* clone(BaseNode* newTarget, SceneManager* manager) const override
    {
        ProbeAnimator* copy = new ProbeAnimator;
        copyBaseTo(*copy);
        copy->value = value;
        return copy;
    }

    core::stringw value;
    BaseNode* target = nullptr;
};

} // namespace fakes
} // namespace corvado
