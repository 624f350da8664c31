#pragma once
// The open-file dialog: the user highlights an existing file.
#include <QString>
#include <QStringList>

namespace qv {

struct InputFileRequest {
    QString caption = QStringLiteral("Open a File:");
    QString groupCaption = QStringLiteral(" Highlight a file to open: ");
    QString okCaption = QStringLiteral("&Open");
    QString filterList = QStringLiteral("All files (*.*)|*.*");
    QString mask; // empty: the first filter entry's mask
    bool multiSelect = false;
    QString start;     // a starting name whose directory is opened; empty: the working directory
    int helpTopic = 0; // 0: HelpTopic stays as it is
};

struct InputFileChoice {
    QString name;            // the highlighted file's full name; empty when cancelled
    QStringList highlighted; // where several were allowed: the full names of all highlighted files
};

InputFileChoice ChooseInputFile(const InputFileRequest& request);

} // namespace qv
