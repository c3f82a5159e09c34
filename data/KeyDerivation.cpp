#include "data/KeyDerivation.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <climits>

#include "engine/Log.h"

namespace data {

// The crypto library the cipher itself links does the hashing: the same
// output as the cipher's own derivation, at its speed.
void Sha1(const uint8_t* bytes, size_t length, uint8_t out[20]) { SHA1(bytes, length, out); }

void Pbkdf2HmacSha1(const uint8_t* password, size_t passwordLength, const uint8_t* salt,
                    size_t saltLength, uint32_t iterations, uint8_t* out, size_t outLength) {
    if (passwordLength > INT_MAX || saltLength > INT_MAX || outLength > INT_MAX || iterations == 0 ||
        iterations > INT_MAX ||
        PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char*>(password), static_cast<int>(passwordLength), salt,
                               static_cast<int>(saltLength), static_cast<int>(iterations),
                               static_cast<int>(outLength), out) != 1) {
        // Never a usable key: a zeroed one makes the open fail and say so.
        for (size_t i = 0; i < outLength; ++i) out[i] = 0;
        eng::Log("key derivation failed");
    }
}

std::string ToHex(const uint8_t* bytes, size_t length) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        s.push_back(digits[bytes[i] >> 4]);
        s.push_back(digits[bytes[i] & 15]);
    }
    return s;
}

}  // namespace data
