// Draws the program's icon for the desktop: the logo the windows show, as PNG files in the icon
// theme's folder layout (<folder>/<n>x<n>/apps/quarver.png).
#include "tabs/About.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fputs("Usage: quarver_icons FOLDER SIZE...\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const int size = QString::fromLatin1(argv[i]).toInt();
        if (size <= 0) return 2;
        const QString apps = folder + QStringLiteral("/%1x%1/apps").arg(size);
        if (!QDir().mkpath(apps) ||
            !qv::QuarverLogo(size, size).save(apps + QStringLiteral("/quarver.png"), "PNG")) {
            std::fprintf(stderr, "quarver_icons: cannot write %s\n", qPrintable(apps));
            return 1;
        }
    }
    return 0;
}
