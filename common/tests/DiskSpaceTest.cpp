#include <gtest/gtest.h>

#include <cstdio>

#include "TestDir.h"
#include "common/DiskSpace.h"

namespace {
uint64_t DfAvail(const std::string& path) {
    std::string cmd = "df -B1 --output=avail '" + path + "' | tail -n1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return 0;
    unsigned long long v = 0;
    if (fscanf(p, "%llu", &v) != 1) v = 0;
    pclose(p);
    return v;
}
uint64_t Diff(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }
}  // namespace

using DiskSpace = TempDirTest;

TEST_F(DiskSpace, AgreesWithDfForTempFolderAndMissingChildren) {
    uint64_t df = DfAvail(dir.string());
    ASSERT_GT(df, 0u);
    uint64_t mine = GetDiskFreeBytes(wdir);
    EXPECT_LT(Diff(mine, df), 64ull << 20) << mine << " vs df " << df;
    // A folder that does not exist yet reports its file system's space.
    EXPECT_LT(Diff(GetDiskFreeBytes(W("not/yet/there.mp4")), df), 64ull << 20);

    uint64_t avail = 0, total = 0;
    std::wstring err;
    ASSERT_TRUE(GetDiskSpace(W("sub/x.mp4"), avail, total, err));
    EXPECT_TRUE(err.empty());
    EXPECT_LT(Diff(avail, df), 64ull << 20);
    EXPECT_GE(total, avail);
    float ratio = -1;
    ASSERT_TRUE(GetDiskFreeRatio(wdir, ratio, err));
    EXPECT_GT(ratio, 0.0f);
    EXPECT_LE(ratio, 1.0f);

    EXPECT_TRUE(IsDiskSpaceEnough(wdir, 100, 50));
    EXPECT_FALSE(IsDiskSpaceEnough(wdir, avail + (1ull << 40), 0));
    EXPECT_FALSE(IsDiskSpaceEnough(wdir, UINT64_MAX, 2));  // the sum would wrap to 1
    EXPECT_FALSE(IsDiskSpaceEnough(wdir, 2, UINT64_MAX));
}

TEST_F(DiskSpace, IllegalPathsFail) {
    uint64_t avail = 1, total = 1;
    std::wstring err;
    EXPECT_FALSE(GetDiskSpace(L"", avail, total, err));
    EXPECT_EQ(err, L"Err:GetDiskSpace,路径非法,");
    EXPECT_EQ(avail, 0u);
    EXPECT_FALSE(GetDiskSpace(L"relative/dir", avail, total, err));
    EXPECT_EQ(err.rfind(L"Err:GetDiskSpace,路径非法,", 0), 0u);
    EXPECT_EQ(GetDiskFreeBytes(L""), 0u);
    EXPECT_FALSE(IsDiskSpaceEnough(L"", 0, 0));
}

TEST(DriveList, RootIsListedUnderAllAndItsType) {
    CDriveList list;
    auto& all = list.GetRoots(-1);
    ASSERT_FALSE(all.empty());
    EXPECT_NE(std::find(all.begin(), all.end(), L"/"), all.end());
    int rootType = GetDriveTypeOf(L"/");
    auto& typed = list.GetRoots(rootType);
    EXPECT_NE(std::find(typed.begin(), typed.end(), L"/"), typed.end());
    EXPECT_TRUE(list.GetRoots(12345).empty());
    std::wstring freest = list.GetFreestDrive(-1);
    EXPECT_FALSE(freest.empty());
    EXPECT_TRUE(list.IsFreestDrive(freest, -1));
    EXPECT_FALSE(GetBestDrive(false, -2).empty());
}
