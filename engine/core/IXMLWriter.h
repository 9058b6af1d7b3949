#pragma once
// Writes one XML document as UTF-8 with its header, escaping names and values.
// Made by the file system (createXMLWriter); the caller drops it.
// Used by one thread, the one that made it.
#include "engine/core/IReferenceCounted.h"

namespace corvado {

class IXMLWriter : public virtual IReferenceCounted {
public:
    // <?xml version="1.0" encoding="UTF-8"?>
    virtual void writeXMLHeader() = 0;
    // An element with attributes in order; empty closes it at once ("/>").
    virtual void writeElement(const wchar_t* name, bool empty, const core::array<core::stringw>& names,
                              const core::array<core::stringw>& values) = 0;
    virtual void writeElement(const wchar_t* name, bool empty = false, const wchar_t* attr1Name = nullptr,
                              const wchar_t* attr1Value = nullptr, const wchar_t* attr2Name = nullptr,
                              const wchar_t* attr2Value = nullptr, const wchar_t* attr3Name = nullptr,
                              const wchar_t* attr3Value = nullptr, const wchar_t* attr4Name = nullptr,
                              const wchar_t* attr4Value = nullptr, const wchar_t* attr5Name = nullptr,
                              const wchar_t* attr5Value = nullptr) = 0;
    virtual void writeClosingTag(const wchar_t* name) = 0;
    virtual void writeText(const wchar_t* text) = 0;
    virtual void writeComment(const wchar_t* comment) = 0;
    virtual void writeLineBreak() = 0;
    // False once any write to the file fell short.
    virtual bool isOk() const = 0;
};

} // namespace corvado
