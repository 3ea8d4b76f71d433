#pragma once
// Free space of a path's file system and the list of mounted "drives".
// Every figure is what statvfs reports for the path itself (its nearest
// existing folder when the path does not exist yet); "available" means
// available to this user, which is what a recording can still use.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Drive types as the program knows them.
constexpr int DRIVE_UNKNOWN = 0;
constexpr int DRIVE_REMOVABLE = 2;
constexpr int DRIVE_FIXED = 3;
constexpr int DRIVE_REMOTE = 4;
constexpr int DRIVE_CDROM = 5;
constexpr int DRIVE_RAMDISK = 6;

// Bytes available to this user on the path's file system; 0 when unknown.
uint64_t GetDiskFreeBytes(const std::wstring& path);
bool GetDiskSpace(const std::wstring& path, uint64_t& available, uint64_t& total, std::wstring& error);
bool IsDiskSpaceEnough(const std::wstring& path, uint64_t size1, uint64_t size2);
bool GetDiskFreeRatio(const std::wstring& path, float& ratio, std::wstring& error);

// Mount points, zero-separated and ending in an empty entry, as many as fit.
void GetLogicalDriveStringsLinked(size_t size, wchar_t* buffer);
int GetDriveTypeOf(const std::wstring& root);

class CDriveList {
public:
    explicit CDriveList(bool linkedToken = false);
    std::vector<std::wstring>& GetRoots(int type);
    bool IsFreestDrive(const std::wstring& path, int type);
    std::wstring GetFreestDrive(int type);

private:
    std::map<int, std::vector<std::wstring>> m_roots;
};

std::wstring GetBestDrive(bool probeWritable, int excludedType);
