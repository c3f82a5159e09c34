#include "data/UserDbKey.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>

#include "data/KeyDerivation.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#ifndef BUBBLES_DB_KEY
#error "BUBBLES_DB_KEY must be defined by the build"
#endif

namespace data {
namespace {

struct KeyState {
    bool resolved = false;
    std::string passphrase;
    std::string problem;  // why the key file was refused
    // salt (hex) -> raw key text, for the passphrase in force
    std::map<std::string, std::string> derived;
};

KeyState& State() {
    static KeyState* state = new KeyState();  // lives for the process, like the daos
    return *state;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// True only for a full sixteen bytes. A missing, empty or shorter file counts as having no salt,
// and RawKeyFor then treats it as new.
bool ReadSalt(const std::string& path, uint8_t salt[UserDbKey::kSaltBytes]) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    size_t n = std::fread(salt, 1, UserDbKey::kSaltBytes, f);
    std::fclose(f);
    return n == UserDbKey::kSaltBytes;
}

void FreshSalt(uint8_t salt[UserDbKey::kSaltBytes]) {
    std::random_device device;
    for (unsigned i = 0; i < UserDbKey::kSaltBytes; ++i) salt[i] = uint8_t(device() & 0xFF);
}

std::string Derive(const std::string& passphrase, const uint8_t* salt) {
    uint8_t key[UserDbKey::kKeyBytes];
    // All 64000 rounds run on each call, which is why RawKeyFor keeps the result per salt.
    Pbkdf2HmacSha1(reinterpret_cast<const uint8_t*>(passphrase.data()), passphrase.size(), salt,
                   UserDbKey::kSaltBytes, UserDbKey::kKdfIterations, key, sizeof key);
    return ToHex(key, sizeof key);
}

}  // namespace

namespace {
bool g_deriveOnEveryOpen = false;
}  // namespace

void UserDbKey::SetDeriveOnEveryOpen(bool on) { g_deriveOnEveryOpen = on; }
bool UserDbKey::DerivesOnEveryOpen() { return g_deriveOnEveryOpen; }

const std::string& UserDbKey::Passphrase() {
    KeyState& s = State();
    if (s.resolved) return s.passphrase;
    s.resolved = true;
    const char* env = std::getenv("BUBBLES_DB_KEY");
    if (env && *env) {
        s.passphrase = env;
        eng::Log("user database key: from the environment");
        return s.passphrase;
    }
    std::string conf = eng::FileUtils::getInstance()->getWritablePath() + "dbkey.conf";
    std::string text, why;
    s.problem.clear();
    std::error_code ec;
    // No settings file is the usual case and not worth a log line.
    if (std::filesystem::exists(std::filesystem::symlink_status(conf, ec))) {
        std::string line;
        if (eng::FileUtils::ReadSmallFile(conf, kMaxKeyFileBytes, text, why)) {
            line = Trim(text.substr(0, text.find('\n')));
            for (unsigned char c : line)
                if (c < 0x20 && c != '\t') why = "is not a line of text";
        }
        if (!why.empty()) {
            // Opening the save with another key than its own would make it look
            // damaged and move it aside: no key is taken, and the save is left alone.
            s.problem = "the key file " + conf + " " + why + "; the save is left untouched until it is fixed";
            eng::Log("user database key: %s", s.problem.c_str());
            s.passphrase.clear();
            return s.passphrase;
        }
        if (!line.empty()) {
            s.passphrase = line;
            eng::Log("user database key: from %s", conf.c_str());
            return s.passphrase;
        }
        eng::Log("user database key: %s is empty, using the built-in default", conf.c_str());
    }
    s.passphrase = BUBBLES_DB_KEY;
    return s.passphrase;
}

std::string UserDbKey::RawKeyFor(const std::string& path) {
    const std::string& passphrase = Passphrase();
    if (passphrase.empty()) return "";
    uint8_t salt[kSaltBytes];
    bool existing = ReadSalt(path, salt);
    // Each call draws anew, so two calls made before the file exists return different keys.
    if (!existing) FreshSalt(salt);
    std::string saltHex = ToHex(salt, kSaltBytes);
    KeyState& s = State();
    auto it = s.derived.find(saltHex);
    std::string keyHex;
    if (it != s.derived.end()) {
        keyHex = it->second;
    } else {
        keyHex = Derive(passphrase, salt);
        s.derived.emplace(saltHex, keyHex);
    }
    // The salt goes into the raw key only when the cipher is to create the file;
    // an existing file's own salt is read by the cipher from its first page.
    return existing ? "x'" + keyHex + "'" : "x'" + keyHex + saltHex + "'";
}

const std::string& UserDbKey::Problem() {
    Passphrase();
    return State().problem;
}

void UserDbKey::ResetForTest() {
    KeyState& s = State();
    s.resolved = false;
    s.passphrase.clear();
    s.problem.clear();
    s.derived.clear();
}

}  // namespace data
