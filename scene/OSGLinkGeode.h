#pragma once
/// A geode that names the scene object owning it, so that a picked geode
/// leads back to its primitive. Includes OpenSceneGraph: for .cpp files only.

#include <osg/Geode>

namespace asg {

class ASGObject;

class OSGLinkGeode : public osg::Geode {
 public:
  explicit OSGLinkGeode(ASGObject* owner = nullptr) : owner_(owner) {}
  void SetOwner(ASGObject* owner) { owner_ = owner; }
  ASGObject* GetOwner() const { return owner_; }

 protected:
  ~OSGLinkGeode() override = default;

 private:
  ASGObject* owner_;
};

}  // namespace asg
