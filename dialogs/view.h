#pragma once
// The graphics viewer.
#include <QString>

namespace qv {

// Shows a picture in a viewer window of its own; false when no reader of the viewer can read it.
bool ShowGraphicsFile(const QString& fileName);

} // namespace qv
