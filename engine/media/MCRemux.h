#pragma once
// Repairs of recordings whose writer died before the end.
#include <string>

#include "platform/media/AvRemux.h"

// Rewrites a recording left unfinished into its container with its packets
// copied as they are (a header with the real duration, an index). A
// crash-safe file ("<file>.recording.mkv") becomes "<file>" and goes. The
// recording's file afterwards is in `kept`: the repaired one, or on failure
// the one written, left as it was.
ombrilo::AvRemuxResult MCRepairRecording(const std::string& written, std::string& kept);
