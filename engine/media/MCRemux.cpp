#include "engine/media/MCRemux.h"

#include <cstdio>

#include "platform/modules/ModuleKeys.h"

ombrilo::AvRemuxResult MCRepairRecording(const std::string& written, std::string& kept) {
    const std::string suffix = ombrilo::keys::kCrashSafeSuffix;
    const bool crashSafe =
        written.size() > suffix.size() && written.compare(written.size() - suffix.size(), suffix.size(), suffix) == 0;
    const std::string target = crashSafe ? written.substr(0, written.size() - suffix.size()) : written;
    ombrilo::AvRemuxResult r = ombrilo::AvRemux(written, target);
    kept = r.ok ? target : written;
    if (r.ok && crashSafe) std::remove(written.c_str());
    return r;
}
