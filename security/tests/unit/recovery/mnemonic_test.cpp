/*
 * Runs the BIP39 phrase code against a fixed table of vectors and against hand-made bad input.
 * Each row goes from entropy to phrase, back from phrase to entropy, then on to the seed and the
 * BIP32 master key, so a break shows at the first step that differs. The other tests cover what
 * the table cannot: the word list itself, how words are split, which lengths and checksums are
 * refused, and how a passphrase is normalised before it reaches the seed. The two phrase readers
 * differ in one point: parse_phrase takes the five BIP39 lengths, validate_phrase takes three of
 * them.
 */
#include "recovery/mnemonic.hpp"

#include <gtest/gtest.h>

#include <string>

#include "bitcoin/bip32.hpp"
#include "common/codec.hpp"
#include "common/hash.hpp"
#include "recovery/wordlist.hpp"

namespace velmorant::recovery {
namespace {

// One row holds the whole chain for one phrase, so a single row can tell whether the entropy, the
// phrase, the seed or the master key step went wrong. All four are kept as text and compared as
// text, apart from the entropy, which is decoded first.
struct Vector {
  // Hex of 16, 24 or 32 bytes, which gives 12, 18 or 24 words. The test dereferences the decoded
  // value without a check, so a new row must hold valid hex.
  const char* entropy;
  const char* phrase;
  const char* seed;  // with the passphrase "TREZOR"
  // The serialised master key for the main network, which is why the test passes
  // NetworkKind::main; another network kind would change the version bytes and with them the text.
  const char* xprv;
};

// The BIP39 English reference vectors.
const Vector kVectors[] = {
    {"00000000000000000000000000000000",
     "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about",
     "c55257c360c07c72029aebc1b53c05ed0362ada38ead3e3e9efa3708e53495531f09a6987599d18264c1e1c92f2cf141630c7a3c4ab7c81b2f001698e7463b04",
     "xprv9s21ZrQH143K3h3fDYiay8mocZ3afhfULfb5GX8kCBdno77K4HiA15Tg23wpbeF1pLfs1c5SPmYHrEpTuuRhxMwvKDwqdKiGJS9XFKzUsAF"},
    {"7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f",
     "legal winner thank year wave sausage worth useful legal winner thank yellow",
     "2e8905819b8723fe2c1d161860e5ee1830318dbf49a83bd451cfb8440c28bd6fa457fe1296106559a3c80937a1c1069be3a3a5bd381ee6260e8d9739fce1f607",
     "xprv9s21ZrQH143K2gA81bYFHqU68xz1cX2APaSq5tt6MFSLeXnCKV1RVUJt9FWNTbrrryem4ZckN8k4Ls1H6nwdvDTvnV7zEXs2HgPezuVccsq"},
    {"80808080808080808080808080808080",
     "letter advice cage absurd amount doctor acoustic avoid letter advice cage above",
     "d71de856f81a8acc65e6fc851a38d4d7ec216fd0796d0a6827a3ad6ed5511a30fa280f12eb2e47ed2ac03b5c462a0358d18d69fe4f985ec81778c1b370b652a8",
     "xprv9s21ZrQH143K2shfP28KM3nr5Ap1SXjz8gc2rAqqMEynmjt6o1qboCDpxckqXavCwdnYds6yBHZGKHv7ef2eTXy461PXUjBFQg6PrwY4Gzq"},
    {"ffffffffffffffffffffffffffffffff",
     "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrong",
     "ac27495480225222079d7be181583751e86f571027b0497b5b5d11218e0a8a13332572917f0f8e5a589620c6f15b11c61dee327651a14c34e18231052e48c069",
     "xprv9s21ZrQH143K2V4oox4M8Zmhi2Fjx5XK4Lf7GKRvPSgydU3mjZuKGCTg7UPiBUD7ydVPvSLtg9hjp7MQTYsW67rZHAXeccqYqrsx8LcXnyd"},
    {"000000000000000000000000000000000000000000000000",
     "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon agent",
     "035895f2f481b1b0f01fcf8c289c794660b289981a78f8106447707fdd9666ca06da5a9a565181599b79f53b844d8a71dd9f439c52a3d7b3e8a79c906ac845fa",
     "xprv9s21ZrQH143K3mEDrypcZ2usWqFgzKB6jBBx9B6GfC7fu26X6hPRzVjzkqkPvDqp6g5eypdk6cyhGnBngbjeHTe4LsuLG1cCmKJka5SMkmU"},
    {"7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f",
     "legal winner thank year wave sausage worth useful legal winner thank year wave sausage worth useful legal will",
     "f2b94508732bcbacbcc020faefecfc89feafa6649a5491b8c952cede496c214a0c7b3c392d168748f2d4a612bada0753b52a1c7ac53c1e93abd5c6320b9e95dd",
     "xprv9s21ZrQH143K3Lv9MZLj16np5GzLe7tDKQfVusBni7toqJGcnKRtHSxUwbKUyUWiwpK55g1DUSsw76TF1T93VT4gz4wt5RM23pkaQLnvBh7"},
    {"808080808080808080808080808080808080808080808080",
     "letter advice cage absurd amount doctor acoustic avoid letter advice cage absurd amount doctor acoustic avoid letter always",
     "107d7c02a5aa6f38c58083ff74f04c607c2d2c0ecc55501dadd72d025b751bc27fe913ffb796f841c49b1d33b610cf0e91d3aa239027f5e99fe4ce9e5088cd65",
     "xprv9s21ZrQH143K3VPCbxbUtpkh9pRG371UCLDz3BjceqP1jz7XZsQ5EnNkYAEkfeZp62cDNj13ZTEVG1TEro9sZ9grfRmcYWLBhCocViKEJae"},
    {"ffffffffffffffffffffffffffffffffffffffffffffffff",
     "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo when",
     "0cd6e5d827bb62eb8fc1e262254223817fd068a74b5b449cc2f667c3f1f985a76379b43348d952e2265b4cd129090758b3e3c2c49103b5051aac2eaeb890a528",
     "xprv9s21ZrQH143K36Ao5jHRVhFGDbLP6FCx8BEEmpru77ef3bmA928BxsqvVM27WnvvyfWywiFN8K6yToqMaGYfzS6Db1EHAXT5TuyCLBXUfdm"},
    {"0000000000000000000000000000000000000000000000000000000000000000",
     "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon art",
     "bda85446c68413707090a52022edd26a1c9462295029f2e60cd7c4f2bbd3097170af7a4d73245cafa9c3cca8d561a7c3de6f5d4a10be8ed2a5e608d68f92fcc8",
     "xprv9s21ZrQH143K32qBagUJAMU2LsHg3ka7jqMcV98Y7gVeVyNStwYS3U7yVVoDZ4btbRNf4h6ibWpY22iRmXq35qgLs79f312g2kj5539ebPM"},
    {"7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f",
     "legal winner thank year wave sausage worth useful legal winner thank year wave sausage worth useful legal winner thank year wave sausage worth title",
     "bc09fca1804f7e69da93c2f2028eb238c227f2e9dda30cd63699232578480a4021b146ad717fbb7e451ce9eb835f43620bf5c514db0f8add49f5d121449d3e87",
     "xprv9s21ZrQH143K3Y1sd2XVu9wtqxJRvybCfAetjUrMMco6r3v9qZTBeXiBZkS8JxWbcGJZyio8TrZtm6pkbzG8SYt1sxwNLh3Wx7to5pgiVFU"},
    {"8080808080808080808080808080808080808080808080808080808080808080",
     "letter advice cage absurd amount doctor acoustic avoid letter advice cage absurd amount doctor acoustic avoid letter advice cage absurd amount doctor acoustic bless",
     "c0c519bd0e91a2ed54357d9d1ebef6f5af218a153624cf4f2da911a0ed8f7a09e2ef61af0aca007096df430022f7a2b6fb91661a9589097069720d015e4e982f",
     "xprv9s21ZrQH143K3CSnQNYC3MqAAqHwxeTLhDbhF43A4ss4ciWNmCY9zQGvAKUSqVUf2vPHBTSE1rB2pg4avopqSiLVzXEU8KziNnVPauTqLRo"},
    {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
     "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo vote",
     "dd48c104698c30cfe2b6142103248622fb7bb0ff692eebb00089b32d22484e1613912f0a5b694407be899ffd31ed3992c456cdf60f5d4564b8ba3f05a69890ad",
     "xprv9s21ZrQH143K2WFF16X85T2QCpndrGwx6GueB72Zf3AHwHJaknRXNF37ZmDrtHrrLSHvbuRejXcnYxoZKvRquTPyp2JiNG3XcjQyzSEgqCB"},
    {"9e885d952ad362caeb4efe34a8e91bd2",
     "ozone drill grab fiber curtain grace pudding thank cruise elder eight picnic",
     "274ddc525802f7c828d8ef7ddbcdc5304e87ac3535913611fbbfa986d0c9e5476c91689f9c8a54fd55bd38606aa6a8595ad213d4c9c9f9aca3fb217069a41028",
     "xprv9s21ZrQH143K2oZ9stBYpoaZ2ktHj7jLz7iMqpgg1En8kKFTXJHsjxry1JbKH19YrDTicVwKPehFKTbmaxgVEc5TpHdS1aYhB2s9aFJBeJH"},
    {"6610b25967cdcca9d59875f5cb50b0ea75433311869e930b",
     "gravity machine north sort system female filter attitude volume fold club stay feature office ecology stable narrow fog",
     "628c3827a8823298ee685db84f55caa34b5cc195a778e52d45f59bcf75aba68e4d7590e101dc414bc1bbd5737666fbbef35d1f1903953b66624f910feef245ac",
     "xprv9s21ZrQH143K3uT8eQowUjsxrmsA9YUuQQK1RLqFufzybxD6DH6gPY7NjJ5G3EPHjsWDrs9iivSbmvjc9DQJbJGatfa9pv4MZ3wjr8qWPAK"},
    {"68a79eaca2324873eacc50cb9c6eca8cc68ea5d936f98787c60c7ebc74e6ce7c",
     "hamster diagram private dutch cause delay private meat slide toddler razor book happy fancy gospel tennis maple dilemma loan word shrug inflict delay length",
     "64c87cde7e12ecf6704ab95bb1408bef047c22db4cc7491c4271d170a1b213d20b385bc1588d9c7b38f1b39d415665b8a9030c9ec653d75e65f847d8fc1fc440",
     "xprv9s21ZrQH143K2XTAhys3pMNcGn261Fi5Ta2Pw8PwaVPhg3D8DWkzWQwjTJfskj8ofb81i9NP2cUNKxwjueJHHMQAnxtivTA75uUFqPFeWzk"},
    {"c0ba5a8e914111210f2bd131f3d5e08d",
     "scheme spot photo card baby mountain device kick cradle pact join borrow",
     "ea725895aaae8d4c1cf682c1bfd2d358d52ed9f0f0591131b559e2724bb234fca05aa9c02c57407e04ee9dc3b454aa63fbff483a8b11de949624b9f1831a9612",
     "xprv9s21ZrQH143K3FperxDp8vFsFycKCRcJGAFmcV7umQmcnMZaLtZRt13QJDsoS5F6oYT6BB4sS6zmTmyQAEkJKxJ7yByDNtRe5asP2jFGhT6"},
    {"6d9be1ee6ebd27a258115aad99b7317b9c8d28b6d76431c3",
     "horn tenant knee talent sponsor spell gate clip pulse soap slush warm silver nephew swap uncle crack brave",
     "fd579828af3da1d32544ce4db5c73d53fc8acc4ddb1e3b251a31179cdb71e853c56d2fcb11aed39898ce6c34b10b5382772db8796e52837b54468aeb312cfc3d",
     "xprv9s21ZrQH143K3R1SfVZZLtVbXEB9ryVxmVtVMsMwmEyEvgXN6Q84LKkLRmf4ST6QrLeBm3jQsb9gx1uo23TS7vo3vAkZGZz71uuLCcywUkt"},
    {"9f6a2878b2520799a44ef18bc7df394e7061a224d2c33cd015b157d746869863",
     "panda eyebrow bullet gorilla call smoke muffin taste mesh discover soft ostrich alcohol speed nation flash devote level hobby quick inner drive ghost inside",
     "72be8e052fc4919d2adf28d5306b5474b0069df35b02303de8c1729c9538dbb6fc2d731d5f832193cd9fb6aeecbc469594a70e3dd50811b5067f3b88b28c3e8d",
     "xprv9s21ZrQH143K2WNnKmssvZYM96VAr47iHUQUTUyUXH3sAGNjhJANddnhw3i3y3pBbRAVk5M5qUGFr4rHbEWwXgX4qrvrceifCYQJbbFDems"},
    {"23db8160a31d3e0dca3688ed941adbf3",
     "cat swing flag economy stadium alone churn speed unique patch report train",
     "deb5f45449e615feff5640f2e49f933ff51895de3b4381832b3139941c57b59205a42480c52175b6efcffaa58a2503887c1e8b363a707256bdd2b587b46541f5",
     "xprv9s21ZrQH143K4G28omGMogEoYgDQuigBo8AFHAGDaJdqQ99QKMQ5J6fYTMfANTJy6xBmhvsNZ1CJzRZ64PWbnTFUn6CDV2FxoMDLXdk95DQ"},
    {"8197a4a47f0425faeaa69deebc05ca29c0a5b5cc76ceacc0",
     "light rule cinnamon wrap drastic word pride squirrel upgrade then income fatal apart sustain crack supply proud access",
     "4cbdff1ca2db800fd61cae72a57475fdc6bab03e441fd63f96dabd1f183ef5b782925f00105f318309a7e9c3ea6967c7801e46c8a58082674c860a37b93eda02",
     "xprv9s21ZrQH143K3wtsvY8L2aZyxkiWULZH4vyQE5XkHTXkmx8gHo6RUEfH3Jyr6NwkJhvano7Xb2o6UqFKWHVo5scE31SGDCAUsgVhiUuUDyh"},
    {"066dca1a2bb7e8a1db2832148ce9933eea0f3ac9548d793112d9a95c9407efad",
     "all hour make first leader extend hole alien behind guard gospel lava path output census museum junior mass reopen famous sing advance salt reform",
     "26e975ec644423f4a4c4f4215ef09b4bd7ef924e85d1d17c4cf3f136c2863cf6df0a475045652c57eb5fb41513ca2a2d67722b77e954b4b3fc11f7590449191d",
     "xprv9s21ZrQH143K3rEfqSM4QZRVmiMuSWY9wugscmaCjYja3SbUD3KPEB1a7QXJoajyR2T1SiXU7rFVRXMV9XdYVSZe7JoUXdP4SRHTxsT1nzm"},
    {"f30f8c1da665478f49b001d94c5fc452",
     "vessel ladder alter error federal sibling chat ability sun glass valve picture",
     "2aaa9242daafcee6aa9d7269f17d4efe271e1b9a529178d7dc139cd18747090bf9d60295d0ce74309a78852a9caadf0af48aae1c6253839624076224374bc63f",
     "xprv9s21ZrQH143K2QWV9Wn8Vvs6jbqfF1YbTCdURQW9dLFKDovpKaKrqS3SEWsXCu6ZNky9PSAENg6c9AQYHcg4PjopRGGKmdD313ZHszymnps"},
    {"c10ec20dc3cd9f652c7fac2f1230f7a3c828389a14392f05",
     "scissors invite lock maple supreme raw rapid void congress muscle digital elegant little brisk hair mango congress clump",
     "7b4a10be9d98e6cba265566db7f136718e1398c71cb581e1b2f464cac1ceedf4f3e274dc270003c670ad8d02c4558b2f8e39edea2775c9e232c7cb798b069e88",
     "xprv9s21ZrQH143K4aERa2bq7559eMCCEs2QmmqVjUuzfy5eAeDX4mqZffkYwpzGQRE2YEEeLVRoH4CSHxianrFaVnMN2RYaPUZJhJx8S5j6puX"},
    {"f585c11aec520db57dd353c69554b21a89b20fb0650966fa0a9d6f74fd989d8f",
     "void come effort suffer camp survey warrior heavy shoot primary clutch crush open amazing screen patrol group space point ten exist slush involve unfold",
     "01f5bced59dec48e362f2c45b5de68b9fd6c92c6634f44d6d40aab69056506f0e35524a518034ddc1192e1dacd32c1ed3eaa3c3b131c88ed8e7e54c49a5d0998",
     "xprv9s21ZrQH143K39rnQJknpH1WEPFJrzmAqqasiDcVrNuk926oizzJDDQkdiTvNPr2FYDYzWgiMiC63YmfPAa2oPyNB23r2g7d1yiK6WpqaQS"},
};

// The phrase of sixteen zero bytes. Eleven words carry 121 zero bits and are word 0. The last word
// has the remaining 7 zero bits and 4 checksum bits; the SHA-256 of the entropy starts with 0x37,
// so those bits are 0011 and the word is number 3, "about".
constexpr const char* kAbandon12 =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";

// One hash over the joined list fixes the spelling and the order of the words at once. Order
// matters as much as spelling, since a word stands for its index: two swapped words would silently
// turn old phrases into other keys.
TEST(Bip39Wordlist, IsThePublishedList) {
  std::string joined;
  for (auto w : kEnglishWords) {
    joined.append(w);
    // The line feed also follows the last word. The expected hash covers that final byte, so
    // joining with separators between words alone would not match.
    joined.push_back('\n');
  }
  EXPECT_EQ(codec::hex_encode(hash::sha256(as_bytes(joined))),
            "2f5eed53a4727b4bf8880d8f3f199efc90e58503646d9ff8eff3a2ed3b24dbda");
  EXPECT_EQ(word_index("abandon"), 0);
  // The list has 2048 words, so an index fits exactly in 11 bits and the last one is 2047.
  EXPECT_EQ(word_index("zoo"), 2047);
  EXPECT_FALSE(word_index("Abandon"));
  // BIP39 words are already distinct in their first four letters, so a lookup by prefix could
  // accept this. The lookup wants the whole word, in lower case, and gives an empty result
  // otherwise.
  EXPECT_FALSE(word_index("aband"));
  EXPECT_FALSE(word_index(""));
}

TEST(Bip39, ReferenceVectorsGiveTheirPhrasesSeedsAndMasterKeys) {
  for (const auto& v : kVectors) {
    // Names the failing row by its phrase. An ASSERT in the loop leaves the whole test, so rows
    // after a failed one are not run.
    SCOPED_TRACE(v.phrase);
    const Bytes entropy = *codec::hex_decode(v.entropy);
    auto made = phrase_from_entropy(entropy);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->text(), v.phrase);
    // Parsed from the table's text rather than from the phrase just made, so reading is checked
    // independently of writing.
    auto parsed = parse_phrase(v.phrase);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->text(), v.phrase);
    EXPECT_TRUE(parsed->entropy().equals(entropy));
    // A word holds 11 bits, and there is one checksum bit for every 32 bits of entropy. For 16
    // bytes that is 128 + 4 = 132 bits, or 12 words, which equals 16 * 3 / 4; 24 bytes give 18
    // words and 32 bytes give 24.
    EXPECT_EQ(parsed->word_count(), entropy.size() * 3 / 4);
    // The seed hangs on the passphrase as well as on the words, so the table's seeds hold for this
    // passphrase alone. A wrong passphrase gives no error, just another seed.
    auto seed = parsed->seed("TREZOR");
    ASSERT_TRUE(seed);
    EXPECT_EQ(codec::hex_encode(seed->bytes()), v.seed);
    auto master = bitcoin::bip32::master_from_seed(seed->bytes(), bitcoin::NetworkKind::main);
    ASSERT_TRUE(master);
    EXPECT_EQ(master->to_string().view(), v.xprv);
  }
}

TEST(Bip39, ParsingSplitsAtWhiteSpaceAndNothingElse) {
  // Mixes leading, trailing and repeated white space with tab, line ends and the Unicode spaces
  // U+00A0, U+3000 and U+2028. Split at all of these, it is the twelve words of kAbandon12.
  const std::string messy = std::string("  \t") +
                            "abandon abandon\tabandon\nabandon\r\nabandon\u00a0abandon\u3000abandon"
                            "\u2028abandon abandon   abandon abandon about \n";
  auto m = parse_phrase(messy);
  ASSERT_TRUE(m);
  // The stored text is rebuilt with single spaces, not copied from the input. BIP39 feeds the
  // phrase text into the seed, so stray white space kept here would lead to different keys.
  EXPECT_EQ(m->text(), kAbandon12);
  EXPECT_EQ(m->word(0), "abandon");
  EXPECT_EQ(m->word(11), "about");
  // No case folding, no normalisation, no other separators.
  for (const std::string& bad : {
           // Apart from the last two rows, which hold no word, each row is the valid phrase with
           // one change. U+FF41 would become a plain "a" under NFKD, U+200B has no width but is
           // not white space, and the byte 0xff cannot occur in UTF-8. Accepting one of them would
           // mean the parser had repaired its input.
           std::string("Abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about"),
           std::string("abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon ABOUT"),
           std::string("abandon,abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about"),
           std::string("abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon \uff41bout"),
           std::string("abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon\u200babout"),
           std::string("abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abou\xff"),
           std::string(""),
           std::string("   "),
       }) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse_phrase(bad));
  }
}

TEST(Bip39, WordCountsAndChecksums) {
  // Every BIP39 count parses; validate_phrase keeps 12, 18 and 24 only.
  for (std::size_t bytes : {16u, 20u, 24u, 28u, 32u}) {
    SCOPED_TRACE(bytes);
    // The fill byte is arbitrary: the checksum is worked out from the entropy, so any content of a
    // permitted length gives a phrase that parses.
    auto m = phrase_from_entropy(Bytes(bytes, 0x5a));
    ASSERT_TRUE(m);
    const std::string text(m->text());
    EXPECT_TRUE(parse_phrase(text));
    // The other two sizes, 20 and 28 bytes, make phrases of 15 and 21 words. They are sound BIP39
    // phrases that parse_phrase accepts and validate_phrase turns down.
    const bool kept = bytes == 16 || bytes == 24 || bytes == 32;
    auto v = validate_phrase(text);
    EXPECT_EQ(v.has_value(), kept);
    // error() may be asked only of a failed result, hence the guard for the accepted lengths.
    if (!kept) {
      EXPECT_EQ(v.error(), SecurityError::invalid_recovery_phrase());
    }
  }
  // Entropy must be 16 to 32 bytes in steps of 4. Twelve bytes are a multiple of 4 but too short,
  // 17 breaks the step, and 36 are too long.
  EXPECT_FALSE(phrase_from_entropy(Bytes(12, 0)));
  EXPECT_FALSE(phrase_from_entropy(Bytes(17, 0)));
  EXPECT_FALSE(phrase_from_entropy(Bytes(36, 0)));
  // A broken checksum word.
  const std::string bad12 =
      "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon";
  // Every word is in the list and the count is right, so the checksum alone can refuse this. The
  // final word carries checksum bits 0000 where the zero entropy needs 0011.
  EXPECT_FALSE(parse_phrase(bad12));
  std::string bad24(kVectors[3].phrase);
  // Cuts the last word off at the final space and puts "zoo" there. The phrase taken has twelve
  // words and ends in "wrong", number 2037, whose low four bits are the checksum 0101; "zoo" is
  // 2047 and ends in 1111.
  bad24 = bad24.substr(0, bad24.rfind(' ')) + " zoo";
  // Guards the test itself: had the phrase ended in "zoo" already, the replacement would change
  // nothing and a valid phrase would be expected to fail.
  ASSERT_NE(std::string(kVectors[3].phrase), bad24);
  EXPECT_FALSE(parse_phrase(bad24));
  EXPECT_EQ(validate_phrase(bad24).error(), SecurityError::invalid_recovery_phrase());
  // Too few and too many words.
  EXPECT_FALSE(parse_phrase("abandon abandon abandon abandon abandon abandon abandon abandon abandon about"));
  std::string words27;
  // 27 words would be the next step after 24 and stand for 36 bytes, so this checks the upper
  // limit and not just the step of three. The trailing space does no harm, as white space at the
  // end is skipped.
  for (int i = 0; i < 27; ++i) words27 += "abandon ";
  EXPECT_FALSE(parse_phrase(words27));
}

// BIP39 salts the seed with the word "mnemonic" followed by the passphrase. Normalising the
// passphrase lets the same text typed on different keyboards open the same wallet, while the
// phrase itself is matched as it stands.
TEST(Bip39, PassphraseIsNormalisedToNfkdInsideTheSaltOnly) {
  auto m = parse_phrase(kAbandon12);
  ASSERT_TRUE(m);
  // U+00E9 and e + U+0301 are the same passphrase; U+FF21 (fullwidth A) is "A".
  EXPECT_TRUE(m->seed("caf\u00e9")->equals(*m->seed("cafe\u0301")));
  EXPECT_TRUE(m->seed("\uff21")->equals(*m->seed("A")));
  // NFKD merges forms of the same character but does not fold case, so a capital letter still
  // makes a different seed.
  EXPECT_FALSE(m->seed("A")->equals(*m->seed("a")));
  // Not trimmed.
  EXPECT_FALSE(m->seed(" x")->equals(*m->seed("x")));
  // Bytes that are not UTF-8 have no normal form. The call fails instead of hashing them raw,
  // which would yield a seed for a passphrase nobody can type again.
  EXPECT_FALSE(m->seed("\xff"));
  EXPECT_EQ(nfkd("\u337a")->view(), "IU");
  // The result stays taken apart: the letter and its voicing mark remain two code points.
  // Composing them again would be NFKC and give other salt bytes.
  EXPECT_EQ(nfkd("\u30ac")->view(), "\u30ab\u3099");
  EXPECT_EQ(nfkd("\u1e69")->view(), "s\u0323\u0307");  // canonical order of the marks
  // One code point of 3 UTF-8 bytes grows to 18 code points and 33 bytes. An output buffer sized
  // from the input has to allow for this elevenfold growth.
  EXPECT_EQ(nfkd("\ufdfa")->view(),
            "\u0635\u0644\u0649 \u0627\u0644\u0644\u0647 \u0639\u0644\u064a\u0647 \u0648\u0633\u0644\u0645");
  // An empty passphrase is a valid one and gives an empty result, not a failure.
  EXPECT_EQ(nfkd("")->view(), "");
}

}  // namespace
}  // namespace velmorant::recovery
