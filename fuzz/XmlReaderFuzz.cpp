// The XML reader over any bytes: every node is read and every attribute asked
// for by index and by name, as the engine's document readers do.
#include "FuzzSupport.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/files/XMLFactory.h"

using namespace corvado;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzz::silenceLog(), true);
    (void)ready;
    CSharedRef<IReadFile> file = fuzz::inputFile(data, size, "fuzz.xml");
    CSharedRef<IXMLReader> reader(createXMLReader(file.get()));
    if (!reader)
        return 0;
    size_t checksum = 0;
    while (reader->read()) {
        checksum += reader->getNodeType() + reader->isEmptyElement();
        checksum += reader->getNodeName().size() + reader->getNodeData().size();
        const u32 count = reader->getAttributeCount();
        // One past the end and a negative index must give empty strings.
        for (s32 i = -1; i <= static_cast<s32>(count); ++i) {
            const core::stringw& name = reader->getAttributeName(i);
            checksum += name.size() + reader->getAttributeValue(i).size();
            checksum += reader->getAttributeValue(name).size();
            checksum += static_cast<size_t>(reader->getAttributeValueAsInt(i, 7));
            // Any float may come back (inf for "1e999"): it is only compared.
            checksum += reader->getAttributeValueAsFloat(name, 1.f) > 0.f;
        }
        checksum += reader->getAttributeValue(core::stringw(L"Name")).size();
    }
    return checksum == 0xdeadbeef ? 1 : 0;
}
