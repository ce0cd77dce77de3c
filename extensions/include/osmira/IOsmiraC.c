/* Compiles the public header as C: the table of operations must have one
 * entry per slot of the C++ interface. */
#include "extensions/include/osmira/IOsmira.h"

_Static_assert(sizeof(IADataVtbl) == 24 * sizeof(void (*)(void)), "one table entry per interface slot");
_Static_assert(sizeof(bool) == 1, "extension functions answer a one-byte boolean");
