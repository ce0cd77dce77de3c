/*
 * Compares Ripemd160Hex with fixed digests, first for published messages and then for an included
 * table of texts written in hex, and ties Ripemd160Digest to the same result. The table texts pass
 * through FromHex, so they can hold zero bytes. The last test gives a length that must be refused
 * before the data pointer is followed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "base/Ripemd160.h"

namespace {

std::string Repeat(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// The published test messages of the algorithm's authors.
TEST(Ripemd160, PublishedVectors) {
  struct Case {
    std::string text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
      {"a", "0bdc9d2d256b3ee9daae347be6f4dc835a467ffe"},
      {"abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
      {"message digest", "5d0689ef49d2fae572b881b123a85ffa21595f36"},
      {"abcdefghijklmnopqrstuvwxyz", "f71c27109c692c1b56bbdceb5b9d2865b3708dbc"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "12a053384a9c0c88e405a06c27dcf49ada62eb2b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "b0e20b6e3116640286ed3a87a5713079b21f5189"},
      {Repeat("1234567890", 8), "9b752e45573d4b39f4dbd3323cab82bf63326bfb"},
      {std::string(1000000, 'a'), "52783243c1697bdbe16d37f97f68f08325dc1528"},
  };
  for (const Case& c : cases) EXPECT_EQ(Ripemd160Hex(c.text), c.digest) << c.text.substr(0, 40);
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  // The bound i + 1 stops at the last full pair: an odd final digit is dropped, and an empty text
  // gives no bytes. "6100" becomes the letter a and a zero byte.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// Random texts of every padding boundary (55, 56, 63, 64, 65 bytes ...) and
// embedded zero bytes, against the digests of another implementation.
TEST(Ripemd160, AgreesWithRhashOnRandomTexts) {
  struct Vector {
    const char* hex;
    const char* digest;
  };
  const Vector vectors[] = {
#include "tests/base/Ripemd160Vectors.inc"
  };
  size_t withZeroByte = 0;
  for (const Vector& v : vectors) {
    const std::string text = FromHex(v.hex);
    // Adds 0 or 1 for each text, so the check below fails if the table ever loses its texts with
    // zero bytes.
    withZeroByte += text.find('\0') != std::string::npos;
    EXPECT_EQ(Ripemd160Hex(text), v.digest) << "length " << text.size();
  }
  EXPECT_GT(withZeroByte, 0u);
}

TEST(Ripemd160, DigestBytesAreTheHexTextInOrder) {
  const std::string text = "message digest";
  const uint8_t* digest = Ripemd160Digest(text.data(), text.size());
  std::string hex;
  for (int i = 0; i < 20; ++i) {
    // Two digits and the terminating zero. The width in %02x keeps leading zeros: this digest
    // starts 5d06, and its second byte would otherwise come out as a lone 6.
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  EXPECT_EQ(hex, Ripemd160Hex(text));
}

TEST(Ripemd160, LengthBeyondThirtyTwoBitsIsRefusedBeforeReading) {
  const char byte = 0;
  try {
    // Only one byte lies behind the pointer, so any reading before the check would run past it.
    // 2^32 is the smallest length that 32 bits cannot hold; cut to 32 bits it would pass as 0.
    Ripemd160Digest(&byte, size_t{1} << 32);
    FAIL() << "no exception";
  } catch (const std::overflow_error& e) {
    EXPECT_STREQ(e.what(), "bad numeric conversion: positive overflow");
  }
}

}  // namespace
