#include "engine/RecordingJournal.h"

#include <algorithm>
#include <fstream>
#include <mutex>

#include "common/DataFolder.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/StrConv.h"

namespace ombrilo::engine {
namespace {

// Adds and removes of all outputs go through one lock: two outputs ending at
// once must not drop each other's lines.
std::mutex& JournalLock() {
    static std::mutex m;
    return m;
}

// One path per line; a backslash and a line break inside a name are escaped.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            out += s[i + 1] == 'n' ? '\n' : s[i + 1];
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

std::string RecordingJournal::DefaultPath() {
    const std::wstring folder = GetStateFolder();
    return folder.empty() ? std::string() : StrW2U8(folder) + "recordings-in-progress";
}

std::vector<std::string> RecordingJournal::Entries() const {
    std::vector<std::string> entries;
    if (m_path.empty()) return entries;
    std::ifstream in(m_path, std::ios::binary);
    std::string line;
    // A journal is a few lines; anything far larger is not ours to trust.
    size_t total = 0;
    while (std::getline(in, line) && total < (1u << 20)) {
        total += line.size() + 1;
        if (!line.empty()) entries.push_back(Unescape(line));
    }
    return entries;
}

bool RecordingJournal::Write(const std::vector<std::string>& entries) {
    if (m_path.empty()) return false;
    std::string text;
    for (const std::string& e : entries) text += Escape(e) + "\n";
    if (WriteFileAtomic(m_path, text, 0600)) return true;
    const size_t slash = m_path.rfind('/');
    if (slash != std::string::npos && slash > 0 && MakeDirTree(StrU82W(m_path.substr(0, slash))) &&
        WriteFileAtomic(m_path, text, 0600))
        return true;
    LogFormat(LogLevel::Warning, "engine", "cannot write the recording journal %s", m_path.c_str());
    return false;
}

bool RecordingJournal::Add(const std::string& file) {
    std::lock_guard<std::mutex> guard(JournalLock());
    std::vector<std::string> entries = Entries();
    if (std::find(entries.begin(), entries.end(), file) != entries.end()) return true;
    entries.push_back(file);
    return Write(entries);
}

bool RecordingJournal::Remove(const std::string& file) {
    std::lock_guard<std::mutex> guard(JournalLock());
    std::vector<std::string> entries = Entries();
    const auto end = std::remove(entries.begin(), entries.end(), file);
    if (end == entries.end()) return true;
    entries.erase(end, entries.end());
    return Write(entries);
}

bool RecordingJournal::Clear() {
    std::lock_guard<std::mutex> guard(JournalLock());
    return Entries().empty() || Write({});
}

RecordingJournal& ProgramRecordingJournal() {
    static RecordingJournal journal;
    return journal;
}

}  // namespace ombrilo::engine
