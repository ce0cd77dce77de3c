/* A script function in C: the moment of a force about a joint, force times
 * moment arm. Build: cc -shared -fPIC -I../../extensions/include -o libmoment.so moment.c */
#include "osmira/IOsmira.h"

bool Moment(IAData* ret, IAData** args) {
  double force = 0.0;
  double arm = 0.0;
  if (!args[0] || !args[1] || args[2]) return false;
  if (args[0]->vtbl->GetFloat(args[0], &force, 0) != IOsmira_kDataOk) return false;
  if (args[1]->vtbl->GetFloat(args[1], &arm, 0) != IOsmira_kDataOk) return false;
  return ret->vtbl->SetFloat(ret, force * arm, 0) == IOsmira_kDataOk;
}
