#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/AppParams.h"
#include "common/StrConv.h"
#include "common/SysHibernateDisable.h"
#include "core/FormatInfo.h"
#include "core/QualityInfo.h"
#include "core/VideoResolution.h"

namespace {
std::vector<std::wstring> Names(const std::vector<CFormatInfo>& list) {
    std::vector<std::wstring> out;
    for (const auto& f : list) out.push_back(f.name);
    return out;
}
}  // namespace

TEST(FormatCatalogue, HoldsFiftySixEntriesByKind) {
    const auto& list = CAppParams::Instance()->GetFormatList();
    ASSERT_EQ(list.size(), 56u);
    int video = 0, image = 0, audio = 0;
    for (const auto& f : list) {
        video += f.kind == FORMAT_KIND_VIDEO;
        image += f.kind == FORMAT_KIND_IMAGE;
        audio += f.kind == FORMAT_KIND_AUDIO;
    }
    EXPECT_EQ(video, 32);
    EXPECT_EQ(image, 4);
    EXPECT_EQ(audio, 20);
    // Built once: a second call hands out the same list.
    EXPECT_EQ(&list, &CAppParams::Instance()->GetFormatList());
}

TEST(FormatCatalogue, FindFormatListsSelectableEntriesInOrder) {
    auto* p = CAppParams::Instance();
    using V = std::vector<std::wstring>;
    EXPECT_EQ(Names(p->FindFormat(FORMAT_KIND_VIDEO, L"")),
              (V{L"MP4", L"AVI", L"MKV", L"WMV", L"FLV", L"GIF", L"MOV", L"WTV"}));
    EXPECT_EQ(Names(p->FindFormat(FORMAT_KIND_AUDIO, L"")), (V{L"MP3", L"WAV", L"OGG", L"FLAC", L"M4A"}));
    EXPECT_EQ(Names(p->FindFormat(FORMAT_KIND_IMAGE, L"")), (V{L"JPEG", L"JPG", L"PNG", L"BMP"}));
    EXPECT_EQ(Names(p->FindFormat(FORMAT_KIND_ANY, L"mp3")), (V{L"MP3"}));
    EXPECT_TRUE(p->FindFormat(FORMAT_KIND_ANY, L"MP").empty());
    // Known but not selectable.
    EXPECT_TRUE(p->FindFormat(FORMAT_KIND_ANY, L"AAC").empty());
    EXPECT_TRUE(p->FindFormat(FORMAT_KIND_VIDEO, L"mp3").empty());
}

TEST(FormatCatalogue, GetFormatInfoMatchesByContainmentInCatalogueOrder) {
    const struct {
        const wchar_t* query;
        const wchar_t* name;
        int id;
    } cases[] = {
        {L"mkv", L"MKV", 110}, {L"MP", L"MP4", 101},  {L"OG", L"OGV", 106},  {L"RM", L"RMVB", 113},
        {L"M2T", L"M2T", 125}, {L"3GP", L"3GP", 102}, {L"JPG", L"JPG", 502}, {L"", L"MP4", 101},
        {L"flac", L"FLAC", 3}, {L"png", L"PNG", 501},
    };
    for (const auto& c : cases) {
        CFormatInfo f = GetFormatInfo(c.query);
        EXPECT_EQ(f.name, c.name) << c.query;
        EXPECT_EQ(f.id, c.id) << c.query;
    }
    CFormatInfo none = GetFormatInfo(L"xyz");
    EXPECT_TRUE(none.name.empty());
    EXPECT_EQ(none.id, 0);
    EXPECT_EQ(none.kind, 0);
    EXPECT_EQ(none.count, 0);
    EXPECT_FALSE(none.selectable || none.supported);
}

TEST(FormatCatalogue, ListsOfVideoAndAudioFormats) {
    CFormatInfo mp4 = GetFormatInfo(L"MP4");
    ASSERT_EQ(mp4.count, 7);
    EXPECT_EQ(mp4.resolutions[0].width, -1);
    EXPECT_EQ(mp4.resolutions[2].name, L"720p");
    EXPECT_EQ(mp4.resolutions[2].width, 1920);  // kept as stored: 1920x720
    EXPECT_EQ(mp4.resolutions[2].height, 720);
    EXPECT_EQ(mp4.resolutions[6].name, L"4K");
    EXPECT_EQ(mp4.resolutions[7].name, L"");  // past count: default records
    EXPECT_EQ(GetFormatInfo(L"VOB").count, 3);
    EXPECT_EQ(GetFormatInfo(L"WEBM").resolutions[3].id, 4);
    CFormatInfo gp = GetFormatInfo(L"3GP");
    ASSERT_EQ(gp.count, 2);
    EXPECT_EQ(gp.resolutions[0].width, 1408);
    EXPECT_EQ(gp.resolutions[1].id, 9);
    EXPECT_EQ(GetFormatInfo(L"KUX").count, 0);

    const struct {
        const wchar_t* name;
        int count;
        double last;
        const wchar_t* lastLabel;
    } audio[] = {
        {L"MP3", 18, 320, L"320kbps"}, {L"MP2", 18, 320, L"320kbps"}, {L"M4A", 12, 320, L"320kbps"},
        {L"AC3", 17, 512, L"512kbps"}, {L"WMA", 12, 320, L"320kbps"}, {L"AMR", 8, 12.2, L"12.20kbps"},
        {L"OGG", 5, 10, L"5"},         {L"FLAC", 5, 12, L"5"},        {L"WAV", 1, 0, L"无可设置选项"},
        {L"AIFF", 0, 0, L""},
    };
    for (const auto& a : audio) {
        CFormatInfo f = GetFormatInfo(a.name);
        ASSERT_EQ(f.count, a.count) << a.name;
        if (a.count == 0) continue;
        EXPECT_DOUBLE_EQ(f.bitrates[f.count - 1].value, a.last) << a.name;
        EXPECT_EQ(f.bitrates[f.count - 1].label, a.lastLabel) << a.name;
        EXPECT_EQ(f.bitrates[0].formatId, f.id) << a.name;
    }
    EXPECT_EQ(GetFormatInfo(L"AMR").bitrates[2].label, L"5.90kbps");
}

TEST(FormatCatalogue, AssignmentCopiesOnlyValidListEntries) {
    CFormatInfo target = GetFormatInfo(L"MP3");  // 18 bit rates
    target = GetFormatInfo(L"OGG");              // 5 entries
    EXPECT_EQ(target.name, L"OGG");
    EXPECT_EQ(target.count, 5);
    EXPECT_DOUBLE_EQ(target.bitrates[4].value, 10);
    // Entries past the new count keep what the target held.
    EXPECT_EQ(target.bitrates[5].label, L"48kbps");
    CFormatInfo copy(target);
    EXPECT_EQ(copy.bitrates[5].label, L"48kbps");
}

TEST(FormatCatalogue, AudioEncodersAndTheirSampleRates) {
    auto* p = CAppParams::Instance();
    EXPECT_STREQ(p->GetAudioEncoderName(0), "libmp3lame");
    EXPECT_STREQ(p->GetAudioEncoderName(6), "aac");
    EXPECT_STREQ(p->GetAudioEncoderName(9), "wmav2");
    EXPECT_EQ(p->GetAudioEncoderName(10), nullptr);
    EXPECT_EQ(p->GetAudioEncoderName(-1), nullptr);
    EXPECT_TRUE(GetFormatSampleRates(10).empty());  // AIFF has no encoder
    auto mp3 = GetFormatSampleRates(0);
    EXPECT_NE(std::find(mp3.begin(), mp3.end(), 44100), mp3.end());
    EXPECT_NE(std::find(mp3.begin(), mp3.end(), 48000), mp3.end());
    // Debian's FFmpeg has no AMR encoder.
    EXPECT_TRUE(GetFormatSampleRates(8).empty());
}

TEST(FormatCatalogue, PlayableExtensionsAreCatalogueFormats) {
    const struct {
        const wchar_t* path;
        bool ok;
    } cases[] = {
        {L"/v/a.mp4", true},   {L"/v/a.MKV", true},  {L"/v/a.tar.mp3", true},  {L"/v/a.sh", false},
        {L"/v/a", false},      {L"/v/.mp4", false},  {L"/v/a.desktop", false}, {L"/v/a.exe", false},
        {L"/v/a.mp4/", false}, {L"/v/a.jpeg", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsCatalogueFileExt(c.path), c.ok) << c.path;
}

TEST(QualityCatalogue, PresetsFrameRatesAndResolutions) {
    auto* p = CAppParams::Instance();
    const auto& q = p->GetQualityList();
    ASSERT_EQ(q.size(), 5u);
    const wchar_t* keys[] = {L"NoLoss", L"LowLoss", L"High", L"Normal", L"Low"};
    const wchar_t* events[] = {L"original_painting", L"fhd", L"hd", L"sd", L"smooth"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(q[i].id, i);
        EXPECT_EQ(q[i].key, keys[i]);
        EXPECT_EQ(q[i].eventName, events[i]);
        EXPECT_EQ(q[i].level, 5 - i);
    }
    EXPECT_EQ(p->FindQuality(L"High").level, 3);
    CQualityInfo none = p->FindQuality(L"high");
    EXPECT_EQ(none.level, 0);
    EXPECT_TRUE(none.key.empty());

    std::vector<int> fps;
    for (const auto& [k, text] : p->GetFpsList()) {
        fps.push_back(k);
        EXPECT_EQ(text, std::to_wstring(k) + L"fps");
    }
    EXPECT_EQ(fps, (std::vector<int>{5, 10, 15, 20, 25, 30, 60, 120}));

    const auto& table = GetVideoResolutionTable();
    ASSERT_EQ(table.size(), 10u);
    EXPECT_EQ(table.begin()->first, -1);
    EXPECT_EQ(table.at(2).width, 680);  // kept as stored
    EXPECT_EQ(table.at(0).key, L"1/2self_adaptation");
    EXPECT_EQ(table.at(8).key, L"2560x1440");
    const struct {
        int key, cw, ch, w, h;
    } sizes[] = {{0, 1920, 1080, 960, 540}, {0, 1281, 721, 640, 360},  {-1, 1920, 1080, -1, -1},
                 {-1, 0, 0, -1, -1},        {2, 1920, 1080, 680, 480}, {5, 640, 360, 1920, 1080}};
    for (const auto& s : sizes) {
        int w = 0, h = 0;
        table.at(s.key).OutputSize(s.cw, s.ch, w, h);
        EXPECT_EQ(w, s.w) << s.key;
        EXPECT_EQ(h, s.h) << s.key;
    }
}

TEST(AutoStart, EntryFollowsTheSwitchWithTheProgramPathQuoted) {
    auto* p = CAppParams::Instance();
    std::string entry = AutoRunEntryPath(L"Vornhal Screen Recorder");
    ASSERT_FALSE(entry.empty());
    EXPECT_FALSE(p->IsAutoStart());
    p->SetAutoStart(true);
    EXPECT_TRUE(p->IsAutoStart());
    std::ifstream in(entry);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string exec = "Exec=\"" + StrW2U8(p->GetModulePath()) + "\"\n";
    EXPECT_NE(text.find(exec), std::string::npos) << text;
    p->SetAutoStart(true);  // no change
    EXPECT_TRUE(p->IsAutoStart());
    p->SetAutoStart(false);
    EXPECT_FALSE(p->IsAutoStart());
    EXPECT_FALSE(std::filesystem::exists(entry));
}
