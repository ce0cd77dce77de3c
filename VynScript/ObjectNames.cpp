/*
 * Builds dotted names by climbing the owner links, and tests names against patterns with a scan
 * that recurses at a star.
 */
#include "VynScript/ObjectNames.h"

#include <vector>

#include "VynScript/VynFolder.h"

std::string& GetCompleteName(const VynObjectTreeElement* object, std::string& out,
                             const VynObjectTreeElement* ancestor) {
  out.clear();
  std::vector<const VynObjectTreeElement*> chain;
  // The climb goes from the object upward, so the chain is written out in reverse. An object that
  // is itself the ancestor leaves the chain empty and gives the empty text.
  for (const VynObjectTreeElement* o = object; o && o != ancestor; o = o->GetOwner()) chain.push_back(o);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (it != chain.rbegin()) out += '.';
    out += (*it)->GetName().Str();
  }
  return out;
}

std::string GetCompleteName(const VynObjectTreeElement* object, const VynObjectTreeElement* ancestor) {
  std::string name;
  GetCompleteName(object, name, ancestor);
  return name;
}

bool MatchWildcard(const char* name, size_t nameLength, const char* pattern, size_t patternLength) {
  size_t n = 0;
  for (size_t p = 0;; ++p, ++n) {
    if (p == patternLength) return n == nameLength;
    if (n == nameLength) return false;
    const char c = pattern[p];
    if (c == '?' || c == name[n]) continue;
    if (c != '*') return false;
    if (p + 1 == patternLength) return true;  // the rest of the name, at least one character
    // For "abbc" and "a*c" the rest "c" is tried on "bbc", "bc" and "c", where it matches. As k
    // starts at n, a star inside a pattern can also stand for nothing: "a*b" matches "ab".
    for (size_t k = n; k < nameLength; ++k)
      if (MatchWildcard(name + k, nameLength - k, pattern + p + 1, patternLength - p - 1)) return true;
    return false;
  }
}
