#pragma once
/// Plain setting folders of solvers: the tolerances of the older recruitment
/// solvers (simplex and QP), and the description of an ordinary differential
/// equation solver with its Runge-Kutta options.

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/OperationSettings.h"
#include "VynStd/StdPlaceholders.h"

class VynEnumSolverODE;
class VynSwitchVar;
class VynVar;

/// An optional, constant setting member of a solver settings folder with its
/// default, as the setting folders of the studies declare them.
VynVar* NewSettingVar(VynFolder* owner, const char* name, double value);
/// The same for an On/Off setting.
VynSwitchVar* NewSettingSwitch(VynFolder* owner, const char* name, bool on);

class VynOprSetOptim : public VynOprSetSolver {
  VYN_RUNTIME_CLASS(VynOprSetOptim)

  using VynOprSetSolver::VynOprSetSolver;
  ~VynOprSetOptim() override;
};

class VynOprSetNRSimplex : public VynOprSetOptim {
  VYN_RUNTIME_CLASS(VynOprSetNRSimplex)

  VynOprSetNRSimplex(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynOprSetNRSimplex() override;

  VynVar* GetZero() const { return zero_; }
  VynVar* GetCoefZeroRel() const { return coefZeroRel_; }

 private:
  VynVar* zero_;
  VynVar* coefZeroRel_;
};

class VynOprSetOOSolQP : public VynOprSetOptim {
  VYN_RUNTIME_CLASS(VynOprSetOOSolQP)

  VynOprSetOOSolQP(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynOprSetOOSolQP() override;

  VynVar* GetZero() const { return zero_; }
  VynVar* GetPert() const { return pert_; }

 private:
  VynVar* zero_;
  VynVar* pert_;
};

class VynOprSetOOSolSimplex : public VynOprSetOptim {
  VYN_RUNTIME_CLASS(VynOprSetOOSolSimplex)

  VynOprSetOOSolSimplex(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynOprSetOOSolSimplex() override;

  VynVar* GetZero() const { return zero_; }

 private:
  VynVar* zero_;
};

class VynOprSetODEBase : public VynOprSetSolver {
  VYN_RUNTIME_CLASS(VynOprSetODEBase)

  using VynOprSetSolver::VynOprSetSolver;
  ~VynOprSetODEBase() override;
};

class VynOprSetRungeKutta : public VynOprSetODEBase {
  VYN_RUNTIME_CLASS(VynOprSetRungeKutta)

  VynOprSetRungeKutta(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynOprSetRungeKutta() override;

  VynSwitchVar* GetEmbeddedOnOff() const { return embeddedOnOff_; }
  VynSwitchVar* GetAdaptStepsizeOnOff() const { return adaptStepsizeOnOff_; }

 private:
  VynSwitchVar* embeddedOnOff_;
  VynSwitchVar* adaptStepsizeOnOff_;
};

class VynOprSetODE : public VynOprSetODEBase {
  VYN_RUNTIME_CLASS(VynOprSetODE)

  VynOprSetODE(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynOprSetODE() override;

  VynEnumSolverODE* GetType() const { return type_; }
  VynVar* GetDt0() const { return dt0_; }
  VynVar* GetAbsTol() const { return absTol_; }
  VynVar* GetRelTol() const { return relTol_; }
  VynOprSetRungeKutta* GetRK() const { return rk_; }

 private:
  VynEnumSolverODE* type_;
  VynVar* dt0_;
  VynVar* absTol_;
  VynVar* relTol_;
  VynOprSetRungeKutta* rk_;
};
