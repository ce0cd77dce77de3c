// Declares every class of the placeholder list VYN_PLACEHOLDER_FILE as an
// empty class deriving from its table parent. Included once per list (no
// include guard) by the header of the library that owns the list, after its
// class rows:
//
//   #define VYN_PLACEHOLDER_FILE "VynScript/PlaceholderClasses.def"
//   #include "VynScript/PlaceholderDeclare.h"
//
// VYN_PLACEHOLDER_FILE is undefined again at the end, and so are the row
// macros, which the library's source file defines again to implement them.

#define VYN_PLACEHOLDER_BODY(Name, Form)              \
  class Name : public VynClassRow<Name>::ParentType { \
   public:                                            \
    using VynParent = VynClassRow<Name>::ParentType;  \
    using VynParent::VynParent;                       \
    Form(Name)                                        \
  };

#define VYN_PLACEHOLDER(Name) VYN_PLACEHOLDER_BODY(Name, VYN_RUNTIME_CLASS)
#define VYN_PLACEHOLDER_NO_FACTORY(Name) VYN_PLACEHOLDER_BODY(Name, VYN_RUNTIME_CLASS_NO_FACTORY)
#include VYN_PLACEHOLDER_FILE
#undef VYN_PLACEHOLDER
#undef VYN_PLACEHOLDER_NO_FACTORY
#undef VYN_PLACEHOLDER_BODY
#undef VYN_PLACEHOLDER_FILE
