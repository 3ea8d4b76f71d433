#pragma once
// Recordings a program that died while recording left unfinished: found
// again through the recording journal at the next start, repaired where
// their container allows and put on the recorded-file list.
#include <cstdint>
#include <string>
#include <vector>

class CAdapterListFile;

namespace ombrilo::engine {
class RecordingJournal;
}

namespace ombrilo::core {

struct RecoveredRecording {
    std::wstring path;
    bool repaired = false;  // rewritten with a real header and index
    bool probed = false;    // the probe read a duration
    uint64_t seconds = 0;
};

// Takes every file the journal names out of it, repairs it and adds it to
// the list (a file that is gone or empty is only dropped). A file that
// cannot be repaired is listed as it is, and never tried again.
std::vector<RecoveredRecording> RecoverInterruptedRecordings(CAdapterListFile& list, engine::RecordingJournal& journal);

// What the user is told about `count` recovered recordings (translated).
std::wstring RecoveredRecordingsText(size_t count);

}  // namespace ombrilo::core
