#pragma once
// Makers of the engine's XML reader and writer over open files; the file
// system hands these out. The caller drops what it gets.
namespace corvado {

class IReadFile;
class IXMLReader;

// Reads the whole file now and keeps no reference to it; null for a null file.
IXMLReader* createXMLReader(IReadFile* file);

} // namespace corvado
