/*
 * Compiles a table of token patterns into one transition table. Each pattern is parsed into a flat
 * list of atoms, which is turned into rows with one entry per character column. Build appends the
 * rows of all patterns to a shared TableBuilder and joins the start states two at a time until one
 * is left. It then copies the states reachable from that start, renumbered, into the lexer.
 * Throughout, an accepting entry belongs to the character after the token, not to its last
 * character.
 */
#include "VynScript/Parser/PatternLexer.h"

#include <array>
#include <bitset>
#include <deque>
#include <map>
#include <stdexcept>
#include <utility>

#include "base/Check.h"

namespace {

// While building, column 128 stands for every byte of 128 to 255 (the bytes
// of UTF-8 characters): only negated classes take it.
constexpr int kHighColumn = APatternLexer::kColumns;
constexpr int kBuildColumns = APatternLexer::kColumns + 1;
using Row = std::array<uint16_t, kBuildColumns>;
using CharSet = std::bitset<kBuildColumns>;
constexpr uint16_t kNone = APatternLexer::kNoTransition;
constexpr uint16_t kAccept = APatternLexer::kAccept;

enum AtomKind { kCharSet = 0, kGroupStart = 1, kGroupEnd = 2 };
enum Quantifier { kOnce = 0, kOptional = 1, kRepeated = 2 };

struct Atom {
  CharSet set;
  AtomKind kind = kCharSet;
  Quantifier quantifier = kOnce;
};

// An entry is a state number below kNone, the dead end kNone itself, or kAccept plus a token code,
// so these two tests and a comparison with kNone tell all cases apart.
bool IsState(uint16_t e) { return e < kNone; }
bool IsAccept(uint16_t e) { return e >= kAccept; }

Row FilledRow(uint16_t value) {
  Row row;
  row.fill(value);
  return row;
}

// Bytes from 128 up are dropped, so neither a literal nor a listed class can match them.
void AddChar(CharSet& set, unsigned char c) {
  if (c < 128) set.set(c);
}

// Reads a class after its "[" up to "]" or the end of the pattern.
const char* ParseClass(const char* p, Atom& atom) {
  CharSet listed;
  bool negate = false;
  if (*p == '^') {
    negate = true;
    ++p;
  }
  if (*p == '-') {
    listed.set('-');
    ++p;
  }
  while (*p && *p != ']') {
    // Quoting is tested first, so a quoted "]" does not end the class. A quoted character cannot
    // begin a range: "\a-z" lists a, - and z.
    if (*p == '\\' && p[1]) {
      AddChar(listed, static_cast<unsigned char>(p[1]));
      p += 2;
    } else if (*p == '^') {
      // A caret after the negation mark is skipped; to list one, the pattern must quote it.
      ++p;
    } else if (p[1] == '-' && p[2] && p[2] != ']') {
      const auto from = static_cast<unsigned char>(p[0]);
      const char* toAt = p[2] == '\\' && p[3] ? p + 3 : p + 2;
      const auto to = static_cast<unsigned char>(*toAt);
      // The counter is wider than a byte, so a range ending at 255 still terminates. A reversed
      // range adds nothing.
      for (unsigned c = from; c <= to; ++c) AddChar(listed, static_cast<unsigned char>(c));
      p = toAt + 1;
    } else {
      AddChar(listed, static_cast<unsigned char>(*p));
      ++p;
    }
  }
  if (negate) {
    CharSet base;
    // The zero byte is left out, so a negated class cannot run past the end of the text.
    base.set('\n').set('\r').set('\t').set(kHighColumn);
    for (int c = 32; c <= 126; ++c) base.set(c);
    atom.set = base & ~listed;
  } else {
    atom.set = listed;
  }
  return *p == ']' ? p + 1 : p;
}

std::vector<Atom> ParsePattern(const char* p) {
  std::vector<Atom> atoms;
  std::vector<size_t> open;
  size_t latestGroup = 0;
  while (*p) {
    const char c = *p++;
    if (c == '(') {
      open.push_back(atoms.size());
      atoms.push_back({{}, kGroupStart, kOnce});
    } else if (c == ')') {
      OSMIRA_DEMAND(!open.empty(), "pattern closes a group it never opened");
      atoms.push_back({{}, kGroupEnd, kOnce});
      latestGroup = open.back();
      open.pop_back();
    } else if ((c == '*' || c == '?' || c == '+') && !atoms.empty()) {
      // With no atom before them these signs are literals: the pattern "+" matches a plus sign.
      if (c == '*') {
        atoms.back().quantifier = kRepeated;
      } else if (c == '?') {
        atoms.back().quantifier = kOptional;
      } else if (atoms.back().kind == kGroupEnd) {
        // (X)+ becomes (X)(X)*: copy the group with its start, then a
        // repeated end.
        const size_t end = atoms.size() - 1;
        // For "(ab)+" the list ( a b ) grows by ( a b and a repeated end. latestGroup is the right
        // start because the sign directly follows the group's closing mark.
        for (size_t i = latestGroup; i < end; ++i) atoms.push_back(atoms[i]);
        Atom closing = atoms[end];
        closing.quantifier = kRepeated;
        atoms.push_back(closing);
      } else {
        Atom copy = atoms.back();
        copy.quantifier = kRepeated;
        atoms.push_back(copy);
      }
    } else if (c == '[') {
      Atom atom;
      p = ParseClass(p, atom);
      atoms.push_back(atom);
    } else {
      Atom atom;
      const char literal = (c == '\\' && *p) ? *p++ : c;
      AddChar(atom.set, static_cast<unsigned char>(literal));
      atoms.push_back(atom);
    }
  }
  OSMIRA_DEMAND(open.empty(), "pattern leaves a group open");
  return atoms;
}

// Groups without a quantifier only bracket their contents: drop their marks.
std::vector<Atom> DropPlainGroups(const std::vector<Atom>& atoms) {
  // The quantifier sits on the closing mark, so the pair is judged there. ParsePattern has already
  // demanded balanced groups, so open is never empty at an end.
  std::vector<bool> drop(atoms.size(), false);
  std::vector<size_t> open;
  for (size_t i = 0; i < atoms.size(); ++i) {
    if (atoms[i].kind == kGroupStart) open.push_back(i);
    if (atoms[i].kind == kGroupEnd) {
      if (atoms[i].quantifier == kOnce) drop[open.back()] = drop[i] = true;
      open.pop_back();
    }
  }
  std::vector<Atom> kept;
  for (size_t i = 0; i < atoms.size(); ++i)
    if (!drop[i]) kept.push_back(atoms[i]);
  return kept;
}

// Entries of into that lead nowhere or accept take the entry of from.
void MergeRow(Row& into, const Row& from) {
  // Transitions that into already has to a state stay, so for a character both rows can take, only
  // into's path is followed.
  for (int c = 0; c < kBuildColumns; ++c)
    if (into[c] == kNone || IsAccept(into[c])) into[c] = from[c];
}

// The rows of one pattern, row 0 its start, states numbered from base,
// accepting with the given code.
std::vector<Row> PatternRows(const char* pattern, int code, size_t base) {
  const std::vector<Atom> atoms = DropPlainGroups(ParsePattern(pattern));
  size_t sets = 0;
  for (const Atom& a : atoms) sets += a.kind == kCharSet;
  std::vector<Row> rows(sets + 1, FilledRow(kNone));
  // The extra last row accepts on whatever character comes next, including the zero that ends the
  // text.
  rows[sets] = FilledRow(kAccept);
  size_t current = sets;
  size_t next = sets;
  std::vector<std::pair<size_t, Quantifier>> groupEnds;
  // Going backwards means the row for what follows, current, already exists when an atom has to
  // point to it or copy it.
  for (auto a = atoms.rbegin(); a != atoms.rend(); ++a) {
    if (a->kind == kGroupEnd) {
      groupEnds.emplace_back(current, a->quantifier);
    } else if (a->kind == kGroupStart) {
      // after is the row that follows the group. In "(ab)?c", row 0 leads from a to row 1 and
      // takes over row 2's step from c to row 3.
      const auto [after, quantifier] = groupEnds.back();
      groupEnds.pop_back();
      // The group may be skipped; a repeated one may start again from the row
      // of its last atom.
      MergeRow(rows[current], rows[after]);
      if (quantifier == kRepeated && after > 0) MergeRow(rows[after - 1], rows[current]);
    } else {
      const size_t row = --next;
      // An atom that may be absent starts as a copy of what follows, and its own characters then
      // override. For "ab*", row 1 copies the accepting row but sends b back to 1, so b is
      // consumed as long as it comes.
      if (a->quantifier != kOnce) rows[row] = rows[current];
      const auto target = static_cast<uint16_t>(a->quantifier == kRepeated ? row : current);
      for (int c = 0; c < kBuildColumns; ++c)
        if (a->set.test(static_cast<size_t>(c))) rows[row][c] = target;
      current = row;
    }
  }
  // Row numbers are local up to here. Adding base is right only if the caller appends these rows
  // in order, starting at index base.
  for (Row& row : rows)
    for (uint16_t& e : row) {
      if (IsAccept(e))
        e = static_cast<uint16_t>(kAccept + code);
      else if (IsState(e))
        e = static_cast<uint16_t>(e + base);
    }
  return rows;
}

class TableBuilder {
 public:
  size_t AddRow(const Row& row) {
    // The highest index handed out is kNone - 1, so a state number can never be mistaken for the
    // dead end or an accept.
    if (rows_.size() >= kNone) throw std::overflow_error("pattern-table lexer: too many states");
    rows_.push_back(row);
    return rows_.size() - 1;
  }
  std::vector<Row>& Rows() { return rows_; }

  // The product automaton of the automata starting at a and b; A wins ties.
  uint16_t Product(uint16_t a, uint16_t b) {
    std::map<std::pair<uint16_t, uint16_t>, uint16_t> made;
    std::deque<std::pair<uint16_t, uint16_t>> pending;
    auto rowOf = [&](uint16_t f, uint16_t g) {
      auto [it, fresh] = made.try_emplace({f, g}, 0);
      if (fresh) {
        // The row is reserved empty and filled later, so its number is known at once and
        // transitions may lead back to pairs still pending.
        it->second = static_cast<uint16_t>(AddRow(FilledRow(kNone)));
        pending.emplace_back(f, g);
      }
      return it->second;
    };
    const uint16_t start = rowOf(a, b);
    while (!pending.empty()) {
      const auto [fa, gb] = pending.front();
      pending.pop_front();
      // These are copies because rowOf may append to rows_ and invalidate references into it.
      const Row rowA = rows_[fa];
      const Row rowB = rows_[gb];
      Row product;
      for (int c = 0; c < kBuildColumns; ++c) {
        // If one side is dead, the other goes on alone. If one accepts while the other can
        // continue, continuing wins: with "a" and "abc", the text "abd" passes the accept of "a"
        // at b and then fails at d.
        const uint16_t f = rowA[c], g = rowB[c];
        if (f == kNone)
          product[c] = g;
        else if (g == kNone)
          product[c] = f;
        else if (IsAccept(f))
          product[c] = IsState(g) ? g : f;
        else if (IsAccept(g))
          product[c] = f;
        else if (f == g)
          product[c] = f;
        else
          product[c] = rowOf(f, g);
      }
      rows_[made.at({fa, gb})] = product;
    }
    return start;
  }

 private:
  std::vector<Row> rows_;
};

}  // namespace

std::unique_ptr<APatternLexer> APatternLexer::Build(const APatternTableEntry* table) {
  TableBuilder builder;
  std::deque<uint16_t> starts;
  for (const APatternTableEntry* e = table; e->pattern; ++e) {
    // kAccept plus the code has to fit a 16-bit entry.
    OSMIRA_DEMAND(e->code >= 0 && e->code < 0x8000, "token code needs more than 15 bits");
    const size_t base = builder.Rows().size();
    const std::vector<Row> rows = PatternRows(e->pattern, e->code, base);
    for (const Row& row : rows) builder.AddRow(row);
    starts.push_back(static_cast<uint16_t>(base));
  }
  OSMIRA_DEMAND(!starts.empty(), "empty pattern table");
  // Joining in a queue affects ties. With three patterns 0, 1 and 2, the first round joins 0 and
  // 1, then 2 is taken as A against that result and wins ties. Adding a row can therefore change
  // which code a tie gives.
  while (starts.size() >= 2) {
    const uint16_t a = starts.front();
    starts.pop_front();
    const uint16_t b = starts.front();
    starts.pop_front();
    starts.push_back(builder.Product(a, b));
  }

  // Keep the states the start reaches, numbered in the order they are met.
  const std::vector<Row>& rows = builder.Rows();
  std::vector<int> number(rows.size(), -1);
  std::vector<uint16_t> order{starts.front()};
  number[starts.front()] = 0;
  // order serves as work queue and result at once and grows while it is read, hence the index
  // loop. The scan covers the high column too, so states reached only through bytes of 128 and up
  // are kept.
  for (size_t i = 0; i < order.size(); ++i)
    for (uint16_t e : rows[order[i]])
      if (IsState(e) && number[e] < 0) {
        number[e] = static_cast<int>(order.size());
        order.push_back(e);
      }
  // The constructor is private, so std::make_unique cannot be used here.
  auto lexer = std::unique_ptr<APatternLexer>(new APatternLexer);
  lexer->start_ = 0;
  lexer->table_.reserve(order.size() * kColumns);
  lexer->high_.reserve(order.size());
  // Dead ends and accepts are not state numbers and pass through unchanged.
  auto renumbered = [&](uint16_t e) { return IsState(e) ? static_cast<uint16_t>(number[e]) : e; };
  for (uint16_t old : order) {
    for (int c = 0; c < kColumns; ++c) lexer->table_.push_back(renumbered(rows[old][c]));
    lexer->high_.push_back(renumbered(rows[old][kHighColumn]));
  }
  return lexer;
}
