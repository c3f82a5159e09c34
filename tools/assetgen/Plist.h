#pragma once
// A small writer of XML property lists, the text form sprite-sheet packers and
// particle editors export. Values are a tree; dictionaries keep insertion order
// so the same input always gives the same bytes.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

class PlistValue {
public:
    enum class Kind { String, Integer, Real, Bool, Array, Dict };

    static PlistValue String(std::string s);
    static PlistValue Integer(long long v);
    static PlistValue Real(double v);
    static PlistValue Bool(bool v);
    static PlistValue Array();
    static PlistValue Dict();

    // Dictionary entry; returns the stored value so nested dicts can be filled.
    PlistValue& Set(const std::string& key, PlistValue value);
    // Array element.
    PlistValue& Push(PlistValue value);

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }
    long long integer() const { return integer_; }
    double real() const { return real_; }
    bool boolean() const { return bool_; }
    const std::vector<std::pair<std::string, PlistValue>>& entries() const { return entries_; }
    const std::vector<PlistValue>& items() const { return items_; }

private:
    Kind kind_ = Kind::String;
    std::string text_;
    long long integer_ = 0;
    double real_ = 0;
    bool bool_ = false;
    std::vector<std::pair<std::string, PlistValue>> entries_;
    std::vector<PlistValue> items_;
};

// The whole document, header and doctype included.
std::string WritePlist(const PlistValue& root);

// "{x,y}" and "{{x,y},{w,h}}", the point and rectangle strings of sprite atlases.
std::string PointString(int x, int y);
std::string RectString(int x, int y, int w, int h);

}  // namespace assetgen
