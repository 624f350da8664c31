#include "tabs/Toanim.h"

#include "dialogs/Open.h"
#include "engine/engine.h"
#include "engine/picker.h"
#include "engine/selection.h"
#include "engine/tabshared.h"
#include "engine/textutil.h"
#include "engine/ui.h"
#include "tabs/TabShared.h"
#include "ui_Toanim.h"
#include "ui_ToanimFramePage.h"
#include "ui_ToanimPalettePage.h"
#include "widgets/MaskEdit.h"
#include "widgets/Notebook.h"
#include "widgets/WButton.h"
#include "widgets/filepicker.h"
#include "widgets/help.h"
#include "widgets/text8.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <array>

namespace qv {

namespace {

std::string T8(const QString& text) {
    return ToText8(text);
}
QString Q8(const std::string& text) {
    return FromText8(text);
}

// The filter box's "name|mask|name|mask" list.
std::string FilterList() {
    std::string list;
    for (const FilterBoxEntry& entry : kToanimFilters)
        list += std::string(list.empty() ? "" : "|") + entry.caption + "|" + entry.mask;
    return list;
}

// A check box with its number field, as the options record holds them.
struct NumberOption {
    QCheckBox* box;
    QLineEdit* field;
    bool ToanimOptions::*on;
    std::string ToanimOptions::*text;
};

// Every check box of the two option pages with its number field, and where both live in the
// option record.
template <typename PalettePage, typename FramePage>
std::array<NumberOption, 12> NumberOptions(PalettePage* p, FramePage* f) {
    return {{
        {p->toanimpalcol, p->toanimpalcolnum, &ToanimOptions::toanimpalcol,
         &ToanimOptions::toanimpalcolnum},
        {p->toanimpalstart, p->toanimpalstartnum, &ToanimOptions::toanimpalstart,
         &ToanimOptions::toanimpalstartnum},
        {p->toanimrot, p->toanimrotnum, &ToanimOptions::toanimrot, &ToanimOptions::toanimrotnum},
        {f->toanimstart, f->toanimstartnum, &ToanimOptions::toanimstart,
         &ToanimOptions::toanimstartnum},
        {f->toanimend, f->toanimendnum, &ToanimOptions::toanimend, &ToanimOptions::toanimendnum},
        {f->toanimframe, f->toanimframenum, &ToanimOptions::toanimframe,
         &ToanimOptions::toanimframenum},
        {f->toanimadj, f->toanimadjnum, &ToanimOptions::toanimadj, &ToanimOptions::toanimadjnum},
        {f->toanimpalevery, f->toanimpaleverynum, &ToanimOptions::toanimpalevery,
         &ToanimOptions::toanimpaleverynum},
        {f->toanimx, f->toanimxnum, &ToanimOptions::toanimx, &ToanimOptions::toanimxnum},
        {f->toanimy, f->toanimynum, &ToanimOptions::toanimy, &ToanimOptions::toanimynum},
        {f->toanimw, f->toanimwnum, &ToanimOptions::toanimw, &ToanimOptions::toanimwnum},
        {f->toanimh, f->toanimhnum, &ToanimOptions::toanimh, &ToanimOptions::toanimhnum},
    }};
}

// A number field's text as the program reads it: a masked field gives the places typed in,
// without the blanks of the empty ones.
std::string FieldText(const QLineEdit* field) {
    if (const auto* masked = qobject_cast<const MaskEdit*>(field))
        return TrimBlanks(T8(masked->Text()));
    return T8(field->text());
}
void SetFieldText(QLineEdit* field, const std::string& text) {
    if (auto* masked = qobject_cast<MaskEdit*>(field))
        masked->SetText(Q8(text));
    else
        field->setText(Q8(text));
}

} // namespace

Ttoanimform::Ttoanimform(Engine& engine, QWidget* parent)
    : QWidget(parent), engine_(engine), form_(std::make_unique<Ui::ToanimForm>()),
      palettePage_(std::make_unique<Ui::ToanimPalettePage>()),
      framePage_(std::make_unique<Ui::ToanimFramePage>()) {
    form_->setupUi(this);
    palettePage_->setupUi(form_->toanimpalettepage);
    framePage_->setupUi(form_->toanimframepage);
    setFixedSize(size());
    // The output group's accelerator goes to the name field, before the "&Type" button.
    setTabOrder(form_->toanimout, form_->outtype);

    // The type menu: the output types, a separator, then the overwrite flag.
    typemenu = new QMenu(this);
    typemenu->setObjectName(QStringLiteral("typemenu"));
    for (int i = 0; i < kGraphicsOutputTypeCount; ++i) {
        outputTypes[i] = typemenu->addAction(QLatin1String(kGraphicsOutputTypes[i].caption));
        outputTypes[i]->setObjectName(QLatin1String(kGraphicsOutputTypes[i].entry));
        outputTypes[i]->setCheckable(true);
        connect(outputTypes[i], &QAction::triggered, this, [this, i] {
            SetGraphicsOutputType(i);
            toanimfileChange();
        });
    }
    typemenu->addSeparator()->setObjectName(QStringLiteral("sep"));
    overwrite = typemenu->addAction(QLatin1String(kOverwriteCaption));
    overwrite->setObjectName(QLatin1String(kOverwriteEntry));
    overwrite->setCheckable(true);
    connect(overwrite, &QAction::triggered, this, &Ttoanimform::overwriteClick);
    for (QWidget* opener :
         std::initializer_list<QWidget*>{form_->outtype, form_->toanimout, form_->toanimoutgroup}) {
        opener->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(opener, &QWidget::customContextMenuRequested, this,
                [this, opener](const QPoint& at) { typemenu->popup(opener->mapToGlobal(at)); });
    }

    // The palette menu of `paltype`.
    palmenu = new QMenu(this);
    palmenu->setObjectName(QStringLiteral("palmenu"));
    for (int i = 0; i < kPaletteSourceCount; ++i) {
        paletteSources[i] = palmenu->addAction(QLatin1String(kPaletteSources[i].menuCaption));
        paletteSources[i]->setObjectName(QLatin1String(kPaletteSources[i].entry));
        paletteSources[i]->setCheckable(true);
        connect(paletteSources[i], &QAction::triggered, this, [this, i] { SetPaletteSource(i); });
    }

    connect(form_->toanimtoanim, &QPushButton::clicked, this, &Ttoanimform::toanimtoanimClick);
    connect(form_->toanimdef, &QPushButton::clicked, this, &Ttoanimform::toanimdefClick);
    connect(form_->toanimmain, &QPushButton::clicked, this, &Ttoanimform::toanimmainClick);
    connect(form_->toanimhelp, &QPushButton::clicked, this, [] { ShowContextHelp(); });
    connect(form_->toanimhow, &QPushButton::clicked, this, [] { ShowHowDoI(); });
    connect(form_->outtype, &QPushButton::clicked, this, &Ttoanimform::outtypeClick);
    connect(form_->toanimtab, &Notebook::changing, this, &Ttoanimform::toanimtabChange);
    connect(palettePage_->paltype, &QPushButton::clicked, this, &Ttoanimform::paltypeClick);
    connect(palettePage_->browsepal, &QPushButton::clicked, this, &Ttoanimform::browsepalClick);
    palettePage_->palname->installEventFilter(this);

    form_->toanimfilter->setFilter(FilterList());
    form_->toanimfile->setMultiSelect(true);
    connect(form_->toanimfile, &qv::FileList::changed, this, &Ttoanimform::toanimfileChange);

    FormCreate();
}

Ttoanimform::~Ttoanimform() = default;

GraphicsProcessor& Ttoanimform::settings() const {
    return engine_.settings.Graphics;
}

FileListView* Ttoanimform::FileList() const {
    return form_->toanimfile;
}

void Ttoanimform::showOptions(const ToanimOptions& o) {
    const auto* p = palettePage_.get();
    const auto* f = framePage_.get();
    const auto numbers = NumberOptions(p, f);
    for (const NumberOption& n : numbers) {
        n.box->setChecked(o.*n.on);
        SetFieldText(n.field, o.*n.text);
    }
    p->toanimwincol->setCurrentIndex(o.toanimwincol);
    p->halftone->setCurrentIndex(o.halftone);
    p->palcontrol->setCurrentIndex(o.palcontrol);
    p->palname->setText(Q8(o.palname));
}

ToanimOptions Ttoanimform::Options() const {
    const GraphicsProcessor& s = settings();
    const auto* p = palettePage_.get();
    const auto* f = framePage_.get();
    ToanimOptions o;
    o.toanimout = T8(form_->toanimout->text());
    o.toanimfilter = form_->toanimfilter->currentIndex();
    o.toanimtab = form_->toanimtab->currentIndex();
    o.outputType = s.OutputType;
    o.overwrite = s.Overwrite;
    o.paletteSource = s.PaletteType;
    o.palname = T8(p->palname->text());
    const auto numbers = NumberOptions(p, f);
    for (const NumberOption& n : numbers) {
        o.*n.on = n.box->isChecked();
        o.*n.text = FieldText(n.field);
    }
    o.toanimwincol = p->toanimwincol->currentIndex();
    o.halftone = p->halftone->currentIndex();
    o.palcontrol = p->palcontrol->currentIndex();
    return o;
}

void Ttoanimform::FormCreate() {
    const ToanimOptions o = LoadToanimOptions(engine_.settings);
    form_->toanimout->setText(Q8(o.toanimout));
    InitFilePicker(engine_, form_->toanimfile, form_->toanimdir, form_->toanimdrive,
                   form_->toanimfilter, o.toanimfilter, settings().Directory, settings().Filename);
    // The saved page comes back without the focus move of a user's page change.
    ++pageGuard_;
    form_->toanimtab->setCurrentIndex(o.toanimtab);
    --pageGuard_;
    SetGraphicsOutputType(o.outputType);
    SetPaletteSource(o.paletteSource);
    showOptions(o);
    overwrite->setChecked(o.overwrite);
}

void Ttoanimform::FormClose() {
    if (closed_) return;
    closed_ = true;
    SaveFilePicker(form_->toanimfile, settings().Directory, settings().Filename);
    StoreToanimOptions(Options(), engine_.settings);
}

void Ttoanimform::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

void Ttoanimform::keyPressEvent(QKeyEvent* event) {
    // "Back to &Main" is the Escape button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        form_->toanimmain->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Ttoanimform::eventFilter(QObject* watched, QEvent* event) {
    if (watched == palettePage_->palname && event->type() == QEvent::FocusOut) palnameExit();
    return QWidget::eventFilter(watched, event);
}

void Ttoanimform::RefreshFileLists() {
    RefreshFileList(engine_, *form_->toanimfile, {});
}

void Ttoanimform::toanimfileChange() {
    if (engine_.FileListBusy > 0) return;
    FileListView& list = *form_->toanimfile;
    if (HighlightedFiles(list).empty()) {
        form_->toanimtoanim->setEnabled(false);
        form_->toanimout->clear();
        return;
    }
    form_->toanimtoanim->setEnabled(true);
    GraphicsProcessor& s = settings();
    const std::string extension =
        GraphicsProposalExtension(s.OutputType, CurrentFileName(list), s.OutputBasedOn);
    SuggestOutputName(list, s.OutputBasedOn, form_->toanimout, extension, kGraphicsOutputPrefix);
}

std::string Ttoanimform::SwitchBlock() const {
    return ToanimSwitches(Options(), form_->toanimfile->Directory());
}

void Ttoanimform::toanimtoanimClick() {
    FileListView& list = *form_->toanimfile;
    const GraphicsProcessor& s = settings();
    const std::string switches = SwitchBlock();

    SelectionRequest request;
    request.outputText = T8(form_->toanimout->text());
    request.toolName = kGraphicsTool;
    request.switchBlock = switches;
    request.extension = GraphicsTypeExtension(s.OutputType);
    request.prefix = kGraphicsOutputPrefix;
    request.lastInput = s.OutputBasedOn;
    request.platformKind = PlatformKind;
    const std::string filePart = ProcessSelection(engine_, list, request);
    if (filePart.empty()) return;

    engine_.RunCommand(list.Directory(), ToanimCommandLine(filePart, switches));
    engine_.AddRecentFile(CurrentFileName(list));
    engine_.AddRecentFile(T8(form_->toanimout->text()));
}

void Ttoanimform::toanimdefClick() {
    if (!ConfirmResetDefaults(engine_.ui())) return;
    ToanimOptions o = Options();
    ResetToanimDefaults(o, settings().OutputBasedOn);
    SetGraphicsOutputType(o.outputType);
    SetPaletteSource(o.paletteSource);
    settings().Overwrite = o.overwrite;
    overwrite->setChecked(o.overwrite);
    showOptions(o);
    form_->toanimout->clear();
    toanimfileChange();
}

void Ttoanimform::toanimmainClick() {
    engine_.ui().SetTabRequest(kTabRequestMain);
}

void Ttoanimform::outtypeClick() {
    // Dropped down below the button.
    typemenu->popup(form_->outtype->mapToGlobal(QPoint(0, form_->outtype->height())));
}

void Ttoanimform::overwriteClick() {
    settings().Overwrite = !settings().Overwrite;
    overwrite->setChecked(settings().Overwrite);
}

void Ttoanimform::SetGraphicsOutputType(int type) {
    GraphicsProcessor& s = settings();
    ToanimOptions o;
    qv::SetGraphicsOutputType(o, s.OutputBasedOn, type);
    for (int i = 0; i < kGraphicsOutputTypeCount; ++i)
        outputTypes[i]->setChecked(i == o.outputType);
    s.OutputType = static_cast<uint8_t>(o.outputType);
    overwrite->setChecked(s.Overwrite);
}

void Ttoanimform::SetPaletteSource(int source) {
    const PaletteSourceEntry& view = PaletteSourceView(source);
    const int shown = static_cast<int>(&view - kPaletteSources);
    for (int i = 0; i < kPaletteSourceCount; ++i)
        paletteSources[i]->setChecked(i == shown);
    settings().PaletteType = static_cast<uint8_t>(shown);

    const auto* p = palettePage_.get();
    const auto* f = framePage_.get();
    p->paltype->setText(QLatin1String(view.buttonCaption));
    // The caption wraps between words; where the program's font needs more room than the size
    // was made for, the button grows (to its longest word, then downwards) instead of cutting the
    // caption off, and the palette file field starts beside it.
    int width = view.buttonWidth;
    for (const QString& word : QString::fromLatin1(view.buttonCaption).split(QLatin1Char(' ')))
        width = std::max(width, p->paltype->fontMetrics().horizontalAdvance(word) + 14);
    p->paltype->resize(width, std::max(view.buttonHeight, p->paltype->heightForWidth(width)));
    const int nameLeft = p->paltype->x() + width + 6;
    p->palname->setGeometry(nameLeft, p->palname->y(), p->browsepal->x() - 4 - nameLeft,
                            p->palname->height());
    p->palname->setVisible(view.palnameShown);
    p->browsepal->setVisible(view.palnameShown);
    for (QWidget* control : std::initializer_list<QWidget*>{
             p->toanimpalcol, p->toanimpalcolnum, p->toanimpalstart, p->toanimpalstartnum,
             p->toanimrot, p->toanimrotnum, p->toanimwincol, p->wincollbl, p->halftone,
             p->halftonelbl, p->palcontrol, p->bit8lbl, f->toanimpalevery, f->toanimpaleverynum})
        control->setEnabled(view.dependentEnabled);
}

void Ttoanimform::paltypeClick() {
    QWidget* button = palettePage_->paltype;
    palmenu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void Ttoanimform::browsepalClick() {
    InputFileRequest request;
    request.caption = QStringLiteral("Use the palette from:");
    request.filterList = Q8(FilterList());
    const FileListView& list = *form_->toanimfile;
    const std::vector<std::string> highlighted = HighlightedFiles(list);
    request.start =
        Q8(PaletteDialogStartName(highlighted.empty() ? std::string() : CurrentFileName(list),
                                  form_->toanimdir->Directory()));
    const InputFileChoice choice = ChooseInputFile(request);
    if (!choice.name.isEmpty()) palettePage_->palname->setText(choice.name);
}

void Ttoanimform::palnameExit() {
    QLineEdit* palname = palettePage_->palname;
    const QString after = Q8(PaletteNameAfterEdit(T8(palname->text())));
    if (after != palname->text()) palname->setText(after);
}

void Ttoanimform::toanimtabChange(int page, bool* allow) {
    if (pageGuard_ > 0) return;
    ++pageGuard_;
    form_->toanimtab->setCurrentIndex(page);
    if (QWidget* first = findChild<QWidget*>(QLatin1String(ToanimPageFocus(page))))
        first->setFocus(Qt::TabFocusReason);
    // The page has changed already.
    *allow = false;
    --pageGuard_;
}

} // namespace qv
