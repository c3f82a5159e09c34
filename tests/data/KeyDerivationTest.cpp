// The page-key derivation must match the cipher's bit for bit, or a save made
// by one could not be opened by the other.
#include <gtest/gtest.h>

#include <cstring>

#include "data/KeyDerivation.h"

namespace {

TEST(KeyDerivation, MatchesPublishedVectors) {
    struct Case {
        const char* password;
        const char* salt;
        uint32_t rounds;
        size_t length;
        const char* hex;
    };
    const Case cases[] = {
        {"password", "salt", 1, 20, "0C60C80F961F0E71F3A9B524AF6012062FE037A6"},
        {"password", "salt", 2, 20, "EA6C014DC72D6F8CCD1ED92ACE1D41F0D8DE8957"},
        {"password", "salt", 4096, 20, "4B007901B765489ABEAD49D926F721D065A429C1"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3D2EEC4FE41C849B80C8D83662C0E44A8B291A964CF2F07038"},
    };
    for (const Case& c : cases) {
        uint8_t out[32];
        data::Pbkdf2HmacSha1(reinterpret_cast<const uint8_t*>(c.password), strlen(c.password),
                             reinterpret_cast<const uint8_t*>(c.salt), strlen(c.salt), c.rounds, out, c.length);
        EXPECT_EQ(data::ToHex(out, c.length), c.hex) << c.password << " " << c.rounds;
    }
    uint8_t digest[20];
    const std::string longText(1000, 'a');  // crosses many blocks
    data::Sha1(reinterpret_cast<const uint8_t*>(longText.data()), longText.size(), digest);
    EXPECT_EQ(data::ToHex(digest, 20), "291E9A6C66994949B57BA5E650361E98FC36B1BA");
}

}  // namespace
