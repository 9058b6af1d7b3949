/*
 * Wraps an open file in a new CXMLReader; no file, no reader.
 */
#include "engine/platform/XMLFactory.h"

#include "engine/platform/CXMLReader.h"

namespace corvado {

IXMLReader* createXMLReader(IReadFile* file) { return file ? new CXMLReader(file) : nullptr; }

} // namespace corvado
