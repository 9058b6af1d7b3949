/*
 * Keeps the concrete reader and writer classes out of callers' sight: they get just the interfaces
 * to work with.
 */
#include "engine/platform/files/XMLFactory.h"

#include "engine/platform/files/CXMLReader.h"
#include "engine/platform/files/CXMLWriter.h"

namespace corvado {

IXMLReader* createXMLReader(IReadFile* file) { return file ? new CXMLReader(file) : nullptr; }

IXMLWriter* createXMLWriter(IWriteFile* file) { return file ? new CXMLWriter(file) : nullptr; }

} // namespace corvado
