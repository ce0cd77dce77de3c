#pragma once
/// The evaluation driver a folder embeds: it steps the values of the folder's
/// tree through a range of evaluation moments when a study asks for it. The
/// object model fixes its range and owner; model loading gives it its lists
/// and its update.

#include <cstdint>

class VynFolder;

class AExpressionHandler {
 public:
  /// The start moment is the previous handler's target, else target - 1.
  AExpressionHandler(int32_t targetMoment, VynFolder* owner, AExpressionHandler* previous)
      : target_(targetMoment),
        start_(previous ? previous->target_ : targetMoment - 1),
        owner_(owner),
        previous_(previous) {}
  AExpressionHandler(const AExpressionHandler&) = delete;
  AExpressionHandler& operator=(const AExpressionHandler&) = delete;

  int32_t GetTargetMoment() const { return target_; }
  /// Moments after the start, up to the target, are stepped.
  int32_t GetStartMoment() const { return start_; }
  void SetStartMoment(int32_t moment) { start_ = moment; }
  VynFolder* GetOwner() const { return owner_; }
  AExpressionHandler* GetPrevious() const { return previous_; }

 private:
  int32_t target_;
  int32_t start_;
  VynFolder* owner_;
  AExpressionHandler* previous_;
};
