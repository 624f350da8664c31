#include "dialogs/Open.h"

#include <QDialog>
#include <QGroupBox>
#include <QPushButton>

#include "dialogs/dialoglayer.h"
#include "dialogs/pickerdialog.h"
#include "engine/textutil.h"
#include "platform/paths.h"
#include "widgets/filepicker.h"
#include "widgets/help.h"
#include "widgets/text8.h"

namespace qv {

namespace {

constexpr int kGroupWidth = 233;
constexpr int kButtonLeft = 250;
constexpr int kButtonWidth = 89;
constexpr int kButtonHeight = 25;

class Topenform : public QDialog {
public:
    explicit Topenform(const InputFileRequest& request) : request_(request) {
        setObjectName(QStringLiteral("Topenform"));
        PrepareDialog(this, false);
        setWindowTitle(request.caption);
        setFixedSize(351, 211);

        openprompt = new QGroupBox(request.groupCaption, this);
        openprompt->setObjectName(QStringLiteral("openprompt"));
        openprompt->setGeometry(8, 4, kGroupWidth, 199);

        const DialogPickerControls picker =
            MakeDialogPicker(openprompt, QStringLiteral("open"), 20);
        openfile = picker.file;
        opendir = picker.dir;
        openfilter = picker.filter;
        opendrive = picker.drive;
        openfile->setMultiSelect(request.multiSelect);

        const auto makeButton = [this](const char* name, const QString& caption, int top) {
            auto* button = new QPushButton(caption, this);
            button->setObjectName(QLatin1String(name));
            button->setGeometry(kButtonLeft, top, kButtonWidth, kButtonHeight);
            return button;
        };
        openok = makeButton("openok", request.okCaption, 10);
        openok->setDefault(true);
        openok->setEnabled(false);
        opencancel = makeButton("opencancel", QStringLiteral("&Cancel"), 41);
        openhelp = makeButton("openhelp", QStringLiteral("&Help"), 72);
        openhelp->setAutoDefault(false);
        connect(openok, &QPushButton::clicked, this, &Topenform::openClick);
        connect(opencancel, &QPushButton::clicked, this, [this] { reject(); });
        connect(openhelp, &QPushButton::clicked, this, [] { ShowContextHelp(); });
        AddHelpKey(this);

        openfilter->setFilter(ToText8(request.filterList));
        openfile->SetMask(request.mask.isEmpty() ? openfilter->Mask() : ToText8(request.mask));
        connect(openfile, &FileList::changed, this, &Topenform::fileChanged);
    }

    void prepareShow() {
        const OwnerRect main = DialogOwnerRect();
        PlaceDialog(this, main.left + main.width - kGroupWidth - kButtonWidth,
                    main.top + main.height + kButtonHeight - DialogOuterHeight(this));
        const std::string start = ToText8(request_.start);
        if (!start.empty()) {
            const std::string full = plat::FullPath(start);
            // A starting directory opens itself; a starting file opens its directory.
            if (!full.empty() && !opendir->SetDirectory(RemoveBackslash(full)) &&
                opendir->SetDirectory(plat::ExtractFileDir(full))) {
                // A starting file that is listed comes up highlighted, so that "&Open" (and
                // Enter) take it at once.
                openfile->SetItemIndex(FindEntry(*openfile, plat::ExtractFileName(full)));
            }
        }
        fileChanged();
        openfile->setFocus();
    }

    void reject() override {
        choice = {};
        QDialog::reject();
    }

    // Highlights a file as a user would: a full name moves the picker to its directory.
    void highlight(const QString& name, const QStringList& more) {
        const std::string file = ToText8(name);
        if (file.find_first_of("\\:") != std::string::npos)
            TakeFileName(*openfile, file);
        else
            openfile->SetItemIndex(FindEntry(*openfile, file));
        for (const QString& other : more) {
            const int index = FindEntry(*openfile, ToText8(other));
            if (index >= 0) openfile->SetSelected(index, true);
        }
        fileChanged();
    }

    InputFileChoice choice;
    QGroupBox* openprompt;
    FileList* openfile;
    DirectoryList* opendir;
    DriveBox* opendrive;
    FilterBox* openfilter;
    QPushButton* openok;
    QPushButton* opencancel;
    QPushButton* openhelp;

private:
    void fileChanged() { openok->setEnabled(!openfile->highlightedFile().empty()); }

    void openClick() {
        const std::string name = openfile->highlightedFile();
        if (name.empty()) return;
        choice.name = FromText8(name);
        for (const std::string& file : openfile->highlightedFiles())
            choice.highlighted << FromText8(file);
        accept();
    }

    InputFileRequest request_;
};

} // namespace

InputFileChoice ChooseInputFile(const InputFileRequest& request) {
    Topenform dialog(request);
    const HelpTopicScope topic(request.helpTopic ? request.helpTopic : HelpTopic());
    const PickerDialogScope scope(
        PickerOf(dialog.openfile, dialog.opendir, dialog.opendrive, dialog.openfilter),
        dialog.openfile);
    dialog.prepareShow();

    ShownDialog record;
    record.kind = DialogKind::OpenFile;
    record.caption = dialog.windowTitle();
    record.message = dialog.openprompt->title();
    record.buttons =
        QStringList{dialog.openok->text(), dialog.opencancel->text(), dialog.openhelp->text()};
    record.helpTopic = HelpTopic();
    record.text = request.start;
    DialogLayer::run(&dialog, record, [&dialog](const DialogAnswer& answer) {
        if (answer.accepted && answer.text) {
            dialog.highlight(*answer.text, answer.names);
            dialog.openok->click();
        } else {
            dialog.opencancel->click();
        }
    });
    return dialog.result() == QDialog::Accepted ? dialog.choice : InputFileChoice();
}

} // namespace qv
