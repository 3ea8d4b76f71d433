#pragma once
// The program stores font names as its settings files have always had them:
// "微软雅黑" (also spelled "Microsoft YaHei"), "default", or a family the user
// picked. Linux machines lack the first two; they stand for the installed
// Noto Sans CJK. Every name is mapped when a font is used, never when stored.
#include <string>

namespace ombrilo::fonts {

// The face the program's own default name stands for.
inline constexpr const char* kProgramDefaultFace = "微软雅黑";

// Whether the name is one of the program's default names (or empty).
bool IsProgramDefaultName(const std::string& name);

// The installed family that draws text set in the named font (UTF-8): the
// stand-in for the program's default names, the family itself when it is
// installed (in its installed spelling), else the family fontconfig falls
// back to. Empty only when fontconfig has no font at all.
std::string InstalledFamily(const std::string& name);

}  // namespace ombrilo::fonts
