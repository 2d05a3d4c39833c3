// Position and size in twips, the one geometry of forms and controls: Left, Top, Width and
// Height, their setters and their reflection, shared by Form and Control.
#pragma once

#include <string_view>
#include <tuple>
#include <vector>

#include "ui/property.h"

namespace tarnwick {

struct Geometry {
  long left = 0;
  long top = 0;
  long width = 0;
  long height = 0;
  bool operator==(const Geometry&) const = default;
};

class Placed {
 public:
  virtual ~Placed() = default;

  // Relative to the container (a control) or to the screen (a form).
  long Left() const { return geometry_.left; }
  long Top() const { return geometry_.top; }
  long Width() const { return geometry_.width; }
  long Height() const { return geometry_.height; }
  const Geometry& Placement() const { return geometry_; }
  void SetLeft(long twips) { Place(kLeft, twips); }
  void SetTop(long twips) { Place(kTop, twips); }
  void SetWidth(long twips) { Place(kWidth, twips); }
  void SetHeight(long twips) { Place(kHeight, twips); }
  void Move(long left, long top, long width, long height);

 protected:
  explicit Placed(Geometry geometry) : geometry_(geometry) {}
  // Appends Left, Top, Width and Height.
  void ReflectGeometry(std::vector<Property>& out) const;
  // Stamps the change of one side (the property's name).
  virtual void PlacementChanged(std::string_view property) = 0;

 private:
  using Side = Field<Geometry, long>;
  static constexpr Side kLeft{"Left", &Geometry::left};
  static constexpr Side kTop{"Top", &Geometry::top};
  static constexpr Side kWidth{"Width", &Geometry::width};
  static constexpr Side kHeight{"Height", &Geometry::height};
  static constexpr std::tuple kSides{kLeft, kTop, kWidth, kHeight};

  void Place(const Side& side, long twips);

  Geometry geometry_;
};

}  // namespace tarnwick
