/* Needs a function that nothing defines: loading it must fail. */
#include "extensions/include/osmira/IOsmira.h"

extern int osmira_test_undefined_function(void);

bool Unresolved(IAData* ret, IAData** args) {
  (void)args;
  return ret->vtbl->SetInt(ret, osmira_test_undefined_function(), 0) == IOsmira_kDataOk;
}
