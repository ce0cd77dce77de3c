#pragma once
/// The error value of all numerical and analysis code: thrown for hard
/// failures and returned by value as a status, where a value without message
/// means success.

#include <exception>
#include <memory>
#include <string>

/// An exception whose message is one shared, immutable text; copies share it
/// (the count is atomic, so copies may travel between threads).
class t_ErrVal : public std::exception {
 public:
  /// The empty value (success).
  t_ErrVal() noexcept = default;
  /// A failure with a copy of the text; a null text gives the empty value.
  explicit t_ErrVal(const char* text);
  t_ErrVal(const t_ErrVal& other) noexcept = default;
  t_ErrVal(t_ErrVal&& other) noexcept;
  t_ErrVal& operator=(const t_ErrVal& other) noexcept;
  t_ErrVal& operator=(t_ErrVal&& other) noexcept;
  ~t_ErrVal() override = default;

  /// The message; "unintialized t_ErrVal" for the empty value.
  const char* what() const noexcept override;
  /// True for the success status (no message held).
  bool IsEmpty() const noexcept { return !message_; }
  /// How many error values share this message (0 when empty).
  long GetShareCount() const noexcept { return message_.use_count(); }
  /// True when both share one message object (or both are empty): the
  /// identity test by which callers recognise a process-wide error constant.
  bool IsSameAs(const t_ErrVal& other) const noexcept { return message_ == other.message_; }

 private:
  std::shared_ptr<const std::string> message_;
};

namespace AMath::Err {
/// The process-wide error values of the numerical core, one per text.
#define X(id, text) const t_ErrVal& id();
#include "math/ErrValues.def"
#undef X
}  // namespace AMath::Err
