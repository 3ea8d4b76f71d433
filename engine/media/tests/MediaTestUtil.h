#pragma once
// Test fixtures made at run time with the ffmpeg command-line tool.

#include <filesystem>
#include <string>
#include <vector>

namespace mediatest {

// Runs a program with an argument vector (no shell); its exit status, -1 when
// it could not run. Output goes to outText when given, else is discarded.
int Run(const std::vector<std::string>& argv, std::string* outText = nullptr);

// Runs ffmpeg -y -loglevel error with args; true on success.
bool Ffmpeg(const std::vector<std::string>& args);

// A fresh folder under the test's temporary folder.
std::filesystem::path MakeTempDir(const std::string& name);

void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& path);

}  // namespace mediatest
