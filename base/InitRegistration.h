#pragma once
/// Start-up registrations: a static object pairs a function with a priority
/// and enters itself into one process-wide list, which the application runs
/// once, in ascending priority, when its worker is created.

#include <cstdint>
#include <vector>

class AInitRegistration {
 public:
  using Function = void (*)();
  AInitRegistration(Function function, int32_t priority);
  AInitRegistration(const AInitRegistration&) = delete;
  AInitRegistration& operator=(const AInitRegistration&) = delete;

  Function GetFunction() const { return function_; }
  int32_t GetPriority() const { return priority_; }

 private:
  Function function_;
  int32_t priority_;
};

using AInitRegistrationList = std::vector<AInitRegistration*>;

/// The process-wide list, sorted by priority, stable among equal priorities.
AInitRegistrationList& InitRegistrationList();
/// Calls every registration in list order; entries added during the run
/// behind the current position run in the same pass.
void CallInitRegistrations(AInitRegistrationList& list);
