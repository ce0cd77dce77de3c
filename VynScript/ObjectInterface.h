#pragma once
/// The wrapper kinds of the object interface beyond the plain IIVynObject
/// (ClassOperationObject.h): folders add member access, values data access,
/// references their target. GetInterface makes the kind that fits the
/// object. An outside edit of a value is bracketed by the application's
/// critical section, which the application installs here.

#include <memory>

#include "VynScript/ClassOperationObject.h"

/// The application's critical section as wrappers ask for it; without an
/// installed one every request is refused.
class ACriticalSectionHost {
 public:
  virtual ~ACriticalSectionHost() = default;
  /// True when the application entered its critical section.
  virtual bool EnterCriticalSection() = 0;
  /// Whether leaving is allowed now.
  virtual bool CanLeaveCriticalSection() = 0;
  virtual bool LeaveCriticalSection() = 0;
};

/// Installs the host (null: none); the caller keeps it alive.
void SetCriticalSectionHost(ACriticalSectionHost* host);

/// Wrapper of a folder.
class IIVynFolder : public IIVynObject {
 public:
  using IIVynObject::IIVynObject;
  int32_t GetMemberCount() const override;
  IOsmira::I2VynObject* GetMember(int32_t index) const override;
  IOsmira::I2VynObject* FindMember(const char* path) const override;
};

/// Wrapper of a value.
class IIVynValue : public IIVynObject {
 public:
  using IIVynObject::IIVynObject;
  int32_t GetData(AData** data) const override;
  int32_t SetData(const AData* data) override;
};

/// Wrapper of a reference.
class IIVynRefObject : public IIVynObject {
 public:
  using IIVynObject::IIVynObject;
  IOsmira::I2VynObject* GetTarget() const override;
};

/// The wrapper kind of the object: folder, value, reference, else plain.
std::unique_ptr<IIVynObject> MakeObjectInterface(VynObject& object);
