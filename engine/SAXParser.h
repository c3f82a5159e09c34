#pragma once
// Event-driven XML parsing over expat: start of element (with attributes as
// name/value pairs in document order), end of element, character data.
#include <string>
#include <utility>
#include <vector>

namespace eng {

class SAXDelegator {
public:
    virtual ~SAXDelegator() = default;
    // `atts` is a null-terminated array: name, value, name, value, ..., nullptr.
    virtual void startElement(void* ctx, const char* name, const char** atts) = 0;
    virtual void endElement(void* ctx, const char* name) = 0;
    virtual void textHandler(void* ctx, const char* s, int len) = 0;
};

class SAXParser {
public:
    SAXParser();
    ~SAXParser();
    // Only "UTF-8" is accepted; false otherwise.
    bool init(const char* encoding);
    void setDelegator(SAXDelegator* d) { delegator_ = d; }
    // Parses a file (an asset name or full path) or a buffer; false on a read or
    // XML error (logged with the file, line and expat's reason).
    bool parse(const std::string& path);
    bool parse(const char* data, size_t size, const std::string& nameForErrors = "<memory>");

private:
    SAXDelegator* delegator_ = nullptr;
    bool ready_ = false;
};

}  // namespace eng
