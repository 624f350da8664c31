// Files dragged from other programs onto a file picker and onto the Command tab's history,
// delivered as Qt's drag-and-drop events.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dialogs/dialoglayer.h"
#include "engine/engine.h"
#include "platform/paths.h"
#include "support/testsupport.h"
#include "widgets/filedrop.h"
#include "widgets/filepicker.h"

namespace {

class DropForm : public QWidget {
public:
    DropForm() {
        drive = new qv::DriveBox(this);
        drive->setGeometry(8, 8, 145, 22);
        dir = new qv::DirectoryList(this);
        dir->setGeometry(8, 34, 145, 120);
        file = new qv::FileList(this);
        file->setGeometry(160, 8, 145, 146);
        filter = new qv::FilterBox(this);
        filter->setGeometry(160, 158, 145, 22);
        filter->setFilter("Videos (*.avi)|*.avi|All files (*.*)|*.*");
        setGeometry(50, 50, 320, 190);
    }
    qv::DriveBox* drive;
    qv::DirectoryList* dir;
    qv::FileList* file;
    qv::FilterBox* filter;
};

class FileDropTest : public testing::Test {
protected:
    void SetUp() override {
        qv::DialogLayer::reset();
        for (const char* name : {"one/a.avi", "one/b.avi", "one/c.avi", "two/d.avi", "two/job.qbt"})
            c.write(name, "x");
        c.mkdir("start");
        plat::SetDriveMap({{'C', c.path()}});
        form = std::make_unique<DropForm>();
        qv::InitFilePicker(engine, form->file, form->dir, form->drive, form->filter, 0, "C:\\start",
                           "");
        form->show();
    }
    void TearDown() override {
        form.reset();
        qv::DialogLayer::reset();
        plat::SetDriveMap(plat::DriveMapFromEnvironment());
    }

    // Drags the files over the widget and drops them; true when the drag was accepted.
    bool drop(QWidget* target, const std::vector<std::string>& relative) {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& name : relative)
            urls << QUrl::fromLocalFile(QString::fromStdString(c.file(name)));
        data.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        QApplication::processEvents(); // the error box comes after the drop is answered
        return dropped.isAccepted();
    }
    QStringList highlighted() const {
        QStringList names;
        for (const std::string& f : form->file->highlightedFiles())
            names << QString::fromStdString(plat::ExtractFileName(f));
        return names;
    }

    testsupport::TempDir c;
    qv::Engine engine;
    std::unique_ptr<DropForm> form;
};

} // namespace

TEST_F(FileDropTest, DropsOnAFileList) {
    QSignalSpy changes(form->file, &qv::FileList::changed);
    QWidget* target = form->file->viewport();

    // One file: the picker goes to its directory and highlights it; the owner hears of it once.
    ASSERT_TRUE(drop(target, {"one/b.avi"}));
    EXPECT_TRUE(plat::SameText(form->file->Directory(), "C:\\one"));
    EXPECT_TRUE(plat::SameText(form->dir->Directory(), "C:\\one"));
    EXPECT_EQ(highlighted(), QStringList{"b.avi"});
    EXPECT_EQ(changes.count(), 1);

    // Several files of one directory on a list that takes several: all of them.
    form->file->setMultiSelect(true);
    ASSERT_TRUE(drop(target, {"one/c.avi", "one/a.avi"}));
    EXPECT_EQ(highlighted(), (QStringList{"a.avi", "c.avi"}));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(qv::DialogLayer::shown().empty());

    // Files of two directories: refused with an error box, the list as it was.
    ASSERT_TRUE(drop(target, {"one/a.avi", "two/d.avi"}));
    ASSERT_EQ(qv::DialogLayer::shown().size(), 1u);
    EXPECT_EQ(qv::DialogLayer::shown()[0].message,
              "Error, files from more than one directory cannot be dropped together.");
    EXPECT_EQ(highlighted(), (QStringList{"a.avi", "c.avi"}));
    EXPECT_TRUE(plat::SameText(form->file->Directory(), "C:\\one"));
    EXPECT_EQ(changes.count(), 2);

    // A drag that carries no file (plain text) is not taken at all.
    QMimeData text;
    text.setText("a.avi");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(FileDropTest, BatchFileDroppedOnTheHistoryRuns) {
    QPlainTextEdit history;
    history.setReadOnly(true);
    std::vector<std::string> ran;
    qv::AcceptBatchDrops(&history, [&ran](const std::string& batch) { ran.push_back(batch); });
    history.show();

    ASSERT_TRUE(drop(history.viewport(), {"two/job.qbt"}));
    QApplication::processEvents();
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_TRUE(plat::SameText(ran[0], "C:\\two\\job.qbt"));

    ASSERT_TRUE(drop(history.viewport(), {"two/d.avi"}));
    QApplication::processEvents();
    EXPECT_EQ(ran.size(), 1u);
    ASSERT_EQ(qv::DialogLayer::shown().size(), 1u);
    EXPECT_EQ(qv::DialogLayer::shown()[0].message,
              "Error, only one batch file (.qbt) can be dropped on the history.");
}
