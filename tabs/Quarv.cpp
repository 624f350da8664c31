#include "tabs/Quarv.h"

#include "dialogs/Open.h"
#include "engine/compressor.h"
#include "engine/engine.h"
#include "engine/picker.h"
#include "engine/selection.h"
#include "engine/switches.h"
#include "engine/tabshared.h"
#include "engine/textutil.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tabs/TabShared.h"
#include "ui_Quarv.h"
#include "ui_QuarvExpertPage.h"
#include "ui_QuarvFramePage.h"
#include "ui_QuarvPalettePage.h"
#include "ui_QuarvQuarvPage.h"
#include "ui_QuarvSoundPage.h"
#include "widgets/ColumnHeader.h"
#include "widgets/LabeledScrollBar.h"
#include "widgets/MaskEdit.h"
#include "widgets/Notebook.h"
#include "widgets/RateCombo.h"
#include "widgets/WButton.h"
#include "widgets/filepicker.h"
#include "widgets/help.h"
#include "widgets/text8.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

namespace qv {

namespace {

// The file picker's filter entries, as name and mask pairs; the first entry is the form's mask.
constexpr const char* kQuarvFilter =
    "Graphics files|*.avi;*.flc;*.fli;*.qrv;*.mov;*.qt*;*.dml;*.dv*;*.dif;*.mac;*.psd;*.png;"
    "*.pct;*.sgi;*.tga;*.bmp;*.jpg;*.pcx;*.tif;*.gif;*.lst;*.vxo|"
    "AVI files only|*.avi|Flic files only|*.flc;*.fli|Quarv files only|*.qrv|"
    "QuickTime files only|*.mov;*.qt*|Digital Video files only|*.dv*;*.dif;*.dml|"
    "Photoshop files only|*.psd|TGA files only|*.tga|BMP files only|*.bmp|"
    "JPG files only|*.jpg|PCX files only|*.pcx|TIF files only|*.tif|GIF files only|*.gif|"
    "PNG files only|*.png|Macintosh files only|*.mac;*.pct|SGI files only|*.sgi|"
    "Vexo Video files only|*.vxo|Sound files only|*.wav;*.au;*.aif*;*.mp3;*.mp2|"
    "List of graphics files only|*.lst|All files|*.*";

constexpr const char* kInputPalette = "The input file.";
constexpr const char* kPrefix = "New_";
constexpr const char* kTool = "QuarvC";
constexpr int kTypedRateEntry = 4;

const char* const kOutputTypeItems[9][2] = {
    {"oorg", "Create a Quarver file"}, {"oflic", "Create a Flic"}, {"oavi", "Create an AVI file"},
    {"obmp", "Create BMPs"},           {"ojpg", "Create JPEGs"},   {"otga", "Create TGAs"},
    {"otif", "Create TIFs"},           {"opcx", "Create PCXs"},    {"ogif", "Create GIFs"},
};

std::string T8(const QString& text) {
    return ToText8(text);
}
std::string T8(const MaskEdit* edit) {
    return ToText8(edit->Text());
}
QString Q8(const std::string& text) {
    return FromText8(text);
}

// The amount memory: for each compression type 0 to 3, the remembered amount of regular and key
// frames.
std::string* Amount(Quarv& s, bool key, int index) {
    switch (index) {
    case 0:
        return key ? &s.KeyRate : &s.NormalRate;
    case 1:
        return key ? &s.KeyFilePerc : &s.NormalFilePerc;
    case 2:
        return key ? &s.KeyFramePerc : &s.NormalFramePerc;
    case 3:
        return key ? &s.KeyErrorPerc : &s.NormalErrorPerc;
    default:
        return nullptr;
    }
}

// The Expert lines as the settings keep them and the option file gets them.
std::vector<std::string> Lines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    std::vector<std::string> result;
    for (const QString& line : lines)
        result.push_back(ToText8(line));
    return result;
}

} // namespace

Tquarvform::Tquarvform(Engine& engine, QWidget* parent)
    : QWidget(parent), engine_(engine), form_(std::make_unique<Ui::QuarvForm>()),
      quarvPage_(std::make_unique<Ui::QuarvQuarvPage>()),
      palettePage_(std::make_unique<Ui::QuarvPalettePage>()),
      framePage_(std::make_unique<Ui::QuarvFramePage>()),
      soundPage_(std::make_unique<Ui::QuarvSoundPage>()),
      expertPage_(std::make_unique<Ui::QuarvExpertPage>()) {
    form_->setupUi(this);
    quarvPage_->setupUi(form_->quarvquarvpage);
    palettePage_->setupUi(form_->quarvpalettepage);
    framePage_->setupUi(form_->quarvframepage);
    soundPage_->setupUi(form_->quarvsoundpage);
    expertPage_->setupUi(form_->quarvexpertpage);
    setFixedSize(size());
    // The output group's accelerator goes to the name field, before the "&Type" button.
    setTabOrder(form_->quarvout, form_->outtype);

    // The type menu: the nine output types, then the two flags.
    typemenu = new QMenu(this);
    typemenu->setObjectName(QStringLiteral("typemenu"));
    for (int i = 0; i < 9; ++i) {
        outputTypes[i] = typemenu->addAction(QLatin1String(kOutputTypeItems[i][1]));
        outputTypes[i]->setObjectName(QLatin1String(kOutputTypeItems[i][0]));
        outputTypes[i]->setCheckable(true);
        connect(outputTypes[i], &QAction::triggered, this, [this, i] {
            SetOutputType(i);
            quarvfileChange();
        });
    }
    typemenu->addSeparator();
    mixorig = typemenu->addAction(QStringLiteral("Mix original into output?"));
    mixorig->setObjectName(QStringLiteral("mixorig"));
    overwrite = typemenu->addAction(QStringLiteral("Overwrite without asking?"));
    overwrite->setObjectName(QStringLiteral("overwrite"));
    for (QAction* flag : {mixorig, overwrite})
        flag->setCheckable(true);
    connect(mixorig, &QAction::triggered, this,
            [this] { toggleFlag(settings().MixOriginal, mixorig); });
    connect(overwrite, &QAction::triggered, this,
            [this] { toggleFlag(settings().Overwrite, overwrite); });
    for (QWidget* opener :
         std::initializer_list<QWidget*>{form_->outtype, form_->quarvout, form_->quarvoutgroup}) {
        opener->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(opener, &QWidget::customContextMenuRequested, this,
                [this, opener](const QPoint& at) { typemenu->popup(opener->mapToGlobal(at)); });
    }

    connect(form_->quarvquarv, &QPushButton::clicked, this, &Tquarvform::quarvquarvClick);
    connect(form_->quarvdef, &QPushButton::clicked, this, &Tquarvform::quarvdefClick);
    connect(form_->quarvmain, &QPushButton::clicked, this, &Tquarvform::quarvmainClick);
    connect(form_->quarvhelp, &QPushButton::clicked, this, [] { ShowContextHelp(); });
    connect(form_->quarvhow, &QPushButton::clicked, this, [] { ShowHowDoI(); });
    connect(form_->outtype, &QPushButton::clicked, this, &Tquarvform::outtypeClick);
    connect(form_->quarvtab, &Notebook::changing, this, &Tquarvform::quarvtabChange);

    connect(quarvPage_->regcomptype, &QComboBox::currentIndexChanged, this,
            &Tquarvform::regcomptypeChange);
    connect(quarvPage_->keycomptype, &QComboBox::currentIndexChanged, this,
            &Tquarvform::keycomptypeChange);
    connect(quarvPage_->regedit, &QLineEdit::textChanged, this, &Tquarvform::regeditChange);
    connect(quarvPage_->keyedit, &QLineEdit::textChanged, this, &Tquarvform::keyeditChange);

    connect(palettePage_->browsepal, &QPushButton::clicked, this, &Tquarvform::browsepalClick);
    connect(palettePage_->palname, &QLineEdit::textChanged, this, &Tquarvform::palnameChange);

    RateCombo* mixrate = soundPage_->mixrate;
    mixrate->setTypedEntry(kTypedRateEntry);
    connect(mixrate, &QComboBox::activated, this, &Tquarvform::mixrateClick);
    connect(mixrate->timer(), &QTimer::timeout, this, &Tquarvform::Timer1Timer);
    connect(mixrate, &RateCombo::exited, this, &Tquarvform::mixrateExit);
    connect(soundPage_->mixlossy, &QScrollBar::valueChanged, this, &Tquarvform::mixlossyChange);
    connect(soundPage_->dosound, &QCheckBox::toggled, this, &Tquarvform::dosoundClick);

    expertPage_->quarvframeinfo->installEventFilter(this);

    form_->quarvfilter->setFilter(kQuarvFilter);
    form_->quarvfile->setMultiSelect(true);
    connect(form_->quarvfile, &qv::FileList::changed, this, &Tquarvform::quarvfileChange);

    FormCreate();
}

Tquarvform::~Tquarvform() = default;

Quarv& Tquarvform::settings() const {
    return engine_.settings.Quarv;
}

FileListView& Tquarvform::FileList() const {
    return *form_->quarvfile;
}

void Tquarvform::FormCreate() {
    Quarv& s = settings();
    soundPage_->mixrate->setReady(false);
    QStringList lines;
    for (const std::string& line : engine_.settings.FrameSpecificLines)
        lines.append(Q8(line));
    expertPage_->quarvframeinfo->setPlainText(lines.join(QLatin1Char('\n')));
    form_->quarvout->setText(Q8(s.OutputName));

    // The picker comes back where the user left it and proposes an output name once.
    InitFilePicker(engine_, form_->quarvfile, form_->quarvdir, form_->quarvdrive,
                   form_->quarvfilter, s.Filter, s.Directory, s.Filename);

    ++pageGuard_;
    form_->quarvtab->setCurrentIndex(s.CurrentTab < form_->quarvtab->count() ? s.CurrentTab : 0);
    quarvPage_->regcomptype->setCurrentIndex(s.RegularCompressType);
    quarvPage_->keycomptype->setCurrentIndex(s.KeyCompressType);
    regcomptypeChange();
    keycomptypeChange();
    quarvPage_->autokey->SetText(Q8(s.AutoKeyFrame));
    quarvPage_->quarvyscale->setCurrentIndex(s.YScale);
    quarvPage_->quarvkey->setChecked(s.KeyFrames);
    quarvPage_->quarvkeynum->SetText(Q8(s.KeyFramesNum));
    const struct {
        QCheckBox* box;
        MaskEdit* number;
        bool on;
        const std::string& text;
    } checked[] = {
        {framePage_->quarvstart, framePage_->quarvstartnum, s.Start, s.StartNum},
        {framePage_->quarvend, framePage_->quarvendnum, s.End, s.EndNum},
        {framePage_->quarvframe, framePage_->quarvframenum, s.FrameRate, s.FrameRateNum},
        {framePage_->quarvadj, framePage_->quarvadjnum, s.AdjustFrameRate, s.AdjustFrameRateNum},
        {framePage_->quarvring, nullptr, s.Ring, {}},
        {framePage_->quarvx, framePage_->quarvxnum, s.X, s.XNum},
        {framePage_->quarvy, framePage_->quarvynum, s.Y, s.YNum},
        {framePage_->quarvw, framePage_->quarvwnum, s.W, s.WNum},
        {framePage_->quarvh, framePage_->quarvhnum, s.H, s.HNum},
        {framePage_->quarvpalevery, framePage_->quarvpaleverynum, s.PaletteEvery,
         s.PaletteEveryNum},
        {palettePage_->quarvrot, palettePage_->quarvrotnum, s.PaletteRotate, s.PaletteRotateNum},
        {palettePage_->quarvpalcol, palettePage_->quarvpalcolnum, s.PaletteColors,
         s.PaletteColorsNum},
        {palettePage_->quarvpalstart, palettePage_->quarvpalstartnum, s.PaletteStart,
         s.PaletteStartNum},
    };
    for (const auto& c : checked) {
        c.box->setChecked(c.on);
        if (c.number) c.number->SetText(Q8(c.text));
    }
    palettePage_->halftone->setCurrentIndex(s.Halftone);
    palettePage_->palcontrol->setCurrentIndex(s.PaletteControl);
    palettePage_->quarvwincol->setCurrentIndex(s.WindowsColors);
    SetOutputType(s.OutputType);
    --pageGuard_;

    soundPage_->dosound->setChecked(s.NoSound);
    dosoundClick();
    soundPage_->mixlossy->setValue(s.LossySound);
    soundPage_->mixrate->setCurrentIndex(s.Rate < kTypedRateEntry ? s.Rate : 0);
    soundPage_->mixbits->setCurrentIndex(s.Quality);
    soundPage_->mixchannels->setCurrentIndex(s.Channels);
    soundPage_->mixrate->setReady(true);
    mixrateExit();
}

void Tquarvform::FormClose() {
    if (closed_) return;
    closed_ = true;
    Quarv& s = settings();
    engine_.settings.FrameSpecificLines = Lines(expertPage_->quarvframeinfo->toPlainText());
    constexpr size_t kMaxFrameLines = 257;
    if (engine_.settings.FrameSpecificLines.size() > kMaxFrameLines)
        engine_.settings.FrameSpecificLines.resize(kMaxFrameLines);
    SaveFilePicker(form_->quarvfile, s.Directory, s.Filename);
    s.Filter = static_cast<uint8_t>(std::max(0, form_->quarvfilter->currentIndex()));

    s.OutputName = T8(form_->quarvout->text());
    s.RegularCompressType = static_cast<uint8_t>(quarvPage_->regcomptype->currentIndex());
    s.KeyCompressType = static_cast<uint8_t>(quarvPage_->keycomptype->currentIndex());
    s.AutoKeyFrame = T8(quarvPage_->autokey).substr(0, 4);
    s.YScale = static_cast<uint8_t>(quarvPage_->quarvyscale->currentIndex());
    s.CurrentTab = static_cast<uint8_t>(form_->quarvtab->currentIndex());
    const auto number = [](const MaskEdit* edit) { return T8(edit).substr(0, 8); };
    s.KeyFrames = quarvPage_->quarvkey->isChecked();
    s.KeyFramesNum = number(quarvPage_->quarvkeynum);
    s.Start = framePage_->quarvstart->isChecked();
    s.StartNum = number(framePage_->quarvstartnum);
    s.End = framePage_->quarvend->isChecked();
    s.EndNum = number(framePage_->quarvendnum);
    s.FrameRate = framePage_->quarvframe->isChecked();
    s.FrameRateNum = number(framePage_->quarvframenum);
    s.AdjustFrameRate = framePage_->quarvadj->isChecked();
    s.AdjustFrameRateNum = number(framePage_->quarvadjnum);
    s.Ring = framePage_->quarvring->isChecked();
    s.X = framePage_->quarvx->isChecked();
    s.XNum = number(framePage_->quarvxnum);
    s.Y = framePage_->quarvy->isChecked();
    s.YNum = number(framePage_->quarvynum);
    s.W = framePage_->quarvw->isChecked();
    s.WNum = number(framePage_->quarvwnum);
    s.H = framePage_->quarvh->isChecked();
    s.HNum = number(framePage_->quarvhnum);
    s.PaletteEvery = framePage_->quarvpalevery->isChecked();
    s.PaletteEveryNum = number(framePage_->quarvpaleverynum);
    s.PaletteRotate = palettePage_->quarvrot->isChecked();
    s.PaletteRotateNum = number(palettePage_->quarvrotnum);
    s.PaletteColors = palettePage_->quarvpalcol->isChecked();
    s.PaletteColorsNum = number(palettePage_->quarvpalcolnum);
    s.PaletteStart = palettePage_->quarvpalstart->isChecked();
    s.PaletteStartNum = number(palettePage_->quarvpalstartnum);
    s.Halftone = static_cast<uint8_t>(palettePage_->halftone->currentIndex());
    s.PaletteControl = static_cast<uint8_t>(palettePage_->palcontrol->currentIndex());
    s.WindowsColors = static_cast<uint8_t>(palettePage_->quarvwincol->currentIndex());
    s.NoSound = soundPage_->dosound->isChecked();
    s.LossySound = static_cast<uint8_t>(soundPage_->mixlossy->value());
    // A typed rate is not kept: the list comes back at its first entry.
    s.Rate = static_cast<uint8_t>(std::max(0, soundPage_->mixrate->currentIndex()));
    s.Quality = static_cast<uint8_t>(soundPage_->mixbits->currentIndex());
    s.Channels = static_cast<uint8_t>(soundPage_->mixchannels->currentIndex());
}

void Tquarvform::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

void Tquarvform::keyPressEvent(QKeyEvent* event) {
    // "Back to &Main" is the Escape button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        form_->quarvmain->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Tquarvform::eventFilter(QObject* watched, QEvent* event) {
    // quarvframeinfoKeyDown: Ctrl+Page Down goes to the end of the text, as Ctrl+End does.
    if (watched == expertPage_->quarvframeinfo && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_PageDown && key->modifiers() == Qt::ControlModifier) {
            QPlainTextEdit* text = expertPage_->quarvframeinfo;
            text->moveCursor(QTextCursor::End);
            text->ensureCursorVisible();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Tquarvform::RefreshFileLists() {
    RefreshFileList(engine_, FileList(), {});
}

void Tquarvform::quarvfileChange() {
    if (engine_.FileListBusy > 0) return;
    if (!HighlightedFiles(FileList()).empty()) {
        form_->quarvquarv->setEnabled(true);
        SuggestOutputName(FileList(), settings().OutputBasedOn, form_->quarvout,
                          OutputTypeExtension(settings().OutputType), kPrefix);
    } else {
        form_->quarvquarv->setEnabled(false);
        form_->quarvout->clear();
    }
}

std::string Tquarvform::SwitchBlock() const {
    const Quarv& s = settings();
    const auto* q = quarvPage_.get();
    const auto* p = palettePage_.get();
    const auto* f = framePage_.get();
    const auto* snd = soundPage_.get();

    const int rateIndex = snd->mixrate->currentIndex();
    std::string rate;
    if (rateIndex >= 1 && rateIndex <= 3)
        rate = rateIndex == 1 ? "11025" : rateIndex == 2 ? "22050" : "44100";
    else if (rateIndex < 0)
        rate = TrimBlanks(T8(snd->mixrate->currentText()));
    const bool sound = !snd->dosound->isChecked();
    const int lossy = sound ? snd->mixlossy->value() : -1;
    const std::string palette = T8(p->palname->text());
    const bool paletteFile = !TrimBlanks(palette).empty() &&
                             plat::ToLower(palette).find("input file") == std::string::npos;
    const std::string directory = FileList().Directory();

    // The pieces in the order QuarvC expects them.
    const std::string pieces[] = {
        TextSwitch('N', true, CompressionValue(q->regcomptype->currentIndex(), T8(q->regedit))),
        TextSwitch('K', true, CompressionValue(q->keycomptype->currentIndex(), T8(q->keyedit))),
        TextSwitch('V', true, LeadingDigits(T8(q->autokey))),
        TextSwitch('J', q->quarvkey->isChecked(), T8(q->quarvkeynum)),
        NumSwitch('Z', q->quarvyscale->currentIndex() > 0, q->quarvyscale->currentIndex()),
        FlagSwitch('M', s.MixOriginal),
        FlagSwitch('G', f->quarvring->isChecked()),
        TextSwitch('S', f->quarvstart->isChecked(), T8(f->quarvstartnum)),
        TextSwitch('E', f->quarvend->isChecked(), T8(f->quarvendnum)),
        TextSwitch('F', f->quarvframe->isChecked(), T8(f->quarvframenum)),
        TextSwitch('A', f->quarvadj->isChecked(), T8(f->quarvadjnum)),
        TextSwitch('X', f->quarvx->isChecked(), T8(f->quarvxnum)),
        TextSwitch('Y', f->quarvy->isChecked(), T8(f->quarvynum)),
        TextSwitch('W', f->quarvw->isChecked(), T8(f->quarvwnum)),
        TextSwitch('H', f->quarvh->isChecked(), T8(f->quarvhnum)),
        "/L",
        std::to_string(lossy),
        " ",
        TextSwitch('R', sound && rateIndex != 0, rate),
        NumSwitch('B', sound && snd->mixbits->currentIndex() > 0, snd->mixbits->currentIndex() * 8),
        NumSwitch('C', sound && snd->mixchannels->currentIndex() > 0,
                  snd->mixchannels->currentIndex()),
        TextSwitch('Q', p->quarvpalcol->isChecked(), T8(p->quarvpalcolnum)),
        TextSwitch('$', p->quarvrot->isChecked(), T8(p->quarvrotnum)),
        TextSwitch('I', p->quarvpalstart->isChecked(), T8(p->quarvpalstartnum)),
        NumSwitch('T', p->halftone->currentIndex() > 0, p->halftone->currentIndex()),
        NumSwitch('P', p->palcontrol->currentIndex() > 0, p->palcontrol->currentIndex()),
        NumSwitch('D', p->quarvwincol->currentIndex() > 0, p->quarvwincol->currentIndex()),
        TextSwitch('U', f->quarvpalevery->isChecked(), T8(f->quarvpaleverynum)),
        TextSwitch('&', paletteFile, ResolveFileArg(palette, directory)),
        FlagSwitch('O', s.Overwrite),
    };
    std::string block;
    for (const std::string& piece : pieces)
        block += piece;
    return block;
}

void Tquarvform::quarvquarvClick() {
    // The Expert lines go to a file of their own; one that cannot be written drops its switch.
    std::string frameFile;
    const QString expert = expertPage_->quarvframeinfo->toPlainText();
    if (HasNonBlank(T8(expert))) {
        frameFile = NewTempFileName();
        std::string content;
        for (const std::string& line : Lines(expert))
            content += line + "\r\n";
        if (!frameFile.empty() && !plat::WriteWholeFile(frameFile, content)) frameFile.clear();
    }
    const std::string switches = SwitchBlock();

    SelectionRequest request;
    request.outputText = T8(form_->quarvout->text());
    request.toolName = kTool;
    request.switchBlock = switches;
    request.extension = OutputTypeExtension(settings().OutputType);
    request.prefix = kPrefix;
    request.lastInput = settings().OutputBasedOn;
    request.platformKind = PlatformKind;
    const std::string filePart = ProcessSelection(engine_, FileList(), request);
    if (filePart.empty()) return;

    const std::string directory = FileList().Directory();
    const std::string frameSwitch =
        TextSwitch('@', !frameFile.empty(), "*" + ResolveFileArg(frameFile, directory));
    engine_.RunCommand(directory,
                       std::string(kTool) + " " + filePart + " " + switches + frameSwitch);
    engine_.AddRecentFile(CurrentFileName(FileList()));
    engine_.AddRecentFile(T8(form_->quarvout->text()));
}

void Tquarvform::quarvdefClick() {
    if (!ConfirmResetDefaults(engine_.ui())) return;
    Quarv& s = settings();
    auto* q = quarvPage_.get();
    auto* p = palettePage_.get();
    auto* f = framePage_.get();
    auto* snd = soundPage_.get();

    ++amountGuard_;
    q->regcomptype->setCurrentIndex(0);
    q->keycomptype->setCurrentIndex(3);
    s.NormalRate = "240000";
    s.KeyRate = "300000";
    s.NormalFilePerc = "80";
    s.KeyFilePerc = "90";
    s.NormalFramePerc = "80";
    s.KeyFramePerc = "90";
    s.NormalErrorPerc = "65";
    s.KeyErrorPerc = "20";
    --amountGuard_;
    regcomptypeChange();
    keycomptypeChange();

    q->quarvyscale->setCurrentIndex(0);
    q->quarvkey->setChecked(false);
    q->quarvkeynum->SetText({});
    expertPage_->quarvframeinfo->clear();
    q->autokey->SetText(QStringLiteral("95"));
    s.MixOriginal = false;
    SetOutputType(0);

    for (QCheckBox* box : {f->quarvstart, f->quarvend, f->quarvframe, f->quarvadj, f->quarvring})
        box->setChecked(false);
    s.Overwrite = false;
    overwrite->setChecked(false);
    for (QCheckBox* box : {f->quarvx, f->quarvy, f->quarvw, f->quarvh})
        box->setChecked(false);
    for (MaskEdit* number : {f->quarvxnum, f->quarvynum, f->quarvwnum, f->quarvhnum,
                             f->quarvstartnum, f->quarvendnum, f->quarvframenum, f->quarvadjnum})
        number->SetText({});

    form_->quarvout->clear();
    quarvfileChange();

    for (QCheckBox* box : {f->quarvpalevery, p->quarvrot, p->quarvpalcol, p->quarvpalstart})
        box->setChecked(false);
    for (MaskEdit* number :
         {f->quarvpaleverynum, p->quarvrotnum, p->quarvpalcolnum, p->quarvpalstartnum})
        number->SetText({});
    for (QComboBox* list : {p->halftone, p->palcontrol, p->quarvwincol})
        list->setCurrentIndex(0);
    p->palname->setText(QLatin1String(kInputPalette));

    snd->dosound->setChecked(false);
    snd->mixlossy->setValue(0);
    snd->mixrate->SetListOnly(0);
    snd->mixbits->setCurrentIndex(0);
    snd->mixchannels->setCurrentIndex(0);
    mixrateClick();
}

void Tquarvform::quarvmainClick() {
    engine_.ui().SetTabRequest(kTabRequestMain);
}

void Tquarvform::outtypeClick() {
    // Below the button, a little in from the group's left edge.
    const QPoint at = form_->quarvoutgroup->mapToGlobal(QPoint(30, form_->outtype->y() + 20));
    typemenu->popup(at);
}

void Tquarvform::SetOutputType(int index) {
    Quarv& s = settings();
    s.OutputBasedOn = ReplaceExtension(s.OutputBasedOn, "");
    for (int i = 0; i < 9; ++i)
        outputTypes[i]->setChecked(i == index);
    s.OutputType = static_cast<uint8_t>(index);
    mixorig->setEnabled(index != 0);
    mixorig->setChecked(s.MixOriginal);
    overwrite->setChecked(s.Overwrite);
}

void Tquarvform::toggleFlag(bool& flag, QAction* item) {
    flag = !flag;
    item->setChecked(flag);
}

void Tquarvform::amountTypeChange(bool key) {
    QComboBox* type = key ? quarvPage_->keycomptype : quarvPage_->regcomptype;
    MaskEdit* field = key ? quarvPage_->keyedit : quarvPage_->regedit;
    const int index = type->currentIndex();
    ++amountGuard_;
    if (const std::string* amount = Amount(settings(), key, index)) {
        field->show();
        field->setEditMask(index == 0 ? QStringLiteral("99999999") : QStringLiteral("999\\ \\%"));
        field->SetText(Q8(*amount));
    } else {
        field->hide();
    }
    --amountGuard_;
}

void Tquarvform::amountChange(bool key) {
    if (amountGuard_ > 0) return;
    const QComboBox* type = key ? quarvPage_->keycomptype : quarvPage_->regcomptype;
    const MaskEdit* field = key ? quarvPage_->keyedit : quarvPage_->regedit;
    const int index = type->currentIndex();
    std::string* amount = Amount(settings(), key, index);
    if (!amount) return;
    *amount = index == 0 ? T8(field).substr(0, 9) : LeadingDigits(T8(field)).substr(0, 4);
}

void Tquarvform::regcomptypeChange() {
    amountTypeChange(false);
}
void Tquarvform::keycomptypeChange() {
    amountTypeChange(true);
}
void Tquarvform::regeditChange() {
    amountChange(false);
}
void Tquarvform::keyeditChange() {
    amountChange(true);
}

void Tquarvform::quarvtabChange(int page, bool* allow) {
    if (pageGuard_++ == 0) {
        form_->quarvtab->setCurrentIndex(page);
        QWidget* first = nullptr;
        switch (page) {
        case 0:
            if (quarvPage_->regcomptype->isVisible()) first = quarvPage_->regcomptype;
            break;
        case 1:
            first = palettePage_->palname;
            break;
        case 2:
            first = framePage_->quarvstart;
            break;
        case 3:
            first = soundPage_->dosound;
            break;
        case 4:
            first = expertPage_->quarvframeinfo;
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

void Tquarvform::browsepalClick() {
    InputFileRequest request;
    request.caption = QStringLiteral("Use the palette from:");
    request.filterList = QLatin1String(kQuarvFilter);
    const std::string current = CurrentFileName(FileList());
    request.start =
        Q8(!current.empty() ? current : AddBackslash(form_->quarvdir->Directory()) + "untitled");
    const InputFileChoice choice = ChooseInputFile(request);
    if (!choice.name.isEmpty()) palettePage_->palname->setText(choice.name);
}

void Tquarvform::palnameChange() {
    if (TrimBlanks(T8(palettePage_->palname->text())).empty())
        palettePage_->palname->setText(QLatin1String(kInputPalette));
}

void Tquarvform::mixrateClick() {
    soundPage_->mixrate->Click();
}

void Tquarvform::Timer1Timer() {
    soundPage_->mixrate->TimerFired();
}

void Tquarvform::mixrateExit() {
    soundPage_->mixrate->Exit();
}

void Tquarvform::mixlossyChange() {
    soundPage_->mixlossylabel->setText(
        QStringLiteral("Lossy (%1):").arg(soundPage_->mixlossy->value()));
}

void Tquarvform::dosoundClick() {
    const bool on = !soundPage_->dosound->isChecked();
    const auto* snd = soundPage_.get();
    for (QWidget* control : std::initializer_list<QWidget*>{
             snd->mixlossylabel, snd->mixlossy, snd->mixrate, snd->mixchannels, snd->mixbits,
             snd->tosndratelabel, snd->toratebitslabel, snd->tosndchannelslabel})
        control->setEnabled(on);
}

} // namespace qv
