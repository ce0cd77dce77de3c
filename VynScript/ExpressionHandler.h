#pragma once
/// The evaluation driver a folder embeds: it brings the values of one band
/// of evaluation moments in a folder tree up to date. Attaching collects the
/// tree's values of the band and registers the folders holding them as
/// hooks; Update steps the moments of the band, calling each hook folder
/// before and after the values of a moment are evaluated.

#include <cstdint>
#include <vector>

#include "VynScript/Parser/EvalMomentCodes.h"

class VynFolder;
class VynValue;

class AExpressionHandler {
 public:
  /// The start moment is the previous handler's target, else target - 1;
  /// the handler steps the moments start + 1 .. target. Lists start empty.
  AExpressionHandler(TEvaluationMoment targetMoment, VynFolder* owner, AExpressionHandler* previous)
      : owner_(owner), target_(targetMoment), start_(previous ? previous->target_ : PreviousMoment(targetMoment)) {}
  AExpressionHandler(const AExpressionHandler&) = delete;
  AExpressionHandler& operator=(const AExpressionHandler&) = delete;
  virtual ~AExpressionHandler() = default;

  TEvaluationMoment GetTargetMoment() const { return target_; }
  TEvaluationMoment GetStartMoment() const { return start_; }
  void SetStartMoment(TEvaluationMoment moment) { start_ = moment; }
  VynFolder* GetOwner() const { return owner_; }

  /// Registers the owner's tree (AttachExpressionHandler of this and owner).
  void AttachToOwner();
  /// Empties the value lists, the hook lists and their counters, and unmarks
  /// the folders of the owner's tree whose current handler is this one, so
  /// that the next attach registers them again.
  void Clear();
  /// Steps the moments of the band: pre-hooks, the evaluated values (at the
  /// target moment, once each), post-hooks. Hooks that never answered true
  /// are dropped when an update reaches the target moment.
  void Update();

  /// Values with an expression or update function, valid from ConfigVar on;
  /// the ones Update evaluates.
  const std::vector<VynValue*>& GetEvaluatedValues() const { return evaluated_; }
  /// Values with an expression or update function valid at Const or earlier.
  const std::vector<VynValue*>& GetEarlyValues() const { return early_; }
  /// Values with neither.
  const std::vector<VynValue*>& GetPlainValues() const { return plain_; }
  const std::vector<VynFolder*>& GetPreHooks() const { return preHooks_; }
  const std::vector<VynFolder*>& GetPostHooks() const { return postHooks_; }

 private:
  friend void AttachExpressionHandler(AExpressionHandler* handler, VynFolder* folder);
  using HookCall = bool (*)(VynFolder* folder, TEvaluationMoment moment);
  static void CallHooks(std::vector<VynFolder*>& folders, std::vector<int32_t>& counters, TEvaluationMoment moment,
                        bool atTarget, HookCall call);

  VynFolder* owner_;
  TEvaluationMoment target_;
  TEvaluationMoment start_;
  std::vector<VynValue*> evaluated_;
  std::vector<VynValue*> early_;
  std::vector<VynValue*> plain_;
  std::vector<VynFolder*> preHooks_;
  std::vector<int32_t> preCounters_;
  std::vector<VynFolder*> postHooks_;
  std::vector<int32_t> postCounters_;
};

/// Registers a folder tree with a handler: nothing when the folder's current
/// handler already is this one; else the handler becomes current, the
/// folder's values of the band are listed, member folders (and folders
/// reached through linked references) are attached recursively, and a folder
/// that listed a value of its own becomes a pre- and post-hook.
void AttachExpressionHandler(AExpressionHandler* handler, VynFolder* folder);
