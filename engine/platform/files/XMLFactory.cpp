#include "engine/platform/XMLFactory.h"

#include "engine/platform/CXMLReader.h"
#include "engine/platform/CXMLWriter.h"

namespace corvado {

IXMLReader* createXMLReader(IReadFile* file) { return file ? new CXMLReader(file) : nullptr; }

IXMLWriter* createXMLWriter(IWriteFile* file) { return file ? new CXMLWriter(file) : nullptr; }

} // namespace corvado
