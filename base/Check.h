#pragma once
/// Always-on checks of internal invariants: a broken invariant stops the
/// program with file and line. Never use these on user input.

#include <cstdio>
#include <cstdlib>

#define OSMIRA_DEMAND(condition, message)                                                                \
  do {                                                                                                   \
    if (!(condition)) {                                                                                  \
      std::fprintf(stderr, "%s:%d: internal error: %s (%s)\n", __FILE__, __LINE__, message, #condition); \
      std::abort();                                                                                      \
    }                                                                                                    \
  } while (false)
