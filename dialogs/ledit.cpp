#include "dialogs/ledit.h"

#include "dialogs/Mess.h"
#include "dialogs/Open.h"
#include "dialogs/Out.h"
#include "dialogs/dialoglayer.h"
#include "engine/listfile.h"
#include "engine/textutil.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "widgets/help.h"
#include "widgets/text8.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <vector>

namespace qv {

namespace {

constexpr int kClientWidth = 454;
constexpr int kClientHeight = 244;
constexpr int kButtonWidth = 89;
constexpr int kButtonHeight = 25;
constexpr int kFieldDigits = 5;

QString FullLowerName(const QString& name) {
    return FromText8(plat::ToLower(plat::FullPath(ToText8(name))));
}

} // namespace

Tlistedit::Tlistedit() : savedHelpTopic_(HelpTopic()) {
    setObjectName(QStringLiteral("Tlistedit"));
    PrepareDialog(this, true);
    setFixedSize(kClientWidth, kClientHeight);
    HelpTopic() = kHelpTopic;

    group = new QGroupBox(QStringLiteral(" &Process a list of files: "), this);
    group->setObjectName(QStringLiteral("group"));
    group->setGeometry(8, 4, 341, 232);

    lst = new QListWidget(group);
    lst->setObjectName(QStringLiteral("lst"));
    lst->setGeometry(10, 20, 222, 202);
    lst->setSelectionMode(QAbstractItemView::SingleSelection);
    // The group's accelerator leads into the list.
    group->setFocusProxy(lst);

    const auto makeButton = [](QWidget* parent, const char* name, const QString& caption, int left,
                               int top) {
        auto* button = new QPushButton(caption, parent);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(left, top, kButtonWidth, kButtonHeight);
        button->setAutoDefault(false);
        return button;
    };
    add = makeButton(group, "add", QStringLiteral("&Insert"), 242, 20);
    del = makeButton(group, "del", QStringLiteral("&Remove"), 242, 51);
    mup = makeButton(group, "mup", QStringLiteral("Move &Up"), 242, 82);
    mdown = makeButton(group, "mdown", QStringLiteral("Move &Down"), 242, 113);

    const auto makeField = [this](const char* name, const char* labelName, const QString& caption,
                                  int top, QLabel*& label) {
        label = new QLabel(caption, group);
        label->setObjectName(QLatin1String(labelName));
        label->setGeometry(242, top - 16, kButtonWidth, 15);
        auto* field = new QLineEdit(group);
        field->setObjectName(QLatin1String(name));
        field->setGeometry(242, top, 56, 21);
        field->setMaxLength(kFieldDigits);
        field->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
        label->setBuddy(field);
        return field;
    };
    fstart = makeField("fstart", "startlabel", QStringLiteral("Start frame: "), 166, startlabel);
    fend = makeField("fend", "endlabel", QStringLiteral("End frame: "), 204, endlabel);

    save = makeButton(this, "save", QStringLiteral("&Close"), 357, 12);
    save->setAutoDefault(true);
    save->setDefault(true);
    saveas = makeButton(this, "saveas", QStringLiteral("Save &As"), 357, 43);
    help = makeButton(this, "help", QStringLiteral("&Help"), 357, 74);

    connect(lst, &QListWidget::currentRowChanged, this, [this] { lstClick(); });
    connect(fstart, &QLineEdit::textChanged, this, [this] { fstartChange(); });
    connect(fend, &QLineEdit::textChanged, this, [this] { fendChange(); });
    connect(add, &QPushButton::clicked, this, [this] { addClick(); });
    connect(del, &QPushButton::clicked, this, [this] { delClick(); });
    connect(mup, &QPushButton::clicked, this, [this] { mupClick(); });
    connect(mdown, &QPushButton::clicked, this, [this] { mdownClick(); });
    connect(save, &QPushButton::clicked, this, [this] { saveClick(); });
    connect(saveas, &QPushButton::clicked, this, [this] { saveasClick(); });
    connect(help, &QPushButton::clicked, this, [] { ShowContextHelp(); });
    fstart->installEventFilter(this);
    AddHelpKey(this);

    const OwnerRect main = DialogOwnerRect();
    PlaceDialog(this, main.left + kButtonWidth / 2, main.top + kButtonHeight);
    renewCaption();
}

Tlistedit::~Tlistedit() {
    HelpTopic() = savedHelpTopic_;
}

bool Tlistedit::LoadFile(const QString& fullName) {
    const std::optional<std::string> content = plat::ReadWholeFile(ToText8(fullName));
    if (!content) return false;
    QStringList entries;
    for (const std::string& line : SplitFileLines(*content))
        entries << FromText8(line);
    fileName_ = fullName;
    lst->clear();
    lst->addItems(entries);
    modified_ = false;
    renewCaption();
    highlight(0);
    return true;
}

void Tlistedit::StartNew(const QString& fullName, const QStringList& entries) {
    fileName_ = fullName;
    lst->clear();
    lst->addItems(entries);
    renewCaption();
    highlight(0);
    // A new list always offers to be saved.
    modified_ = true;
}

QStringList Tlistedit::entries() const {
    QStringList list;
    for (int row = 0; row < lst->count(); ++row)
        list << lst->item(row)->text();
    return list;
}

void Tlistedit::renewCaption() {
    setWindowTitle(QStringLiteral("List File Editor - ") +
                   FromText8(plat::ExtractFileName(ToText8(fileName_))));
}

void Tlistedit::highlight(int row) {
    if (row < 0 || row >= lst->count()) {
        lst->setCurrentRow(-1);
        lst->clearSelection();
        lstClick();
        return;
    }
    if (lst->currentRow() == row)
        lstClick();
    else
        lst->setCurrentRow(row);
}

void Tlistedit::lstClick() {
    QListWidgetItem* item = lst->currentItem();
    showing_ = true;
    if (!item) {
        fstart->clear();
        fend->clear();
    } else {
        const ListEntry entry = ParseListEntry(ToText8(item->text()));
        const auto show = [](QLineEdit* field, const std::optional<std::string>& value) {
            const QString text = value ? FromText8(*value) : QString();
            // A longer value read from a file is shown whole rather than cut to the field.
            field->setMaxLength(std::max<int>(kFieldDigits, text.size()));
            field->setText(text);
        };
        show(fstart, entry.start);
        show(fend, entry.end);
        // Showing the values puts the entry into the editor's own form; its meaning is unchanged.
        item->setText(FromText8(BuildListEntry(entry)));
    }
    showing_ = false;
}

void Tlistedit::fieldChange(bool start) {
    QListWidgetItem* item = lst->currentItem();
    if (showing_ || !item) return;
    QLineEdit* field = start ? fstart : fend;
    const std::string entry = ToText8(item->text());
    const FieldEdit edit = start ? ApplyStartField(entry, ToText8(field->text()))
                                 : ApplyEndField(entry, ToText8(field->text()));
    item->setText(FromText8(edit.entry));
    if (edit.changed) modified_ = true;
}

void Tlistedit::fstartChange() {
    fieldChange(true);
}

void Tlistedit::fendChange() {
    fieldChange(false);
}

bool Tlistedit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fstart && event->type() == QEvent::FocusIn) lstClick();
    return QDialog::eventFilter(watched, event);
}

void Tlistedit::addClick() {
    InputFileRequest request;
    request.caption = QStringLiteral("Insert files:");
    request.groupCaption = QStringLiteral(" Highlight files to insert: ");
    request.okCaption = QStringLiteral("&Insert");
    request.filterList = QLatin1String(kInsertFilterList);
    request.multiSelect = true;
    const InputFileChoice choice = ChooseInputFile(request);
    if (choice.name.isEmpty()) return;
    insertFiles(choice.highlighted.isEmpty() ? QStringList{choice.name} : choice.highlighted);
}

void Tlistedit::insertFiles(const QStringList& files) {
    int at = lst->currentRow();
    const int highlighted = at;
    if (at < 0) at = 0;
    for (const QString& file : files)
        lst->insertItem(at++, FromText8(plat::ExtractFileName(ToText8(file))));
    // The entry that was highlighted stays so, below the new ones.
    if (highlighted >= 0) highlight(at);
    modified_ = true;
}

void Tlistedit::delClick() {
    const int row = lst->currentRow();
    if (row < 0) return;
    delete lst->takeItem(row);
    modified_ = true;
    highlight(lst->count() > 0 ? std::max(row - 1, 0) : -1);
}

void Tlistedit::mupClick() {
    const int row = lst->currentRow();
    if (row <= 0) return;
    lst->insertItem(row - 1, lst->takeItem(row));
    highlight(row - 1);
    modified_ = true;
}

void Tlistedit::mdownClick() {
    const int row = lst->currentRow();
    if (row < 0 || row + 1 >= lst->count()) return;
    lst->insertItem(row + 1, lst->takeItem(row));
    highlight(row + 1);
    modified_ = true;
}

bool Tlistedit::writeTo(const QString& fullName) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(lst->count()));
    for (int row = 0; row < lst->count(); ++row)
        lines.push_back(ToText8(lst->item(row)->text()));
    return SaveFileSafely(ToText8(fullName), JoinFileLines(lines));
}

bool Tlistedit::saveasClick() {
    OutputFileRequest request;
    request.caption = QStringLiteral("Save As List:");
    request.groupCaption = QStringLiteral(" Save your file as: ");
    request.okCaption = QStringLiteral("&Save");
    request.filterList = QLatin1String(kFilterList);
    request.helpTopic = kHelpTopic;
    request.suggestion = fileName_;
    request.owner = this;
    const QString chosen = ChooseOutputFile(request);
    if (chosen.isEmpty()) return false;
    if (!writeTo(chosen)) {
        ShowError(QStringLiteral("Error saving to ") + chosen);
        return false;
    }
    fileName_ = FromText8(plat::ToLower(ToText8(chosen)));
    renewCaption();
    modified_ = false;
    return true;
}

bool Tlistedit::SaveChanges() {
    if (!modified_) return true;
    const int answer =
        AskYesNoCancel(QStringLiteral("Save file ") + fileName_ + QStringLiteral(" ?"), 1);
    if (answer == 1) {
        if (plat::ToLower(plat::ExtractFileName(ToText8(fileName_))) == "untitled.lst")
            return saveasClick();
        if (!writeTo(fileName_)) {
            ShowError(QStringLiteral("Error saving ") + fileName_);
            return false;
        }
        modified_ = false;
        return true;
    }
    return answer != 3;
}

void Tlistedit::saveClick() {
    if (!SaveChanges()) return;
    // Changes the user chose to drop: no list file was written under that name.
    if (modified_) fileName_.clear();
    QDialog::accept();
}

void Tlistedit::reject() {
    // Esc and the close box are "&Close".
    saveClick();
}

namespace {

QString RunEditor(Tlistedit& editor) {
    ShownDialog record;
    record.kind = DialogKind::Window;
    record.caption = editor.windowTitle();
    record.helpTopic = Tlistedit::kHelpTopic;
    record.buttons = QStringList{editor.save->text(), editor.saveas->text(), editor.help->text()};
    DialogLayer::run(&editor, record, [&editor](const DialogAnswer&) { editor.saveClick(); });
    return editor.fileName();
}

} // namespace

QString EditListFile(const QString& fileName) {
    const QString name = FromText8(StripQuotes(ToText8(fileName)));
    const QString fullName = name.isEmpty() ? QString() : FullLowerName(name);
    Tlistedit editor;
    if (fullName.isEmpty() || !editor.LoadFile(fullName)) {
        ShowError(QStringLiteral("Error loading ") + (fullName.isEmpty() ? name : fullName));
        return {};
    }
    return RunEditor(editor);
}

QString NewListFile(const QString& directory, const QStringList& names) {
    const std::string dir =
        plat::FullPath(directory.isEmpty() ? plat::GetCurrentDir() : ToText8(directory));
    Tlistedit editor;
    editor.StartNew(FromText8(plat::ToLower(AddBackslash(dir) + "untitled.lst")), names);
    return RunEditor(editor);
}

} // namespace qv
