#pragma once
// The attributes dialog: read-only, hidden, system and archive of one file.

namespace qv {

// Shows the dialog on an attribute byte (read-only 0x01, hidden 0x02, system 0x04, archive 0x20)
// and returns the byte afterwards: the ticked boxes' bits after "C&hange", the byte unchanged
// after Cancel.
int EditAttributes(int attributes);

} // namespace qv
