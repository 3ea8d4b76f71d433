#include "core/RecordingRecovery.h"

#include <sys/stat.h>

#include "common/Log.h"
#include "common/StrConv.h"
#include "core/AdapterListFile.h"
#include "core/TextTr.h"
#include "engine/RecordingJournal.h"
#include "engine/media/MCRemux.h"
#include "modes/ModeRecordHost.h"
#include "modes/OutRecallOfNormal.h"

namespace ombrilo::core {

std::vector<RecoveredRecording> RecoverInterruptedRecordings(CAdapterListFile& list,
                                                             engine::RecordingJournal& journal) {
    std::vector<RecoveredRecording> found;
    const std::vector<std::string> entries = journal.Entries();
    for (const std::string& file : entries) {
        // Out of the journal before it is touched: should the repair itself
        // bring the program down, the next start does not try it again.
        journal.Remove(file);
        struct stat st {};
        if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
            LogFormat(LogLevel::Info, "core", "interrupted recording %s is gone or empty", file.c_str());
            continue;
        }
        std::string kept;
        const ombrilo::AvRemuxResult fixed = MCRepairRecording(file, kept);
        RecoveredRecording rec;
        rec.path = StrU82W(kept);
        rec.repaired = fixed.ok;
        if (fixed.ok)
            LogFormat(LogLevel::Info, "core", "repaired interrupted recording %s (%lld packets)", file.c_str(),
                      static_cast<long long>(fixed.packets));
        else
            LogFormat(LogLevel::Warning, "core", "interrupted recording %s kept as it is: %s", file.c_str(),
                      fixed.error.c_str());

        CRecordedFileInfo info;
        if (!COutRecallOfNormal::DescribeFile(rec.path, info)) continue;
        rec.probed = info.probed;
        rec.seconds = info.seconds;
        CRecFileItem item;
        item.path = info.path;
        item.duration = info.seconds;
        item.date = info.date;
        item.size = info.size;
        item.time = info.time;
        list.AddOrUpdate(item);
        found.push_back(rec);
    }
    return found;
}

std::wstring RecoveredRecordingsText(size_t count) {
    if (count == 1) return TrText(L"已恢复 1 个因程序崩溃而中断的录制").c_str();
    std::wstring text = TrText(L"已恢复 %d 个因程序崩溃而中断的录制").c_str();
    const size_t at = text.find(L"%d");
    if (at != std::wstring::npos) text.replace(at, 2, std::to_wstring(count));
    return text;
}

}  // namespace ombrilo::core
