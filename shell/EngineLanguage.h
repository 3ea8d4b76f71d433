#pragma once
// The engine speaks the user interface's language: libobs starts with its
// locale, and the engine's start-up error texts are shown translated.
#include <string>

#include "platform/soui/SApp.h"

namespace ombrilo::shell {

// libobs's locale ("en-US" form) for a language of the translator ("en").
std::string ObsLocaleForLanguage(const SOUI::SStringW& language);

// An engine error text through the translator. Texts that carry a number or
// a path are matched against their template and translated as a whole.
SOUI::SStringW TranslateEngineError(const std::string& text);

}  // namespace ombrilo::shell
