#pragma once
// PBKDF2-HMAC-SHA1, the derivation the cipher applies to a passphrase. Deriving
// the page key once per save file lets every later connection key itself with
// the raw key instead of paying tens of thousands of rounds on each open.
#include <cstddef>
#include <cstdint>
#include <string>

namespace data {

void Sha1(const uint8_t* bytes, size_t length, uint8_t out[20]);

void Pbkdf2HmacSha1(const uint8_t* password, size_t passwordLength, const uint8_t* salt,
                    size_t saltLength, uint32_t iterations, uint8_t* out, size_t outLength);

std::string ToHex(const uint8_t* bytes, size_t length);

}  // namespace data
