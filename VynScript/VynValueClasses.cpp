/*
 * Gives the value classes of ValueClasses.def their registration, constructors and destructors, by
 * expanding the list with macros that match the class declarations in the header. A constructor
 * passes its arguments on to the base and adds nothing but a starting shape.
 */
#include "VynScript/VynValueClasses.h"

#include "VynScript/ClassRecordImpl.h"

#define VALUE_CLASS(Name, Base, ...)                                             \
  namespace {                                                                    \
  constexpr int32_t k##Name##Extents[] = {__VA_ARGS__};                          \
  }                                                                              \
  VYN_IMPLEMENT_CLASS(Name)                                                      \
  Name::Name(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) \
      : Base(owner, name, std::move(attributes), k##Name##Extents) {}            \
  Name::~Name() = default;
// Passes no extents, so the shape is whatever Base's own constructor chooses.
#define VALUE_SUBCLASS(Name, Base)                                               \
  VYN_IMPLEMENT_CLASS(Name)                                                      \
  Name::Name(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) \
      : Base(owner, name, std::move(attributes)) {}                              \
  Name::~Name() = default;
#include "VynScript/ValueClasses.def"
#undef VALUE_CLASS
#undef VALUE_SUBCLASS
