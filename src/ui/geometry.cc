// Moving and reflecting forms and controls.
#include "ui/geometry.h"

namespace tarnwick {

// The sides are set one at a time. A move therefore stamps up to four changes, one for each side
// that differs.
void Placed::Move(long left, long top, long width, long height) {
  SetLeft(left);
  SetTop(top);
  SetWidth(width);
  SetHeight(height);
}

void Placed::ReflectGeometry(std::vector<Property>& out) const {
  ReflectFields(geometry_, kSides, out);
}

// An equal value is left alone, so PlacementChanged runs only when the side really changes.
void Placed::Place(const Side& side, long twips) {
  long& value = geometry_.*side.member;
  if (value == twips) return;
  value = twips;
  PlacementChanged(side.name);
}

}  // namespace tarnwick
