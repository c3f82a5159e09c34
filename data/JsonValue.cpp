/*
 * Parses JSON text into a tree of JsonValue and quotes strings for writing. The parser is a
 * recursive descent with one cursor: Value looks at the next character and hands over to the
 * method for that kind, and arrays and objects call Value again for their contents. The first
 * fault records its message and comes back as false through every level, so parsing stops there.
 * The output may then hold a partly built tree.
 */
#include "data/JsonValue.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace data {
namespace {

// Deep nesting is never a save file; refusing it keeps the recursion bounded.
constexpr int kMaxDepth = 32;

class Parser {
public:
    // Keeps a reference to the text, which has to outlive the parser.
    explicit Parser(const std::string& text) : s_(text) {}

    bool Parse(JsonValue& out, std::string& error) {
        SkipSpace();
        if (!Value(out, 0)) {
            error = error_;
            return false;
        }
        SkipSpace();
        // One value must fill the whole text: "1 2" parses the 1 and then fails here at the 2.
        if (pos_ != s_.size()) {
            Fail("unexpected text after the end");
            error = error_;
            return false;
        }
        return true;
    }

private:
    bool Fail(const char* what) {
        int line = 1;
        for (size_t i = 0; i < pos_ && i < s_.size(); ++i)
            if (s_[i] == '\n') ++line;
        error_ = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    void SkipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }

    bool Literal(const char* word) {
        size_t n = std::char_traits<char>::length(word);
        // compare clips at the end of the text, so a cut-off "tru" simply differs from "true".
        if (s_.compare(pos_, n, word) != 0) return Fail("unknown word");
        pos_ += n;
        return true;
    }

    bool Value(JsonValue& out, int depth) {
        // The outermost value has depth 0, so a value at depth 32 is still read and one at depth
        // 33 is refused.
        if (depth > kMaxDepth) return Fail("nested too deeply");
        if (pos_ >= s_.size()) return Fail("unexpected end of file");
        char c = s_[pos_];
        if (c == '{') return Object(out, depth);
        if (c == '[') return Array(out, depth);
        if (c == '"') {
            out.kind = JsonValue::String;
            return String(out.text);
        }
        if (c == 't') { out.kind = JsonValue::Bool; out.boolean = true; return Literal("true"); }
        if (c == 'f') { out.kind = JsonValue::Bool; out.boolean = false; return Literal("false"); }
        if (c == 'n') { out.kind = JsonValue::Null; return Literal("null"); }
        return Number(out);
    }

    // The JSON grammar exactly: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    // strtod alone would also take "+5", ".5e1" and "05".
    static bool StrictNumber(const std::string& t) {
        size_t i = 0;
        // Moves past a run of digits and tells whether there was at least one, which is what
        // refuses "1." and "1e".
        auto digits = [&] {
            size_t from = i;
            while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
            return i > from;
        };
        if (i < t.size() && t[i] == '-') ++i;
        // A leading 0 ends the whole part. For "05" the index stays at 1, no fraction or exponent
        // follows, and the final length check fails.
        if (i < t.size() && t[i] == '0') ++i;
        else if (!digits()) return false;
        if (i < t.size() && t[i] == '.') {
            ++i;
            if (!digits()) return false;
        }
        if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
            ++i;
            if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
            if (!digits()) return false;
        }
        return i == t.size();
    }

    bool Number(JsonValue& out) {
        size_t start = pos_;
        if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
        // Takes every character that could belong to a number and leaves the order to
        // StrictNumber, so "1-2" is refused as one malformed number.
        while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.' ||
                                    s_[pos_] == 'e' || s_[pos_] == 'E' || s_[pos_] == '+' || s_[pos_] == '-'))
            ++pos_;
        std::string piece = s_.substr(start, pos_ - start);
        if (piece.empty() || piece == "-") return Fail("expected a value");
        if (!StrictNumber(piece)) {
            pos_ = start;
            return Fail("malformed number");
        }
        char* end = nullptr;
        double v = std::strtod(piece.c_str(), &end);
        // strtod turns "1e999" into infinity, which passes the grammar but is refused here.
        if (!end || *end != '\0' || !std::isfinite(v)) {
            pos_ = start;
            return Fail("malformed number");
        }
        out.kind = JsonValue::Number;
        out.number = v;
        return true;
    }

    bool String(std::string& out) {
        ++pos_;  // opening quote
        out.clear();
        while (pos_ < s_.size()) {
            // Bytes from 0x20 up are copied unchanged, so UTF-8 text passes through as it is; a
            // raw newline or tab has to be written as an escape.
            char c = s_[pos_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in a string");
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (pos_ >= s_.size()) break;
            char e = s_[pos_++];
            switch (e) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    if (pos_ + 4 > s_.size()) return Fail("short \\u escape");
                    unsigned code = unsigned(std::strtoul(s_.substr(pos_, 4).c_str(), nullptr, 16));
                    pos_ += 4;
                    // Basic plane only; save files hold no other text.
                    if (code < 0x80) {
                        out.push_back(char(code));
                    } else if (code < 0x800) {
                        // Two UTF-8 bytes: code E9 gives C0 | 3 = C3 and 80 | 29 = A9, all in hex.
                        out.push_back(char(0xC0 | (code >> 6)));
                        out.push_back(char(0x80 | (code & 0x3F)));
                    } else {
                        // Three UTF-8 bytes: code 20AC gives E2, 82 and AC in hex.
                        out.push_back(char(0xE0 | (code >> 12)));
                        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
                        out.push_back(char(0x80 | (code & 0x3F)));
                    }
                    break;
                }
                default: return Fail("unknown escape in a string");
            }
        }
        return Fail("unterminated string");
    }

    bool Array(JsonValue& out, int depth) {
        out.kind = JsonValue::Array;
        ++pos_;
        SkipSpace();
        if (pos_ < s_.size() && s_[pos_] == ']') { ++pos_; return true; }
        while (true) {
            SkipSpace();
            // The element is added first and filled in place. The reference stays good because
            // parsing it touches only its own contents, not this vector.
            out.items.emplace_back();
            if (!Value(out.items.back(), depth + 1)) return false;
            SkipSpace();
            if (pos_ >= s_.size()) return Fail("unterminated array");
            // After a comma another value is required: in "[1,]" the next Value call meets the
            // bracket and fails with "expected a value".
            if (s_[pos_] == ',') { ++pos_; continue; }
            if (s_[pos_] == ']') { ++pos_; return true; }
            return Fail("expected ',' or ']'");
        }
    }

    bool Object(JsonValue& out, int depth) {
        out.kind = JsonValue::Object;
        ++pos_;
        SkipSpace();
        if (pos_ < s_.size() && s_[pos_] == '}') { ++pos_; return true; }
        while (true) {
            SkipSpace();
            if (pos_ >= s_.size() || s_[pos_] != '"') return Fail("expected a member name");
            std::string key;
            if (!String(key)) return false;
            // Checked before members[key] is used, since that would return the earlier value and
            // parse the new one into it.
            if (out.members.count(key)) return Fail("member named twice");
            SkipSpace();
            if (pos_ >= s_.size() || s_[pos_] != ':') return Fail("expected ':'");
            ++pos_;
            SkipSpace();
            if (!Value(out.members[key], depth + 1)) return false;
            SkipSpace();
            if (pos_ >= s_.size()) return Fail("unterminated object");
            if (s_[pos_] == ',') { ++pos_; continue; }
            if (s_[pos_] == '}') { ++pos_; return true; }
            return Fail("expected ',' or '}'");
        }
    }

    const std::string& s_;
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace

bool ParseJson(const std::string& text, JsonValue& out, std::string& error) {
    // Clears whatever the caller's value held, because the parser only adds items and members and
    // sets the fields of the kind it meets.
    out = JsonValue();
    return Parser(text).Parse(out, error);
}

// The inverse of the parser's String: quotes, backslashes and control characters are escaped,
// other bytes are copied.
std::string JsonQuote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
            out += buf;
        } else {
            out.push_back(c);
        }
    }
    return out + "\"";
}

}  // namespace data
