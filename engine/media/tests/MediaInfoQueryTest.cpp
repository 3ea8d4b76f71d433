// MediaInfo loaded for real from Debian's library, and its absence.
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
    dir_ = MakeTempDir("mediainfo");
    clip_ = dir_ / "录像.mp4";
    ok_ = Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f", "lavfi", "-i",
                  "sine=sample_rate=48000", "-t", "3", "-c:v", "libx264", "-b:v", "300k", "-pix_fmt", "yuv420p",
                  "-c:a", "aac", "-b:a", "96k", clip_});
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  static inline fs::path dir_, clip_;
  static inline bool ok_ = false;
};

TEST_F(MediaInfoQuery, ReadsDurationAndBitRatesOfARealFile) {
  ASSERT_TRUE(ok_);
  ASSERT_TRUE(IsMediaInfoAvailable());
  const std::wstring path = Utf8ToWide(clip_.string());  // non-ASCII name on purpose
  EXPECT_NEAR(QueryMediaInfoDuration(path), 3.0, 0.1);
  EXPECT_NEAR(QueryMediaInfoDuration(clip_.string()), 3.0, 0.1);
  const double audioKbps = QueryMediaInfoAudioBitRate(path);
  EXPECT_GT(audioKbps, 50);
  EXPECT_LT(audioKbps, 150);
  const int32_t videoKbps = QueryMediaInfoVideoBitRate(path);
  EXPECT_GT(videoKbps, 20);
  EXPECT_LT(videoKbps, 1000);
  EXPECT_EQ(QueryMediaInfoDuration(Utf8ToWide((dir_ / "missing.mp4").string())), 0.0);
}

TEST_F(MediaInfoQuery, UnloadableLibraryGivesZeroAndDefaultComesBack) {
  ASSERT_TRUE(ok_);
  const std::wstring path = Utf8ToWide(clip_.string());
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

}  // namespace
