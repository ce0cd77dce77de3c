/*
 * Builds a C3D file in memory from a header, queued parameter records and raw data bytes. The Add
 * methods append records in call order, and Build then lays them out, links them by offset words,
 * pads to 512-byte blocks and fills in the block numbers that depend on the final size. Lengths
 * and dimensions are stored in single bytes, and contents are not checked, so malformed files can
 * be made as well.
 */
#include "tests/math/dataio/C3DFileBuilder.h"

namespace osmira::test {

// Copies the host's byte order, so the output is little-endian on a little-endian host.
std::string Int16s(const std::vector<int16_t>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * 2);
}

std::string Reals(const std::vector<float>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * 4);
}

void C3DFileBuilder::AddGroup(const std::string& name, int8_t id, const std::string& description) {
  Record r;
  r.name = name, r.nameLength = int8_t(name.size()), r.id = id;
  r.bytes.push_back(char(description.size()));
  r.bytes += description;
  records_.push_back(r);
}

void C3DFileBuilder::AddRaw(int8_t group, const std::string& name, int8_t type, const std::vector<uint8_t>& dims,
                            const std::string& data) {
  Record r;
  r.name = name, r.nameLength = int8_t(name.size()), r.id = group;
  r.bytes.push_back(char(type));
  r.bytes.push_back(char(dims.size()));
  for (uint8_t d : dims) r.bytes.push_back(char(d));
  r.bytes += data;
  r.bytes.push_back('\0');  // no description
  records_.push_back(r);
}

void C3DFileBuilder::AddStrings(int8_t group, const std::string& name, const std::vector<std::string>& strings,
                                uint8_t width) {
  std::string data;
  // Pads, then cuts: with width 4, "P1" becomes "P1  " and a longer string loses its tail.
  for (const std::string& s : strings) data += (s + std::string(width, ' ')).substr(0, width);
  AddRaw(group, name, -1, {width, uint8_t(strings.size())}, data);
}

void C3DFileBuilder::AddIntegers(int8_t group, const std::string& name, const std::vector<int16_t>& values) {
  AddRaw(group, name, 2, {uint8_t(values.size())}, Int16s(values));
}

void C3DFileBuilder::AddReals(int8_t group, const std::string& name, const std::vector<float>& values) {
  AddRaw(group, name, 4, {uint8_t(values.size())}, Reals(values));
}

std::string C3DFileBuilder::Build() {
  // Byte 2 is the block count, filled in once the size is known.
  std::string section = {0, 0, 0, char(processor_)};
  for (size_t i = 0; i < records_.size(); ++i) {
    const Record& r = records_[i];
    section.push_back(char(r.nameLength));
    section.push_back(char(r.id));
    section += r.name;
    // The offset counts from the offset word to the next record.
    int16_t offset = i + 1 == records_.size() ? 0 : int16_t(2 + r.bytes.size() + r.gap);
    // Replaces the computed distance, or the 0 that marks the last record.
    if (r.forceOffset) offset = r.forcedOffset;
    section += Int16s({offset});
    section += r.bytes;
    section += std::string(r.gap, '\x7f');
  }
  section += std::string(2, '\0');
  // Rounds up: 513 bytes take 2 blocks.
  const size_t blocks = (section.size() + 511) / 512;
  section.resize(blocks * 512, '\0');
  section[2] = char(blocks);
  const size_t dataBlock = parameterBlock_ + blocks;
  header_[0] = char(parameterBlock_);
  header_[1] = 0x50;
  std::string file = header_;
  // Zero-fills up to the parameter section: block 2 starts at byte 512.
  file.resize(size_t(parameterBlock_ - 1) * 512, '\0');
  // The data start word is set last, unless the test set its own.
  if (header_[16] == 0 && header_[17] == 0) {
    const uint16_t start = uint16_t(dataBlock);
    // Written to the copy, not to header_, so a later Build computes it again.
    std::memcpy(&file[16], &start, 2);
  }
  return file + section + data_;
}

}  // namespace osmira::test
