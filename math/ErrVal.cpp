#include "math/ErrVal.h"

#include <utility>

t_ErrVal::t_ErrVal(const char* text) {
  if (text) message_ = std::make_shared<const std::string>(text);
}

t_ErrVal::t_ErrVal(t_ErrVal&& other) noexcept : std::exception(other), message_(std::move(other.message_)) {}

t_ErrVal& t_ErrVal::operator=(const t_ErrVal& other) noexcept {
  if (this != &other) std::exception::operator=(other);
  // shared_ptr takes its reference before it drops the old one, so
  // self-assignment keeps the message.
  message_ = other.message_;
  return *this;
}

t_ErrVal& t_ErrVal::operator=(t_ErrVal&& other) noexcept {
  if (this != &other) {
    std::exception::operator=(other);
    message_ = std::move(other.message_);
  }
  return *this;
}

const char* t_ErrVal::what() const noexcept { return message_ ? message_->c_str() : "unintialized t_ErrVal"; }

namespace AMath::Err {
// Function-local statics: made on first use, so start-up code of any
// library may use them, and destroyed at exit in reverse order.
#define X(id, text)                    \
  const t_ErrVal& id() {               \
    static const t_ErrVal value(text); \
    return value;                      \
  }
#include "math/ErrValues.def"
#undef X
}  // namespace AMath::Err
