#include "dialogs/Attr.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>

#include "dialogs/dialoglayer.h"
#include "platform/files.h"
#include "widgets/help.h"

namespace qv {

namespace {

constexpr int kHelpTopicAttributes = 1106;

class Tattrform : public QDialog {
public:
    explicit Tattrform(int attributes) : attributes_(attributes) {
        setObjectName(QStringLiteral("Tattrform"));
        PrepareDialog(this, false);
        setWindowTitle(QStringLiteral("Change File Attributes"));
        setFixedSize(296, 103);

        outprompt = new QGroupBox(QStringLiteral(" Prompt: "), this);
        outprompt->setObjectName(QStringLiteral("outprompt"));
        outprompt->setGeometry(8, 4, 185, 91);
        const auto makeBox = [this](const char* name, const char* caption, int left, int top,
                                    int bit) {
            auto* box = new QCheckBox(QString::fromLatin1(caption), outprompt);
            box->setObjectName(QLatin1String(name));
            box->setGeometry(left, top, 85, 20);
            box->setChecked(attributes_ & bit);
            box->setProperty("bit", bit);
            boxes_.push_back(box);
            return box;
        };
        read = makeBox("read", "Read Only", 10, 24, plat::faReadOnly);
        hid = makeBox("hid", "Hidden", 10, 56, plat::faHidden);
        sys = makeBox("sys", "System", 98, 24, plat::faSysFile);
        arch = makeBox("arch", "Archive", 98, 56, plat::faArchive);

        const auto makeButton = [this](const char* name, const char* caption, int top) {
            auto* button = new QPushButton(QString::fromLatin1(caption), this);
            button->setObjectName(QLatin1String(name));
            button->setGeometry(201, top, 89, 25);
            return button;
        };
        outok = makeButton("outok", "C&hange", 10);
        outok->setDefault(true);
        outcancel = makeButton("outcancel", "&Cancel", 41);
        outhelp = makeButton("outhelp", "&Help", 72);
        outhelp->setAutoDefault(false);
        connect(outok, &QPushButton::clicked, this, [this] {
            // Only the ticked boxes' bits: every other bit of the byte is cleared.
            int byte = 0;
            for (QCheckBox* box : boxes_)
                if (box->isChecked()) byte |= box->property("bit").toInt();
            attributes_ = byte;
            accept();
        });
        connect(outcancel, &QPushButton::clicked, this, [this] { reject(); });
        connect(outhelp, &QPushButton::clicked, this, [] { ShowContextHelp(); });
        AddHelpKey(this);

        const OwnerRect main = DialogOwnerRect();
        PlaceDialog(this, main.left + (main.width - DialogOuterWidth(this)) / 2,
                    main.top + (main.height - DialogOuterHeight(this)) / 2);
    }

    void setBoxes(int attributes) {
        for (QCheckBox* box : boxes_)
            box->setChecked(attributes & box->property("bit").toInt());
    }
    int attributes() const { return attributes_; }

    QGroupBox* outprompt;
    QCheckBox* read;
    QCheckBox* hid;
    QCheckBox* sys;
    QCheckBox* arch;
    QPushButton* outok;
    QPushButton* outcancel;
    QPushButton* outhelp;

private:
    int attributes_;
    QList<QCheckBox*> boxes_;
};

} // namespace

int EditAttributes(int attributes) {
    const HelpTopicScope topic(kHelpTopicAttributes);
    Tattrform dialog(attributes);
    ShownDialog record;
    record.kind = DialogKind::Attributes;
    record.caption = dialog.windowTitle();
    record.message = dialog.outprompt->title();
    record.buttons =
        QStringList{dialog.outok->text(), dialog.outcancel->text(), dialog.outhelp->text()};
    record.helpTopic = kHelpTopicAttributes;
    DialogLayer::run(&dialog, record, [&dialog](const DialogAnswer& answer) {
        if (answer.accepted) {
            dialog.setBoxes(answer.button);
            dialog.outok->click();
        } else {
            dialog.outcancel->click();
        }
    });
    return dialog.attributes();
}

} // namespace qv
