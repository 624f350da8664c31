// Stand-ins for the file dialogs, the viewer and the editors until their windows exist: each
// question still goes through the dialog layer, so callers and their tests work already.
#include "dialogs/Edit.h"
#include "dialogs/Mess.h"
#include "dialogs/dialoglayer.h"
#include "dialogs/ledit.h"
#include "dialogs/view.h"

namespace qv {

bool ShowGraphicsFile(const QString&) {
    return false;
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
