#pragma once
// XML property lists (sprite atlases, animations, particle emitters) read into
// a small value tree, and the "{x,y}" / "{w,h}" / "{{x,y},{w,h}}" strings that
// atlas tools write for points, sizes and rectangles.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/Types.h"

namespace eng {

class PlistValue {
public:
    enum class Type { None, Dict, Array, String, Integer, Real, Boolean, Date, Data };

    PlistValue() = default;
    explicit PlistValue(Type t) : type_(t) {}

    Type getType() const { return type_; }
    bool isNone() const { return type_ == Type::None; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }
    bool isString() const { return type_ == Type::String; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Real; }

    // Dictionary entries in document order; a repeated key keeps its last value.
    const std::vector<std::pair<std::string, PlistValue>>& entries() const { return dict_; }
    // The value under `key`, or null when absent (or when this is not a dict).
    const PlistValue* find(const std::string& key) const;
    // The value under `key`, or a None value: lets lookups chain without checks.
    const PlistValue& operator[](const std::string& key) const;
    bool has(const std::string& key) const { return find(key) != nullptr; }

    const std::vector<PlistValue>& items() const { return array_; }
    size_t size() const { return type_ == Type::Array ? array_.size() : dict_.size(); }

    // Conversions that accept what plist writers actually put in these places:
    // a number may be stored as <string>, a flag as <integer>.
    std::string asString(const std::string& fallback = "") const;
    double asDouble(double fallback = 0) const;
    float asFloat(float fallback = 0) const { return float(asDouble(fallback)); }
    int asInt(int fallback = 0) const;
    bool asBool(bool fallback = false) const;
    // Decoded bytes of a <data> element (base64 in the file).
    const std::string& getData() const { return text_; }

    // Building (used by the reader and by tests).
    static PlistValue makeString(const std::string& s, Type t = Type::String);
    static PlistValue makeInteger(long long v);
    static PlistValue makeReal(double v);
    static PlistValue makeBool(bool v);
    void set(const std::string& key, PlistValue v);  // dicts only
    void push(PlistValue v);                         // arrays only

private:
    Type type_ = Type::None;
    std::string text_;  // String, Date (as written), Data (decoded)
    long long integer_ = 0;
    double real_ = 0;
    bool boolean_ = false;
    std::vector<std::pair<std::string, PlistValue>> dict_;
    std::vector<PlistValue> array_;
};

// Reads a plist file (asset name or path) or buffer. The root element of the
// <plist> is returned in `out`. False, with a log line naming the file and the
// fault, when the file is missing, is not XML or is not a property list.
bool ReadPlistFile(const std::string& path, PlistValue& out);
bool ReadPlistData(const char* data, size_t size, PlistValue& out,
                   const std::string& nameForErrors = "<memory>");

// "{x,y}" → point, "{w,h}" → size, "{{x,y},{w,h}}" → rectangle. Spaces are
// allowed. False (and the output left zero) when the text does not match.
bool ParsePlistPoint(const std::string& text, Vec2& out);
bool ParsePlistSize(const std::string& text, Size& out);
bool ParsePlistRect(const std::string& text, Rect& out);

// Standard base64 (whitespace skipped); false on a character outside the alphabet.
bool DecodeBase64(const std::string& text, std::string& out);

}  // namespace eng
