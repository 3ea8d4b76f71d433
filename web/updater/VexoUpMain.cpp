// The updater the update check starts. There is no update service for this
// program, so it installs nothing: it checks the command line it was given,
// writes it to "updater.log" in the log folder and ends. An update step added
// here must verify the package's signature before running anything from it.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "common/CmdLineParse.h"
#include "common/DataFolder.h"
#include "common/PathUtil.h"
#include "common/StoredFile.h"
#include "common/StrConv.h"

int main(int argc, char** argv) {
    // The update check asks first whether an update can be installed: this
    // updater cannot, so the program is never closed for it.
    if (argc == 2 && std::string(argv[1]) == "--can-install") {
        std::printf("no update service: this updater installs nothing\n");
        return 3;
    }
    std::wstring line;
    for (int i = 1; i < argc; ++i) {
        if (!line.empty()) line += L' ';
        line += StrU82W(argv[i]);
    }
    CCmdLineParse cmd;
    cmd.Parse(line);
    std::wstring value;
    bool complete = true;
    for (const wchar_t* key : {L"/appfile", L"/ppid", L"/verinfo", L"/urlbasemain", L"/oversea"})
        complete = complete && cmd.GetOption(key, value);

    MakeDirTree(GetLogFolder());
    if (int fd = ombrilo::OpenLogFileForAppend(StrW2U8(GetLogFolder() + L"updater.log")); fd >= 0) {
        const std::string entry = (complete ? "request: " : "incomplete request: ") + StrW2U8(line) + "\n";
        (void)!write(fd, entry.data(), entry.size());
        close(fd);
    }
    std::printf("%s\n", StrW2U8(line).c_str());
    return complete ? 0 : 2;
}
