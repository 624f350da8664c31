// Quarver for Windows: the main window and its event loop.
#include "shell/termination.h"
#include "shell/text8.h"
#include "shell/topwin.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarver for Windows"));
    // The parameters as their bytes came (QApplication has taken its own options out of argv): a
    // file name that is not valid UTF-8 must still name the same file.
    QStringList parameters;
    for (int i = 1; i < argc; ++i)
        parameters << qv::FromText8(argv[i]);
    int result = 0;
    {
        qv::Ttopwin window(parameters);
        qv::InstallTerminationHandler(&window, [&window] { window.RequestTermination(); });
        window.show();
        result = QApplication::exec();
    }
    return result;
}
