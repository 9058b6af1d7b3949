#pragma once
// Writes one XML document as UTF-8 over a write file, which it holds a
// reference to; the header begins with the UTF-8 byte-order mark. Elements
// are indented with tabs by depth; text and attribute values are escaped so
// that CXMLReader gives them back unchanged. Made through createXMLWriter;
// one thread at a time.
#include "engine/core/IXMLWriter.h"

#include <string>

namespace corvado {

class IWriteFile;

class CXMLWriter : public IXMLWriter {
public:
    explicit CXMLWriter(IWriteFile* file);
    ~CXMLWriter() override;
    CXMLWriter(const CXMLWriter&) = delete;
    CXMLWriter& operator=(const CXMLWriter&) = delete;

    void writeXMLHeader() override;
    void writeElement(const wchar_t* name, bool empty, const core::array<core::stringw>& names,
                      const core::array<core::stringw>& values) override;
    void writeElement(const wchar_t* name, bool empty = false, const wchar_t* attr1Name = nullptr,
                      const wchar_t* attr1Value = nullptr, const wchar_t* attr2Name = nullptr,
                      const wchar_t* attr2Value = nullptr, const wchar_t* attr3Name = nullptr,
                      const wchar_t* attr3Value = nullptr, const wchar_t* attr4Name = nullptr,
                      const wchar_t* attr4Value = nullptr, const wchar_t* attr5Name = nullptr,
                      const wchar_t* attr5Value = nullptr) override;
    void writeClosingTag(const wchar_t* name) override;
    void writeText(const wchar_t* text) override;
    void writeComment(const wchar_t* comment) override;
    void writeLineBreak() override;
    bool isOk() const override;

private:
    void beginElement(const wchar_t* name);
    void endElement(bool empty);
    void appendIndent();
    void appendName(const wchar_t* name);
    void appendEscaped(const wchar_t* text);
    void appendAttribute(const wchar_t* name, const wchar_t* value);
    void appendCharacter(u32 codePoint);
    // A character XML 1.0 allows in a document.
    static bool isXmlCharacter(u32 codePoint);
    // Hands the pending bytes to the file in one write.
    void flush();

    IWriteFile* file;
    std::string pending;
    u32 depth;
    bool textWrittenLast;
    bool ok;
};

} // namespace corvado
