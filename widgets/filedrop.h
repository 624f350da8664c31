#pragma once
// Dropping files from other programs: onto any file list (the list moves to the files' directory
// and highlights them, its owner handling the change as for a click), and a batch file onto the
// Command tab's history (it runs).
#include <functional>
#include <string>

class QPlainTextEdit;

namespace qv {

class FileList;

// Makes the list take dropped files. Called once by every file list.
void AcceptFileDrops(FileList* list);

// Makes the history box run a dropped ".qbt" (its program path) through `run`.
void AcceptBatchDrops(QPlainTextEdit* history, std::function<void(const std::string&)> run);

} // namespace qv
