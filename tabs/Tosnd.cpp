#include "tabs/Tosnd.h"

#include "engine/engine.h"
#include "engine/picker.h"
#include "engine/selection.h"
#include "engine/tabshared.h"
#include "engine/textutil.h"
#include "engine/ui.h"
#include "tabs/TabShared.h"
#include "ui_Tosnd.h"
#include "ui_TosndInputPage.h"
#include "ui_TosndOutputPage.h"
#include "widgets/MaskEdit.h"
#include "widgets/Notebook.h"
#include "widgets/RateCombo.h"
#include "widgets/WButton.h"
#include "widgets/filepicker.h"
#include "widgets/help.h"
#include "widgets/text8.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

namespace qv {

namespace {

std::string T8(const QString& text) {
    return ToText8(text);
}
// What a masked field holds: the places typed in, without the blanks of the empty ones.
std::string T8(const MaskEdit* field) {
    return TrimBlanks(ToText8(field->Text()));
}
QString Q8(const std::string& text) {
    return FromText8(text);
}

// The filter box's "name|mask|name|mask" list.
std::string FilterList() {
    std::string list;
    for (const FilterBoxEntry& entry : kTosndFilters)
        list += std::string(list.empty() ? "" : "|") + entry.caption + "|" + entry.mask;
    return list;
}

// A check box with its number field, as the options record holds them.
struct NumberOption {
    QCheckBox* box;
    MaskEdit* field;
    bool TosndOptions::*on;
    std::string TosndOptions::*text;
};

} // namespace

Ttosndform::Ttosndform(Engine& engine, QWidget* parent)
    : QWidget(parent), engine_(engine), form_(std::make_unique<Ui::TosndForm>()),
      outputPage_(std::make_unique<Ui::TosndOutputPage>()),
      inputPage_(std::make_unique<Ui::TosndInputPage>()) {
    form_->setupUi(this);
    outputPage_->setupUi(form_->tosndoutputpage);
    inputPage_->setupUi(form_->tosndinputpage);
    setFixedSize(size());

    connect(form_->tosndtosnd, &QPushButton::clicked, this, &Ttosndform::tosndtosndClick);
    connect(form_->tosnddef, &QPushButton::clicked, this, &Ttosndform::tosnddefClick);
    connect(form_->tosndmain, &QPushButton::clicked, this, &Ttosndform::tosndmainClick);
    connect(form_->tosndhelp, &QPushButton::clicked, this, [] { ShowContextHelp(); });
    connect(form_->tosndhow, &QPushButton::clicked, this, [] { ShowHowDoI(); });
    connect(form_->tosndtab, &Notebook::changing, this, &Ttosndform::tosndtabChange);
    connect(inputPage_->inputtype, &QComboBox::currentIndexChanged, this,
            &Ttosndform::inputtypeChange);

    RateCombo* rate = outputPage_->tosndrate;
    rate->setTypedEntry(kTosndRateTyped);
    connect(rate, &QComboBox::activated, this, &Ttosndform::tosndrateClick);
    connect(rate->timer(), &QTimer::timeout, this, &Ttosndform::Timer1Timer);
    connect(rate, &RateCombo::exited, this, &Ttosndform::tosndrateExit);

    form_->tosndfilter->setFilter(FilterList());
    form_->tosndfile->setMultiSelect(true);
    connect(form_->tosndfile, &qv::FileList::changed, this, &Ttosndform::tosndfileChange);

    FormCreate();
}

Ttosndform::~Ttosndform() = default;

SoundProcessor& Ttosndform::settings() const {
    return engine_.settings.Sound;
}

FileListView* Ttosndform::FileList() const {
    return form_->tosndfile;
}

void Ttosndform::showOptions(const TosndOptions& o) {
    const auto* op = outputPage_.get();
    const auto* ip = inputPage_.get();
    op->tosndbits->setCurrentIndex(o.tosndbits);
    op->tosndchannels->setCurrentIndex(o.tosndchannels);
    op->tosndover->setChecked(o.tosndover);
    const NumberOption numbers[] = {
        {ip->tosndtrack, ip->tosndtracknum, &TosndOptions::tosndtrack,
         &TosndOptions::tosndtracknum},
        {ip->tosndstart, ip->tosndstartnum, &TosndOptions::tosndstart,
         &TosndOptions::tosndstartnum},
        {ip->tosndend, ip->tosndendnum, &TosndOptions::tosndend, &TosndOptions::tosndendnum},
    };
    for (const NumberOption& n : numbers) {
        n.box->setChecked(o.*n.on);
        n.field->SetText(Q8(o.*n.text));
    }
    ip->forcerate->SetText(Q8(o.forcerate));
    ip->skipbytes->SetText(Q8(o.skipbytes));
}

TosndOptions Ttosndform::Options() const {
    const auto* op = outputPage_.get();
    const auto* ip = inputPage_.get();
    TosndOptions o;
    o.tosndout = T8(form_->tosndout->text());
    o.tosndfilter = form_->tosndfilter->currentIndex();
    o.tosndtab = form_->tosndtab->currentIndex();
    const RateCombo* rate = op->tosndrate;
    o.tosndrate = rate->Typed() ? kTosndRateNoEntry : rate->currentIndex();
    if (rate->Typed()) o.tosndratetext = T8(rate->currentText());
    o.tosndbits = op->tosndbits->currentIndex();
    o.tosndchannels = op->tosndchannels->currentIndex();
    o.tosndover = op->tosndover->isChecked();
    o.inputtype = ip->inputtype->currentIndex();
    o.forcerate = T8(ip->forcerate);
    o.skipbytes = T8(ip->skipbytes);
    const NumberOption numbers[] = {
        {ip->tosndtrack, ip->tosndtracknum, &TosndOptions::tosndtrack,
         &TosndOptions::tosndtracknum},
        {ip->tosndstart, ip->tosndstartnum, &TosndOptions::tosndstart,
         &TosndOptions::tosndstartnum},
        {ip->tosndend, ip->tosndendnum, &TosndOptions::tosndend, &TosndOptions::tosndendnum},
    };
    for (const NumberOption& n : numbers) {
        o.*n.on = n.box->isChecked();
        o.*n.text = T8(n.field);
    }
    return o;
}

void Ttosndform::FormCreate() {
    ready_ = false;
    const TosndOptions o = LoadTosndOptions(settings());
    form_->tosndout->setText(Q8(o.tosndout));
    InitFilePicker(engine_, form_->tosndfile, form_->tosnddir, form_->tosnddrive,
                   form_->tosndfilter, o.tosndfilter, settings().Directory, settings().Filename);
    // The saved page comes back without the focus move of a user's page change.
    ++pageGuard_;
    form_->tosndtab->setCurrentIndex(o.tosndtab);
    --pageGuard_;
    outputPage_->tosndrate->SetListOnly(o.tosndrate);
    showOptions(o);
    ready_ = true;
    inputPage_->inputtype->setCurrentIndex(o.inputtype);
    tosndrateExit();
    inputtypeChange();
}

void Ttosndform::FormClose() {
    if (closed_) return;
    closed_ = true;
    SaveFilePicker(form_->tosndfile, settings().Directory, settings().Filename);
    StoreTosndOptions(Options(), settings());
}

void Ttosndform::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

void Ttosndform::keyPressEvent(QKeyEvent* event) {
    // "Back to &Main" is the Escape button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        form_->tosndmain->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Ttosndform::RefreshFileLists() {
    RefreshFileList(engine_, *form_->tosndfile, {});
}

void Ttosndform::tosndfileChange() {
    if (engine_.FileListBusy > 0) return;
    FileListView& list = *form_->tosndfile;
    if (HighlightedFiles(list).empty()) {
        form_->tosndtosnd->setEnabled(false);
        form_->tosndout->clear();
        return;
    }
    form_->tosndtosnd->setEnabled(true);
    SuggestOutputName(list, settings().OutputBasedOn, form_->tosndout, kSoundOutputExtension,
                      kSoundOutputPrefix);
}

std::string Ttosndform::SwitchBlock() const {
    return TosndSwitches(Options());
}

void Ttosndform::tosndtosndClick() {
    FileListView& list = *form_->tosndfile;
    const std::string switches = SwitchBlock();

    SelectionRequest request;
    request.outputText = T8(form_->tosndout->text());
    request.toolName = kSoundTool;
    request.switchBlock = switches;
    request.extension = kSoundOutputExtension;
    request.prefix = kSoundOutputPrefix;
    request.lastInput = settings().OutputBasedOn;
    request.platformKind = PlatformKind;
    const std::string filePart = ProcessSelection(engine_, list, request);
    if (filePart.empty()) return;

    engine_.RunCommand(list.Directory(), TosndCommandLine(filePart, switches));
    engine_.AddRecentFile(CurrentFileName(list));
    engine_.AddRecentFile(T8(form_->tosndout->text()));
}

void Ttosndform::tosnddefClick() {
    if (!ConfirmResetDefaults(engine_.ui())) return;
    TosndOptions o = Options();
    ResetTosndDefaults(o);
    // The filter goes back to its first entry, and the file list with it to that entry's mask.
    // The picker's file is not reset: it stays current where the new mask still lists it.
    FileListView& list = *form_->tosndfile;
    const std::string current = CurrentFileName(list);
    form_->tosndfilter->SetItemIndex(o.tosndfilter);
    form_->tosndfile->SetMask(form_->tosndfilter->Mask());
    if (!current.empty()) {
        const int index = FindEntry(list, current.substr(AddBackslash(list.Directory()).size()));
        if (index >= 0) list.SetItemIndex(index);
    }
    outputPage_->tosndrate->SetListOnly(o.tosndrate);
    showOptions(o);
    form_->tosndout->clear();
    tosndfileChange();
    tosndrateClick();
    inputPage_->inputtype->setCurrentIndex(o.inputtype);
    inputtypeChange();
}

void Ttosndform::tosndmainClick() {
    engine_.ui().SetTabRequest(kTabRequestMain);
}

void Ttosndform::tosndtabChange(int page, bool* allow) {
    if (pageGuard_ > 0) return;
    ++pageGuard_;
    form_->tosndtab->setCurrentIndex(page);
    if (QWidget* first = findChild<QWidget*>(QLatin1String(TosndPageFocus(page))))
        first->setFocus(Qt::TabFocusReason);
    // The page has changed already.
    *allow = false;
    --pageGuard_;
}

void Ttosndform::inputtypeChange() {
    const auto* ip = inputPage_.get();
    const bool forced = TosndInputFieldsEnabled(ip->inputtype->currentIndex());
    for (QWidget* control :
         std::initializer_list<QWidget*>{ip->forcerate, ip->skipbytes, ip->fLabel, ip->sLabel})
        control->setEnabled(forced);
}

void Ttosndform::tosndrateClick() {
    outputPage_->tosndrate->Click();
}

void Ttosndform::Timer1Timer() {
    RateCombo* rate = outputPage_->tosndrate;
    rate->timer()->stop();
    TosndOptions o = Options();
    if (TosndRateChosen(o)) {
        // "Let me enter a specific rate.": the list takes the user's own value.
        ready_ = false;
        rate->setEditable(true);
        rate->setCurrentIndex(-1);
        rate->setEditText(QString());
        ready_ = true;
    } else if (o.tosndrate >= 0) {
        rate->SetListOnly(o.tosndrate);
    }
}

void Ttosndform::tosndrateExit() {
    if (!ready_) return;
    TosndOptions o = Options();
    if (!TosndRateLeft(o)) return;
    ready_ = false;
    RateCombo* rate = outputPage_->tosndrate;
    rate->setEditText(QString());
    rate->SetListOnly(o.tosndrate);
    ready_ = true;
}

} // namespace qv
