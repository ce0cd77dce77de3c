/* Its only function fails, so the library is never kept loaded. */
#include "extensions/include/osmira/IOsmira.h"

bool Fails(IAData* ret, IAData** args) {
  (void)ret;
  (void)args;
  return false;
}
