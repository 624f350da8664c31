#pragma once
// Lowered panels that show all four edges.
class QFrame;

namespace qv {

// Makes a frame a lowered panel whose right and bottom edges show as well: a plain lowered panel
// draws them in the light colour, which vanishes on a light window and leaves the panel looking
// cut off there. They are drawn in the mid colour instead.
void MakeLoweredPanel(QFrame* frame);

} // namespace qv
