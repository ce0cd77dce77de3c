/*
 * Walks an object tree with an explicit stack instead of recursion; between calls the top is a
 * value, or the stack is empty.
 */
#include "VynScript/ValueIterator.h"

#include "VynScript/VynFolder.h"
#include "VynScript/VynValue.h"
#include "base/Check.h"

ValueIterator ValueIterator::Begin(VynObject* start) {
  ValueIterator it;
  it.stack_.push_back(start);
  if (!start->IsValue()) it.Next();
  return it;
}

VynValue* ValueIterator::Current() const {
  OSMIRA_DEMAND(!stack_.empty(), "a value iterator at its end has no current value");
  return static_cast<VynValue*>(stack_.back());
}

void ValueIterator::Next() {
  OSMIRA_DEMAND(!stack_.empty(), "a value iterator moved past its end");
  do {
    VynObject* top = stack_.back();
    stack_.pop_back();
    if (top->IsFolder()) {
      const std::vector<VynObject*>& members = static_cast<VynFolder*>(top)->GetMembers();
      // Pushed in declaration order, so the last member is popped first: a folder of values a, b
      // yields b, then a.
      stack_.insert(stack_.end(), members.begin(), members.end());
    }
  } while (!stack_.empty() && !stack_.back()->IsValue());
}
