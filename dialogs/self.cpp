#include "dialogs/self.h"

#include "dialogs/dialoglayer.h"
#include "dialogs/pickerdialog.h"
#include "engine/engine.h"
#include "engine/picker.h"
#include "engine/textutil.h"
#include "platform/paths.h"
#include "ui_Self.h"
#include "widgets/filepicker.h"
#include "widgets/help.h"
#include "widgets/text8.h"

#include <QPushButton>
#include <QRadioButton>

namespace qv {

namespace {

constexpr const char* kOutputFilter = "Executables (*.exe)|*.exe|All files (*.*)|*.*";

std::string T8(const QLineEdit* edit) {
    return ToText8(edit->text());
}

} // namespace

Tselff::Tselff(Engine& engine, QWidget* owner)
    : QDialog(owner), engine_(engine), form_(std::make_unique<Ui::SelfForm>()) {
    form_->setupUi(this);
    PrepareDialog(this, true);
    // Owned by the form that opens it; PrepareDialog gave it the dialog border.
    if (owner) setParent(owner, windowFlags());
    setFixedSize(size());
    AddHelpKey(this);

    // The output list's names are grey: they only suggest a name for the field above.
    QPalette grey = form_->outfile->palette();
    grey.setColor(QPalette::Text, QColor(0x70, 0x70, 0x70));
    form_->outfile->setPalette(grey);

    LinkFilePicker(form_->outfile, form_->outdir, form_->outdrive, form_->outfilter);
    // Enter is "Co&mpile", the default button, also in the output list.
    form_->outfile->setEnterOpens(false);
    form_->outfilter->setFilter(kOutputFilter);
    form_->outfile->SetMask(form_->outfilter->Mask());

    connect(form_->outtext, &QLineEdit::textChanged, this, &Tselff::outtextChange);
    connect(form_->outfile, &FileList::changed, this, &Tselff::outfileChange);
    connect(form_->outok, &QPushButton::clicked, this, &Tselff::outokClick);
    connect(form_->outcancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(form_->outhelp, &QPushButton::clicked, this, [] { ShowContextHelp(); });
    connect(form_->List, &QPushButton::clicked, this, &Tselff::ListClick);
}

Tselff::~Tselff() {
    FormClose();
}

void Tselff::Execute(const std::string& inputFile, const std::string& playerSwitches) {
    inputFile_ = inputFile;
    playerSwitches_ = playerSwitches;
    ShownDialog record;
    record.kind = DialogKind::Window;
    record.caption = windowTitle();
    record.buttons =
        QStringList{form_->outok->text(), form_->outcancel->text(), form_->outhelp->text()};
    record.helpTopic = kSelfMakerHelpTopic;
    // The show handler does the setting up, also when a test answers for the user.
    DialogLayer::run(this, record, [this](const DialogAnswer&) { form_->outcancel->click(); });
}

TargetSystem Tselff::System() const {
    if (form_->os3->isChecked()) return TargetSystem::MsDos;
    if (form_->os2->isChecked()) return TargetSystem::Windows31;
    return TargetSystem::Win32;
}

void Tselff::showEvent(QShowEvent* event) {
    if (!shown_) FormShow();
    QDialog::showEvent(event);
}

void Tselff::FormShow() {
    shown_ = true;
    savedHelpTopic_ = HelpTopic();
    HelpTopic() = kSelfMakerHelpTopic;

    // The arrow cursor, the tools' reports (passed on to the main window) and the file manager
    // menus belong to the maker while it is open, as they do for the file dialogs.
    const plat::WindowHandle before = engine_.NotifyWindow;
    scope_ = std::make_unique<PickerDialogScope>(
        PickerOf(form_->outfile, form_->outdir, form_->outdrive, form_->outfilter), form_->outfile);
    handle_ = engine_.NotifyWindow != before ? engine_.NotifyWindow : 0;
    if (!ProgramFileManager()) {
        // Without the main window's menus a double click still shows the file.
        connect(form_->outfile, &FileList::opened, this, [this](const std::string& name) {
            FileManager local(engine_);
            local.ViewFile(name);
        });
    }

    // At the main window's right edge, reaching one button's height below it.
    const OwnerRect main = DialogOwnerRect();
    PlaceDialog(
        this,
        main.left + main.width -
            (form_->outprompt->width() + form_->outhelp->width() + form_->inputbox->width()),
        main.top + main.height + form_->outhelp->height() - DialogOuterHeight(this));

    const SelfMakerFields fields = InitialSelfMakerFields(inputFile_, playerSwitches_);
    // The output list's directory becomes the working directory while it is shown (the drive box
    // follows it); the tab's comes back when the maker closes.
    savedDirectory_ = plat::GetCurrentDir();
    ++engine_.FileListBusy;
    if (!fields.outdir.empty()) form_->outdir->SetDirectory(fields.outdir);
    --engine_.FileListBusy;
    form_->outtext->setText(FromText8(fields.outtext));
    form_->sfiles->setText(FromText8(fields.sfiles));
    form_->pswitches->setText(FromText8(fields.pswitches));
    // The video's own executable, when there is one already, starts highlighted.
    const int index = FindEntry(*form_->outfile, fields.outtext);
    if (index >= 0) {
        ++engine_.FileListBusy;
        form_->outfile->SetItemIndex(index);
        --engine_.FileListBusy;
    }
    shownHighlight_ = form_->outfile->highlightedFile();
    outtextChange();
    form_->outtext->setFocus();
    form_->outtext->selectAll();
}

void Tselff::FormClose() {
    if (!shown_) return;
    shown_ = false;
    scope_.reset();
    handle_ = 0;
    if (!savedDirectory_.empty()) plat::SetCurrentDir(savedDirectory_);
    HelpTopic() = savedHelpTopic_;
}

void Tselff::done(int result) {
    FormClose();
    QDialog::done(result);
}

void Tselff::RefreshFileLists() {
    RefreshFileList(engine_, *form_->outfile, {});
}

void Tselff::outtextChange() {
    form_->outok->setEnabled(CompileEnabled(T8(form_->outtext)));
}

void Tselff::outfileChange() {
    if (engine_.FileListBusy > 0) return;
    // Only a move of the highlight renames the output: a list read again after the compile tool
    // has reported keeps its highlight, and the name the user typed stays, so that the next
    // "Co&mpile" does not silently make (and replace) the highlighted program instead.
    const std::string highlighted = form_->outfile->highlightedFile();
    if (highlighted == shownHighlight_) return;
    shownHighlight_ = highlighted;
    form_->outtext->setText(FromText8(SelfMakerOutputName(highlighted, inputFile_)));
}

void Tselff::outokClick() {
    if (!CompileEnabled(T8(form_->outtext))) return;
    RunCompile(engine_, System(), inputFile_, form_->outfile->Directory(), T8(form_->outtext),
               T8(form_->pswitches), T8(form_->sfiles));
}

void Tselff::ListClick() {
    StartPlayerList(engine_.settings.ProgramDirectory, System());
}

} // namespace qv
