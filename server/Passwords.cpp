/*
 * Trims and upper-cases secrets, hashes and verifies them with libsodium's crypto_pwhash, and
 * remembers which verifications succeeded. HashSecret and VerifySecret each set up libsodium
 * first. Each then holds one of two process-wide slots while its memory-hard call runs, so further
 * callers wait until a slot is free. VerifiedCache turns each (user, stored hash, secret) triple
 * into a digest keyed with its own random key. Verify looks the digest up, and on a miss it calls
 * VerifySecret and stores the digest only if that succeeds; Remembered only looks the digest up.
 */
#include "Passwords.h"

#include <sodium.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <stdexcept>

#include "vbUDF.h"

namespace kazserver {

namespace {

// Once the set holds this many digests, Verify empties it completely before inserting, so at most
// 4096 are kept.
constexpr std::size_t kMaxCacheEntries = 4096;

// Counts only hashes that passed the shape checks in VerifySecret; it is incremented before
// waiting for a slot.
std::atomic<std::uint64_t> verifications{0};

// A counting gate around the memory-hard calls.
class HashSlots {
  public:
    explicit HashSlots(int slots) : free_(slots) {}
    void Enter() {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate guards against spurious wakeups and keeps free_ from going below zero.
        changed_.wait(lock, [this] { return free_ > 0; });
        --free_;
    }
    void Leave() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++free_;
        }
        // Notifying after the lock is released lets the woken waiter take the mutex at once; one
        // freed slot wakes one waiter.
        changed_.notify_one();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int free_;
};

HashSlots& Slots() {
    // A function-local static is built once, on first use, even when threads race to it.
    static HashSlots slots(2);
    return slots;
}

// The slot is released even when the hashing call throws.
struct SlotHeld {
    SlotHeld() { Slots().Enter(); }
    ~SlotHeld() { Slots().Leave(); }
    SlotHeld(const SlotHeld&) = delete;
    SlotHeld& operator=(const SlotHeld&) = delete;
};

void InitSodium() {
    // sodium_init runs only once; a failed result is kept, so every later call throws as well.
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium initialisation failed");
}

}  // namespace

std::string NormalizeSecret(std::string_view secret) { return vbUDF::ToUpper(vbUDF::Trim(secret)); }

std::string HashSecret(std::string_view secret, HashStrength strength) {
    InitSodium();
    const std::string normalized = NormalizeSecret(secret);
    const bool fast = strength == HashStrength::Fast;
    char out[crypto_pwhash_STRBYTES];
    // The slot is taken after normalizing, so only the hash itself is gated; it is held until the
    // function returns or throws.
    const SlotHeld slot;
    if (crypto_pwhash_str(out, normalized.data(), normalized.size(),
                          fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) !=
        0) {
        throw std::runtime_error("password hashing ran out of memory");
    }
    return std::string(out);
}

bool VerifySecret(std::string_view storedHash, std::string_view secret) {
    InitSodium();
    // crypto_pwhash_str_verify wants a NUL-terminated hash of bounded length.
    if (storedHash.empty() || storedHash.size() >= crypto_pwhash_STRBYTES) return false;
    // An embedded NUL would cut the C string passed to libsodium short.
    if (storedHash.find('\0') != std::string_view::npos) return false;
    const std::string hash(storedHash);
    const std::string normalized = NormalizeSecret(secret);
    ++verifications;
    const SlotHeld slot;
    return crypto_pwhash_str_verify(hash.c_str(), normalized.data(), normalized.size()) == 0;
}

std::uint64_t VerificationsRun() { return verifications.load(); }

VerifiedCache::VerifiedCache() {
    InitSodium();
    // A fresh key for each cache means its digests cannot be matched against another process's.
    randombytes_buf(key_.data(), key_.size());
}

std::size_t VerifiedCache::DigestHash::operator()(const Digest& d) const {
    std::size_t h = 0;
    // Uses the leading bytes of the keyed digest as the bucket hash.
    std::memcpy(&h, d.data(), sizeof h);
    return h;
}

VerifiedCache::Digest VerifiedCache::DigestOf(std::string_view user, std::string_view storedHash,
                                              std::string_view secret) const {
    const std::string normalized = NormalizeSecret(secret);
    crypto_generichash_state state;
    crypto_generichash_init(&state, key_.data(), key_.size(), 32);
    // Lengths first, so that no two different triples share an input.
    const std::size_t lengths[3] = {user.size(), storedHash.size(), normalized.size()};
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(lengths),
                              sizeof lengths);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(user.data()),
                              user.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(storedHash.data()),
                              storedHash.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(normalized.data()),
                              normalized.size());
    Digest digest{};
    crypto_generichash_final(&state, digest.data(), digest.size());
    return digest;
}

bool VerifiedCache::Remembered(std::string_view user, std::string_view storedHash,
                               std::string_view secret) {
    const Digest digest = DigestOf(user, storedHash, secret);
    const std::lock_guard<std::mutex> lock(mutex_);
    return verified_.count(digest) != 0;
}

bool VerifiedCache::Verify(std::string_view user, std::string_view storedHash,
                           std::string_view secret) {
    const Digest digest = DigestOf(user, storedHash, secret);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (verified_.count(digest) != 0) return true;
    }
    // The hash runs outside the lock, so two callers with the same triple may both hash it; the
    // set keeps their shared digest once.
    if (!VerifySecret(storedHash, secret)) return false;
    const std::lock_guard<std::mutex> lock(mutex_);
    // After the set is cleared, every triple pays a full verify again on its next use.
    if (verified_.size() >= kMaxCacheEntries) verified_.clear();
    verified_.insert(digest);
    return true;
}

}  // namespace kazserver
