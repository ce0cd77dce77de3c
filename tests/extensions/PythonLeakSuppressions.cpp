// LeakSanitizer asks for these at start: the list in python.supp.
extern "C" const char* __lsan_default_suppressions() {
  return
#include "tests/extensions/PythonLeakSuppressions.inc"
      ;
}
