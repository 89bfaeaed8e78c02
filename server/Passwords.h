// Salted, memory-hard hashes for every stored secret (user, writer and account passwords, PINs).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace kazserver {

enum class HashStrength {
    Interactive,  // libsodium's interactive limits: the setting for real use
    Fast          // minimal limits, for throw-away test databases only
};

// Secrets are compared case-insensitively and without surrounding blanks, the way the
// program sends them (upper case, blank-padded).
std::string NormalizeSecret(std::string_view secret);

// crypto_pwhash_str of the normalized secret. Throws std::runtime_error when out of memory.
// At most two run at once: each takes 64 MiB, so a crowd of logins queues instead of
// exhausting memory.
std::string HashSecret(std::string_view secret, HashStrength strength);
bool VerifySecret(std::string_view storedHash, std::string_view secret);
// How many verifications have run in this process (tests see that equal work was done).
std::uint64_t VerificationsRun();

// Every request carries the password, so each one would pay a full memory-hard verify.
// This cache remembers (user, stored hash, password) triples that verified, as keyed digests
// under a per-process random key: no clear text is kept and a changed hash misses.
class VerifiedCache {
  public:
    VerifiedCache();
    bool Verify(std::string_view user, std::string_view storedHash, std::string_view secret);
    // Whether the triple verified before; never hashes.
    bool Remembered(std::string_view user, std::string_view storedHash, std::string_view secret);

  private:
    using Digest = std::array<unsigned char, 32>;
    struct DigestHash {
        std::size_t operator()(const Digest& d) const;
    };
    Digest DigestOf(std::string_view user, std::string_view storedHash,
                    std::string_view secret) const;

    std::array<unsigned char, 32> key_{};
    std::mutex mutex_;
    std::unordered_set<Digest, DigestHash> verified_;
};

}  // namespace kazserver
