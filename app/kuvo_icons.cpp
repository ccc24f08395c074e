// kuvo_icons, run by the build: writes kuvo's icon for the desktop's menus,
// the same still logo the program's windows show, as PNG files in the icon
// theme's layout: FOLDER/<size>x<size>/apps/kuvo.png for each size below.
// Usage: kuvo_icons FOLDER. Exits 1, naming the file, when one cannot be
// written.
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>

#include "app/shell/pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: kuvo_icons FOLDER\n");
        return 1;
    }
    // The theme's fallback needs 48; the others are the sizes menus, panels
    // and launchers ask for most, so none of them scales a picture.
    constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (const int size : kSizes) {
        const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = apps + QStringLiteral("/kuvo.png");
        if (!QDir().mkpath(apps) || !StillLogo(QSize(size, size)).save(file, "PNG")) {
            std::fprintf(stderr, "kuvo_icons: can not write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
