// Stand-ins for the file dialogs until their windows exist: each
// question still goes through the dialog layer, so callers and their tests work already.
#include <QDialog>

#include "dialogs/Attr.h"
#include "dialogs/Mess.h"
#include "dialogs/Open.h"
#include "dialogs/Out.h"
#include "dialogs/dialoglayer.h"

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

} // namespace qv
