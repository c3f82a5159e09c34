/*
 * Turns the attributes of an XML document into a string dictionary. Both entry points go through
 * Parse, which owns the handler while the SAX parser calls back into startElement and endElement,
 * and hands it out autoreleased once the parse has succeeded. A caller gets the table of a
 * complete parse or null, not a partly filled one.
 */
#include "media/StringParaseXml.h"

#include <cstring>

#include "engine/FileUtils.h"

StringParaseXml::StringParaseXml() {
    table_ = eng::StringDictionary::create();
    table_->retain();
}

StringParaseXml::~StringParaseXml() {
    if (table_) table_->release();
}

template <class ParseFn>
StringParaseXml* StringParaseXml::Parse(ParseFn&& parse) {
    auto* handler = new StringParaseXml();
    eng::SAXParser parser;
    if (!parser.init("UTF-8")) {
        delete handler;
        return nullptr;
    }
    parser.setDelegator(handler);
    if (!parse(parser)) {
        // Not yet autoreleased here, so it is deleted directly; its destructor releases the table.
        delete handler;
        return nullptr;
    }
    handler->autorelease();
    return handler;
}

StringParaseXml* StringParaseXml::parseWithFile(const std::string& path) {
    std::string full = eng::FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) return nullptr;
    return Parse([&](eng::SAXParser& p) { return p.parse(full); });
}

StringParaseXml* StringParaseXml::parseWithData(const std::string& data, const std::string& nameForErrors) {
    return Parse([&](eng::SAXParser& p) { return p.parse(data.data(), data.size(), nameForErrors); });
}

void StringParaseXml::startElement(void*, const char* name, const char** atts) {
    currentName_ = name ? name : "";
    if (!rootOpen_) {
        // The root's own attributes are not texts.
        rootOpen_ = true;
        // Kept so that endElement can tell the root's end from a child's.
        rootName_ = currentName_;
        return;
    }
    if (currentName_ == "resources" || !atts) return;
    // Names and texts alternate up to a null: {"a", "1", "b", "2", null} stores a=1 and b=2.
    for (const char** a = atts; a[0] && a[1]; a += 2)
        table_->setObject(eng::RefString::create(a[1]), a[0]);  // a later key replaces the earlier text
}

void StringParaseXml::endElement(void*, const char* name) {
    if (rootOpen_ && name && rootName_ == name) {
        rootOpen_ = false;
        rootName_.clear();
    }
}

void StringParaseXml::textHandler(void*, const char*, int) {}
