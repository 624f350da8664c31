#pragma once
// The list file editor.
#include <QString>
#include <QStringList>

namespace qv {

// Edits an existing list file (modal).
void EditListFile(const QString& fileName);
// A new "untitled.lst" in `directory` holding the bare names; the full name it was saved under,
// or empty when it was not saved.
QString NewListFile(const QString& directory, const QStringList& names);

} // namespace qv
