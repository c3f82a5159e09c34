/*
 * Builds a tree of typed values and prints it as an XML property list. The factory functions fix
 * the kind of a value, Set and Push fill dictionaries and arrays, and WritePlist puts the header
 * and footer around a recursive walk. The point and rectangle helpers return plain text, to be
 * stored as a string value.
 */
#include "tools/assetgen/Plist.h"

#include <cmath>
#include <cstdio>

namespace assetgen {

PlistValue PlistValue::String(std::string s)
{
    PlistValue v;
    v.kind_ = Kind::String;
    v.text_ = std::move(s);
    return v;
}

PlistValue PlistValue::Integer(long long i)
{
    PlistValue v;
    v.kind_ = Kind::Integer;
    v.integer_ = i;
    return v;
}

PlistValue PlistValue::Real(double r)
{
    PlistValue v;
    v.kind_ = Kind::Real;
    v.real_ = r;
    return v;
}

PlistValue PlistValue::Bool(bool b)
{
    PlistValue v;
    v.kind_ = Kind::Bool;
    v.bool_ = b;
    return v;
}

PlistValue PlistValue::Array()
{
    PlistValue v;
    v.kind_ = Kind::Array;
    return v;
}

PlistValue PlistValue::Dict()
{
    PlistValue v;
    v.kind_ = Kind::Dict;
    return v;
}

// Replacing an existing key keeps its place, and new keys go to the end, so output follows
// insertion order. The kind is not checked: entries set on a value that is not a dictionary do not
// appear in the output.
PlistValue& PlistValue::Set(const std::string& key, PlistValue value)
{
    for (auto& e : entries_) {
        if (e.first == key) {
            e.second = std::move(value);
            return e.second;
        }
    }
    entries_.emplace_back(key, std::move(value));
    return entries_.back().second;
}

// Items are printed for arrays alone, so start from Array() before pushing.
PlistValue& PlistValue::Push(PlistValue value)
{
    items_.push_back(std::move(value));
    return items_.back();
}

namespace {

// Each character is examined once, so the ampersand of an inserted entity is not escaped again:
// a<b&c becomes a&lt;b&amp;c. Quotes can stay, since the text goes between tags and not into
// attributes.
std::string Escape(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string FormatReal(double r)
{
    // Short, locale-free and exact enough for editor values; integers stay "1.0"-free.
    if (std::isfinite(r) && r == std::floor(r) && std::fabs(r) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", r);
        return buf;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.6g", r);
    return buf;
}

// Appends to one shared string instead of returning pieces. A nested value is indented by four
// more spaces, which lines it up with its key.
void Write(const PlistValue& v, int depth, std::string& out)
{
    const std::string pad(static_cast<size_t>(depth) * 4, ' ');
    switch (v.kind()) {
    case PlistValue::Kind::String:
        out += pad + "<string>" + Escape(v.text()) + "</string>\n";
        break;
    case PlistValue::Kind::Integer:
        out += pad + "<integer>" + std::to_string(v.integer()) + "</integer>\n";
        break;
    case PlistValue::Kind::Real:
        out += pad + "<real>" + FormatReal(v.real()) + "</real>\n";
        break;
    case PlistValue::Kind::Bool:
        out += pad + (v.boolean() ? "<true/>\n" : "<false/>\n");
        break;
    case PlistValue::Kind::Array:
        out += pad + "<array>\n";
        for (const auto& item : v.items())
            Write(item, depth + 1, out);
        out += pad + "</array>\n";
        break;
    case PlistValue::Kind::Dict:
        out += pad + "<dict>\n";
        for (const auto& e : v.entries()) {
            out += pad + "    <key>" + Escape(e.first) + "</key>\n";
            Write(e.second, depth + 1, out);
        }
        out += pad + "</dict>\n";
        break;
    }
}

}  // namespace

std::string WritePlist(const PlistValue& root)
{
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    // The root starts at depth 0, level with the plist tag.
    Write(root, 0, out);
    out += "</plist>\n";
    return out;
}

std::string PointString(int x, int y)
{
    return "{" + std::to_string(x) + "," + std::to_string(y) + "}";
}

// Nests two points, so 1, 2, 3, 4 gives {{1,2},{3,4}} with no spaces.
std::string RectString(int x, int y, int w, int h)
{
    return "{" + PointString(x, y) + "," + PointString(w, h) + "}";
}

}  // namespace assetgen
