#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <memory>

#include "common/AppParams.h"
#include "core/FormatInfo.h"
#include "core/QualityInfo.h"
#include "core/RecordingRecovery.h"
#include "core/TextTr.h"
#include "core/VideoResolution.h"
#include "platform/soui/SApp.h"

// Labels follow the translation installed when the catalogues are first
// built; a quality is found by its key or by its translated label.
TEST(CatalogueTranslation, LabelsFollowTheEnglishTable) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char arg0[] = "core_translation_tests";
    char* argv[] = {arg0, nullptr};
    SOUI::SApplication app(argc, argv);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(OMBRILO_SOURCE_DIR "/resources/lang/en.xml"));
    auto lang = std::make_shared<SOUI::SLanguage>();
    ASSERT_TRUE(lang->Load(doc.child("language")));
    app.GetTranslator().InstallLanguage(lang);

    auto* p = CAppParams::Instance();
    EXPECT_EQ(p->GetQualityList()[2].label, L"HD (Recommended)");
    EXPECT_EQ(p->FindQuality(L"HD (Recommended)").key, L"High");
    EXPECT_EQ(p->FindQuality(L"HD (Recommended)").level, 3);
    EXPECT_EQ(p->FindQuality(L"Smooth").key, L"Low");
    // The source text is not a label any more once translated.
    EXPECT_EQ(p->FindQuality(L"高清（推荐）").level, 0);

    CFormatInfo wav = GetFormatInfo(L"WAV");
    EXPECT_EQ(wav.bitrates[0].label, L"No settings available");
    CFormatInfo mp4 = GetFormatInfo(L"MP4");
    EXPECT_EQ(mp4.resolutions[0].name, L"Original File");
    EXPECT_EQ(mp4.resolutions[0].sizeText, L"Auto");
    CFormatInfo gp = GetFormatInfo(L"3GP");
    EXPECT_EQ(gp.resolutions[0].name, L"High quality");
    EXPECT_EQ(gp.resolutions[1].name, L"Low quality");
    EXPECT_EQ(GetVideoResolutionTable().at(-1).text, L"Adaptive");
    EXPECT_EQ(GetVideoResolutionTable().at(0).text, L"1/2 of Adaptive");

    // Texts the core shows about recordings: a full disk, and recordings
    // recovered after a crash.
    EXPECT_EQ(std::wstring(ombrilo::core::TrText(L"磁盘空间不足!").c_str()), L"Insufficient disk space!");
    EXPECT_EQ(ombrilo::core::RecoveredRecordingsText(1), L"1 recording interrupted by a crash was recovered");
    EXPECT_EQ(ombrilo::core::RecoveredRecordingsText(2), L"2 recordings interrupted by a crash were recovered");
}
