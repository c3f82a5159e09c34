#pragma once
// The key of the user database. The build gives a default; a player's machine may
// override it with the environment variable BUBBLES_DB_KEY or a one-line file
// "dbkey.conf" in the writable directory. The key itself is never logged.
#include <cstddef>
#include <string>

namespace data {

class UserDbKey {
public:
    // The passphrase in force (environment, then dbkey.conf, then the build default).
    // Resolved once and kept until ResetForTest.
    // Empty when dbkey.conf was refused (too big, not a file, not a line of
    // text): then no connection is keyed and the save is never touched.
    static const std::string& Passphrase();
    // Why dbkey.conf was refused, in one line; empty when it was not.
    static const std::string& Problem();
    // A key file holds one line; anything longer is not one.
    static constexpr size_t kMaxKeyFileBytes = 1024;

    // The text to hand to sqlite3_key for the file at path: the page key derived
    // from the passphrase and the file's salt, in the cipher's raw-key form. For a
    // file that has no salt yet a fresh salt is chosen and carried in the raw key,
    // so the new file is written exactly as a passphrase-keyed one would be.
    // Empty when no key can be made.
    static std::string RawKeyFor(const std::string& path);

    // Benchmarks: while on, every connection hands the cipher the passphrase
    // and pays its full key derivation, as a connection keyed by default does.
    static void SetDeriveOnEveryOpen(bool on);
    static bool DerivesOnEveryOpen();

    // Forgets the resolved passphrase and every derived key.
    static void ResetForTest();

    // Rounds and sizes the cipher uses with its default settings.
    static constexpr unsigned kKdfIterations = 64000;
    static constexpr unsigned kKeyBytes = 32;
    static constexpr unsigned kSaltBytes = 16;
};

}  // namespace data
