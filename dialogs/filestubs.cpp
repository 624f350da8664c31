// Stand-ins for the file dialogs and the editors until their windows exist: each
// question still goes through the dialog layer, so callers and their tests work already.
#include <QDialog>

#include "dialogs/Attr.h"
#include "dialogs/Edit.h"
#include "dialogs/Mess.h"
#include "dialogs/Open.h"
#include "dialogs/Out.h"
#include "dialogs/dialoglayer.h"
#include "dialogs/ledit.h"

namespace qv {

namespace {

DialogAnswer RunStub(DialogKind kind, const QString& caption) {
    QDialog dialog(DialogOwner());
    dialog.setWindowTitle(caption);
    ShownDialog record;
    record.kind = kind;
    record.caption = caption;
    DialogAnswer result;
    DialogLayer::run(&dialog, record, [&](const DialogAnswer& answer) {
        result = answer;
        dialog.accept();
    });
    return result;
}

} // namespace

QString ChooseOutputFile(const OutputFileRequest& request) {
    return RunStub(DialogKind::OutputFile, request.caption).text.value_or(QString());
}

InputFileChoice ChooseInputFile(const InputFileRequest& request) {
    const DialogAnswer answer = RunStub(DialogKind::OpenFile, request.caption);
    InputFileChoice choice;
    choice.name = answer.text.value_or(QString());
    if (!choice.name.isEmpty()) choice.highlighted << choice.name;
    return choice;
}

int EditAttributes(int attributes) {
    const DialogAnswer answer =
        RunStub(DialogKind::Attributes, QStringLiteral("Change File Attributes"));
    return answer.accepted ? answer.button : attributes;
}

void EditListFile(const QString&) {
    ShowError(QStringLiteral("Error, the list file editor is not available yet."));
}

QString NewListFile(const QString&, const QStringList&) {
    ShowError(QStringLiteral("Error, the list file editor is not available yet."));
    return {};
}

void EditFile(const QString&) {
    ShowError(QStringLiteral("Error, the text editor is not available yet."));
}

QString EditText(const QString&, const QString&) {
    ShowError(QStringLiteral("Error, the text editor is not available yet."));
    return {};
}

} // namespace qv
