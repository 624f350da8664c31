#pragma once
// A tool tab form on a scripted user interface, with drive C: mapped to a temporary folder that
// holds the files the test lists in C:\work. Tools are looked for in C:\PROG, which holds none, so
// a command is recorded (RecentCommands, the history) but never starts a process.
#include "dialogfixture.h"
#include "engine/engine.h"
#include "engine/picker.h"
#include "platform/paths.h"
#include "support/testsupport.h"
#include "tests/engine/fakeui.h"
#include "widgets/filepicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

template <class Form> class ToolFormFixture : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        drive_.mkdir("PROG");
        drive_.mkdir("work");
        plat::SetDriveMap({{'C', drive_.path()}});
        engine.settings.ProgramDirectory = "C:\\PROG\\";
        engine.settings.CommandDirectory = "C:\\";
    }
    void TearDown() override {
        form_.reset();
        plat::SetDriveMap(plat::DriveMapFromEnvironment());
        DialogFixture::TearDown();
    }

    // Files of C:\work (created before the form opens, so the list shows them).
    void files(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            drive_.write("work/" + name, "data of " + name);
    }

    // Creates the form as the main window does when the user turns to its tab (closing the one
    // before, which stores its values).
    Form& open() {
        close();
        form_ = std::make_unique<Form>(engine);
        form_->show();
        return *form_;
    }
    void close() {
        if (form_) form_->close();
        form_.reset();
    }
    Form& form() { return *form_; }

    template <typename T = QWidget> T* find(const char* name) {
        T* widget = form_->template findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QCheckBox* check(const char* name) { return find<QCheckBox>(name); }
    QComboBox* combo(const char* name) { return find<QComboBox>(name); }
    QLineEdit* edit(const char* name) { return find<QLineEdit>(name); }
    QPushButton* button(const char* name) { return find<QPushButton>(name); }
    qv::FileList* list(const char* name) { return find<qv::FileList>(name); }

    // Highlights exactly these entries of a file list, the first one current, as the user would.
    void highlight(const char* listName, const std::vector<std::string>& names) {
        qv::FileList* fileList = list(listName);
        for (int i = 0; i < fileList->Count(); ++i)
            fileList->SetSelected(i, false);
        for (size_t n = 0; n < names.size(); ++n) {
            const int index = qv::FindEntry(*fileList, names[n]);
            ASSERT_GE(index, 0) << names[n];
            if (n == 0) fileList->SetItemIndex(index);
            fileList->SetSelected(index, true);
        }
        fileList->Changed();
    }

    // The last command line run (trimmed as RunCommand keeps it).
    std::string lastCommand() const {
        return engine.settings.RecentCommands.empty() ? std::string()
                                                      : engine.settings.RecentCommands.front();
    }

    qvtest::FakeUI ui;
    qv::Engine engine{&ui};

private:
    testsupport::TempDir drive_;
    std::unique_ptr<Form> form_;
};
