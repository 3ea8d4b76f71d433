// Writes the program's mark at the sizes of the desktop's icon theme:
// AppIcons <ICON_LOGO.png> <out folder> -> <out>/<n>x<n>/apps/ombrilo.png
#include <QDir>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: AppIcons <ICON_LOGO.png> <out folder>\n");
        return 2;
    }
    const QImage logo(QString::fromLocal8Bit(argv[1]));
    if (logo.isNull()) {
        std::fprintf(stderr, "AppIcons: cannot read %s\n", argv[1]);
        return 1;
    }
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        const QImage icon = logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!QDir().mkpath(dir) || !icon.save(dir + "/ombrilo.png")) {
            std::fprintf(stderr, "AppIcons: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
