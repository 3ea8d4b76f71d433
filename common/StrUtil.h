#pragma once
// String, digest, folder and small system helpers.
#include <semaphore.h>

#include <cstdint>
#include <string>
#include <vector>

// Strings.
std::wstring TrimChars(std::wstring text, std::wstring set);
std::wstring TrimWhitespace(std::wstring text);
std::string TrimChars(const std::string& text, const std::string& set);
std::string TrimWhitespace(const std::string& text);
namespace ombrilo {
// Cuts text at each character of delimiters (not empty); the next part starts
// delimiters.size() characters after the cut, as every caller passes one
// character. Empty parts between cuts stay; the part after the last cut is
// kept when it is not empty, or always with keepEmptyTail.
std::vector<std::wstring> CutAtAnyChar(const std::wstring& text, const std::wstring& delimiters, bool keepEmptyTail);
}  // namespace ombrilo
void SplitAtChars(const std::wstring& text, const std::wstring& delimiters, std::vector<std::wstring>& out, bool trim);
void SplitByLength(const std::wstring& text, size_t partLength, std::vector<std::wstring>& out);
std::wstring& ReplaceAll(std::wstring& text, const std::wstring& search, const std::wstring& replacement);
std::wstring& ReplaceAllFromStart(std::wstring& text, const std::wstring& search, const std::wstring& replacement);
std::wstring ReplaceFirst(std::wstring text, std::wstring search, std::wstring replacement);
std::wstring ChangeCase(const std::wstring& text, bool lower);
std::string ChangeCaseA(const std::string& text, bool lower);
bool ContainsWhitespace(const std::wstring& text);
unsigned RandomNumber(unsigned bound, bool reseed = false);
std::wstring RandomString(size_t length);
std::string RandomStringA(size_t length);

// Decimal text of a process-wide counter from 0; the value before the increase.
std::wstring NextSerialText();
// Four bytes as an unsigned 32-bit number: order -1 little-endian, any other
// big-endian; 0 for null.
uint32_t ReadUInt32(const void* bytes, int order);

// Paths and digests.
bool GetPathLeaf(const std::wstring& path, std::wstring& leaf);
bool GetPathParent(const std::wstring& path, std::wstring& parent);
std::string Md5HexOfBytes(const void* bytes, size_t count, bool lower);
std::string Md5HexOfString(const char* text, bool lower);
std::wstring TextMd5Hex(const std::wstring& text, bool lower);
// A file that cannot be opened gives an empty text.
std::wstring FileMd5Hex(const std::wstring& path, bool lower = true);
bool SameFileContent(const std::wstring& a, const std::wstring& b);

// Folders.
bool ClearDirectory(const std::wstring& pathOrPattern, bool removeFolders);
bool RemoveDirectoryTree(const std::wstring& folder, bool removeFolders);
int EnsureDirectory(const std::wstring& path);
int EnsureParentDirectory(const std::wstring& path);
int CreateDirRecursive(const wchar_t* path);
int CreateDirRecursiveA(const char* path);
bool IsDirectoryWritable(const std::wstring& folder);

// System.
int IsWow64();
bool ReleaseSemaphoreRetry(sem_t* semaphore, int releaseCount, long* previousCount);
constexpr unsigned INTERNET_CONNECTION_LAN = 0x02;
bool QueryInternetState(unsigned* flags);
