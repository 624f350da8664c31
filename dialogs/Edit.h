#pragma once
// The text editor.
#include <QString>

namespace qv {

// The "edit" command: opens a file (a new one when the name is empty).
void EditFile(const QString& fileName);
// A new, modified, untitled text whose save dialog starts in `directory`; the full name it was
// saved under, or empty.
QString EditText(const QString& text, const QString& directory);

} // namespace qv
