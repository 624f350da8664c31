#include "tabs/Play.h"

#include "dialogs/self.h"
#include "engine/engine.h"
#include "engine/filemanager.h"
#include "engine/picker.h"
#include "engine/tabshared.h"
#include "ui_Play.h"
#include "ui_PlayCommonPage.h"
#include "ui_PlayDisplayPage.h"
#include "ui_PlayExpertPage.h"
#include "ui_PlaySoundPage.h"
#include "widgets/MaskEdit.h"
#include "widgets/Notebook.h"
#include "widgets/WButton.h"
#include "widgets/filepicker.h"
#include "widgets/help.h"
#include "widgets/text8.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>

namespace qv {

namespace {

constexpr const char* kPlayFilter =
    "Quarver files (*.qrv)|*.qrv|Executables (*.exe)|*.exe|All files (*.*)|*.*";

std::string T8(const MaskEdit* edit) {
    return ToText8(edit->Text());
}

void SetNumber(MaskEdit* edit, const std::string& text) {
    edit->SetText(FromText8(text));
}

// A stored index the list does not hold shows its first entry.
void SetIndex(QComboBox* box, int index) {
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
}

} // namespace

Tplayform::Tplayform(Engine& engine, QWidget* parent)
    : QWidget(parent), engine_(engine), form_(std::make_unique<Ui::PlayForm>()),
      commonPage_(std::make_unique<Ui::PlayCommonPage>()),
      displayPage_(std::make_unique<Ui::PlayDisplayPage>()),
      soundPage_(std::make_unique<Ui::PlaySoundPage>()),
      expertPage_(std::make_unique<Ui::PlayExpertPage>()) {
    form_->setupUi(this);
    commonPage_->setupUi(form_->playcommonpage);
    displayPage_->setupUi(form_->playdisplaypage);
    soundPage_->setupUi(form_->playsoundpage);
    expertPage_->setupUi(form_->playexpertpage);
    setFixedSize(size());

    connect(form_->playfile, &FileList::changed, this, &Tplayform::playfileChange);
    connect(form_->playplay, &QPushButton::clicked, this, &Tplayform::playplayClick);
    connect(form_->last, &QPushButton::clicked, this, &Tplayform::lastClick);
    connect(form_->tune, &QPushButton::clicked, this, &Tplayform::tuneClick);
    connect(form_->selfplay, &QPushButton::clicked, this, &Tplayform::selfplayClick);
    connect(form_->playdef, &QPushButton::clicked, this, &Tplayform::playdefClick);
    connect(form_->playmain, &QPushButton::clicked, this, &Tplayform::playmainClick);
    connect(form_->playhelp, &QPushButton::clicked, this, [] { ShowContextHelp(); });
    connect(form_->playhow, &QPushButton::clicked, this, [] { ShowHowDoI(); });
    connect(form_->playtab, &Notebook::changing, this, &Tplayform::playtabChange);
    connect(commonPage_->playperm, &QPushButton::clicked, this, &Tplayform::playpermClick);
    QCheckBox* const tracks[7] = {soundPage_->playtrack1, soundPage_->playtrack2,
                                  soundPage_->playtrack3, soundPage_->playtrack4,
                                  soundPage_->playtrack5, soundPage_->playtrack6,
                                  soundPage_->playtrack7};
    for (int track = 1; track <= 7; ++track)
        connect(tracks[track - 1], &QCheckBox::toggled, this,
                [this, track](bool ticked) { playtrackClick(track, ticked); });

    FormCreate();
}

Tplayform::~Tplayform() = default;

FileList* Tplayform::fileList() const {
    return form_->playfile;
}

std::string Tplayform::listDirectory() const {
    return form_->playfile->Directory();
}

std::string Tplayform::HighlightedFile() const {
    return form_->playfile->highlightedFile();
}

void Tplayform::FormCreate() {
    QuarvPlay& s = engine_.settings.Play;
    form_->playfilter->setFilter(kPlayFilter);
    InitFilePicker(engine_, form_->playfile, form_->playdir, form_->playdrive, form_->playfilter,
                   s.Filter, s.Directory, s.Filename);
    // A double click plays (or, for a file of another kind, views) instead of the file menus'
    // plain view.
    disconnect(form_->playfile, &FileList::opened, nullptr, nullptr);
    connect(form_->playfile, &FileList::opened, this, &Tplayform::playfileDblClick);
    SetOptions(LoadPlayerOptions(engine_.settings));
}

void Tplayform::FormClose() {
    if (closed_) return;
    closed_ = true;
    QuarvPlay& s = engine_.settings.Play;
    StorePlayerOptions(Options(), engine_.settings);
    SaveFilePicker(form_->playfile, s.Directory, s.Filename);
    s.Filter = static_cast<uint8_t>(std::max(form_->playfilter->currentIndex(), 0));
}

void Tplayform::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

void Tplayform::keyPressEvent(QKeyEvent* event) {
    // "Back to &Main" is the Escape button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        form_->playmain->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

PlayerOptions Tplayform::Options() const {
    PlayerOptions o;
    const auto* c = commonPage_.get();
    o.playloop = c->playloop->isChecked();
    o.playloopnum = T8(c->playloopnum);
    o.playframe = c->playframe->isChecked();
    o.playframenum = T8(c->playframenum);
    o.playpreload = c->playpreload->isChecked();
    o.playsummary = c->playsummary->isChecked();
    o.playnodrop = c->playnodrop->isChecked();
    o.playnommx = c->playnommx->isChecked();
    o.playdisplay = c->playdisplay->currentIndex();
    o.playuse = c->playuse->currentIndex();

    const auto* d = displayPage_.get();
    o.playx = d->playx->isChecked();
    o.playxnum = T8(d->playxnum);
    o.playy = d->playy->isChecked();
    o.playynum = T8(d->playynum);
    o.playw = d->playw->isChecked();
    o.playwnum = T8(d->playwnum);
    o.playh = d->playh->isChecked();
    o.playhnum = T8(d->playhnum);
    o.playdouble = d->playdouble->isChecked();
    o.playnodd = d->playnodd->isChecked();
    o.playnoremap = d->playnoremap->currentIndex();
    o.playyscale = d->playyscale->currentIndex();
    o.play2x = d->play2x->currentIndex();

    o.directsound = soundPage_->directsound->isChecked();
    o.playsoundonly = soundPage_->playsoundonly->isChecked();
    o.trackmask = trackMask_;

    const auto* e = expertPage_.get();
    o.playnoclear = e->playnoclear->isChecked();
    o.shownums = e->shownums->isChecked();
    o.deltasonly = e->deltasonly->isChecked();
    o.nopause = e->nopause->isChecked();
    o.playloadex = e->playloadex->isChecked();
    o.playsimulate = e->playsimulate->isChecked();
    o.playsimulatenum = T8(e->playsimulatenum);
    o.playextra = e->playextra->isChecked();
    o.playextranum = T8(e->playextranum);
    o.playnotitle = e->playnotitle->currentIndex();
    o.playcont = e->playcont->currentIndex();

    o.playtab = form_->playtab->currentIndex();
    return o;
}

void Tplayform::SetOptions(const PlayerOptions& o) {
    auto* c = commonPage_.get();
    c->playloop->setChecked(o.playloop);
    SetNumber(c->playloopnum, o.playloopnum);
    c->playframe->setChecked(o.playframe);
    SetNumber(c->playframenum, o.playframenum);
    c->playpreload->setChecked(o.playpreload);
    c->playsummary->setChecked(o.playsummary);
    c->playnodrop->setChecked(o.playnodrop);
    c->playnommx->setChecked(o.playnommx);
    SetIndex(c->playdisplay, o.playdisplay);
    SetIndex(c->playuse, o.playuse);

    auto* d = displayPage_.get();
    d->playx->setChecked(o.playx);
    SetNumber(d->playxnum, o.playxnum);
    d->playy->setChecked(o.playy);
    SetNumber(d->playynum, o.playynum);
    d->playw->setChecked(o.playw);
    SetNumber(d->playwnum, o.playwnum);
    d->playh->setChecked(o.playh);
    SetNumber(d->playhnum, o.playhnum);
    d->playdouble->setChecked(o.playdouble);
    d->playnodd->setChecked(o.playnodd);
    SetIndex(d->playnoremap, o.playnoremap);
    SetIndex(d->playyscale, o.playyscale);
    SetIndex(d->play2x, o.play2x);

    soundPage_->directsound->setChecked(o.directsound);
    soundPage_->playsoundonly->setChecked(o.playsoundonly);
    // The boxes show the mask's seven bits; the mask itself is taken whole afterwards, so a bit
    // no box shows survives.
    QCheckBox* const tracks[7] = {soundPage_->playtrack1, soundPage_->playtrack2,
                                  soundPage_->playtrack3, soundPage_->playtrack4,
                                  soundPage_->playtrack5, soundPage_->playtrack6,
                                  soundPage_->playtrack7};
    for (int track = 1; track <= 7; ++track)
        tracks[track - 1]->setChecked(o.playtrack(track));
    trackMask_ = o.trackmask;

    auto* e = expertPage_.get();
    e->playnoclear->setChecked(o.playnoclear);
    e->shownums->setChecked(o.shownums);
    e->deltasonly->setChecked(o.deltasonly);
    e->nopause->setChecked(o.nopause);
    e->playloadex->setChecked(o.playloadex);
    e->playsimulate->setChecked(o.playsimulate);
    SetNumber(e->playsimulatenum, o.playsimulatenum);
    e->playextra->setChecked(o.playextra);
    SetNumber(e->playextranum, o.playextranum);
    SetIndex(e->playnotitle, o.playnotitle);
    SetIndex(e->playcont, o.playcont);

    showPage(o.playtab >= 0 && o.playtab < form_->playtab->count() ? o.playtab : 0, false);
}

std::string Tplayform::PlayerSwitches() const {
    return qv::PlayerSwitches(Options());
}

void Tplayform::RefreshFileLists() {
    RefreshFileList(engine_, *form_->playfile, {});
    if (maker_) maker_->RefreshFileLists();
}

void Tplayform::playfileChange() {
    if (engine_.FileListBusy > 0) return;
    const bool highlighted = !HighlightedFile().empty();
    form_->playplay->setEnabled(highlighted);
    form_->selfplay->setEnabled(highlighted);
    form_->tune->setEnabled(highlighted);
}

void Tplayform::playfileDblClick() {
    playplayClick();
}

void Tplayform::playplayClick() {
    const std::string file = HighlightedFile();
    if (PlayFile(engine_, Options(), file, listDirectory()) != PlayOutcome::ViewFile) return;
    if (FileManager* manager = ProgramFileManager()) {
        manager->ViewFile(file);
    } else {
        FileManager local(engine_);
        local.ViewFile(file);
    }
}

void Tplayform::lastClick() {
    PlayLast(engine_, Options(), listDirectory());
}

void Tplayform::tuneClick() {
    AnalyzeFile(engine_, HighlightedFile(), listDirectory());
}

void Tplayform::selfplayClick() {
    const std::string file = HighlightedFile();
    if (file.empty()) return;
    Tselff maker(engine_, this);
    maker_ = &maker;
    maker.Execute(file, PlayerSwitches());
    maker_ = nullptr;
    // A new executable shows up in the tab's own list too.
    RefreshFileList(engine_, *form_->playfile, {});
}

void Tplayform::playpermClick() {
    ChangeFrameRatePermanently(engine_, HighlightedFile(), T8(commonPage_->playframenum));
}

void Tplayform::playdefClick() {
    if (!ConfirmResetDefaults(engine_.ui())) return;
    PlayerOptions options = Options();
    ResetPlayerOptions(options);
    SetOptions(options);
}

void Tplayform::playmainClick() {
    engine_.ui().SetTabRequest(kTabRequestMain);
}

void Tplayform::showPage(int page, bool moveFocus) {
    ++pageGuard_;
    form_->playtab->setCurrentIndex(page);
    --pageGuard_;
    if (!moveFocus) return;
    QWidget* first = nullptr;
    switch (page) {
    case 0:
        if (commonPage_->playloop->isEnabled() && commonPage_->playloop->isVisible())
            first = commonPage_->playloop;
        break;
    case 1:
        first = displayPage_->playx;
        break;
    case 2:
        first = soundPage_->directsound;
        break;
    case 3:
        first = expertPage_->playnoclear;
        break;
    default:
        break;
    }
    if (first) first->setFocus();
}

void Tplayform::playtabChange(int page, bool* allow) {
    if (pageGuard_ > 0) return;
    // The notebook shows the page first, so that its first option can take the focus.
    showPage(page, true);
    *allow = true;
}

void Tplayform::playtrackClick(int track, bool ticked) {
    PlayerOptions options;
    options.trackmask = trackMask_;
    options.setPlaytrack(track, ticked);
    trackMask_ = options.trackmask;
}

} // namespace qv
