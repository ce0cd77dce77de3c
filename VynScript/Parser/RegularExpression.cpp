/*
 * Compiles an expression into a tree of descriptors and runs it greedily over a text, forwards or
 * backwards. The parsing methods build the tree, and the root, itself a sequence, owns every node
 * through one chain. Matching keeps its running counts in the descriptors, so two matches on one
 * compiled expression must not overlap.
 */
#include "VynScript/Parser/RegularExpression.h"

#include <cctype>
#include <climits>
#include <cstring>

namespace {

// Reads the character at the cursor without running off either end.
int CharAt(const ARegCursor& cursor) {
  // A backward match steps to -1 after taking the first character; that reads as 0, the same end
  // mark as the terminator.
  if (cursor.position < 0) return 0;
  return static_cast<unsigned char>(cursor.text[cursor.position]);
}

}  // namespace

bool ARegDes::Accepts(unsigned char) const { return false; }

// Stops as soon as the maximum is reached: on "aab", "a?" takes one character and "a*" takes two,
// ending at the "b".
bool ARegDes::Match(ARegCursor& cursor) {
  count = 0;
  for (;;) {
    const int c = CharAt(cursor);
    if (c == 0 || !Accepts(static_cast<unsigned char>(c))) break;
    ++count;
    cursor.position += cursor.forward ? 1 : -1;
    if (count >= maxCount) return true;
  }
  return minCount <= count && count <= maxCount;
}

bool ARegDes_SpaceSet::Accepts(unsigned char c) const {
  // The "C" locale's isspace, fixed so a process locale cannot change it.
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// A failing child undoes only its own pass. "(ab)*" on "ababa" completes two passes, takes the
// last "a", fails, and returns to position 4 with count 2, a success. Children run in listed order
// in both directions, so backwards "ab" matches the text "ba".
bool ARegDes_Seq::Match(ARegCursor& cursor) {
  count = 0;
  for (;;) {
    const int passStart = cursor.position;
    for (ARegDes* child : children) {
      if (!child->Match(cursor)) {
        cursor.position = passStart;
        return minCount <= count && count <= maxCount;
      }
    }
    // An empty pass still counts, so "(a*)+" succeeds on "b" without taking anything.
    ++count;
    // A pass that took nothing would repeat for ever.
    if (cursor.position == passStart) return minCount <= count && count <= maxCount;
    if (count >= minCount && count >= maxCount) return true;
  }
}

// The children lists hold plain pointers and delete nothing; this chain frees each descriptor
// once. The root is not in it.
ARegularExpression_Impl::~ARegularExpression_Impl() {
  while (created_) {
    ARegDes* next = created_->nextCreated;
    delete created_;
    created_ = next;
  }
}

template <typename T, typename... Args>
T* ARegularExpression_Impl::Make(Args... args) {
  T* d = new T(args...);
  d->nextCreated = created_;
  created_ = d;
  return d;
}

ARegularExpression_Impl* ARegularExpression_Impl::Compile(const char* expression) {
  auto* impl = new ARegularExpression_Impl;
  impl->ParseSequence(expression ? expression : "", impl);
  return impl;
}

// Reads elements up to the ")" that closes this level (or the end); answers
// the position after it.
const char* ARegularExpression_Impl::ParseSequence(const char* p, ARegDes_Seq* seq) {
  while (*p) {
    const char c = *p;
    ARegDes* last = seq->children.empty() ? nullptr : seq->children.back();
    if (c == '(') {
      auto* group = Make<ARegDes_Seq>();
      p = ParseSequence(p + 1, group);
      seq->children.push_back(group);
    } else if (c == ')') {
      // At the top level this ends the whole expression, because Compile ignores the returned
      // position.
      return p + 1;
    } else if (c == '*' || c == '+' || c == '?') {
      // A quantifier with no element before it is skipped. A second one replaces the first: "a+?"
      // ends up as zero or one.
      if (last) {
        last->minCount = c == '+' ? 1 : 0;
        last->maxCount = c == '?' ? 1 : INT_MAX;
      }
      ++p;
    } else if (c == '.') {
      auto* set = Make<ARegDes_Set>();
      for (int b = 0; b < 256; ++b) set->members[b] = b != '\n';
      seq->children.push_back(set);
      ++p;
    } else if (c == '[' && p[1] == ':' && std::strncmp(p + 2, "blank:]", 7) == 0) {
      seq->children.push_back(Make<ARegDes_BlankSet>());
      p += 9;
    } else if (c == '[' && p[1] == ':' && std::strncmp(p + 2, "space:]", 7) == 0) {
      seq->children.push_back(Make<ARegDes_SpaceSet>());
      p += 9;
    } else if (c == '[') {
      p = ParseSet(p + 1, seq);
    } else if (c == '\\' && p[1]) {
      seq->children.push_back(Make<ARegDes_Char>(p[1]));
      p += 2;
    } else {
      // A backslash at the very end of the expression also lands here and stands for itself.
      seq->children.push_back(Make<ARegDes_Char>(c));
      ++p;
    }
  }
  return p;
}

// Reads a set after its "[" up to "]" (or the end); answers the position after it.
const char* ARegularExpression_Impl::ParseSet(const char* p, ARegDes_Seq* seq) {
  auto* set = Make<ARegDes_Set>();
  seq->children.push_back(set);
  bool negate = false;
  if (*p == '^') {
    negate = true;
    ++p;
  }
  bool listed[256] = {};
  if (*p == '-') {
    listed['-'] = true;
    ++p;
  }
  while (*p && *p != ']') {
    const auto from = static_cast<unsigned char>(*p);
    // A "-" right before the "]" is no range, so "[a-]" lists "a" and "-". A reversed range such
    // as "z-a" lists nothing.
    if (p[1] == '-' && p[2] && p[2] != ']') {
      const auto to = static_cast<unsigned char>(p[2]);
      // The int counter can pass 255, so a range ending at the highest byte still terminates.
      for (int b = from; b <= to; ++b) listed[b] = true;
      p += 3;
    } else {
      listed[from] = true;
      ++p;
    }
  }
  if (*p == ']') ++p;
  // A negated set accepts "\n" unless it is listed, unlike ".".
  for (int b = 0; b < 256; ++b) set->members[b] = negate ? !listed[b] : listed[b];
  return p;
}

bool ARegularExpression_Impl::MatchAt(const char* text, int& position, bool forward, std::string* matched) {
  ARegCursor cursor{text, position, forward};
  // The qualified name is needed because the two-argument Match of this class hides the inherited
  // one.
  if (!ARegDes_Seq::Match(cursor)) return false;
  if (matched) {
    const int from = forward ? position : cursor.position;
    const int to = forward ? cursor.position : position;
    matched->assign(text + from, static_cast<size_t>(to - from));
  }
  position = cursor.position;
  return true;
}
