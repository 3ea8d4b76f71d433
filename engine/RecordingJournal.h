#pragma once
// The files being recorded right now, kept in "recordings-in-progress" in
// the state folder: a file is named there before it is created and taken out
// once it is finished. What the journal still names at start-up was left
// behind by a program that died while recording.
#include <string>
#include <vector>

namespace ombrilo::engine {

class RecordingJournal {
public:
    // The journal of the state folder; another path for tests.
    static std::string DefaultPath();
    explicit RecordingJournal(std::string path = DefaultPath()) : m_path(std::move(path)) {}

    // Each rewrites the journal atomically; false when it could not be
    // written (the recording goes on: the journal only helps after a crash).
    bool Add(const std::string& file);
    bool Remove(const std::string& file);
    bool Clear();
    // The files named, oldest first (UTF-8 paths).
    std::vector<std::string> Entries() const;
    const std::string& Path() const { return m_path; }

private:
    bool Write(const std::vector<std::string>& entries);
    std::string m_path;
};

// The program's one journal, shared by every output (thread-safe).
RecordingJournal& ProgramRecordingJournal();

}  // namespace ombrilo::engine
