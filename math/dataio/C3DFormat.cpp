// The C3D reading steps up to the data section: format check, parameter
// section, header block, and the number conversions of the three processor
// types.
#include <cstring>
#include <limits>

#include "math/dataio/C3DReader.h"
#include "math/dataio/DataIOErrors.h"

namespace AMath::DataIO {

namespace {

// The fourth byte of the parameter section holds one of these values. Both converters branch on
// it, and any other value ends in UndefinedType.
constexpr uint8_t kProcessorPC = 84;
constexpr uint8_t kProcessorDEC = 85;
constexpr uint8_t kProcessorMIPS = 86;

// A length of zero succeeds without touching the stream, so an empty string or vector may be
// passed. A short read fails even though the stream has moved.
bool ReadExact(FILE* f, void* target, size_t n) { return n == 0 || std::fread(target, 1, n, f) == n; }

// The range is tested before the cast: where long has 32 bits, a larger position would otherwise
// be cut to a different one.
bool SeekTo(FILE* f, int64_t position) {
  return position >= 0 && position <= std::numeric_limits<long>::max() &&
         std::fseek(f, static_cast<long>(position), SEEK_SET) == 0;
}

// Puts the stream back where it was; -1 means that the position or the end could not be reached.
int64_t StreamSize(FILE* f) {
  const long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return size;
}

}  // namespace

// Works in place. MIPS words have their bytes exchanged, 0x1234 becoming 0x3412; an unknown type
// leaves the values as they were.
t_ErrVal c3dreader::ConvertIntegers(int16_t* values, size_t n, uint8_t type) {
  switch (type) {
    case kProcessorPC:
    case kProcessorDEC:
      return {};
    case kProcessorMIPS:
      for (size_t i = 0; i < n; ++i) {
        // Unsigned, so that the right shift brings in zeros and not copies of the sign bit.
        const auto u = static_cast<uint16_t>(values[i]);
        values[i] = static_cast<int16_t>(static_cast<uint16_t>((u >> 8) | (u << 8)));
      }
      return {};
    default:
      PrintMessage("Error: Unsupported integer type in c3d file\n");
      return Err::UndefinedType();
  }
}

// Works in place like ConvertIntegers, but an unknown type is refused without a message.
t_ErrVal c3dreader::ConvertReals(float* values, size_t n, uint8_t type) {
  if (type == kProcessorPC) return {};
  if (type != kProcessorDEC && type != kProcessorMIPS) return Err::UndefinedType();
  // On the whole word: GCC 12's straight-line vectoriser at -O3 dropped the
  // byte-by-byte shuffle of a single inlined value, leaving MIPS header
  // reals unconverted.
  for (size_t i = 0; i < n; ++i) {
    uint32_t u;
    std::memcpy(&u, &values[i], 4);
    if (type == kProcessorMIPS) {
      u = __builtin_bswap32(u);
    } else {
      // Zero must skip the subtraction, which would wrap it to 0xFF000000, a huge negative number.
      // Any other word goes through both steps: 0x00004080 becomes 0x40800000 by the exchange and
      // 0x3F800000, which is 1.0, by the subtraction.
      if (u == 0) continue;
      // A DEC single is an IEEE single with its 16-bit halves exchanged and
      // an exponent two higher, one too many in the top byte.
      u = ((u >> 16) | (u << 16)) - 0x01000000u;
    }
    std::memcpy(&values[i], &u, 4);
  }
  return {};
}

// Only the second byte decides; the first is the block number that ReadParameters follows. The
// stream must stand at its start.
t_ErrVal c3dreader::CheckFormat(FILE* f) {
  uint8_t key[2];
  if (!ReadExact(f, key, 2)) return Err::FreadFailed();
  if (key[1] != 0x50) return Err::NotC3D();
  return {};
}

// Finds the parameter section and the processor type, which every later conversion depends on,
// then hands over with the stream at the first record.
t_ErrVal c3dreader::ReadParameters(FILE* f) {
  uint8_t key[2];
  if (!SeekTo(f, 0) || !ReadExact(f, key, 2)) return Fail(Err::FreadFailed());
  const int64_t fileSize = StreamSize(f);
  uint8_t header[18];
  if (fileSize < 0 || !SeekTo(f, 0) || !ReadExact(f, header, sizeof header)) return Fail(Err::FreadFailed());
  uint8_t start[4];
  // Blocks have 512 bytes and count from 1, so a key byte of 2 leads to position 512; 0 names no
  // block.
  if (key[0] == 0 || !SeekTo(f, (int64_t(key[0]) - 1) * 512) || !ReadExact(f, start, 4))
    return Fail(Err::FreadFailed());
  processorType = start[3];
  // The data section's start guards the records against running into it;
  // the header is only read in full later, so its word is converted here.
  int16_t dataWord;
  std::memcpy(&dataWord, header + 16, 2);
  // The maximum stands for "no known data start" and keeps the overlap test from firing. A data
  // word of 11 gives (11 - 1) * 512 = 5120.
  int64_t dataStart = std::numeric_limits<int64_t>::max();
  if (ConvertIntegers(&dataWord, 1, processorType).IsEmpty() && static_cast<uint16_t>(dataWord) >= 1)
    dataStart = (int64_t(static_cast<uint16_t>(dataWord)) - 1) * 512;
  return ReadParameterRecords(f, fileSize, dataStart);
}

// Follows the chain of records from offset to offset. It ends at a zero lead byte, a zero offset
// or an offset that leads nowhere usable; what was read until then is kept.
t_ErrVal c3dreader::ReadParameterRecords(FILE* f, int64_t fileSize, int64_t dataStart) {
  for (;;) {
    const int64_t recordStart = std::ftell(f);
    // First the name length, negative for a locked record, then the group number, negative for a
    // group and positive for a parameter of that group.
    int8_t lead[2];
    if (!ReadExact(f, lead, 2)) return Fail(Err::FreadFailed());
    if (lead[0] == 0 || lead[1] == 0) return {};
    // The name comes first in both kinds of record, the offset word after it.
    std::string name(static_cast<size_t>(lead[0] < 0 ? -lead[0] : lead[0]), '\0');
    if (!ReadExact(f, name.data(), name.size())) return Fail(Err::FreadFailed());
    int64_t next = 0;
    if (t_ErrVal e = ReadOffsetWord(f, next); !e.IsEmpty()) return e;
    // The last record may reach to the end of the file. A next of -1 puts the end before the
    // stream position, so ReadDescription reads nothing and the chain stops below.
    const int64_t end = next == 0 ? fileSize : next;
    t_ErrVal e =
        lead[1] < 0 ? ReadGroupRecord(f, lead[0], lead[1], end) : ReadParameterRecord(f, lead[0], lead[1], end);
    if (!e.IsEmpty()) return e;
    if (lead[1] < 0)
      groups.back().name = std::move(name);
    else
      parameters.back().name = std::move(name);
    const int64_t recordEnd = std::ftell(f);
    // Only a record that straddles the data start fails; one lying wholly behind it is accepted.
    if (recordStart < dataStart && recordEnd > dataStart) return Fail(Err::ParameterOverlapsData());
    if (next == 0) return {};
    // A positive offset leads past the start of its own record, so the chain moves forward at each
    // step and cannot loop.
    if (next < recordStart || next >= fileSize) {
      PrintMessage("Warning: the parameter record after %s has an invalid offset; the parameter section ends there.\n",
                   lead[1] < 0 ? groups.back().name.c_str() : parameters.back().name.c_str());
      return {};
    }
    if (!SeekTo(f, next)) return Fail(Err::FreadFailed());
  }
}

// The offset counts from the offset word itself: a word at position 600 holding 20 puts the next
// record at 620.
t_ErrVal c3dreader::ReadOffsetWord(FILE* f, int64_t& next) {
  const long position = std::ftell(f);
  int16_t offset;
  if (position < 0 || !ReadExact(f, &offset, 2)) return Fail(Err::FreadFailed());
  if (t_ErrVal e = ConvertIntegers(&offset, 1, processorType); !e.IsEmpty()) return Fail(e);
  // A negative offset is kept negative so that the caller ends the section.
  next = offset == 0 ? 0 : (offset < 0 ? -1 : position + offset);
  return {};
}

t_ErrVal c3dreader::ReadDescription(FILE* f, int64_t end, std::optional<std::string>& description) {
  // A record whose description length byte is missing has its next record
  // where that byte would be: the description then counts as absent.
  if (std::ftell(f) >= end) return {};
  // Signed, so a stored length above 127 turns negative and counts as no description.
  int8_t length;
  if (!ReadExact(f, &length, 1)) return Fail(Err::FreadFailed());
  if (length < 1) return {};
  // The text is cut where the next record starts: a length of 40 with 25 bytes of room reads 25.
  const int64_t room = end - std::ftell(f);
  std::string text(static_cast<size_t>(room < length ? std::max<int64_t>(room, 0) : length), '\0');
  if (!ReadExact(f, text.data(), text.size())) return Fail(Err::FreadFailed());
  if (!text.empty()) description = std::move(text);
  return {};
}

// The id stays negative as stored; FindParameter negates it to match the parameters' group
// numbers.
t_ErrVal c3dreader::ReadGroupRecord(FILE* f, int8_t nameLength, int8_t id, int64_t end) {
  C3DGroup& group = groups.emplace_back();
  group.locked = nameLength < 0 ? 1 : 0;
  group.id = id;
  return ReadDescription(f, end, group.description);
}

// Reads type, dimension count, dimensions, values and description in file order. The record is
// appended first, so after a failure a partly filled one remains at the end of the list.
t_ErrVal c3dreader::ReadParameterRecord(FILE* f, int8_t nameLength, int8_t groupNumber, int64_t end) {
  C3DParameter& p = parameters.emplace_back();
  p.locked = nameLength < 0 ? 1 : 0;
  p.group = groupNumber;
  int8_t typeAndDims[2];
  if (!ReadExact(f, typeAndDims, 2)) return Fail(Err::FreadFailed());
  p.type = typeAndDims[0];
  p.numDimensions = typeAndDims[1];
  if (p.type != -1 && p.type != 0 && p.type != 1 && p.type != 2 && p.type != 4) return Fail(Err::UndefinedType());
  // Without dimensions the parameter is a single value, and count below stays 1.
  if (p.numDimensions > 0) {
    p.dimensions.resize(static_cast<size_t>(p.numDimensions));
    if (!ReadExact(f, p.dimensions.data(), p.dimensions.size())) return Fail(Err::FreadFailed());
  }
  const size_t elementSize = p.type == 0 ? 0 : static_cast<size_t>(p.type < 0 ? 1 : p.type);
  // Checked against the bytes that remain before anything is allocated: a
  // product of dimension bytes can exceed any file.
  const int64_t left = BytesLeft(f);
  // Testing after each factor keeps count from wrapping, since it is bounded by the file before
  // the next multiplication. Three dimensions of 255 with 4-byte reals need 66325500 bytes and
  // fail in any smaller file.
  uint64_t count = 1;
  for (uint8_t d : p.dimensions) {
    count *= d;
    if (elementSize != 0 && count * elementSize > static_cast<uint64_t>(left)) return Fail(Err::FreadFailed());
  }
  // Covers the parameter without dimensions, for which the loop does not run.
  if (elementSize != 0 && count * elementSize > static_cast<uint64_t>(left)) return Fail(Err::FreadFailed());
  bool ok = true;
  if (p.type == -1 || p.type == 1) {
    p.bytes.resize(count);
    ok = ReadExact(f, p.bytes.data(), count);
  } else if (p.type == 2) {
    p.integers.resize(count);
    ok = ReadExact(f, p.integers.data(), count * 2);
    // The result can be ignored: ReadOffsetWord has already converted this record's offset with
    // the same type and would have failed.
    if (ok) ConvertIntegers(p.integers.data(), count, processorType);
  } else if (p.type == 4) {
    p.reals.resize(count);
    ok = ReadExact(f, p.reals.data(), count * 4);
    if (ok) ConvertReals(p.reals.data(), count, processorType);
  }
  if (!ok) return Fail(Err::FreadFailed());
  return ReadDescription(f, end, p.description);
}

// Needs the processorType set by ReadParameters. The word helper counts 16-bit words from 1, the
// real helper takes a byte offset, so word(9) is at byte 16 and real(12) at byte 12.
t_ErrVal c3dreader::ReadHeader(FILE* f) {
  uint8_t block[512];
  if (!SeekTo(f, 0) || !ReadExact(f, block, sizeof block)) return Fail(Err::FreadFailed());
  auto word = [&](int number) {
    int16_t v;
    std::memcpy(&v, block + 2 * (number - 1), 2);
    ConvertIntegers(&v, 1, processorType);
    return v;
  };
  auto real = [&](size_t offset) {
    float v;
    std::memcpy(&v, block + offset, 4);
    ConvertReals(&v, 1, processorType);
    return v;
  };
  // Read as unsigned, so that counts and frame numbers above 32767 do not turn negative.
  numPoints = static_cast<uint16_t>(word(2));
  analogValuesPerFrame = static_cast<uint16_t>(word(3));
  firstFrame = static_cast<uint16_t>(word(4));
  lastFrame = static_cast<uint16_t>(word(5));
  pointScale = real(12);
  dataStartBlock = static_cast<uint16_t>(word(9));
  analogSamplesPerFrame = static_cast<uint16_t>(word(10));
  frameRate = real(20);
  // Samples per frame over all channels, divided by samples per channel: 48 values at 4 per
  // channel make 12 channels.
  numAnalogChannels = analogSamplesPerFrame == 0 ? 0 : analogValuesPerFrame / analogSamplesPerFrame;
  realData = pointScale < 0 ? 1 : 0;
  const int16_t eventWord = word(151);
  // The limit keeps the event arrays inside the block: 18 times end at byte 376, where the flags
  // start, and 18 labels end at byte 468. The cast makes a negative count fail too.
  if (static_cast<uint16_t>(eventWord) > 18) return Err::BadEventCount();
  numEvents = eventWord;
  events.assign(static_cast<size_t>(numEvents), C3DEvent{});
  for (int i = 0; i < numEvents; ++i) {
    C3DEvent& ev = events[static_cast<size_t>(i)];
    ev.time = real(304 + 4 * static_cast<size_t>(i));
    ev.displayOn = block[376 + i] == 0 ? 1 : 0;
    const char* label = reinterpret_cast<const char*>(block + 396 + 4 * i);
    // A label of four characters has no terminator, so the length is bounded.
    ev.label.assign(label, strnlen(label, 4));
  }
  return {};
}

}  // namespace AMath::DataIO
