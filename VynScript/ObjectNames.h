#pragma once
/// Dotted object names and the wildcard test of member searches.

#include <cstddef>
#include <string>

class VynObjectTreeElement;

/// The names of the object and of its owners up to, but not including, the
/// ancestor (up to and including the tree root when the ancestor is null or
/// is not met), from the top down, joined with "."; replaces out and returns
/// it. A null object gives the empty text.
std::string& GetCompleteName(const VynObjectTreeElement* object, std::string& out,
                             const VynObjectTreeElement* ancestor = nullptr);
/// The same as a new string.
std::string GetCompleteName(const VynObjectTreeElement* object, const VynObjectTreeElement* ancestor = nullptr);

/// Case-sensitive wildcard test of a whole name: "?" matches one character,
/// "*" a run of characters tried shortest first; a pattern character equal
/// to the name character matches it, "*" and "?" included. A "*" reached when
/// the name is used up does not match, so "xy*" does not match "xy".
bool MatchWildcard(const char* name, size_t nameLength, const char* pattern, size_t patternLength);
