#pragma once
/// Blocks of one power-of-two size, each aligned to its size so that an
/// object inside finds its block's header from its own address. The blocks
/// are cut from regions that double up to a bound: one aligned allocation
/// per block would leave a touched gap before every block.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

namespace VynParse {

/// Appends a new block of blockBytes to blocks, cut from the last region or
/// from a new one of at most maxRegionBlocks blocks; the room for every
/// pointer is made first, so that a region made is never lost.
inline std::byte* AddAlignedBlock(std::vector<std::byte*>& blocks, std::vector<std::byte*>& regions,
                                  size_t& regionBytes, size_t& regionUsed, size_t blockBytes, size_t maxRegionBlocks) {
  if (blocks.size() == blocks.capacity()) blocks.reserve(2 * blocks.size() + 8);
  if (regionUsed == regionBytes) {
    if (regions.size() == regions.capacity()) regions.reserve(2 * regions.size() + 8);
    const size_t size = regions.empty() ? blockBytes : std::min(2 * regionBytes, maxRegionBlocks * blockBytes);
    auto* region = static_cast<std::byte*>(std::aligned_alloc(blockBytes, size));
    if (!region) throw std::bad_alloc();
    regions.push_back(region);
    regionBytes = size;
    regionUsed = 0;
  }
  std::byte* block = regions.back() + regionUsed;
  regionUsed += blockBytes;
  blocks.push_back(block);
  return block;
}

}  // namespace VynParse
