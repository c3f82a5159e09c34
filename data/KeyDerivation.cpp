#include "data/KeyDerivation.h"

#include <cstring>
#include <vector>

namespace data {
namespace {

uint32_t RotateLeft(uint32_t v, int bits) { return (v << bits) | (v >> (32 - bits)); }

struct Sha1State {
    uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    uint8_t block[64];
    size_t blockUsed = 0;
    uint64_t totalBytes = 0;

    void Compress(const uint8_t* p) {
        uint32_t w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = (uint32_t(p[4 * i]) << 24) | (uint32_t(p[4 * i + 1]) << 16) |
                   (uint32_t(p[4 * i + 2]) << 8) | uint32_t(p[4 * i + 3]);
        for (int i = 16; i < 80; ++i) w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            uint32_t f, k;
            if (i < 20) { f = (b & c) | (~b & d); k = 0x5A827999u; }
            else if (i < 40) { f = b ^ c ^ d; k = 0x6ED9EBA1u; }
            else if (i < 60) { f = (b & c) | (b & d) | (c & d); k = 0x8F1BBCDCu; }
            else { f = b ^ c ^ d; k = 0xCA62C1D6u; }
            uint32_t t = RotateLeft(a, 5) + f + e + k + w[i];
            e = d; d = c; c = RotateLeft(b, 30); b = a; a = t;
        }
        h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e;
    }

    void Update(const uint8_t* p, size_t n) {
        totalBytes += n;
        while (n > 0) {
            size_t take = 64 - blockUsed;
            if (take > n) take = n;
            std::memcpy(block + blockUsed, p, take);
            blockUsed += take; p += take; n -= take;
            if (blockUsed == 64) { Compress(block); blockUsed = 0; }
        }
    }

    void Final(uint8_t out[20]) {
        uint64_t bits = totalBytes * 8;
        uint8_t pad = 0x80;
        Update(&pad, 1);
        uint8_t zero = 0;
        while (blockUsed != 56) Update(&zero, 1);
        uint8_t len[8];
        for (int i = 0; i < 8; ++i) len[i] = uint8_t(bits >> (56 - 8 * i));
        Update(len, 8);
        for (int i = 0; i < 5; ++i) {
            out[4 * i] = uint8_t(h[i] >> 24); out[4 * i + 1] = uint8_t(h[i] >> 16);
            out[4 * i + 2] = uint8_t(h[i] >> 8); out[4 * i + 3] = uint8_t(h[i]);
        }
    }
};

// HMAC with the inner and outer pads hashed once; each PBKDF2 round then costs
// two compressions instead of four.
struct HmacSha1 {
    Sha1State inner, outer;
    HmacSha1(const uint8_t* key, size_t keyLength) {
        uint8_t k[64] = {0};
        if (keyLength > 64) Sha1(key, keyLength, k);
        else std::memcpy(k, key, keyLength);
        uint8_t ipad[64], opad[64];
        for (int i = 0; i < 64; ++i) { ipad[i] = k[i] ^ 0x36; opad[i] = k[i] ^ 0x5c; }
        inner.Update(ipad, 64);
        outer.Update(opad, 64);
    }
    void Mac(const uint8_t* msg, size_t n, uint8_t out[20]) const {
        Sha1State i = inner, o = outer;
        uint8_t digest[20];
        i.Update(msg, n);
        i.Final(digest);
        o.Update(digest, 20);
        o.Final(out);
    }
};

}  // namespace

void Sha1(const uint8_t* bytes, size_t length, uint8_t out[20]) {
    Sha1State s;
    s.Update(bytes, length);
    s.Final(out);
}

void Pbkdf2HmacSha1(const uint8_t* password, size_t passwordLength, const uint8_t* salt,
                    size_t saltLength, uint32_t iterations, uint8_t* out, size_t outLength) {
    HmacSha1 mac(password, passwordLength);
    std::vector<uint8_t> first(salt, salt + saltLength);
    first.resize(saltLength + 4);
    for (uint32_t blockIndex = 1; outLength > 0; ++blockIndex) {
        first[saltLength] = uint8_t(blockIndex >> 24);
        first[saltLength + 1] = uint8_t(blockIndex >> 16);
        first[saltLength + 2] = uint8_t(blockIndex >> 8);
        first[saltLength + 3] = uint8_t(blockIndex);
        uint8_t u[20], t[20];
        mac.Mac(first.data(), first.size(), u);
        std::memcpy(t, u, 20);
        for (uint32_t r = 1; r < iterations; ++r) {
            mac.Mac(u, 20, u);
            for (int i = 0; i < 20; ++i) t[i] ^= u[i];
        }
        size_t take = outLength < 20 ? outLength : 20;
        std::memcpy(out, t, take);
        out += take;
        outLength -= take;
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
