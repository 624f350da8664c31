// The shared tab widgets: masked edit, rate list, multi-row notebook, word-wrapped button, column
// header and the scroll bar that keeps its label up to date.
#include "widgets/ColumnHeader.h"
#include "widgets/LabeledScrollBar.h"
#include "widgets/MaskEdit.h"
#include "widgets/Notebook.h"
#include "widgets/RateCombo.h"
#include "widgets/WButton.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(MaskEdit, TypingAndTheTextItHolds) {
    const struct {
        const char* mask;
        const char* typed;
        const char* shown;
        const char* text;
    } cases[] = {
        {"99999", "12", "12___", "12   "},
        {"99999", "1a2b345678", "12345", "12345"},
        {"99999", "", "_____", "     "},
        {"#9999", "-12", "-12__", "-12  "},
        {"#9999", "+1x", "+1___", "+1   "},
        {"999\\ \\%;1;_", "80", "80_ %", "80  %"},
        {"999\\ \\%;1;_", "1234", "123 %", "123 %"},
        {"999\\ \\%;0;_", "75", "75_ %", "75 "},
        {"cccccc", "29.97", "29.97_", "29.97 "},
        {"cccccc", "1/2 ab", "1/2 ab", "1/2 ab"},
        {"99999999", "240000", "240000__", "240000  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " <- " + c.typed);
        qv::MaskEdit edit;
        edit.setEditMask(QString::fromLatin1(c.mask));
        edit.show();
        edit.setFocus();
        edit.home(false);
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.displayText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(edit.Text(), QString::fromLatin1(c.text));
    }
}

TEST(MaskEdit, ProgramTextFillsThePlaces) {
    const struct {
        const char* mask;
        const char* given;
        const char* text;
    } cases[] = {
        {"999\\ \\%;1;_", "95", "95  %"}, {"999\\ \\%;1;_", "95  %", "95  %"},
        {"999\\ \\%;1;_", "", "    %"},   {"99999999", "300000", "300000  "},
        {"9999", "12345", "1234"},        {"cccccc", "x y", "x y   "},
        {"", "free text", "free text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " <- " + c.given);
        qv::MaskEdit edit;
        edit.setEditMask(QString::fromLatin1(c.mask));
        edit.SetText(QString::fromLatin1(c.given));
        EXPECT_EQ(edit.Text(), QString::fromLatin1(c.text));
    }
}

TEST(MaskEdit, BackspaceLeavesABlankAndChangeIsSignalled) {
    qv::MaskEdit edit;
    edit.setEditMask(QStringLiteral("99999"));
    edit.SetText(QStringLiteral("123"));
    QSignalSpy changed(&edit, &QLineEdit::textChanged);
    edit.show();
    edit.setFocus();
    edit.setCursorPosition(3);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.Text(), QStringLiteral("12   "));
    EXPECT_GE(changed.count(), 1);
}

TEST(MaskEdit, ClickOrTypingPastTheTextStartsAtTheFirstFreePlace) {
    const struct {
        const char* mask;
        const char* given;
        bool clickAtEnd; // else End is pressed
        const char* typed;
        const char* text;
    } cases[] = {
        {"9999", "", true, "30", "30  "},
        {"9999", "", false, "30", "30  "},
        {"99999999", "", true, "240000", "240000  "},
        {"999\\ \\%;1;_", "95", true, "0", "950 %"},
        {"999\\ \\%;1;_", "", false, "75", "75  %"},
        {"#9999", "-1", true, "23", "-123 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " holding '" + c.given + "' <- " + c.typed);
        QWidget window;
        auto* other = new QLineEdit(&window);
        auto* edit = new qv::MaskEdit(&window);
        edit->setGeometry(0, 30, 90, 24);
        edit->setEditMask(QString::fromLatin1(c.mask));
        edit->SetText(QString::fromLatin1(c.given));
        window.show();
        other->setFocus();
        if (c.clickAtEnd) {
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, 12));
        } else {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_End);
        }
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->Text(), QString::fromLatin1(c.text));
    }
    // A caret inside the text stays where it is: the digit there is typed over.
    qv::MaskEdit edit;
    edit.setEditMask(QStringLiteral("9999"));
    edit.SetText(QStringLiteral("123"));
    edit.show();
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Right);
    QTest::keyClicks(&edit, QStringLiteral("9"));
    EXPECT_EQ(edit.Text(), QStringLiteral("193 "));
}

class RateComboTest : public testing::Test {
protected:
    void SetUp() override {
        window.resize(300, 100);
        combo = new qv::RateCombo(&window);
        combo->addItems({"Copy the input playback rate.", "Output as 11,025 hz.",
                         "Output as 22,050 hz.", "Output as 44,100 hz.",
                         "Let me enter a specific rate."});
        other = new QLineEdit(&window);
        other->move(0, 50);
        QObject::connect(combo, &QComboBox::activated, combo, &qv::RateCombo::Click);
        QObject::connect(combo->timer(), &QTimer::timeout, combo, &qv::RateCombo::TimerFired);
        QObject::connect(combo, &qv::RateCombo::exited, combo, &qv::RateCombo::Exit);
        combo->setReady(true);
        window.show();
        QApplication::setActiveWindow(&window);
        combo->setFocus();
    }
    // Chooses an entry as the user does and lets the 1 ms timer finish the choice.
    void choose(int index) {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !combo->timer()->isActive(); }, 2000));
    }
    void typeAndLeave(const QString& text) {
        QTest::keyClicks(combo, text);
        other->setFocus();
        QApplication::processEvents();
    }
    QWidget window;
    qv::RateCombo* combo;
    QLineEdit* other;
};

TEST_F(RateComboTest, ListOnlyUntilTheTypingEntry) {
    EXPECT_EQ(combo->timer()->interval(), 1);
    choose(2);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->currentIndex(), 2);

    choose(4);
    EXPECT_TRUE(combo->isEditable());
    EXPECT_TRUE(combo->Typed());
    EXPECT_EQ(combo->currentText(), QString());
    EXPECT_TRUE(combo->ready());

    // Enter keeps the typed rate typed; no entry is added or completed.
    QTest::keyClicks(combo, QStringLiteral("8000"));
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_TRUE(combo->Typed());
    EXPECT_EQ(combo->currentText(), QStringLiteral("8000"));
    EXPECT_EQ(combo->count(), 5);
    QTest::keyClicks(combo, QStringLiteral("0"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("80000"));

    // Back from typing to an entry: list-only again with the entry kept.
    choose(3);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->currentIndex(), 3);
}

TEST_F(RateComboTest, ExitKeepsOnlyAWholeNumberOtherThanZero) {
    const struct {
        const char* typed;
        bool kept;
    } cases[] = {{"32000", true}, {" 8000 ", true}, {"abc", false},
                 {"0", false},    {"", false},      {"12.5", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        combo->setFocus();
        choose(4);
        typeAndLeave(QString::fromLatin1(c.typed));
        if (c.kept) {
            EXPECT_TRUE(combo->Typed());
            EXPECT_EQ(combo->currentText(), QString::fromLatin1(c.typed));
        } else {
            EXPECT_FALSE(combo->isEditable());
            EXPECT_EQ(combo->currentIndex(), 0);
        }
    }
}

TEST_F(RateComboTest, ExitIsIdleWhileNotReady) {
    choose(4);
    combo->setReady(false);
    typeAndLeave(QStringLiteral("abc"));
    EXPECT_TRUE(combo->Typed());
    combo->setReady(true);
    combo->Exit();
    EXPECT_EQ(combo->currentIndex(), 0);
}

TEST(Notebook, RowsTurnAndTheUserChangeCanBeRefused) {
    QWidget window;
    auto* book = new qv::Notebook(&window);
    book->setGeometry(0, 0, 400, 200);
    for (const char* name : {"Quarv", "Palette", "Frame", "Sound", "Expert"})
        book->addTab(new QWidget, QString::fromLatin1(name));
    window.resize(400, 200);
    window.show();
    EXPECT_EQ(book->tabsPerRow(), 4);
    EXPECT_EQ(book->rowCount(), 2);

    // The current tab's row lies next to the pages, below the other row.
    const QRect quarv = book->tabArea(0), expert = book->tabArea(4);
    EXPECT_GT(quarv.top(), expert.top());
    EXPECT_EQ(quarv.width(), 100);
    EXPECT_EQ(book->tabArea(3).right(), book->tabBar()->width() - 1);

    QList<int> offered;
    bool refuse = false;
    QObject::connect(book, &qv::Notebook::changing, book, [&](int index, bool* allow) {
        offered.append(index);
        if (refuse) *allow = false;
    });
    QTest::mouseClick(book->tabBar(), Qt::LeftButton, {}, expert.center());
    EXPECT_EQ(book->currentIndex(), 4);
    EXPECT_LT(book->tabArea(0).top(), book->tabArea(4).top());

    refuse = true;
    QTest::mouseClick(book->tabBar(), Qt::LeftButton, {}, book->tabArea(1).center());
    EXPECT_EQ(book->currentIndex(), 4);
    refuse = false;
    book->tabBar()->setFocus();
    QTest::keyClick(book->tabBar(), Qt::Key_Right);
    EXPECT_EQ(book->currentIndex(), 0);
    QTest::keyClick(book, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(book->currentIndex(), 1);
    // Program code changes pages without offering them.
    book->setCurrentIndex(3);
    EXPECT_EQ(offered, (QList<int>{4, 1, 0, 1}));
}

TEST(WButton, LongCaptionWrapsAndTheAcceleratorWorks) {
    QWidget window;
    auto* button = new qv::WButton(QStringLiteral("Back to &Main window of the program"), &window);
    button->setGeometry(0, 0, 90, 50);
    window.show();
    // The caption's accelerator is the button's shortcut, as on any push button.
    EXPECT_EQ(button->shortcut(), QKeySequence(Qt::ALT | Qt::Key_M));
    EXPECT_GT(button->heightForWidth(90), QPushButton(button->text()).sizeHint().height());
    EXPECT_EQ(button->heightForWidth(1000), QPushButton(button->text()).sizeHint().height());
    EXPECT_FALSE(button->grab().isNull());
}

TEST(ColumnHeader, SectionsFollowTheirCaptionsAndTakeNoInput) {
    qv::ColumnHeader header;
    header.setSections({"  Start  ", "   End   ", " Data Rate ", "  Key?  "});
    header.resize(400, 20);
    EXPECT_EQ(header.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(header.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(header.sectionRect(0).left(), 0);
    EXPECT_EQ(header.sectionRect(1).left(), header.sectionRect(0).right() + 1);
    EXPECT_EQ(header.sectionRect(3).right(), 399);
}

TEST(LabeledScrollBar, LabelFollowsThePosition) {
    QWidget page;
    auto* label = new QLabel(QStringLiteral("Lossy (0): "), &page);
    label->setObjectName(QStringLiteral("mixlossylabel"));
    auto* bar = new qv::LabeledScrollBar(&page);
    bar->setRange(0, 9);
    bar->setLabelName(QStringLiteral("mixlossylabel"));
    bar->setLabelFormat(QStringLiteral("Lossy (%1):"));
    EXPECT_EQ(label->text(), QStringLiteral("Lossy (0): "));
    bar->setValue(3);
    EXPECT_EQ(label->text(), QStringLiteral("Lossy (3):"));
    page.show();
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(label->text(), QStringLiteral("Lossy (4):"));
    bar->setValue(20);
    EXPECT_EQ(label->text(), QStringLiteral("Lossy (9):"));
}

} // namespace
