#pragma once
// Sources that show the program's own content: a colour plane, an image file
// and a text (the watermarks are made of the last two).
#include "engine/ObsRecSrcBase.h"
#include "platform/modules/ModuleKeys.h"

class CObsRecSrcColor : public CObsRecSrcBase<IRecSrcColor> {
public:
    CObsRecSrcColor() : CObsRecSrcBase(ombrilo::keys::kColorSourceId) {}
    static CObsRecSrcColor* Create() { return new CObsRecSrcColor(); }

    int GetType() override { return kRecSrcColor; }
    IRecSrc* Clone() override;

    void SetColor(int colour) override;
    void SetWidth(double width) override;
    void SetHeight(double height) override;
    int GetColor() override;
    double GetWidth() override;
    double GetHeight() override;
};

class CObsRecSrcImg : public CObsRecSrcBase<IRecSrcImg> {
public:
    CObsRecSrcImg() : CObsRecSrcBase(ombrilo::keys::kImageSourceId) {}
    static CObsRecSrcImg* Create() { return new CObsRecSrcImg(); }

    int GetType() override { return kRecSrcImg; }
    // The measured image size, known before the module has loaded the file.
    CRecSize GetSize() override;
    IRecSrc* Clone() override;

    void SetFile(std::string path) override;
    void SetUnload(bool unload) override;
    std::string GetFile() override;
    bool GetUnload() override;

private:
    int imageWidth = 0;
    int imageHeight = 0;
};

// Font fields as the text source keeps them, laid out for the window kit.
struct CRecLogFont {
    int height = 0;
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 1;
    int quality = 4;
    std::wstring faceName;  // at most 31 characters
};

class CObsRecSrcText : public CObsRecSrcBase<IRecText> {
public:
    CObsRecSrcText() : CObsRecSrcBase(ombrilo::keys::kTextGdiplusId) {}
    static CObsRecSrcText* Create() { return new CObsRecSrcText(); }

    int GetType() override { return kRecSrcText; }
    IRecSrc* Clone() override;

    void SetText(const char* text) override;
    // "face:Noto Sans;size:32;flags:1"; unknown keys are skipped.
    void SetFont(const char* description) override;
    void SetWrap(bool wrap) override;
    void SetColor(int colour) override;
    void SetBkColor(int colour) override;
    void SetTimeFormat(const char* format, bool enable) override;
    bool GetTimeFormatEnable() override;
    bool GetWrap() override;
    std::string GetText() override;
    std::string GetTimeFormatText() override;
    std::string GetFont() override;
    int GetColor() override;
    int GetBkColor() override;

    bool GetOutline();
    int GetOutlineSize();
    int GetFontSize();
    std::wstring GetFontFace();
    CRecLogFont GetLogFont();
};
