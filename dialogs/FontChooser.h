#pragma once
// The desktop's font dialog on the font records the settings keep (face,
// size in tenths of a point, bold, italic, underline, strike-out), followed
// by the colour dialog for the text colour the records carry.
#include <QFont>

#include "common/FileKeyboard.h"
#include "platform/soui/SouiTypes.h"

namespace ombrilo::dialogs {

QFont FontFromRecords(const CHOOSEFONTW& chooseFont, const LOGFONTW& logFont);
void RecordsFromFont(const QFont& font, CHOOSEFONTW& chooseFont, LOGFONTW& logFont);
// True when the user accepted a font; the records then hold it (and the
// colour, unless the colour dialog was cancelled). Untouched otherwise.
bool ChooseFontDialog(CHOOSEFONTW& chooseFont, LOGFONTW& logFont, SOUI::HWND owner);

}  // namespace ombrilo::dialogs
