#pragma once
// With OMBRILO_SHOT_DIR set, a dialog test saves the screen there for a look.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdlib>

namespace ombrilo::dialogs::test {

inline void Shot(const char* name) {
    if (const char* dir = std::getenv("OMBRILO_SHOT_DIR"))
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(dir) + "/" + name + ".png");
}

}  // namespace ombrilo::dialogs::test
