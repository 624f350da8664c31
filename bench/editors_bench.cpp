// The text editor on a large batch file: opening a 400,000-line (about 20 MB) file until its
// window is shown and painted, against cat of the same file into /dev/null, both as wall-clock
// times; and one FindInText of a word near the end of that file.
#include "benchmain.h"
#include "dialogs/Edit.h"
#include "dialogs/dialoglayer.h"
#include "platform/paths.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr int kLines = 400000;

// The batch file, made once: command lines of about 50 bytes with CR LF, and a word of its own
// on the line 100 lines before the end.
const std::string& BatchFile() {
    static const std::string host = [] {
        const std::string path = qvbench::Folder() + "/big.qbt";
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < kLines; ++i) {
            if (i == kLines - 100)
                out << "rem the NEEDLEWORD is here\r\n";
            else
                out << "quarvc clip" << i << ".avi out" << i << ".qrv /n5 /k12 /q3\r\n";
        }
        return path;
    }();
    return host;
}

void BM_OpenTextEditor(benchmark::State& state) {
    const QString name = QString::fromStdString(plat::ProgramPath(BatchFile()));
    for (auto _ : state) {
        qv::Teditform editor;
        if (!editor.LoadFile(name)) state.SkipWithError("load failed");
        editor.show();
        editor.repaint();
        QCoreApplication::processEvents();
        state.PauseTiming();
        editor.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenTextEditor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatFile(benchmark::State& state) {
    const std::string command = "cat '" + BatchFile() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
}
BENCHMARK(BM_CatFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindInTextNearTheEnd(benchmark::State& state) {
    qv::Teditform editor;
    if (!editor.LoadFile(QString::fromStdString(plat::ProgramPath(BatchFile()))))
        state.SkipWithError("load failed");
    editor.finishLoading();
    QString findText;
    for (auto _ : state) {
        editor.text->moveCursor(QTextCursor::Start);
        qv::DialogLayer::queueAnswer(qv::DialogAnswer::Text(true, QStringLiteral("needleword")));
        qv::FindInText(findText, editor.text);
        if (editor.text->textCursor().selectedText() != QStringLiteral("NEEDLEWORD"))
            state.SkipWithError("not found");
    }
    qv::DialogLayer::reset();
}
BENCHMARK(BM_FindInTextNearTheEnd)->Unit(benchmark::kMillisecond);

} // namespace
