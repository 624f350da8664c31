#include "tabs/Mix.h"

#include "engine/engine.h"
#include "engine/mixer.h"
#include "engine/picker.h"
#include "engine/player.h"
#include "engine/selection.h"
#include "engine/tabshared.h"
#include "tabs/TabShared.h"
#include "ui_Mix.h"
#include "ui_MixInputPage.h"
#include "ui_MixMixingPage.h"
#include "ui_MixOutputPage.h"
#include "widgets/LabeledScrollBar.h"
#include "widgets/MaskEdit.h"
#include "widgets/Notebook.h"
#include "widgets/RateCombo.h"
#include "widgets/WButton.h"
#include "widgets/filepicker.h"
#include "widgets/help.h"
#include "widgets/text8.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>

namespace qv {

namespace {

// The pickers' filter entries, as name and mask pairs; the first entry is the list's mask.
constexpr const char* kVideoFilter = "Quarver files (*.qrv)|*.qrv|All files (*.*)|*.*";
constexpr const char* kSoundMask = "*.avi;*.wav;*.qrv;*.lst;*.mov;*.qt*;*.dv*;*.dif;*.dml;*.au;"
                                   "*.aif*;*.mace;*.vxo;*.mp3;*.mp2";
const std::string kSoundFilter =
    std::string("Sound files|") + kSoundMask +
    "|AVI files only|*.avi|WAV files only|*.wav|Quarv files only|*.qrv|"
    "QuickTime files only|*.mov;*.qt*|Digital Video files only|*.dv*;*.dif;*.dml|"
    "AU files only|*.au|AIFF files only|*.aif*|MACE files|*.mace|Vexo Video files|*.vxo|"
    "MPEG Audio files|*.mp3;*.mp2|List files|*.lst|RAW sound files|*.raw|All files|*.*";

constexpr const char* kExtension = "qrv";
constexpr const char* kPrefix = "Mix_";

std::string T8(const QString& text) {
    return ToText8(text);
}
std::string T8(const MaskEdit* edit) {
    return ToText8(edit->Text());
}
QString Q8(const std::string& text) {
    return FromText8(text);
}

} // namespace

Tmixform::Tmixform(Engine& engine, QWidget* parent)
    : QWidget(parent), engine_(engine), form_(std::make_unique<Ui::MixForm>()),
      mixingPage_(std::make_unique<Ui::MixMixingPage>()),
      outputPage_(std::make_unique<Ui::MixOutputPage>()),
      inputPage_(std::make_unique<Ui::MixInputPage>()) {
    form_->setupUi(this);
    mixingPage_->setupUi(form_->mixingpage);
    outputPage_->setupUi(form_->mixoutputpage);
    inputPage_->setupUi(form_->mixinputpage);
    setFixedSize(size());
    // Tab order: the video picker, the sound picker, the output name, the options, the buttons.
    QWidget* const order[] = {
        form_->mixqrvfile, form_->mixqrvdir, form_->mixqrvdrive, form_->mixqrvfilter,
        form_->mixwavfile, form_->mixwavdir, form_->mixwavdrive, form_->mixwavfilter,
        form_->mixout,     form_->mixtab,    form_->mixmain,     form_->mixhelp,
        form_->mixhow,     form_->mixmix,    form_->mixdef,      form_->mixtune,
    };
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(form_->mixmix, &QPushButton::clicked, this, &Tmixform::mixmixClick);
    connect(form_->mixtune, &QPushButton::clicked, this, &Tmixform::mixtuneClick);
    connect(form_->mixdef, &QPushButton::clicked, this, &Tmixform::mixdefClick);
    connect(form_->mixmain, &QPushButton::clicked, this, &Tmixform::mixmainClick);
    connect(form_->mixhelp, &QPushButton::clicked, this, [] { ShowContextHelp(); });
    connect(form_->mixhow, &QPushButton::clicked, this, [] { ShowHowDoI(); });
    connect(form_->mixtab, &Notebook::changing, this, &Tmixform::mixtabChange);
    connect(mixingPage_->mixperm, &QPushButton::clicked, this, &Tmixform::mixpermClick);
    connect(mixingPage_->mixlossy, &QScrollBar::valueChanged, this, &Tmixform::mixlossyChange);
    connect(inputPage_->inputtype, &QComboBox::currentIndexChanged, this,
            &Tmixform::inputtypeChange);

    RateCombo* mixrate = outputPage_->mixrate;
    mixrate->setTypedEntry(kMixRateTypedEntry);
    connect(mixrate, &QComboBox::activated, this, &Tmixform::mixrateClick);
    connect(mixrate->timer(), &QTimer::timeout, this, &Tmixform::Timer1Timer);
    connect(mixrate, &RateCombo::exited, this, &Tmixform::mixrateExit);

    // The file menus act on the picker the user is in: entering a control (or moving the video
    // picker's directory or drive) makes it part of CurrentPicker.
    for (QWidget* control : std::initializer_list<QWidget*>{form_->mixqrvfile, form_->mixwavfile,
                                                            form_->mixwavdir, form_->mixwavdrive})
        control->installEventFilter(this);
    // The group holds both pickers; its accelerator always means the video list, not the control
    // of the group that had the focus last.
    form_->mixpickergroup->installEventFilter(this);
    connect(form_->mixqrvdir, &DirectoryList::directoryChanged, this, &Tmixform::mixqrvdirChange);
    connect(form_->mixqrvdrive, &DriveBox::driveChanged, this, &Tmixform::mixqrvdriveChange);

    form_->mixqrvfilter->setFilter(kVideoFilter);
    form_->mixwavfilter->setFilter(kSoundFilter);
    form_->mixwavfile->setMultiSelect(true);
    connect(form_->mixqrvfile, &FileList::changed, this, &Tmixform::mixqrvfileChange);
    connect(form_->mixwavfile, &FileList::changed, this, &Tmixform::mixqrvfileChange);

    FormCreate();
}

Tmixform::~Tmixform() = default;

QuarvMix& Tmixform::settings() const {
    return engine_.settings.Mix;
}

FileListView& Tmixform::VideoList() const {
    return *form_->mixqrvfile;
}

FileListView& Tmixform::SoundList() const {
    return *form_->mixwavfile;
}

MixerOptions Tmixform::Options() const {
    const auto* m = mixingPage_.get();
    const auto* o = outputPage_.get();
    const auto* in = inputPage_.get();
    MixerOptions options;
    options.mixout = T8(form_->mixout->text());
    options.mixtrack = m->mixtrack->currentIndex();
    options.mixlossy = m->mixlossy->value();
    options.mixframerate = m->mixframerate->isChecked();
    options.mixframeratenum = T8(m->mixframeratenum);
    options.mixstart = m->mixstart->isChecked();
    options.mixstartnum = T8(m->mixstartnum);
    options.mixloop = m->mixloop->isChecked();
    options.mixover = m->mixover->isChecked();
    options.mixrate = o->mixrate->currentIndex();
    options.mixratetext = T8(o->mixrate->currentText());
    options.mixbits = o->mixbits->currentIndex();
    options.mixchannels = o->mixchannels->currentIndex();
    options.inputtype = in->inputtype->currentIndex();
    options.forcerate = T8(in->forcerate);
    options.skipbytes = T8(in->skipbytes);
    options.mixintrack = in->mixintrack->isChecked();
    options.mixintracknum = T8(in->mixintracknum);
    options.mixstartm = in->mixstartm->isChecked();
    options.mixstartmnum = T8(in->mixstartmnum);
    options.mixendm = in->mixendm->isChecked();
    options.mixendmnum = T8(in->mixendmnum);
    options.mixtab = form_->mixtab->currentIndex();
    return options;
}

void Tmixform::SetOptions(const MixerOptions& options) {
    auto* m = mixingPage_.get();
    auto* o = outputPage_.get();
    auto* in = inputPage_.get();
    form_->mixout->setText(Q8(options.mixout));
    m->mixtrack->setCurrentIndex(options.mixtrack);
    m->mixlossy->setValue(options.mixlossy);
    const struct {
        QCheckBox* box;
        MaskEdit* number; // null: a plain check box
        bool on;
        const std::string& text;
    } checked[] = {
        {m->mixframerate, m->mixframeratenum, options.mixframerate, options.mixframeratenum},
        {m->mixstart, m->mixstartnum, options.mixstart, options.mixstartnum},
        {m->mixloop, nullptr, options.mixloop, {}},
        {m->mixover, nullptr, options.mixover, {}},
        {in->mixintrack, in->mixintracknum, options.mixintrack, options.mixintracknum},
        {in->mixstartm, in->mixstartmnum, options.mixstartm, options.mixstartmnum},
        {in->mixendm, in->mixendmnum, options.mixendm, options.mixendmnum},
    };
    for (const auto& c : checked) {
        c.box->setChecked(c.on);
        if (c.number) c.number->SetText(Q8(c.text));
    }
    if (options.mixrate >= 0) {
        o->mixrate->SetListOnly(options.mixrate);
    } else {
        o->mixrate->setEditable(true);
        o->mixrate->setCurrentIndex(-1);
        o->mixrate->setEditText(Q8(options.mixratetext));
    }
    o->mixbits->setCurrentIndex(options.mixbits);
    o->mixchannels->setCurrentIndex(options.mixchannels);
    in->inputtype->setCurrentIndex(options.inputtype);
    in->forcerate->SetText(Q8(options.forcerate));
    in->skipbytes->SetText(Q8(options.skipbytes));
}

void Tmixform::FormCreate() {
    QuarvMix& s = settings();
    outputPage_->mixrate->setReady(false);
    ++engine_.FileListBusy;
    form_->mixout->setText(Q8(s.OutputName));
    // The video picker first, quietly: the proposal needs both lists in place.
    InitFilePicker(engine_, form_->mixqrvfile, form_->mixqrvdir, form_->mixqrvdrive,
                   form_->mixqrvfilter, s.QuarvFilter, s.QuarvDirectory, s.QuarvFilename);
    --engine_.FileListBusy;
    // Its closing change handling sets the buttons and the proposal from both lists.
    InitFilePicker(engine_, form_->mixwavfile, form_->mixwavdir, form_->mixwavdrive,
                   form_->mixwavfilter, s.WaveFilter, s.WaveDirectory, s.WaveFilename);

    MixerOptions options = LoadMixerOptions(engine_.settings);
    ++pageGuard_;
    form_->mixtab->setCurrentIndex(options.mixtab);
    --pageGuard_;
    // The output field keeps what the pickers proposed.
    options.mixout = T8(form_->mixout->text());
    SetOptions(options);

    outputPage_->mixrate->setReady(true);
    mixrateExit();
    inputtypeChange();
}

void Tmixform::FormClose() {
    if (closed_) return;
    closed_ = true;
    QuarvMix& s = settings();
    SaveFilePicker(form_->mixqrvfile, s.QuarvDirectory, s.QuarvFilename);
    s.QuarvFilter = static_cast<uint8_t>(std::max(0, form_->mixqrvfilter->currentIndex()));
    SaveFilePicker(form_->mixwavfile, s.WaveDirectory, s.WaveFilename);
    s.WaveFilter = static_cast<uint8_t>(std::max(0, form_->mixwavfilter->currentIndex()));
    StoreMixerOptions(Options(), engine_.settings);
}

void Tmixform::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

void Tmixform::keyPressEvent(QKeyEvent* event) {
    // "Back to &Main" is the Escape button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        form_->mixmain->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Tmixform::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_->mixpickergroup && event->type() == QEvent::Shortcut) {
        form_->mixqrvfile->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    if (event->type() == QEvent::FocusIn) {
        if (watched == form_->mixqrvfile)
            mixqrvfileEnter();
        else if (watched == form_->mixwavfile)
            mixwavfileEnter();
        else if (watched == form_->mixwavdir)
            mixwavdirEnter();
        else if (watched == form_->mixwavdrive)
            mixwavdriveEnter();
    }
    return QWidget::eventFilter(watched, event);
}

void Tmixform::RefreshFileLists() {
    RefreshFileList(engine_, VideoList(), {});
    RefreshFileList(engine_, SoundList(), {});
}

void Tmixform::mixqrvfileChange() {
    if (engine_.FileListBusy > 0) return;
    const MixerButtons buttons =
        MixerButtonState(!CurrentFileName(VideoList()).empty(),
                         static_cast<int>(HighlightedFiles(SoundList()).size()));
    form_->mixmix->setEnabled(buttons.mixmix);
    form_->mixtune->setEnabled(buttons.mixtune);
    if (buttons.proposeOutput)
        SuggestOutputName(VideoList(), settings().OutputBasedOn, form_->mixout, kExtension,
                          kPrefix);
    else
        form_->mixout->clear();
}

void Tmixform::mixmixClick() {
    // The sound list alone goes through the selection rules: one file, a numbered series, or for
    // several files a list file, which the mixer takes as its sound source next time.
    SelectionRequest request;
    request.platformKind = PlatformKind;
    const std::string selection = ProcessSelection(engine_, SoundList(), request);
    RunMix(engine_, Options(), CurrentFileName(VideoList()), VideoList().Directory(), selection,
           SoundList().Directory(), CurrentFileName(SoundList()));
}

void Tmixform::mixtuneClick() {
    AnalyzeFile(engine_, CurrentFileName(VideoList()), VideoList().Directory());
}

void Tmixform::mixpermClick() {
    ChangeFrameRatePermanently(engine_, CurrentFileName(VideoList()),
                               T8(mixingPage_->mixframeratenum));
}

void Tmixform::mixdefClick() {
    if (!ConfirmResetDefaults(engine_.ui())) return;
    MixerOptions options = Options();
    ResetMixerOptions(options);
    SetOptions(options);
    mixrateClick();
    inputtypeChange();
    // A fresh proposal; the pickers stay where they are.
    mixqrvfileChange();
}

void Tmixform::mixmainClick() {
    engine_.ui().SetTabRequest(kTabRequestMain);
}

void Tmixform::mixqrvfileEnter() {
    if (FileManager* manager = ProgramFileManager()) manager->MakeCurrent(&VideoList());
}

void Tmixform::mixqrvdirChange() {
    if (FileManager* manager = ProgramFileManager())
        manager->MakeCurrent(static_cast<DirectoryListView*>(form_->mixqrvdir));
}

void Tmixform::mixqrvdriveChange() {
    if (FileManager* manager = ProgramFileManager())
        manager->MakeCurrent(static_cast<DriveBoxView*>(form_->mixqrvdrive));
}

void Tmixform::mixwavfileEnter() {
    if (FileManager* manager = ProgramFileManager()) manager->MakeCurrent(&SoundList());
}

void Tmixform::mixwavdirEnter() {
    if (FileManager* manager = ProgramFileManager())
        manager->MakeCurrent(static_cast<DirectoryListView*>(form_->mixwavdir));
}

void Tmixform::mixwavdriveEnter() {
    if (FileManager* manager = ProgramFileManager())
        manager->MakeCurrent(static_cast<DriveBoxView*>(form_->mixwavdrive));
}

void Tmixform::mixtabChange(int page, bool* allow) {
    if (pageGuard_++ == 0) {
        form_->mixtab->setCurrentIndex(page);
        QWidget* first = nullptr;
        switch (page) {
        case 0:
            first = mixingPage_->mixlossy;
            break;
        case 1:
            first = outputPage_->mixrate;
            break;
        case 2:
            first = inputPage_->mixstartm;
            break;
        default:
            break;
        }
        if (first) first->setFocus(Qt::TabFocusReason);
        // The page has changed already.
        *allow = false;
    }
    --pageGuard_;
}

void Tmixform::inputtypeChange() {
    const bool forced = inputPage_->inputtype->currentIndex() > 0;
    for (QWidget* control : std::initializer_list<QWidget*>{
             inputPage_->forcerate, inputPage_->skipbytes, inputPage_->fLabel, inputPage_->sLabel})
        control->setEnabled(forced);
}

void Tmixform::mixlossyChange() {
    mixingPage_->mixlossylabel->setText(
        QStringLiteral("Lossy (%1):").arg(mixingPage_->mixlossy->value()));
}

void Tmixform::mixrateClick() {
    outputPage_->mixrate->Click();
}

void Tmixform::Timer1Timer() {
    outputPage_->mixrate->TimerFired();
}

void Tmixform::mixrateExit() {
    outputPage_->mixrate->Exit();
}

} // namespace qv
