#pragma once
/// RIPEMD-160 digests: a fixed-length name for a text (temporary file
/// names, tool instance keys). The result depends on the bytes alone.

#include <cstddef>
#include <cstdint>
#include <string>

/// The 20-byte digest in a buffer of the calling thread that the next call
/// overwrites. Throws std::overflow_error for 2^32 bytes or more, whose
/// length the padding cannot hold.
const uint8_t* Ripemd160Digest(const void* bytes, size_t length);

/// 40 lower-case hexadecimal digits of the digest of every byte of the text.
std::string Ripemd160Hex(std::string text);
