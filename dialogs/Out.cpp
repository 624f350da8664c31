#include "dialogs/Out.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/Mess.h"
#include "dialogs/dialoglayer.h"
#include "dialogs/pickerdialog.h"
#include "engine/textutil.h"
#include "engine/ui.h"
#include "platform/files.h"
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

class Toutwin : public QDialog {
public:
    explicit Toutwin(const OutputFileRequest& request) : request_(request) {
        setObjectName(QStringLiteral("Toutwin"));
        PrepareDialog(this, true);
        if (request.owner && request.owner != DialogOwner())
            setParent(request.owner, windowFlags());
        setWindowTitle(request.caption.isEmpty() ? QStringLiteral("OutFile") : request.caption);
        setFixedSize(351, 239);

        outprompt = new QGroupBox(request.groupCaption.isEmpty() ? QStringLiteral(" Prompt: ")
                                                                 : request.groupCaption,
                                  this);
        outprompt->setObjectName(QStringLiteral("outprompt"));
        outprompt->setGeometry(8, 4, kGroupWidth, 227);

        outtext = new QLineEdit(outprompt);
        outtext->setObjectName(QStringLiteral("outtext"));
        outtext->setGeometry(8, 20, 217, 23);

        const DialogPickerControls picker = MakeDialogPicker(outprompt, QStringLiteral("out"), 48);
        outfile = picker.file;
        outdir = picker.dir;
        outfilter = picker.filter;
        outdrive = picker.drive;
        outfile->setListsHiddenFiles(true);

        const auto makeButton = [this](const char* name, const QString& caption, int top) {
            auto* button = new QPushButton(caption, this);
            button->setObjectName(QLatin1String(name));
            button->setGeometry(kButtonLeft, top, kButtonWidth, kButtonHeight);
            return button;
        };
        outok = makeButton(
            "outok", request.okCaption.isEmpty() ? QStringLiteral("doout") : request.okCaption, 10);
        outok->setDefault(true);
        outcancel = makeButton("outcancel", QStringLiteral("&Cancel"), 41);
        outhelp = makeButton("outhelp", QStringLiteral("&Help"), 72);
        outhelp->setAutoDefault(false);
        connect(outok, &QPushButton::clicked, this, &Toutwin::okClick);
        connect(outcancel, &QPushButton::clicked, this, [this] { reject(); });
        connect(outhelp, &QPushButton::clicked, this, [] { ShowContextHelp(); });
        AddHelpKey(this);

        outfilter->setFilter(ToText8(request.filterList));
        outfilter->SetItemIndex(request.filterIndex);
        outfile->SetMask(request.mask.isEmpty() ? outfilter->Mask() : ToText8(request.mask));
        connect(outfile, &FileList::changed, this, &Toutwin::fileChanged);
    }

    // Placement, the suggestion's directory and name: what the window does when it comes up.
    void prepareShow() {
        if (auto* outer = qobject_cast<QDialog*>(request_.owner);
            outer && outer->objectName() == QLatin1String("Toutwin")) {
            // A Copy or Rename started from inside another output dialog.
            const QRect frame = outer->frameGeometry();
            PlaceDialog(this, frame.left() + 22, frame.top() + 25);
        } else {
            const OwnerRect main = DialogOwnerRect();
            PlaceDialog(this, main.left + main.width - kGroupWidth - kButtonWidth,
                        main.top + main.height + kButtonHeight - DialogOuterHeight(this));
        }
        const std::string suggestion = ToText8(request_.suggestion);
        const std::string directory = plat::ExtractFileDir(suggestion);
        if (!directory.empty()) outfile->SetDirectory(directory);
        suggested_ = plat::ExtractFileName(suggestion);
        outtext->setText(FromText8(suggested_));
        const int index = FindEntry(*outfile, suggested_);
        if (index >= 0) outfile->SetItemIndex(index);
        outtext->selectAll();
        outtext->setFocus();
    }

    void reject() override {
        chosen.clear();
        QDialog::reject();
    }

    QString chosen;
    QGroupBox* outprompt;
    QLineEdit* outtext;
    FileList* outfile;
    DirectoryList* outdir;
    DriveBox* outdrive;
    FilterBox* outfilter;
    QPushButton* outok;
    QPushButton* outcancel;
    QPushButton* outhelp;

private:
    void fileChanged() {
        const std::string name = outfile->highlightedFile();
        outtext->setText(FromText8(name.empty() ? suggested_ : plat::ExtractFileName(name)));
    }

    void okClick() {
        const std::string text = TrimBlanks(ToText8(outtext->text()));
        std::string directory = plat::ExtractFilePath(text);
        if (directory.empty()) {
            directory = outfile->Directory();
        } else if (!(directory.size() >= 2 && directory[1] == ':') && directory[0] != '\\') {
            // A relative directory part lies below the directory shown.
            directory = AddBackslash(outfile->Directory()) + directory;
        }
        std::string candidate =
            plat::FullPath(AddBackslash(directory) + plat::ExtractFileName(text));
        if (candidate.empty()) {
            ShowError(QStringLiteral("Error, ") + FromText8(text) +
                      QStringLiteral(" is not a valid file name."));
            return;
        }
        if (plat::DirectoryExists(RemoveBackslash(candidate)))
            candidate = AddBackslash(RemoveBackslash(candidate)) + suggested_;
        else if (plat::ExtractFileExt(candidate).empty())
            candidate += plat::ExtractFileExt(suggested_);

        const int attributes = plat::GetFileAttributes(candidate);
        if (attributes >= 0 && !request_.acceptExisting) {
            constexpr int kSpecial = plat::faReadOnly | plat::faHidden | plat::faSysFile |
                                     plat::faVolumeID | plat::faDirectory;
            if (attributes & kSpecial) {
                ShowError(QStringLiteral("Error: output filename must be a normal file (not "
                                         "read-only, hidden, etc)."));
                return;
            }
            if (!AskYesNo(QStringLiteral("Overwrite ") +
                              FromText8(plat::ExtractFileName(candidate)) + QStringLiteral(" ?"),
                          dbSecond))
                return;
        }
        chosen = FromText8(candidate);
        accept();
    }

    OutputFileRequest request_;
    std::string suggested_;
};

} // namespace

QString ChooseOutputFile(const OutputFileRequest& request) {
    Toutwin dialog(request);
    const HelpTopicScope topic(request.helpTopic ? request.helpTopic : HelpTopic());
    const PickerDialogScope scope(
        PickerOf(dialog.outfile, dialog.outdir, dialog.outdrive, dialog.outfilter), dialog.outfile);
    dialog.prepareShow();

    ShownDialog record;
    record.kind = DialogKind::OutputFile;
    record.caption = dialog.windowTitle();
    record.message = dialog.outprompt->title();
    record.buttons =
        QStringList{dialog.outok->text(), dialog.outcancel->text(), dialog.outhelp->text()};
    record.helpTopic = HelpTopic();
    record.text = request.suggestion;
    DialogLayer::run(&dialog, record, [&dialog](const DialogAnswer& answer) {
        if (answer.accepted && answer.text) {
            dialog.outtext->setText(*answer.text);
            dialog.outok->click();
        } else {
            dialog.outcancel->click();
        }
    });
    return dialog.result() == QDialog::Accepted ? dialog.chosen : QString();
}

} // namespace qv
