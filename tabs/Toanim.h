#pragma once
// The graphics processor tab (Ttoanimform): the user highlights videos or pictures, picks the
// output type from the type menu, sets the palette and frame options and presses "&Convert"; the
// form builds one ImgProc command line and hands it to the command engine. The layout lives in
// resources/Toanim.ui with one .ui file per option page; this class holds the handlers, named
// after control and event, and the state between them. The rules themselves (switch block, type
// menu, palette choices, defaults, settings keys) are the engine's (engine/toanim.h): the form
// fills a ToanimOptions from its controls and calls them.
#include <QWidget>

#include <memory>
#include <string>

#include "engine/toanim.h"

class QAction;
class QMenu;

namespace Ui {
class ToanimForm;
class ToanimPalettePage;
class ToanimFramePage;
} // namespace Ui

namespace qv {

class Engine;
class FileListView;

class Ttoanimform : public QWidget {
    Q_OBJECT

public:
    explicit Ttoanimform(Engine& engine, QWidget* parent = nullptr);
    ~Ttoanimform() override;

    // The options as the controls and the menus show them now.
    ToanimOptions Options() const;
    // The switch block "&Convert" would hand to ImgProc.
    std::string SwitchBlock() const;
    // The file list the action works on.
    FileListView* FileList() const;

    // The type menu: the output types in menu order, then the overwrite entry.
    QMenu* typemenu;
    QAction* outputTypes[kGraphicsOutputTypeCount];
    QAction* overwrite;
    // The palette menu of `paltype`.
    QMenu* palmenu;
    QAction* paletteSources[kPaletteSourceCount];

    // The main window refreshes the file list with this after a tool has reported.
    Q_INVOKABLE void RefreshFileLists();

    // Handlers, by control and event.
    void FormCreate();
    void FormClose();
    void toanimfileChange();
    void toanimtoanimClick();
    void toanimdefClick();
    void toanimmainClick();
    void outtypeClick();
    void overwriteClick();
    void paltypeClick();
    void browsepalClick();
    void palnameExit();
    void toanimtabChange(int page, bool* allow);
    void SetGraphicsOutputType(int type);
    void SetPaletteSource(int source);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GraphicsProcessor& settings() const;
    // Puts the options' control values into the controls (not the menus, filter or page).
    void showOptions(const ToanimOptions& options);

    Engine& engine_;
    std::unique_ptr<Ui::ToanimForm> form_;
    std::unique_ptr<Ui::ToanimPalettePage> palettePage_;
    std::unique_ptr<Ui::ToanimFramePage> framePage_;
    int pageGuard_ = 0;
    bool closed_ = false;
};

} // namespace qv
