// How a primitive's shown view reaches OpenSceneGraph: material, opacity and
// render bins, wireframe, shared material, faces and emphasis; and the
// global reference frame.
#include <osg/CopyOp>
#include <osg/CullFace>
#include <osg/Geometry>
#include <osg/LightModel>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <osg/PolygonMode>

#include "scene/ASGContainer.h"
#include "scene/ASGPrimitive.h"
#include "scene/OSGLinkGeode.h"

namespace asg {

namespace {

osg::Vec4 Colour(const double* rgb, double alpha) {
  return osg::Vec4(static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]),
                   static_cast<float>(alpha));
}

// The second call replaces the first, so the face named last is culled.
void Cull(osg::StateSet* state, osg::CullFace::Mode shown, osg::CullFace::Mode culled) {
  state->setAttributeAndModes(new osg::CullFace(shown), osg::StateAttribute::OFF);
  state->setAttributeAndModes(new osg::CullFace(culled), osg::StateAttribute::ON);
}

// The light model goes on the drawable's own state set, so when the front and back geodes share
// one drawable, both are lit by the same setting.
void SetTwoSided(osg::Drawable* drawable, bool on, osg::StateAttribute::Values value) {
  auto* model = new osg::LightModel;
  model->setTwoSided(on);
  drawable->getOrCreateStateSet()->setAttributeAndModes(model, value);
}

}  // namespace

// A material made here still has OpenSceneGraph's default colours, so a caller that needs this
// primitive's colours must write them itself.
osg::Material* ASGPrimitive::EnsureMaterial() {
  if (!material_) SetMaterialAttribute(new osg::Material);
  return material_;
}

// Without a drawable the material is just recorded. materialOn_ names the drawable that carries
// this primitive's own material; when it differs from drawable_, ApplyMaterial and ApplyOpacity
// know the material must be attached again, even if no value changed.
void ASGPrimitive::ApplyMaterialAttribute(osg::Material* material) {
  SetMaterialAttribute(material);
  if (!drawable_) return;
  // Over the shared material of a selection, which the next re-apply puts
  // back.
  if (applied_.sharedMaterial) CountMaterialChange();
  drawable_->getOrCreateStateSet()->setAttribute(material, osg::StateAttribute::ON);
  materialOn_ = material ? drawable_ : nullptr;
}

void ASGPrimitive::ApplyMaterial(const MaterialState& state) {
  // Drawing nodes set their colour and re-apply their material at every
  // step; the same values again change nothing that OpenSceneGraph holds.
  if (materialPushed_ && state == applied_.material) {
    // The values stand, but the drawable may be new or may carry the shared material, so the
    // attachment alone is renewed.
    if (drawable_ && materialOn_ != drawable_) ApplyMaterialAttribute(material_);
    return;
  }
  // Stored before ApplyTransparencyBin runs, because that method takes the opacity from the
  // applied state and not from the argument.
  Shown().material = state;
  MaterialState m = state;
  const double opacity = m.GetOpacity();
  osg::Material* material = EnsureMaterial();
  const auto faces = osg::Material::FRONT_AND_BACK;
  // With colour tracking off, vertex colours do not replace the ambient and diffuse values written
  // below. This also undoes the tracking mode that SetEmphasized turns on.
  material->setColorMode(osg::Material::OFF);
  material->setDiffuse(faces, Colour(m.Diffuse(), opacity));
  material->setAmbient(faces, Colour(m.Ambient(), opacity));
  material->setSpecular(faces, Colour(m.Specular(), opacity));
  // Shininess is held as a fraction and scaled to OpenGL's exponent range of 0 to 128: 0.25
  // becomes 32.
  material->setShininess(faces, static_cast<float>(128.0 * m.Shininess()));
  material->setTransparency(faces, static_cast<float>(1.0 - opacity));
  material->setEmission(faces, Colour(m.Emission(), opacity));
  if (drawable_) ApplyTransparencyBin();
  ApplyMaterialAttribute(material);
  materialPushed_ = true;
}

void ASGPrimitive::ApplyOpacity(double opacity) {
  // The shortcut needs a complete earlier push. After a change of opacity alone materialPushed_ is
  // false, so even the same opacity is written again until ApplyMaterial has run.
  if (materialPushed_ && opacity == applied_.material.GetOpacity()) {
    if (drawable_ && materialOn_ != drawable_) ApplyMaterialAttribute(material_);
    return;
  }
  Shown().material.Opacity() = opacity;
  // A material made here for the opacity alone would show OpenSceneGraph's
  // own colours instead of the ones this primitive holds.
  if (!material_) {
    const MaterialState shown = applied_.material;
    ApplyMaterial(shown);
    return;
  }
  osg::Material* material = material_;
  material->setTransparency(osg::Material::FRONT_AND_BACK, static_cast<float>(1.0 - opacity));
  if (drawable_) ApplyTransparencyBin();
  ApplyMaterialAttribute(material);
  // The colours' alphas still hold the old opacity: the next apply of the
  // material writes them all.
  materialPushed_ = false;
  CountMaterialChange();
}

void ASGPrimitive::ApplyVisible(bool on) {
  // A zero mask makes visitors pass over the transform and what hangs below it, the back geode
  // included, without taking anything out of the graph.
  transform_->setNodeMask(on ? 0xFFFFFFFFu : 0u);
  Shown().visible = on;
}

void ASGPrimitive::ApplyWireframe(bool on) {
  // An equal flag is not enough to return: polygonOn_ must also name the current drawable, or a
  // replaced drawable would miss the mode. With no drawable the flag is stored and a later call
  // sends it.
  if (drawable_ && polygonOn_ == drawable_ && applied_.wireframe == on) return;
  Shown().wireframe = on;
  if (!drawable_) return;
  auto mode = on ? osg::PolygonMode::LINE : osg::PolygonMode::FILL;
  drawable_->getOrCreateStateSet()->setAttribute(new osg::PolygonMode(osg::PolygonMode::FRONT_AND_BACK, mode));
  polygonOn_ = drawable_;
}

// Switching on covers the own material on the drawable but leaves its values in the applied state;
// switching off pushes those values back through ApplyMaterial. The flag is kept even when there
// is no drawable or container yet, so that ReapplyMaterial can attach the shared material later.
void ASGPrimitive::SetUseSharedMaterial(bool on) {
  const bool was = applied_.sharedMaterial;
  if (on && !was && drawable_) {
    osg::Material* shared = GetContainer() ? GetContainer()->GetSharedMaterial() : nullptr;
    if (shared) {
      drawable_->getOrCreateStateSet()->setAttribute(shared, osg::StateAttribute::ON);
      // Null marks the own material as displaced. Without it, ApplyMaterial would find equal
      // values on the same drawable and leave the shared material there.
      materialOn_ = nullptr;
    }
  } else if (!on && was) {
    const MaterialState own = applied_.material;
    ApplyMaterial(own);
  }
  if (was != on) {
    Shown().sharedMaterial = on;
    CountMaterialChange();
  }
}

// Puts back whichever material the sharedMaterial flag calls for, so a selected primitive keeps
// the shared one.
void ASGPrimitive::ReapplyMaterial() {
  if (!applied_.sharedMaterial) {
    const MaterialState own = applied_.material;
    ApplyMaterial(own);
    return;
  }
  osg::Material* shared = GetContainer() ? GetContainer()->GetSharedMaterial() : nullptr;
  if (drawable_ && shared) {
    drawable_->getOrCreateStateSet()->setAttribute(shared, osg::StateAttribute::ON);
    materialOn_ = nullptr;
  }
}

// Depends on the applied opacity, appliedFaceMode_ and lineFlag_, so callers must update these
// first.
void ASGPrimitive::ApplyTransparencyBin() {
  osg::StateSet* back = backGeode_ ? backGeode_->getOrCreateStateSet() : nullptr;
  // Overlays put their back geode in bin 101 themselves; that stays.
  if (back && back->getBinNumber() == 101) return;
  osg::StateSet* front = geode_->getOrCreateStateSet();
  if (applied_.material.GetOpacity() < kOpaqueFrom) {
    if (back) {
      back->setMode(GL_BLEND, osg::StateAttribute::ON);
      // Lower bins are drawn first. TRANSPARENT_BIN stands for bin 10, so with both faces shown
      // the back faces in bin 9 are blended before the front faces that lie over them.
      if (appliedFaceMode_ == kFaceFrontAndBack)
        back->setRenderBinDetails(9, "DepthSortedBin", osg::StateSet::USE_RENDERBIN_DETAILS);
      else
        back->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    }
    front->setMode(GL_BLEND, osg::StateAttribute::ON);
    front->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    return;
  }
  for (osg::StateSet* state : {back, front}) {
    if (!state) continue;
    state->setMode(GL_BLEND, osg::StateAttribute::OFF);
    // Opaque lines go to bin 2, after the surfaces of bin 0; other opaque geometry drops its own
    // bin and inherits one from above.
    if (lineFlag_)
      state->setRenderBinDetails(2, "LineBin", osg::StateSet::USE_RENDERBIN_DETAILS);
    else
      state->setRenderingHint(osg::StateSet::DEFAULT_BIN);
  }
}

// ---- Faces ----

void ASGPrimitive::EnsureBackGeode() {
  if (backGeode_) return;
  backGeode_ = new OSGLinkGeode(this);
  // This reference belongs to the raw member pointer, apart from the one the transform holds on
  // its child.
  backGeode_->ref();
  transform_->addChild(backGeode_);
  // The two geodes need separate state sets because they cull opposite faces and may use different
  // bins. The copy is taken once, so later changes to the front state do not reach the back.
  auto* copy =
      static_cast<osg::StateSet*>(geode_->getOrCreateStateSet()->clone(osg::CopyOp(osg::CopyOp::DEEP_COPY_ALL)));
  backGeode_->setStateSet(copy);
}

// The back geode culls front faces and the front geode culls back faces, so each face is drawn
// once. With both set, the back geode must already exist.
void ASGPrimitive::SetCulling(bool both, uint32_t shown) {
  if (both) {
    Cull(backGeode_->getOrCreateStateSet(), osg::CullFace::BACK, osg::CullFace::FRONT);
    Cull(geode_->getOrCreateStateSet(), osg::CullFace::FRONT, osg::CullFace::BACK);
  } else if (shown == kFaceFront) {
    Cull(geode_->getOrCreateStateSet(), osg::CullFace::FRONT, osg::CullFace::BACK);
  } else {
    Cull(geode_->getOrCreateStateSet(), osg::CullFace::BACK, osg::CullFace::FRONT);
  }
}

void ASGPrimitive::AddDrawable(osg::Drawable* drawable) {
  if (!drawable) return;
  if (faceMode_ == kFaceFrontAndBack) {
    EnsureBackGeode();
    SetTwoSided(drawable, true, osg::StateAttribute::ON);
    backGeode_->addDrawable(drawable);
    geode_->addDrawable(drawable);
    SetCulling(true, faceMode_);
  } else {
    geode_->addDrawable(drawable);
    if (faceMode_ == kFaceFront) SetTwoSided(drawable, true, osg::StateAttribute::ON);
    if (faceMode_ == kFaceFront || faceMode_ == kFaceBack) SetCulling(false, faceMode_);
  }
  // Set before the bin is chosen, since ApplyTransparencyBin picks bin 9 for the back geode by
  // this value.
  appliedFaceMode_ = faceMode_;
  ApplyTransparencyBin();
}

void ASGPrimitive::RemoveDrawable(osg::Drawable* drawable) {
  if (!drawable) return;
  geode_->removeDrawable(drawable);
  if (backGeode_) backGeode_->removeDrawable(drawable);
  drawable->releaseGLObjects(nullptr);
}

// The back geode stays in the graph without the drawable, ready for ApplyBothFaces. If there is no
// drawable, appliedFaceMode_ is left alone and a later call tries again.
void ASGPrimitive::ApplySingleFace(osg::Drawable* drawable, uint32_t mode) {
  if (!drawable || (mode != kFaceFront && mode != kFaceBack)) return;
  if (backGeode_) backGeode_->removeDrawable(drawable);
  SetCulling(false, mode);
  appliedFaceMode_ = mode;
}

void ASGPrimitive::ApplyBothFaces(osg::Drawable* drawable) {
  if (!drawable) return;
  EnsureBackGeode();
  // Adding the drawable a second time would draw it twice.
  if (!backGeode_->containsDrawable(drawable)) backGeode_->addDrawable(drawable);
  SetCulling(true, kFaceFrontAndBack);
  appliedFaceMode_ = kFaceFrontAndBack;
}

// faceMode_ is the mode asked for and appliedFaceMode_ the one the geodes show; the geodes are
// rearranged only when the two differ.
void ASGPrimitive::ApplyFaceMode(uint32_t mode) {
  if (mode != appliedFaceMode_) {
    if (mode == kFaceFront || mode == kFaceBack)
      ApplySingleFace(drawable_, mode);
    else if (mode == kFaceFrontAndBack)
      ApplyBothFaces(drawable_);
  }
  ApplyTransparencyBin();
}

void ASGPrimitive::SetFaceMode(uint32_t mode) {
  faceMode_ = mode;
  ApplyFaceMode(mode);
}

void ASGPrimitive::SetFaceSide(int32_t side) {
  // Side 0 shows the back, 1 the front, and any other value both. Two-sided lighting follows its
  // own range: -1 and 2 light both sides, while 5 shows both faces with it off.
  faceMode_ = side == 0 ? kFaceBack : side == 1 ? kFaceFront : kFaceFrontAndBack;
  if (drawable_) {
    const bool twoSided = side >= -1 && side <= 2;
    SetTwoSided(drawable_, twoSided, twoSided ? osg::StateAttribute::ON : osg::StateAttribute::OFF);
  }
  ApplyFaceMode(faceMode_);
}

void ASGPrimitive::SetLighting(bool on) {
  if (drawable_)
    drawable_->getOrCreateStateSet()->setMode(GL_LIGHTING, on ? osg::StateAttribute::ON : osg::StateAttribute::OFF);
}

// ---- Emphasis ----

void ASGPrimitive::SetEmphasized(bool on) {
  if (on == emphasized_) return;
  osg::Material* material = EnsureMaterial();
  const auto faces = osg::Material::FRONT_AND_BACK;
  const double opacity = applied_.material.GetOpacity();
  // Three values starting at index 3 serve as the base colour of the emphasis.
  const double* d = applied_.material.values.data() + 3;
  const double f = GetEmphasisSpecularFactor();
  material->setColorMode(on ? osg::Material::AMBIENT_AND_DIFFUSE : osg::Material::OFF);
  const double none[3] = {0, 0, 0};
  material->setEmission(faces, Colour(on ? d : none, opacity));
  if (GetLineFlag()) {
    double base[3], specular[3];
    for (int i = 0; i < 3; ++i) {
      // Lines are lit half-way to white: emission alone hardly shows on them.
      base[i] = on ? d[i] + 0.5 * (1.0 - d[i]) : d[i];
      // The specular colour moves from the base towards white by the factor f. With d = 0.2 and f
      // = 0.5, an emphasized line gets base 0.2 + 0.5 * 0.8 = 0.6 and specular 0.6 + 0.5 * 0.4 =
      // 0.8.
      specular[i] = base[i] + f * (1.0 - base[i]);
    }
    material->setDiffuse(faces, Colour(base, opacity));
    material->setAmbient(faces, Colour(base, opacity));
    material->setSpecular(faces, Colour(specular, opacity));
  }
  ApplyMaterialAttribute(material);
  // The material now differs from the applied values, so the next ApplyMaterial must write them
  // all, even if they compare equal.
  materialPushed_ = false;
  CountMaterialChange();
  emphasized_ = on;
}

// ---- Global reference frame ----

ASGGlobalRef::ASGGlobalRef(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag)
    : ASGPrimitive(container, parent, groupFlag) {
  for (osg::Geode* geode : {static_cast<osg::Geode*>(GetGeode()), static_cast<osg::Geode*>(GetBackGeode())}) {
    if (!geode) continue;
    osg::StateSet* state = geode->getOrCreateStateSet();
    state->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    state->setMode(GL_LINE_SMOOTH, osg::StateAttribute::ON);
    state->setMode(GL_BLEND, osg::StateAttribute::ON);
  }
  // Must come before AddDrawable, whose bin choice reads the line flag.
  SetLineFlag(true);
  auto* geometry = new osg::Geometry;
  geometry->setDataVariance(osg::Object::STATIC);
  auto* vertices = new osg::Vec3Array;
  for (int axis = 0; axis < 3; ++axis) {
    osg::Vec3 tip;
    // Each axis adds the origin and a unit tip, such as (0, 1, 0) for axis 1, so indices 0-1, 2-3
    // and 4-5 form the three lines.
    tip[axis] = 1.0f;
    vertices->push_back(osg::Vec3());
    vertices->push_back(tip);
  }
  geometry->setVertexArray(vertices);
  auto* lines = new osg::DrawElementsUInt(GL_LINES);
  for (unsigned i = 0; i < 6; ++i) lines->push_back(i);
  geometry->addPrimitiveSet(lines);
  SetDrawable(geometry);
  SetPosition(0, 0, 0);
  AddDrawable(geometry);
  const double grey[3] = {0.5, 0.5, 0.5};
  SetColor(grey, 1.0, 1);
}

osg::Node* ASGGlobalRef::BuildNode() {
  ASGContainer* container = GetContainer();
  // Runs on every call, so the transform is brought up to date with the container's flags before
  // it is returned; without a container it is returned as it stands.
  if (container) Update(container->IsFullUpdate(), container->GetUpdateMode2(), container->GetUpdateMode3());
  return GetTransform();
}

}  // namespace asg
