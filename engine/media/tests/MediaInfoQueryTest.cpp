// MediaInfo loaded for real from Debian's library, and its absence.
#include "engine/media/MCFFMpegFilePlus.h"
#include "engine/media/MCHelpers.h"
#include "engine/media/MCMediaInfoQuery.h"
#include "engine/media/tests/MediaTestUtil.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace mediatest;

namespace {

class MediaInfoQuery : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        m_dir = MakeTempDir("mediainfo");
        m_clip = m_dir / "录像.mp4";
        m_ok = Ffmpeg({"-f",   "lavfi", "-i",       "testsrc=size=320x240:rate=25",
                       "-f",   "lavfi", "-i",       "sine=sample_rate=48000",
                       "-t",   "3",     "-c:v",     "libx264",
                       "-b:v", "300k",  "-pix_fmt", "yuv420p",
                       "-c:a", "aac",   "-b:a",     "96k",
                       m_clip});
    }
    static void TearDownTestSuite() { fs::remove_all(m_dir); }
    static inline fs::path m_dir, m_clip;
    static inline bool m_ok = false;
};

TEST_F(MediaInfoQuery, ReadsDurationAndBitRatesOfARealFile) {
    ASSERT_TRUE(m_ok);
    ASSERT_TRUE(IsMediaInfoAvailable());
    const std::wstring path = Utf8ToWide(m_clip.string());  // non-ASCII name on purpose
    EXPECT_NEAR(QueryMediaInfoDuration(path), 3.0, 0.1);
    EXPECT_NEAR(QueryMediaInfoDuration(m_clip.string()), 3.0, 0.1);
    const double audioKbps = QueryMediaInfoAudioBitRate(path);
    EXPECT_GT(audioKbps, 50);
    EXPECT_LT(audioKbps, 150);
    const int32_t videoKbps = QueryMediaInfoVideoBitRate(path);
    EXPECT_GT(videoKbps, 20);
    EXPECT_LT(videoKbps, 1000);
    EXPECT_EQ(QueryMediaInfoDuration(Utf8ToWide((m_dir / "missing.mp4").string())), 0.0);
}

TEST_F(MediaInfoQuery, UnloadableLibraryGivesZeroAndDefaultComesBack) {
    ASSERT_TRUE(m_ok);
    const std::wstring path = Utf8ToWide(m_clip.string());
    SetMediaInfoLibrary("/nonexistent/libmediainfo.so.0");
    EXPECT_FALSE(IsMediaInfoAvailable());
    EXPECT_EQ(QueryMediaInfoText(path, 0, L"Duration/String3"), L"");
    EXPECT_EQ(QueryMediaInfoDuration(path), 0.0);
    EXPECT_EQ(QueryMediaInfoAudioBitRate(path), 0.0);
    EXPECT_EQ(QueryMediaInfoVideoBitRate(path), 0);
    // A library without MediaInfo's entry points counts as missing too.
    SetMediaInfoLibrary("libz.so.1");
    EXPECT_FALSE(IsMediaInfoAvailable());
    SetMediaInfoLibrary("");
    EXPECT_TRUE(IsMediaInfoAvailable());
    EXPECT_NEAR(QueryMediaInfoDuration(path), 3.0, 0.1);
}

std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// A damaged Matroska fragment (found by fuzzing the probe) on which MediaInfo's
// own file reader seeks forever; read through our bounded feed it ends at once.
TEST_F(MediaInfoQuery, DamagedFileThatLoopsMediaInfosReaderEndsPromptly) {
    const std::string bytes = FromHex(
        "1a45dfa3a34286810142f7810142f2810442f381084282886d6174726f736b61"
        "4287810442858102185380670100000000000b87114d9b74c0bf8488044f7a4d"
        "bb8b53ab841549a96653ac81cf4dbb8b53ab841654ae6b53ac81006372636368"
        "65636b0000000061438001f5ffffff000044878d4c61766635001f43b6753430"
        "3a30302e3230303030303000001f43b675495054202a2a2a75349375");
    ASSERT_EQ(bytes.size(), 156u);
    const fs::path file = m_dir / "loops.mkv";
    WriteBytes(file, bytes);
    ASSERT_TRUE(IsMediaInfoAvailable());
    EXPECT_EQ(QueryMediaInfoDuration(Utf8ToWide(file.string())), 0.0);
    EXPECT_EQ(QueryMediaInfoVideoBitRate(Utf8ToWide(file.string())), 0);
    // The probe asks MediaInfo for the missing values of this file too.
    MCFFMpegFilePlus probe;
    EXPECT_EQ(probe.Open(file.c_str()), nullptr);
}

}  // namespace
