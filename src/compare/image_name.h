#pragma once
#include <QString>

namespace tavrin {

// The name of the photograph a cell was cut from: a cell name containing ".RW",
// ".RL", ".LW" or ".LL" (exact case) loses its last 7 characters, any other its last
// 3. A name too short for its rule has no image name: the result is empty.
QString image_name_of_cell(const QString& cell);

}  // namespace tavrin
