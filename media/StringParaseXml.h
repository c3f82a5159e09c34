#pragma once
// Reads a string table file: one root element holding children whose
// attributes are key="text" pairs. Character data is ignored, "resources"
// elements below the root add nothing, and the end of an element named like
// the root closes the root (the next element to start is a new root).
#include <string>

#include "engine/Containers.h"
#include "engine/SAXParser.h"

class StringParaseXml : public eng::Ref, public eng::SAXDelegator {
public:
    // An autoreleased handler holding the table, or null when the parser cannot
    // be set up or the file cannot be read or parsed.
    static StringParaseXml* parseWithFile(const std::string& path);
    // The same from a buffer (tests, and files read by other means).
    static StringParaseXml* parseWithData(const std::string& data, const std::string& nameForErrors);
    ~StringParaseXml() override;

    // The table built by the parse: key -> eng::RefString. Retain it to keep it.
    eng::StringDictionary* getTable() const { return table_; }

    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* s, int len) override;

private:
    StringParaseXml();
    template <class ParseFn>
    static StringParaseXml* Parse(ParseFn&& parse);

    std::string rootName_;
    bool rootOpen_ = false;
    std::string currentName_;
    eng::StringDictionary* table_ = nullptr;  // retained
};
