#pragma once
// With OMBRILO_SHOT_DIR set, a dialog test saves the screen there for a look:
// the whole root window, so every monitor of a multi-monitor set-up.
#include <cstdlib>
#include <string>

namespace ombrilo::dialogs::test {

inline void Shot(const char* name) {
    if (const char* dir = std::getenv("OMBRILO_SHOT_DIR"))
        (void)std::system(("import -window root '" + std::string(dir) + "/" + name + ".png'").c_str());
}

}  // namespace ombrilo::dialogs::test
