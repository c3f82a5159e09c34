#pragma once
// A small JSON reader for the save files the game exports: objects, arrays,
// numbers, strings, booleans and null. Strict: anything else is an error.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace data {

struct JsonValue {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    const JsonValue* Find(const std::string& key) const {
        auto it = members.find(key);
        return it == members.end() ? nullptr : &it->second;
    }
};

// False with a message naming the line and what was wrong.
bool ParseJson(const std::string& text, JsonValue& out, std::string& error);

// Text as a JSON string literal, quotes included.
std::string JsonQuote(const std::string& text);

}  // namespace data
