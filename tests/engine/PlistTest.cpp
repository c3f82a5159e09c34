// The property-list reader: every value type, the point/size/rect strings,
// and broken files reported with the file and the reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Plist.h"
#include "engine/SAXParser.h"
#include "tests/support/TestSupport.h"

using namespace eng;

namespace {

// Diverts log lines into a list for as long as it lives. The sink holds this object's address, so
// it must stay where it was built, and the destructor unhooks the sink before the list goes away.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        SetLogQuiet(true);
        SetLogSink([this](const std::string& l) { lines.push_back(l); });
    }
    ~LogCapture() {
        SetLogSink(nullptr);
        SetLogQuiet(false);
    }
    // Joins the lines with breaks between them, so a search can't match across two messages by
    // accident.
    std::string all() const {
        std::string s;
        for (auto& l : lines) s += l + "\n";
        return s;
    }
};

const char* kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

bool Read(const std::string& body, PlistValue& out) {
    std::string xml = std::string(kHeader) + body;
    return ReadPlistData(xml.data(), xml.size(), out, "test.plist");
}

}  // namespace

TEST(Plist, ReadsEveryValueTypeInDocumentOrder) {
    PlistValue root;
    ASSERT_TRUE(Read(R"(<plist version="1.0"><dict>
        <key>name</key><string>a &amp; b</string>
        <key>count</key><integer>-42</integer>
        <key>delay</key><real>0.125</real>
        <key>on</key><true/>
        <key>off</key><false/>
        <key>when</key><date>2014-05-01T10:00:00Z</date>
        <key>blob</key><data>
            SGVs
            bG8=
        </data>
        <key>empty</key><string></string>
        <key>list</key><array><integer>1</integer><dict><key>k</key><string>v</string></dict><array/></array>
        <key>numberAsText</key><string>3.5</string>
    </dict></plist>)", root));
    ASSERT_TRUE(root.isDict());
    std::vector<std::string> keys;
    // The entries are compared in the order they were written, which a container sorted by key
    // would not keep: "name" comes before "count".
    for (const auto& e : root.entries()) keys.push_back(e.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "count", "delay", "on", "off", "when", "blob", "empty", "list",
                                              "numberAsText"}));
    EXPECT_EQ(root["name"].asString(), "a & b");
    EXPECT_EQ(root["count"].asInt(), -42);
    EXPECT_DOUBLE_EQ(root["delay"].asDouble(), 0.125);
    EXPECT_TRUE(root["on"].asBool());
    // The fallback is true on purpose: a stored false must win over it, or a false value would
    // look like an absent key. The empty string below is tested in the same way.
    EXPECT_FALSE(root["off"].asBool(true));
    EXPECT_EQ(root["when"].getType(), PlistValue::Type::Date);
    EXPECT_EQ(root["when"].asString(), "2014-05-01T10:00:00Z");
    // The base64 text is split over two indented lines in the document, so white space inside the
    // data has to be skipped: SGVs and bG8= join to "Hello".
    EXPECT_EQ(root["blob"].getData(), "Hello");
    EXPECT_TRUE(root["empty"].isString());
    EXPECT_EQ(root["empty"].asString("x"), "");
    ASSERT_EQ(root["list"].size(), 3u);
    EXPECT_EQ(root["list"].items()[0].asInt(), 1);
    EXPECT_EQ(root["list"].items()[1]["k"].asString(), "v");
    EXPECT_TRUE(root["list"].items()[2].isArray());
    EXPECT_FLOAT_EQ(root["numberAsText"].asFloat(), 3.5f);
    // Absent keys chain to None and give the fallback.
    EXPECT_TRUE(root["nope"]["deeper"].isNone());
    EXPECT_EQ(root["nope"].asInt(7), 7);
}

TEST(Plist, BrokenDocumentsAreRefusedWithFileAndReason) {
    struct Case {
        const char* body;
        const char* reason;
    };
    // Each reason is a piece of text that must turn up in the log, not the full message. The
    // integer of twenty nines is well formed but doesn't fit in 64 bits, so it must be refused and
    // not clamped or wrapped.
    const Case cases[] = {
        {"<plist><dict><key>a</key><string>x</dict></plist>", "test.plist:1"},  // mismatched tag, line named
        {"<plist><dict><string>x</string></dict></plist>", "without a <key>"},
        {"<plist><dict><key>a</key></dict></plist>", "has no value"},
        {"<plist><dict><key>a</key><integer>12x</integer></dict></plist>", "bad <integer>"},
        {"<plist><dict><key>a</key><real></real></dict></plist>", "bad <real>"},
        {"<plist><dict><key>a</key><real>1.5x</real></dict></plist>", "bad <real> \"1.5x\""},
        {"<plist><dict><key>a</key><integer>99999999999999999999</integer></dict></plist>", "bad <integer>"},
        {"<plist><string>a</string><string>b</string></plist>", "more than one root value"},
        {"<plist><dict><key>a</key><key>b</key><string>x</string></dict></plist>", "key \"a\" has no value"},
        {"<plist><array><key>a</key></array></plist>", "<key> outside a <dict>"},
        {"<plist><dict><key>a</key><data>@@@</data></dict></plist>", "base64"},
        {"<plist><blob/></plist>", "unknown element"},
        {"<html><body/></html>", "not <plist>"},
        {"<plist></plist>", "empty"},
        {"", "test.plist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        LogCapture log;
        PlistValue v;
        std::string xml = c.body[0] ? std::string(c.body) : std::string();
        EXPECT_FALSE(ReadPlistData(xml.data(), xml.size(), v, "test.plist"));
        EXPECT_NE(log.all().find(c.reason), std::string::npos) << log.all();
    }
}

// Padding ends the data: anything but white space after an '=' is refused.
TEST(Plist, Base64DataEndsAtItsPadding) {
    struct Case {
        const char* text;
        bool ok;
        const char* bytes;
    };
    // White space may surround the text, but "QQ==QQ==" fails although both halves are valid
    // alone, because the first padding has already ended the data.
    const Case cases[] = {
        {"QUJD", true, "ABC"},     {"QQ==", true, "A"},        {"QUI=", true, "AB"},
        {" QQ==\n\t ", true, "A"}, {"QQ==QQ==", false, ""},   {"QQ=A", false, ""},
        {"QUI=D", false, ""},      {"QQ== x", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        EXPECT_EQ(eng::DecodeBase64(c.text, out), c.ok);
        // The output is compared only on success; nothing is promised about it after a failure.
        if (c.ok) {
            EXPECT_EQ(out, c.bytes);
        }
        // And in a document, where the reader names the fault.
        LogCapture log;
        PlistValue v;
        // The text goes between the tags unescaped, which works because no case contains markup
        // characters. A bad value must fail the whole document, not just leave its key empty.
        const bool read = Read(std::string("<plist><dict><key>a</key><data>") + c.text + "</data></dict></plist>", v);
        EXPECT_EQ(read, c.ok);
        if (!c.ok) {
            EXPECT_NE(log.all().find("bad base64 in <data>"), std::string::npos) << log.all();
        }
    }
}

TEST(Plist, MissingFileIsReported) {
    LogCapture log;
    PlistValue v;
    EXPECT_FALSE(ReadPlistFile("/nonexistent/dir/sheet.plist", v));
    EXPECT_NE(log.all().find("sheet.plist"), std::string::npos);
}

TEST(Plist, GeometryStrings) {
    Vec2 p;
    Size s;
    Rect r;
    EXPECT_TRUE(ParsePlistPoint("{3,-4.5}", p));
    EXPECT_EQ(p, Vec2(3, -4.5f));
    EXPECT_TRUE(ParsePlistPoint(" { 1 , 2 } ", p));
    EXPECT_EQ(p, Vec2(1, 2));
    EXPECT_TRUE(ParsePlistSize("{58,60}", s));
    EXPECT_EQ(s, Size(58, 60));
    EXPECT_TRUE(ParsePlistRect("{{2,4},{58,60}}", r));
    EXPECT_EQ(r, Rect(2, 4, 58, 60));
    EXPECT_TRUE(ParsePlistRect("{ {2, 4}, {5.5, 6} }", r));
    EXPECT_EQ(r, Rect(2, 4, 5.5f, 6));
    // Every string here must fail in both parsers, so a plain "{1,2}" can't be listed: it is a
    // valid point. The last one lacks only the comma between its two pairs.
    for (const char* bad : {"", "{}", "{1}", "{1,2,3}", "{a,b}", "1,2", "{1,2", "{{1,2},{3}}", "{{1,2}{3,4}}"}) {
        SCOPED_TRACE(bad);
        Rect rr;
        Vec2 pp;
        EXPECT_FALSE(ParsePlistRect(bad, rr));
        EXPECT_FALSE(ParsePlistPoint(bad, pp));
    }
}

// The SAX layer itself: events in order, attributes as name/value pairs.
TEST(SAXParser, DeliversElementsAttributesAndText) {
    // Writes the events back as markup, so one string comparison checks their order, names,
    // attributes and text together.
    struct Recorder : SAXDelegator {
        std::string trace;
        void startElement(void*, const char* name, const char** atts) override {
            trace += "<" + std::string(name);
            // The attributes come as one flat list, name then value, ended by a null pointer,
            // hence the step of two. The list itself is also allowed to be null.
            for (int i = 0; atts && atts[i]; i += 2) trace += " " + std::string(atts[i]) + "=" + atts[i + 1];
            trace += ">";
        }
        void endElement(void*, const char* name) override { trace += "</" + std::string(name) + ">"; }
        // Takes exactly len bytes instead of relying on a terminator, and appends them, so text
        // delivered in several pieces gives the same trace.
        void textHandler(void*, const char* s, int len) override { trace.append(s, size_t(len)); }
    } rec;
    SAXParser parser;
    // A refused encoding must not spoil the parser: the same object is initialised again on the
    // next line and then used.
    EXPECT_FALSE(parser.init("latin-1"));
    ASSERT_TRUE(parser.init("UTF-8"));
    parser.setDelegator(&rec);
    // Both escapes must arrive decoded: &lt; in the attribute as "<", and character 233 in the
    // text as the two UTF-8 bytes C3 A9.
    std::string xml = "<a x=\"1\" y=\"&lt;2\"><b>t&#233;</b></a>";
    ASSERT_TRUE(parser.parse(xml.data(), xml.size()));
    EXPECT_EQ(rec.trace, "<a x=1 y=<2><b>t\xc3\xa9</b></a>");

    LogCapture log;
    std::string bad = "<a>\n<b>\n</a>";
    EXPECT_FALSE(parser.parse(bad.data(), bad.size(), "strings.xml"));
    EXPECT_NE(log.all().find("strings.xml:3"), std::string::npos) << log.all();
    EXPECT_NE(log.all().find("mismatched tag"), std::string::npos) << log.all();
}
