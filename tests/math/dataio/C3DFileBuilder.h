#pragma once
/// Small C3D files made in the test: a PC (or other processor type) header,
/// a parameter section of the records added, and data bytes as given.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace osmira::test {

class C3DFileBuilder {
 public:
  /// Header words by number (1-based), as stored (little-endian).
  void SetWord(int number, uint16_t value) { std::memcpy(&header_[size_t(2 * (number - 1))], &value, 2); }
  void SetReal(size_t offset, float value) { std::memcpy(&header_[offset], &value, 4); }
  void SetByte(size_t offset, uint8_t value) { header_[offset] = value; }
  /// Points, analog values and samples per frame, frames, scale, rate.
  void SetLayout(int points, int analogValues, int analogSamples, int first, int last, float scale, float rate) {
    SetWord(2, uint16_t(points)), SetWord(3, uint16_t(analogValues)), SetWord(10, uint16_t(analogSamples));
    SetWord(4, uint16_t(first)), SetWord(5, uint16_t(last)), SetReal(12, scale), SetReal(20, rate);
  }
  void SetProcessor(uint8_t type) { processor_ = type; }
  /// Block where the parameter section starts (header byte 0).
  void SetParameterBlock(uint8_t block) { parameterBlock_ = block; }

  void AddGroup(const std::string& name, int8_t id, const std::string& description = "");
  /// A character parameter of the given strings, each padded to width.
  void AddStrings(int8_t group, const std::string& name, const std::vector<std::string>& strings, uint8_t width);
  void AddIntegers(int8_t group, const std::string& name, const std::vector<int16_t>& values);
  void AddReals(int8_t group, const std::string& name, const std::vector<float>& values);
  /// A record exactly as given: type, dimensions and raw data bytes.
  void AddRaw(int8_t group, const std::string& name, int8_t type, const std::vector<uint8_t>& dims,
              const std::string& data);
  /// Bytes placed after the last record added, before the next one: the
  /// offset word of that record skips them.
  void AddGap(size_t bytes) { records_.back().gap = bytes; }
  /// Makes the offset word of the last record added hold this value.
  void SetLastOffset(int16_t value) { records_.back().forcedOffset = value, records_.back().forceOffset = true; }

  /// The data section.
  void SetData(std::string data) { data_ = std::move(data); }
  std::string Build();

 private:
  struct Record {
    std::string bytes;  // everything after the offset word
    std::string name;
    int8_t nameLength = 0;
    int8_t id = 0;
    size_t gap = 0;
    bool forceOffset = false;
    int16_t forcedOffset = 0;
  };
  std::string header_ = std::string(512, '\0');
  std::vector<Record> records_;
  std::string data_;
  uint8_t processor_ = 84;
  uint8_t parameterBlock_ = 2;
};

/// Little-endian bytes of 16-bit integers and 32-bit reals.
std::string Int16s(const std::vector<int16_t>& values);
std::string Reals(const std::vector<float>& values);

}  // namespace osmira::test
