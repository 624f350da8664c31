#pragma once
// The output file name dialog: the user types or picks the name a file is to be written under.
#include <QString>

class QWidget;

namespace qv {

struct OutputFileRequest {
    QString caption;             // window caption
    QString groupCaption;        // caption of the group around the picker
    QString okCaption;           // caption of the OK button ("&Save", "C&opy", ...)
    QString filterList;          // "name|mask|name|mask"
    int filterIndex = 0;         // the filter entry selected at first
    QString mask;                // the file list's mask; empty: the selected filter entry's mask
    bool acceptExisting = false; // an existing target is accepted without the overwrite question
    int helpTopic = 0;           // HelpTopic while the dialog is open
    QString suggestion;          // the suggested full name
    QWidget* owner = nullptr;    // the form that asks (placement); null: the main window
};

// Shows the dialog modally; the chosen full name, or empty when it was cancelled.
QString ChooseOutputFile(const OutputFileRequest& request);

} // namespace qv
