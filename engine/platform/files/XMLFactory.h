#pragma once
// Makers of the engine's XML reader and writer over open files; the file
// system hands these out. The caller drops what it gets. Main thread only.
namespace corvado {

class IReadFile;
class IWriteFile;
class IXMLReader;
class IXMLWriter;

// Reads the whole file now and keeps no reference to it; null for a null file.
IXMLReader* createXMLReader(IReadFile* file);

// UTF-8 writer that holds a reference to the file; null for a null file.
IXMLWriter* createXMLWriter(IWriteFile* file);

} // namespace corvado
