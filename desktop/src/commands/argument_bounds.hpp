#pragma once
// How large each argument of the page's commands may be, in bytes of its JSON text as sent
// (quotes and escapes included), and how many items the two arrays may hold.
//
// Every value is measured before anything is decoded or built from it, so an argument of any
// size costs the main thread only the look at its length. The bounds sit well above what a
// real value needs: where the core has its own limit, the bound leaves room for twice that
// limit in escapes, so a value the core would refuse by its own rule still reaches the core
// and gets the core's answer; only a value no page could mean is refused here.
#include <cstddef>

namespace velmorant::desktop::bounds {

inline constexpr std::size_t KiB = 1024;

// Identifiers the service or the vault made (wallet ids, attempt ids, nonces, times, keys).
inline constexpr std::size_t kId = 1 * KiB;
// A wallet or profile name (at most 64 characters), a network or source format name.
inline constexpr std::size_t kName = 1 * KiB;
// A password (new ones are at most 128 characters), a recovery key as typed.
inline constexpr std::size_t kPassword = 4 * KiB;
// A recovery phrase as typed (24 words), a BIP39 passphrase (at most 1 KiB).
inline constexpr std::size_t kPhrase = 8 * KiB;
// Signatures and short signed texts (proof requests, payloads, challenges: at most 4 KiB).
inline constexpr std::size_t kSigned = 16 * KiB;
// A watch-only source (at most 4 KiB).
inline constexpr std::size_t kWatchOnlySource = 16 * KiB;
// A transfer or withdrawal intent: one small record of about twenty short members.
inline constexpr std::size_t kIntent = 16 * KiB;
// A send binding (the core reads at most 64 KiB), a send authorization token (16 KiB), a
// customer policy (16 KiB).
inline constexpr std::size_t kBinding = 96 * KiB;
inline constexpr std::size_t kAuthorization = 32 * KiB;
inline constexpr std::size_t kCanonicalPayload = 32 * KiB;
// A portable backup or recovery package file: at most 96 KiB of text (its ciphertext is at
// most 64 KiB), sent as one JSON string.
inline constexpr std::size_t kBackup = 256 * KiB;
// An approval envelope and the PSBT it approves: both grow with the inputs spent (about 340
// and 160 bytes of base64 per input); these leave room for the largest standard transaction,
// about 1,500 inputs.
inline constexpr std::size_t kEnvelope = 512 * KiB;
inline constexpr std::size_t kPsbt = 512 * KiB;
// A contact list: at most 500 contacts of short names and addresses, a few hundred KiB (the
// store itself reads at most 1 MiB).
inline constexpr std::size_t kContacts = 1024 * KiB;
// Small scalars: the interface scale percent, the auto-lock policy name.
inline constexpr std::size_t kScalar = 64;
// The recovery-word check: three positions and three words.
inline constexpr std::size_t kCheckItems = 3;
inline constexpr std::size_t kIndices = 256;
inline constexpr std::size_t kWords = 1 * KiB;

}  // namespace velmorant::desktop::bounds
