#pragma once
/// Interned names. Every distinct text lives once in a process-wide pool; a
/// handle refers to the pooled text, so names compare by one address compare
/// and copies never copy characters. Pooled texts are never freed.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class ACollectedStr {
 public:
  /// The master handle of the text (null stands for the empty text).
  static ACollectedStr& Get(const char* text);
  static ACollectedStr& Get(std::string_view text);
  /// The process-wide handle of the empty text.
  static const ACollectedStr& GetEmpty();
  /// The handle of first followed by second.
  static ACollectedStr Concat(ACollectedStr first, ACollectedStr second);

  ACollectedStr() : ACollectedStr(GetEmpty()) {}
  explicit ACollectedStr(const char* text) : ACollectedStr(Get(text)) {}
  ACollectedStr(const ACollectedStr&) = default;
  ACollectedStr& operator=(const ACollectedStr&) = default;
  virtual ~ACollectedStr() = default;

  /// Pooled zero-terminated text; valid until the process ends.
  const char* CStr() const { return text_; }
  std::string_view Str() const { return {text_, Length()}; }
  /// The pool keeps each text's length just in front of its characters.
  size_t Length() const {
    uint32_t n;
    __builtin_memcpy(&n, text_ - sizeof n, sizeof n);
    return n;
  }
  bool IsEmpty() const { return text_[0] == '\0' && Length() == 0; }

  /// The one handle inside the pool entry; lookup tables cache their tag and
  /// position in it.
  ACollectedStr& Master() const { return *master_; }
  int32_t Tag() const { return tag_; }
  int32_t Index() const { return index_; }
  void SetTagIndex(int32_t tag, int32_t index) {
    tag_ = tag;
    index_ = index;
  }

  friend bool operator==(const ACollectedStr& a, const ACollectedStr& b) { return a.text_ == b.text_; }
  /// Orders by text, for sorted listings; equality never compares characters.
  friend bool operator<(const ACollectedStr& a, const ACollectedStr& b) {
    return a.text_ != b.text_ && a.Str() < b.Str();
  }

 private:
  struct PoolTag {};
  ACollectedStr(PoolTag, const char* text) : master_(this), text_(text) {}
  friend struct CollectedStrPool;

  ACollectedStr* master_;
  const char* text_;
  int32_t tag_ = 0;
  int32_t index_ = 0;
};

/// Tags that lookup tables write into a name's master handle.
enum : int32_t {
  kCollectedStrTagGlobalRootMember = 4,
  kCollectedStrTagIncludeFile = 5,
};

template <>
struct std::hash<ACollectedStr> {
  size_t operator()(const ACollectedStr& s) const noexcept { return std::hash<const void*>()(s.CStr()); }
};
