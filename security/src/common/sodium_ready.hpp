#pragma once
// libsodium must be initialised once before any other call into it (without it, among other
// things, Argon2id runs its slow portable code). Every entry point of this library that uses
// libsodium for cryptography asks here first.

namespace velmorant {

// Initialises libsodium on the first call (thread-safe) and answers whether it is ready.
// False only when sodium_init() failed; callers then fail closed.
bool sodium_ready() noexcept;

}  // namespace velmorant
