/*
 * Feeds XML text to expat and passes its element and text events straight on to the delegator, so
 * nothing is stored and events arrive while parse() is still running. init() has to succeed first,
 * since parse() refuses to run until ready_ is set. The file overload loads the whole file and
 * hands it to the buffer overload, which creates and frees an expat parser within each call.
 */
#include "engine/SAXParser.h"

#include <expat.h>
#include <strings.h>

#include <climits>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace eng {
namespace {

// Can live on parse()'s stack because the handlers run only inside XML_Parse. The delegator is
// copied at the start, so a setDelegator() call from within an event counts from the next parse.
struct ParseContext {
    SAXParser* parser;
    SAXDelegator* delegator;
};

void XMLCALL OnStart(void* user, const XML_Char* name, const XML_Char** atts) {
    auto* ctx = static_cast<ParseContext*>(user);
    if (ctx->delegator) ctx->delegator->startElement(ctx->parser, name, atts);
}

void XMLCALL OnEnd(void* user, const XML_Char* name) {
    auto* ctx = static_cast<ParseContext*>(user);
    if (ctx->delegator) ctx->delegator->endElement(ctx->parser, name);
}

// One run of text may arrive in several calls, and s has no terminating null, so a delegator must
// use len and join the pieces.
void XMLCALL OnText(void* user, const XML_Char* s, int len) {
    auto* ctx = static_cast<ParseContext*>(user);
    if (ctx->delegator) ctx->delegator->textHandler(ctx->parser, s, len);
}

}  // namespace

SAXParser::SAXParser() = default;
SAXParser::~SAXParser() = default;

bool SAXParser::init(const char* encoding) {
    ready_ = encoding && strcasecmp(encoding, "UTF-8") == 0;
    if (!ready_) Log("SAXParser: unsupported encoding %s", encoding ? encoding : "(null)");
    return ready_;
}

bool SAXParser::parse(const std::string& path) {
    std::string data;
    if (!FileUtils::getInstance()->getFileData(path, data)) {
        Log("SAXParser: cannot read %s", path.c_str());
        return false;
    }
    return parse(data.data(), data.size(), path);
}

bool SAXParser::parse(const char* data, size_t size, const std::string& nameForErrors) {
    if (!ready_) {
        Log("SAXParser: %s: parser not initialised", nameForErrors.c_str());
        return false;
    }
    XML_Parser p = XML_ParserCreate("UTF-8");
    if (!p) {
        Log("SAXParser: %s: out of memory", nameForErrors.c_str());
        return false;
    }
    ParseContext ctx{this, delegator_};
    XML_SetUserData(p, &ctx);
    XML_SetElementHandler(p, OnStart, OnEnd);
    XML_SetCharacterDataHandler(p, OnText);

    // expat takes int lengths: feed very large buffers in pieces.
    bool ok = true;
    size_t done = 0;
    // The body runs once even for size 0, so expat gets its final call and reports the missing
    // root element as an error.
    do {
        size_t chunk = size - done;
        if (chunk > size_t(INT_MAX / 2)) chunk = size_t(INT_MAX / 2);
        bool last = done + chunk == size;
        if (XML_Parse(p, data ? data + done : "", int(chunk), last ? 1 : 0) != XML_STATUS_OK) {
            Log("SAXParser: %s:%lu:%lu: %s", nameForErrors.c_str(),
                static_cast<unsigned long>(XML_GetCurrentLineNumber(p)),
                static_cast<unsigned long>(XML_GetCurrentColumnNumber(p)),
                XML_ErrorString(XML_GetErrorCode(p)));
            ok = false;
            break;
        }
        done += chunk;
    } while (done < size);
    XML_ParserFree(p);
    return ok;
}

}  // namespace eng
