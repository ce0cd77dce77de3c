/*
 * Binds message classes to their groups and numbers in two stages. CollectRows expands the tables
 * into one flat list, then RegisterScriptMessageClasses goes through that list once for each
 * listed group and once more for the rows of other groups. RegisterRow hands a row's factory to
 * the callback and then binds the class that the factory returns.
 */
#include "VynScript/ScriptMessages.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "VynScript/ExpressionMessages.h"
#include "VynScript/FileMessages.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/ScannerMessages.h"
#include "VynScript/ParserMessages.h"
#include "VynScript/SystemMessages.h"
#include "base/MessageClass.h"

namespace {

struct Row {
  MessageClass* (*callback)();
  // Compared by address when the runs are formed, so it must point into the same groups object
  // that the runs array is built from.
  MessageGroup* group;
  int32_t number;
};

// Every row of the script core's message tables, in table order.
std::vector<Row> CollectRows(ScriptCoreMessageGroups& groups) {
  std::vector<Row> rows;
#define X(Class, number) rows.push_back({&MessageClassCallback<ASystemMessages::Class>, &groups.Sys, number});
#include "VynScript/SystemMessages.def"
#undef X
#define X(Class, Group, number) rows.push_back({&MessageClassCallback<Class>, &groups.Group, number});
#include "VynScript/Parser/FrontEndMessages.def"
#undef X
#define MSG_ROW(Class, Group, number) rows.push_back({&MessageClassCallback<Class>, &groups.Group, number});
// The repeated definitions of MSG_CLASS and MSG_TOKEN are alike token for token, which keeps them
// valid whether or not a table undefines them. Change all copies together.
#define MSG_CLASS(Class, Group, number) MSG_ROW(Class, Group, number)
#include "VynScript/FileMessages.def"
#define MSG_OWNER(Class, Group, number, ...) MSG_ROW(Class, Group, number)
#define MSG_CLASS(Class, Group, number) MSG_ROW(Class, Group, number)
#include "VynScript/ObjectMessages.def"
#define MSG_TOKEN(Class, Group, number, ...) MSG_ROW(Class, Group, number)
#define MSG_MEMBER_TOKEN(Class, Group, number, ...) MSG_ROW(Class, Group, number)
#define MSG_CLASS(Class, Group, number) MSG_ROW(Class, Group, number)
#include "VynScript/ParserMessages.def"
#define MSG_TOKEN(Class, Group, number, ...) MSG_ROW(Class, Group, number)
#define MSG_CLASS(Class, Group, number) MSG_ROW(Class, Group, number)
#include "VynScript/ExpressionMessages.def"
#undef MSG_ROW
  return rows;
}

void RegisterRow(const Row& row, const MessageCallbackSink& addCallback) {
  addCallback(row.callback);
  RegisterMessageClass(*row.callback(), *row.group, row.number);
}

}  // namespace

void RegisterScriptMessageClasses(const MessageCallbackSink& addCallback) {
  ScriptCoreMessageGroups& groups = GetScriptCoreMessageGroups();
  const std::vector<Row> rows = CollectRows(groups);
  // The order of this array is the order of the runs, and so of the factories the callback
  // receives.
  const MessageGroup* const runs[] = {&groups.Sys, &groups.File, &groups.Fun,  &groups.Obj,
                                      &groups.Prs, &groups.Exp,  &groups.Mprs, &groups.Scn};
  for (const MessageGroup* group : runs) {
    std::vector<const Row*> run;
    for (const Row& row : rows)
      if (row.group == group) run.push_back(&row);
    // The sort must be stable: rows numbered 7, 3, 7 come out as 3, 7, 7 with the two sevens still
    // in table order.
    if (group == &groups.Prs)
      std::stable_sort(run.begin(), run.end(), [](const Row* a, const Row* b) { return a->number < b->number; });
    for (const Row* row : run) RegisterRow(*row, addCallback);
  }
  // Testing against the same array keeps a row from being registered in both passes.
  for (const Row& row : rows)
    if (std::find(std::begin(runs), std::end(runs), row.group) == std::end(runs)) RegisterRow(row, addCallback);
}
