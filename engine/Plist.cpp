/*
 * Turns XML property lists into a tree of PlistValue nodes and parses the brace strings and base64
 * text they carry. ReadPlistFile loads the bytes for ReadPlistData, which runs a SAXParser with a
 * PlistBuilder as its delegator and takes the tree with finish() once parsing has succeeded. The
 * builder keeps open containers on a stack, gathers character data in text_ and hands a value to
 * its parent at the end tag; the first structural fault sets failed_, after which further events
 * are ignored. Readers of the tree use lookups and conversions that answer with null, a None value
 * or a fallback where the type does not fit.
 */
#include "engine/Plist.h"

#include <climits>
#include <cmath>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SAXParser.h"

namespace eng {

// --- values -------------------------------------------------------------------

const PlistValue* PlistValue::find(const std::string& key) const {
    if (type_ != Type::Dict) return nullptr;
    // A linear scan, because dict_ is a vector that keeps document order. The returned pointer
    // points into that vector, so adding a key with set() may invalidate it.
    for (const auto& e : dict_)
        if (e.first == key) return &e.second;
    return nullptr;
}

const PlistValue& PlistValue::operator[](const std::string& key) const {
    // One shared None value with static lifetime, so the returned reference stays valid and a
    // chain such as v["a"]["b"] ends in None when "a" is missing.
    static const PlistValue none;
    const PlistValue* v = find(key);
    return v ? *v : none;
}

std::string PlistValue::asString(const std::string& fallback) const {
    switch (type_) {
        case Type::String:
        case Type::Date:
            return text_;
        case Type::Integer:
            return std::to_string(integer_);
        case Type::Real: {
            char buf[64];
            // Nine significant digits are enough to carry a float through text and back, while
            // short values stay short: 0.1 gives "0.1".
            std::snprintf(buf, sizeof buf, "%.9g", real_);
            return buf;
        }
        case Type::Boolean:
            return boolean_ ? "true" : "false";
        default:
            return fallback;
    }
}

// A string counts as a number if it starts with one, so "12px" gives 12; the fallback is used only
// when strtod consumes nothing. This is looser than the reader, which rejects trailing text in
// <real>.
double PlistValue::asDouble(double fallback) const {
    switch (type_) {
        case Type::Integer: return double(integer_);
        case Type::Real: return real_;
        case Type::Boolean: return boolean_ ? 1 : 0;
        case Type::String: {
            const char* s = text_.c_str();
            char* end = nullptr;
            double v = std::strtod(s, &end);
            return end == s ? fallback : v;
        }
        default: return fallback;
    }
}

int PlistValue::asInt(int fallback) const {
    // Out-of-range numbers saturate, so a reader's own range check sees them
    // as too big instead of as whatever a wrapped conversion would give.
    if (type_ == Type::Integer)
        return integer_ > INT_MAX ? INT_MAX : integer_ < INT_MIN ? INT_MIN : int(integer_);
    if (type_ == Type::None || type_ == Type::Dict || type_ == Type::Array || type_ == Type::Data ||
        type_ == Type::Date)
        return fallback;
    // Real, Boolean and String values share the double path and are truncated toward zero, so the
    // string "12.7" gives 12.
    const double v = asDouble(fallback);
    // NaN compares false with both limits below and would reach the int cast, which is undefined
    // for it. The limit tests keep out-of-range values from that cast too.
    if (std::isnan(v)) return fallback;
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return int(v);
}

bool PlistValue::asBool(bool fallback) const {
    switch (type_) {
        case Type::Boolean: return boolean_;
        case Type::Integer: return integer_ != 0;
        case Type::Real: return real_ != 0;
        case Type::String:
            if (text_ == "true" || text_ == "YES" || text_ == "yes" || text_ == "1") return true;
            if (text_ == "false" || text_ == "NO" || text_ == "no" || text_ == "0") return false;
            return fallback;
        default: return fallback;
    }
}

// Also builds Date and Data values, since all three keep their content in text_; the type decides
// which accessors will read it.
PlistValue PlistValue::makeString(const std::string& s, Type t) {
    PlistValue v(t);
    v.text_ = s;
    return v;
}
PlistValue PlistValue::makeInteger(long long i) {
    PlistValue v(Type::Integer);
    v.integer_ = i;
    return v;
}
PlistValue PlistValue::makeReal(double d) {
    PlistValue v(Type::Real);
    v.real_ = d;
    return v;
}
PlistValue PlistValue::makeBool(bool b) {
    PlistValue v(Type::Boolean);
    v.boolean_ = b;
    return v;
}

// A repeated key is overwritten in place, so it keeps the position of its first appearance with
// the latest value. On anything but a dict the call does nothing.
void PlistValue::set(const std::string& key, PlistValue v) {
    if (type_ != Type::Dict) return;
    for (auto& e : dict_) {
        if (e.first == key) {
            e.second = std::move(v);
            return;
        }
    }
    dict_.emplace_back(key, std::move(v));
}

void PlistValue::push(PlistValue v) {
    if (type_ == Type::Array) array_.push_back(std::move(v));
}

// --- reader -------------------------------------------------------------------

namespace {

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    // Blank or empty input has no first character to keep; without this exit, substr would be
    // given npos and throw.
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Builds the tree from SAX events. Containers sit on a stack; a finished
// value goes into the container below it (under the pending key of a dict).
class PlistBuilder : public SAXDelegator {
public:
    explicit PlistBuilder(const std::string& name) : name_(name) {}

    void startElement(void*, const char* name, const char**) override {
        if (failed_) return;
        // Drops the whitespace between tags and the text of the previous element, so that the next
        // end tag sees only its own characters.
        text_.clear();
        if (std::strcmp(name, "plist") == 0) {
            sawPlist_ = true;
            return;
        }
        if (!sawPlist_) return fail(std::string("root element is <") + name + ">, not <plist>");
        if (std::strcmp(name, "dict") == 0) {
            // A new container has no pending key. It joins its parent only at its end tag, when
            // its contents are complete.
            stack_.push_back({PlistValue(PlistValue::Type::Dict), "", false});
        } else if (std::strcmp(name, "array") == 0) {
            stack_.push_back({PlistValue(PlistValue::Type::Array), "", false});
        } else if (!IsScalar(name)) {
            fail(std::string("unknown element <") + name + ">");
        }
        // Scalars take their text at the end tag.
    }

    void endElement(void*, const char* name) override {
        if (failed_) return;
        using T = PlistValue::Type;
        if (std::strcmp(name, "plist") == 0) return;
        if (std::strcmp(name, "dict") == 0 || std::strcmp(name, "array") == 0) {
            if (stack_.empty()) return fail("unbalanced container");
            Frame top = std::move(stack_.back());
            // The frame must be off the stack before deliver() runs, because deliver() takes the
            // top of the stack as the parent.
            stack_.pop_back();
            if (top.value.isDict() && top.hasKey) return fail("key \"" + top.key + "\" has no value");
            return deliver(std::move(top.value));
        }
        if (std::strcmp(name, "key") == 0) {
            // The key is only parked in the enclosing dict's frame; the next delivered value
            // consumes it. Two keys in a row, or a key left over at </dict>, are therefore
            // detected through hasKey.
            if (stack_.empty() || !stack_.back().value.isDict()) return fail("<key> outside a <dict>");
            if (stack_.back().hasKey) return fail("key \"" + stack_.back().key + "\" has no value");
            stack_.back().key = text_;
            stack_.back().hasKey = true;
            return;
        }
        // String and key text is kept exactly as written, spaces included, whereas dates and
        // numbers are trimmed.
        if (std::strcmp(name, "string") == 0) return deliver(PlistValue::makeString(text_));
        if (std::strcmp(name, "true") == 0) return deliver(PlistValue::makeBool(true));
        if (std::strcmp(name, "false") == 0) return deliver(PlistValue::makeBool(false));
        if (std::strcmp(name, "date") == 0) return deliver(PlistValue::makeString(Trim(text_), T::Date));
        if (std::strcmp(name, "integer") == 0) {
            std::string t = Trim(text_);
            char* end = nullptr;
            // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE
            // would reject a good number.
            errno = 0;
            long long v = std::strtoll(t.c_str(), &end, 10);
            // The empty test is needed because strtoll leaves end at the terminator for "" as
            // well. Trimming came first so that a trailing newline is not taken for junk.
            if (t.empty() || *end != '\0' || errno == ERANGE) return fail("bad <integer> \"" + t + "\"");
            return deliver(PlistValue::makeInteger(v));
        }
        if (std::strcmp(name, "real") == 0) {
            std::string t = Trim(text_);
            char* end = nullptr;
            double v = std::strtod(t.c_str(), &end);
            if (t.empty() || *end != '\0') return fail("bad <real> \"" + t + "\"");
            return deliver(PlistValue::makeReal(v));
        }
        if (std::strcmp(name, "data") == 0) {
            std::string bytes;
            // No trimming is needed here, as the decoder skips whitespace, including the line
            // breaks of wrapped base64.
            if (!DecodeBase64(text_, bytes)) return fail("bad base64 in <data>");
            return deliver(PlistValue::makeString(bytes, T::Data));
        }
    }

    // A parser may deliver one element's text in several pieces, so the pieces are appended. The
    // buffer is measured by len and need not end in a null.
    void textHandler(void*, const char* s, int len) override {
        if (!failed_) text_.append(s, size_t(len));
    }

    // Call once, after the parse: the root is moved out. On failure `out` is untouched; a fault
    // recorded by fail() has been logged already, so only the two missing-content cases log here.
    bool finish(PlistValue& out) {
        if (failed_) return false;
        if (!sawPlist_) {
            Log("Plist: %s: not a property list", name_.c_str());
            return false;
        }
        if (!haveRoot_) {
            Log("Plist: %s: empty property list", name_.c_str());
            return false;
        }
        out = std::move(root_);
        return true;
    }

private:
    // An open container. The key is meaningful only while hasKey is true, which also lets an empty
    // string serve as a key.
    struct Frame {
        PlistValue value;
        std::string key;
        bool hasKey;
    };

    // Each name listed here needs its own branch in endElement; one without a branch would be
    // accepted at the start tag and then dropped silently.
    static bool IsScalar(const char* n) {
        static const char* const names[] = {"key", "string", "integer", "real", "true", "false", "date", "data"};
        for (const char* s : names)
            if (std::strcmp(n, s) == 0) return true;
        return false;
    }

    // Places a finished value by context: as the root when no container is open, appended to an
    // array, or stored under a dict's pending key. For
    // <dict><key>a</key><integer>3</integer></dict>, the 3 goes under "a", then the popped dict
    // finds the stack empty and becomes the root.
    void deliver(PlistValue v) {
        if (stack_.empty()) {
            if (haveRoot_) return fail("more than one root value");
            root_ = std::move(v);
            haveRoot_ = true;
            return;
        }
        Frame& parent = stack_.back();
        if (parent.value.isArray()) {
            parent.value.push(std::move(v));
        } else {
            if (!parent.hasKey) return fail("value without a <key> in a <dict>");
            parent.value.set(parent.key, std::move(v));
            // Marks the key as used, so a second value without its own <key> is refused.
            parent.hasKey = false;
        }
    }

    void fail(const std::string& why) {
        // Only the first fault is logged; later ones would mostly be its consequences.
        if (failed_) return;
        failed_ = true;
        Log("Plist: %s: %s", name_.c_str(), why.c_str());
    }

    std::string name_;
    std::vector<Frame> stack_;
    std::string text_;
    PlistValue root_;
    bool haveRoot_ = false;
    bool sawPlist_ = false;
    bool failed_ = false;
};

// Splits "{a,b}" into the two numbers.
bool ParsePair(const std::string& text, float& a, float& b) {
    std::string t = Trim(text);
    // The shortest valid text is "{1,2}", five characters.
    if (t.size() < 5 || t.front() != '{' || t.back() != '}') return false;
    std::string inner = t.substr(1, t.size() - 2);
    size_t comma = inner.find(',');
    // Exactly one comma is required, so "{1,2,3}" fails instead of losing its last number.
    if (comma == std::string::npos || inner.find(',', comma + 1) != std::string::npos) return false;
    std::string sa = Trim(inner.substr(0, comma)), sb = Trim(inner.substr(comma + 1));
    char* end = nullptr;
    double va = std::strtod(sa.c_str(), &end);
    // Each half must be a number to its last character. The outputs are written only after both
    // halves pass.
    if (sa.empty() || *end != '\0') return false;
    double vb = std::strtod(sb.c_str(), &end);
    if (sb.empty() || *end != '\0') return false;
    a = float(va);
    b = float(vb);
    return true;
}

}  // namespace

bool ReadPlistData(const char* data, size_t size, PlistValue& out, const std::string& nameForErrors) {
    SAXParser parser;
    if (!parser.init("UTF-8")) return false;
    PlistBuilder builder(nameForErrors);
    parser.setDelegator(&builder);
    // The builder receives its events during this call, so it must be set as delegator beforehand
    // and stay alive until finish().
    if (!parser.parse(data, size, nameForErrors)) return false;
    return builder.finish(out);
}

bool ReadPlistFile(const std::string& path, PlistValue& out) {
    std::string data;
    if (!FileUtils::getInstance()->getFileData(path, data)) {
        Log("Plist: cannot read %s", path.c_str());
        return false;
    }
    // The path doubles as the name shown in error messages.
    return ReadPlistData(data.data(), data.size(), out, path);
}

bool ParsePlistPoint(const std::string& text, Vec2& out) {
    // Left uninitialised because they are read only after ParsePair has succeeded and filled both.
    float x, y;
    if (!ParsePair(text, x, y)) return false;
    out = Vec2(x, y);
    return true;
}

bool ParsePlistSize(const std::string& text, Size& out) {
    float w, h;
    if (!ParsePair(text, w, h)) return false;
    out = Size(w, h);
    return true;
}

bool ParsePlistRect(const std::string& text, Rect& out) {
    // "{{x,y},{w,h}}": the outer braces hold two pairs separated by the comma
    // between "}" and "{".
    std::string t = Trim(text);
    // With "{{2,3},{10,20}}" the inner text is "{2,3},{10,20}": the first "}" is at index 4 and
    // the comma after it at 5, giving "{2,3}" and "{10,20}". Searching from the brace skips the
    // comma inside the first pair.
    if (t.size() < 2 || t.front() != '{' || t.back() != '}') return false;
    std::string inner = t.substr(1, t.size() - 2);
    size_t close = inner.find('}');
    if (close == std::string::npos) return false;
    size_t comma = inner.find(',', close);
    if (comma == std::string::npos) return false;
    Vec2 o;
    Size s;
    if (!ParsePlistPoint(inner.substr(0, close + 1), o) || !ParsePlistSize(inner.substr(comma + 1), s))
        return false;
    out = Rect(o.x, o.y, s.width, s.height);
    return true;
}

bool DecodeBase64(const std::string& text, std::string& out) {
    // `text` and `out` must be different strings, since the output is cleared before the input is
    // read. After a failure it may hold the bytes decoded so far.
    out.clear();
    unsigned int acc = 0;
    int bits = 0;
    bool padding = false;
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        if (padding) return false;  // data after the padding
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else return false;
        // Each character adds six bits, and a byte leaves from the top once eight are waiting.
        // "TWE=" supplies 19, 22 and 4, 18 bits in all: two bytes, "Ma", with two spare bits
        // dropped. Old bits shifted out of acc have already been written.
        acc = (acc << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((acc >> bits) & 0xff));
        }
    }
    return true;
}

}  // namespace eng
