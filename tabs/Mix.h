#pragma once
// The mixer tab (Tmixform): the user highlights a Quarver video in the upper picker and a sound
// source in the lower one, names the output, sets the options of three pages and presses "Mi&x";
// the form builds one QuarvMix command line and hands it to the command engine. "&Analyze" opens
// the data-rate graph of the video and "Perm." changes its frame rate for good. The layout lives
// in resources/Mix.ui and one .ui file per page; this class holds the handlers, named after
// control and event. Every value comes from GlobalSettings when the form is created and goes back
// when it is closed.
#include <QWidget>

#include <memory>
#include <string>

namespace Ui {
class MixForm;
class MixMixingPage;
class MixOutputPage;
class MixInputPage;
} // namespace Ui

namespace qv {

class Engine;
class FileListView;
struct MixerOptions;
struct QuarvMix;

class Tmixform : public QWidget {
    Q_OBJECT

public:
    explicit Tmixform(Engine& engine, QWidget* parent = nullptr);
    ~Tmixform() override;

    // The options as the controls hold them, and back into the controls.
    MixerOptions Options() const;
    void SetOptions(const MixerOptions& options);
    // The video list (`mixqrvfile`) and the sound list (`mixwavfile`).
    FileListView& VideoList() const;
    FileListView& SoundList() const;

    // The main window refreshes both file lists with this after a tool has reported.
    Q_INVOKABLE void RefreshFileLists();

    // Handlers, by control and event.
    void FormCreate();
    void FormClose();
    void mixqrvfileChange(); // for both lists
    void mixmixClick();
    void mixtuneClick();
    void mixpermClick();
    void mixdefClick();
    void mixmainClick();
    void mixqrvfileEnter();
    void mixqrvdirChange();
    void mixqrvdriveChange();
    void mixwavfileEnter();
    void mixwavdirEnter();
    void mixwavdriveEnter();
    void mixtabChange(int page, bool* allow);
    void inputtypeChange();
    void mixlossyChange();
    void mixrateClick();
    void mixrateExit();
    void Timer1Timer();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QuarvMix& settings() const;

    Engine& engine_;
    std::unique_ptr<Ui::MixForm> form_;
    std::unique_ptr<Ui::MixMixingPage> mixingPage_;
    std::unique_ptr<Ui::MixOutputPage> outputPage_;
    std::unique_ptr<Ui::MixInputPage> inputPage_;
    int pageGuard_ = 0;
    bool closed_ = false;
};

} // namespace qv
