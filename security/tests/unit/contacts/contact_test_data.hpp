/*
 * Supplies fixed address strings and two builders, so that a test can make a contact from a number
 * alone or swap in one odd address. Several strings share a payload and differ in prefix or
 * checksum, which lets a test vary one property at a time.
 */
#pragma once
// Addresses and builders shared by the contact-book tests.
#include <cstdio>
#include <string>
#include <string_view>

#include "vault/contact_book.hpp"

namespace velmorant::contacts_test {

// Private addresses: 32-byte payloads under "velmo".
inline constexpr std::string_view kVelmoBech32 =
    "velmo1qqqsyqcyq5rqwzqfpg9scrgwpugpzysnzs23v9ccrydpk8qarc0sdnhkjp";
inline constexpr std::string_view kVelmoBech32m =
    "velmo1qqqsyqcyq5rqwzqfpg9scrgwpugpzysnzs23v9ccrydpk8qarc0sc086hr";
// 156 characters: longer than a Bitcoin address may be.
inline constexpr std::string_view kVelmoLong =
    "velmo1qqqsyqcyq5rqwzqfpg9scrgwpugpzysnzs23v9ccrydpk8qarc0jqgfzyvjz2f389q5j52ev95hz7vp3xgengdfkxu"
    "urjw3m8s7nu06qg9pyx3z9ger5sj22fdxy6nj02pg4y56524t9wkze0ce94j";
// The payload characters of kVelmoBech32 under a prefix one letter off; the checksum covers the
// prefix, so its six characters differ too.
inline constexpr std::string_view kVelmxBech32 =
    "velmx1qqqsyqcyq5rqwzqfpg9scrgwpugpzysnzs23v9ccrydpk8qarc0s7lx0x9";

// Bitcoin addresses of the 20-byte hash 00 01 .. 13 (and the BIP173 examples).
inline constexpr std::string_view kMainSegwit = "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4";
inline constexpr std::string_view kMainSegwitUpper = "BC1QW508D6QEJXTDG4Y5R3ZARVARY0C5XW7KV8F3T4";
inline constexpr std::string_view kMainTaproot =
    "bc1pqqqsyqcyq5rqwzqfpg9scrgwpugpzysnzs23v9ccrydpk8qarc0sg5tmnz";
inline constexpr std::string_view kTestSegwit = "tb1qqqqsyqcyq5rqwzqfpg9scrgwpugpzysnl25zw8";
// The q after the separator is witness version 0, which BIP350 pairs with Bech32, so this differs
// from kTestSegwit in its checksum alone.
inline constexpr std::string_view kTestSegwitBech32m = "tb1qqqqsyqcyq5rqwzqfpg9scrgwpugpzysn2kywt9";
inline constexpr std::string_view kRegtestSegwit = "bcrt1qqqqsyqcyq5rqwzqfpg9scrgwpugpzysnard0ew";
inline constexpr std::string_view kMainP2pkh = "112D2adLM3UKy4Z4giRbReR6gjWuvHUqB";
inline constexpr std::string_view kMainP2sh = "31h38a54tFMrR8kzBnP2241MFD2EUHtGha";
inline constexpr std::string_view kTestP2pkh = "mfWyW5fc9NUj75YAnFgoRLrjxgLDn2MMth";
inline constexpr std::string_view kTestP2sh = "2MsFFCK16VhsCcvPXruztdzzcTZEQCbNKjJ";
inline constexpr std::string_view kUnknownVersionBase58 = "LKDyUEtTR1HXamkiEphisSiBJu6o3ZPE34";
inline constexpr std::string_view kShortBase58 = "11GsChQR2U32pvwJcDNPoYHhGcnz5Rv";

// A UUID-shaped id whose last 12 digits are n.
inline std::string uuid(unsigned n) {
  // Holds 36 characters and the terminating null. The digits are hexadecimal: n = 26 ends in
  // 00000000001a.
  char buf[37];
  std::snprintf(buf, sizeof buf, "123e4567-e89b-12d3-a456-%012x", n);
  return buf;
}

inline contacts_store::Contact contact(unsigned n, std::string_view network = "mainnet",
                                       std::string_view bitcoin = kMainSegwit,
                                       std::string_view private_address = kVelmoBech32) {
  // The constructor takes these three in the reverse of this function's order; a swap would still
  // compile, as all are string views.
  return contacts_store::Contact(uuid(n), "Contact " + std::to_string(n), private_address, bitcoin,
                                 network);
}

}  // namespace velmorant::contacts_test
