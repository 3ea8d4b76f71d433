#include "dialogs/FontChooser.h"

#include <cwchar>

#include "platform/fonts/FontFamily.h"
#include "uikit/DlgColorSel.h"
#include "uikit/DlgFontSel.h"

namespace ombrilo::dialogs {

QFont FontFromRecords(const CHOOSEFONTW& chooseFont, const LOGFONTW& logFont) {
    // The family installed for the stored name, so that the font dialog
    // shows it chosen in its list.
    QFont font(QString::fromStdString(
        ombrilo::fonts::InstalledFamily(QString::fromWCharArray(logFont.lfFaceName).toStdString())));
    if (chooseFont.iPointSize > 0) font.setPointSizeF(chooseFont.iPointSize / 10.0);
    font.setBold((chooseFont.nFontType & BOLD_FONTTYPE) != 0);
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    return font;
}

void RecordsFromFont(const QFont& font, CHOOSEFONTW& chooseFont, LOGFONTW& logFont) {
    // The stored name stays when the family chosen is the one it stands for:
    // the settings files keep their names.
    const std::string stored = QString::fromWCharArray(logFont.lfFaceName).toStdString();
    std::wstring face = font.family().toStdWString();
    if (font.family().toStdString() == ombrilo::fonts::InstalledFamily(stored))
        face = QString::fromStdString(stored).toStdWString();
    std::wcsncpy(logFont.lfFaceName, face.c_str(), 31);
    logFont.lfFaceName[31] = L'\0';
    int tenths = static_cast<int>(font.pointSizeF() * 10.0 + 0.5);
    chooseFont.iPointSize = tenths;
    // Height in pixels at 96 dots per inch, negative: a character height.
    logFont.lfHeight = -static_cast<int32_t>(tenths * 96 / 720.0 + 0.5);
    logFont.lfWeight = font.bold() ? 700 : 400;
    chooseFont.nFontType = static_cast<uint16_t>(font.bold() ? BOLD_FONTTYPE : REGULAR_FONTTYPE);
    logFont.lfItalic = font.italic() ? 1 : 0;
    logFont.lfUnderline = font.underline() ? 1 : 0;
    logFont.lfStrikeOut = font.strikeOut() ? 1 : 0;
}

bool ChooseFontDialog(CHOOSEFONTW& chooseFont, LOGFONTW& logFont, SOUI::HWND owner) {
    // Under the modal-window stack, so that the dialog that opened it is
    // handed the keyboard back when it closes.
    CDlgFontSel picker;
    picker.SetFont(FontFromRecords(chooseFont, logFont));
    if (!picker.DoModal(owner)) return false;
    RecordsFromFont(picker.GetFont(), chooseFont, logFont);
    CDlgColorSel color;
    color.SetColor(chooseFont.rgbColors & 0x00FFFFFF);
    if (color.DoModal(owner)) chooseFont.rgbColors = color.GetColor() & 0x00FFFFFF;
    return true;
}

}  // namespace ombrilo::dialogs
