// The scene-document loader over any bytes, with every engine node class
// registered: nodes, properties, states and animators are built and dropped,
// and a tree that loaded is saved again.
#include "FuzzSupport.h"
#include "engine/core/BaseNode.h"
#include "engine/core/CContentKey.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/SceneDocument.h"
#include "engine/platform/files/CVirtualFile.h"
#include "engine/platform/files/XMLFactory.h"
#include "engine/widgets/MessageBoxNode.h"
#include "engine/widgets/WidgetClasses.h"

using namespace corvado;

namespace {

bool registerClasses()
{
    fuzz::silenceLog();
    CNodeFactory& factory = CNodeFactory::Instance();
    registerWidgetClasses(factory);
    // Not made by name in documents, but the loader must survive one named.
    factory.registerNodeClass<MessageBoxNode>();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = registerClasses();
    (void)ready;
    CSharedRef<IReadFile> file = fuzz::inputFile(data, size, "fuzz.qscn");
    CSharedRef<IXMLReader> reader(createXMLReader(file.get()));
    CSharedRef<BaseNode> root(loadSceneDocument(reader.get(), CContentKey(nullptr, "fuzz.qscn")));
    if (!root)
        return 0;
    CSharedRef<CVirtualFile> saved(new CVirtualFile("saved.qscn", 4096));
    CSharedRef<IXMLWriter> writer(createXMLWriter(saved.get()));
    saveSceneDocument(writer.get(), root.get());
    return 0;
}
