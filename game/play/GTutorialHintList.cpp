#include "game/play/GTutorialHintList.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"

namespace quorvane {

using namespace corvado;

namespace {

constexpr const wchar_t* rootElement = L"Tutorial";

bool standsOnRoot(const IXMLReader* reader)
{
    return reader->getNodeType() == EXN_ELEMENT && reader->getNodeName() == rootElement;
}

} // namespace

GTutorialHintList::GTutorialHintList() = default;

GTutorialHintList::~GTutorialHintList() = default;

bool GTutorialHintList::load(IXMLReader* reader)
{
    hints.clear();
    if (!reader || (!standsOnRoot(reader) && !moveToRootElement(reader, rootElement))) {
        CEngineLog::Instance().log("The tutorial script has no \"Tutorial\" element", "", ELS_WARNING);
        return false;
    }
    CXmlChildWalk children(reader);
    bool whole = true;
    while (whole && children.next()) {
        if (reader->getNodeName() != L"Hint")
            continue;
        CSharedRef<GTutorialHint> hint(new GTutorialHint());
        whole = hint->load(reader, children.getChildDepth());
        hints.push_back(hint);
    }
    if (!whole || !children.isComplete()) {
        CEngineLog::Instance().log("The tutorial script ends before its end; its hints so far are kept", "",
                                   ELS_WARNING);
        return false;
    }
    return true;
}

} // namespace quorvane
