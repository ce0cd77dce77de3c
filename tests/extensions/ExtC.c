/* A C extension built against the public header alone: its calls go
 * through the table of operations, so a slot out of order shows. */
#include <string.h>

#include "extensions/include/osmira/IOsmira.h"

static int calls = 0;

/* Return = a * s for a 3-vector a and a scalar s; the list ends after two. */
bool Scale3(IAData* ret, IAData** args) {
  double a = 0.0;
  double s = 0.0;
  if (!args[0] || !args[1] || args[2]) return false;
  if (args[1]->vtbl->GetFloat(args[1], &s, 0) != IOsmira_kDataOk) return false;
  if (ret->vtbl->GetNElements(ret) != 3) return false;
  for (int i = 0; i < 3; ++i) {
    if (args[0]->vtbl->GetFloat(args[0], &a, i) != IOsmira_kDataOk) return false;
    if (ret->vtbl->SetFloat(ret, a * s, i) != IOsmira_kDataOk) return false;
  }
  return true;
}

/* Without arguments the list holds only its end; Return = calls so far. */
bool CountCalls(IAData* ret, IAData** args) {
  if (args[0]) return false;
  return ret->vtbl->SetInt(ret, ++calls, 0) == IOsmira_kDataOk;
}

/* Makes 2 x 2 string data, fills and reads it back, joins the texts into
 * Return and releases the data. */
bool StringTable(IAData* ret, IAData** args) {
  static const char* const texts[] = {"a", "b", "c", "d"};
  const int extents[] = {2, 2};
  IAData* table = NULL;
  char joined[16] = "";
  const char* text = NULL;
  if (args[0]) return false;
  if (IOsmira_CreateEmptyIAData(&table, IOsmira_kIADataString, extents, 2) != IOsmira_kDataOk) return false;
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      table->vtbl->SetString(table, texts[2 * i + j], table->vtbl->GetIndex2(table, i, j));
    }
  }
  for (int k = 0; k < table->vtbl->GetNElements(table); ++k) {
    if (table->vtbl->GetString(table, &text, k) != IOsmira_kDataOk) return false;
    strcat(joined, text);
  }
  IOsmira_ReleaseIAData(table);
  return ret->vtbl->SetString(ret, joined, 0) == IOsmira_kDataOk;
}

/* The data interface's answers, one per entry of the test's table (same
 * order). args: Float 2 x 3, String and Int scalars. */
bool DataCases(IAData* ret, IAData** args) {
  IAData* m = args[0];
  IAData* s = args[1];
  IAData* n = args[2];
  IAData* single = NULL;
  IAData* strings = NULL;
  IAData* untouched = NULL;
  IAData* none = NULL;
  int codes[40];
  int c = 0;
  double x = -1.0;
  int k = -1;
  const char* text = NULL;
  const char* before = NULL;
  const int two[] = {2, 2};
  const int three[] = {1, 1, 1};
  const int open[] = {-1};
  const int end[] = {-2};
  const int huge[] = {65536, 65536};

  codes[c++] = IOsmira_CreateEmptyIAData(&single, IOsmira_kIADataDouble, NULL, 0);
  codes[c++] = single->vtbl->GetNDims(single);
  codes[c++] = single->vtbl->GetNElements(single);
  codes[c++] = single->vtbl->GetFloat(single, &x, 0);
  codes[c++] = (int)x;
  codes[c++] = single->vtbl->GetIndex1(single, 0);
  codes[c++] = single->vtbl->GetInt(single, &k, 0);
  codes[c++] = single->vtbl->GetFloat(single, &x, 1);

  codes[c++] = m->vtbl->GetIndex2(m, 1, 2);
  codes[c++] = m->vtbl->GetIndex2(m, 2, 0);
  codes[c++] = m->vtbl->GetIndex2(m, 0, -1);
  codes[c++] = m->vtbl->GetIndex3(m, 0, 0, 0);
  codes[c++] = m->vtbl->GetDim(m, 1);
  codes[c++] = m->vtbl->GetDim(m, 2);
  codes[c++] = m->vtbl->GetDim(m, -1);
  codes[c++] = m->vtbl->GetFloatElements(m) ? (int)m->vtbl->GetFloatElements(m)[5] : -100;
  codes[c++] = m->vtbl->GetIntElementsConst(m) ? 1 : 0;
  codes[c++] = m->vtbl->GetType(m);
  codes[c++] = s->vtbl->GetType(s);
  codes[c++] = n->vtbl->GetType(n);
  codes[c++] = n->vtbl->GetInt(n, &k, 0);
  codes[c++] = k;

  codes[c++] = IOsmira_CreateEmptyIAData(&none, IOsmira_kIADataDouble, three, 3);
  codes[c++] = IOsmira_CreateEmptyIAData(&none, IOsmira_kIADataDouble, NULL, -1);
  codes[c++] = IOsmira_CreateEmptyIAData(&none, 3, NULL, 0);
  codes[c++] = IOsmira_CreateEmptyIAData(NULL, IOsmira_kIADataDouble, NULL, 0);
  codes[c++] = IOsmira_CreateEmptyIAData(&none, IOsmira_kIADataInt, open, 1);
  codes[c++] = IOsmira_CreateEmptyIAData(&none, IOsmira_kIADataInt, end, 1);
  codes[c++] = IOsmira_CreateEmptyIAData(&none, IOsmira_kIADataInt, huge, 2);
  codes[c++] = none == NULL;
  untouched = single;
  codes[c++] = IOsmira_CreateEmptyIAData(&untouched, IOsmira_kIADataInt, NULL, 0);
  codes[c++] = untouched == single;

  codes[c++] = IOsmira_CreateEmptyIAData(&strings, IOsmira_kIADataString, two, 2);
  codes[c++] = strings->vtbl->GetNElements(strings);
  codes[c++] = strings->vtbl->GetString(strings, &text, 3) == IOsmira_kDataOk && text[0] == '\0';
  strings->vtbl->SetString(strings, "first", 0);
  strings->vtbl->GetString(strings, &before, 0);
  strings->vtbl->SetString(strings, "second", 0);
  strings->vtbl->GetString(strings, &text, 0);
  codes[c++] = strcmp(before, "first") == 0 && strcmp(text, "second") == 0;
  codes[c++] = strings->vtbl->GetFloat(strings, &x, 0);

  /* Not made by the export: refused, and still the program's. */
  IOsmira_ReleaseIAData(m);
  codes[c++] = m->vtbl->GetNElements(m);

  IOsmira_ReleaseIAData(single);
  IOsmira_ReleaseIAData(strings);
  if (ret->vtbl->GetNElements(ret) != c) return false;
  for (int i = 0; i < c; ++i) ret->vtbl->SetInt(ret, codes[i], i);
  return true;
}
