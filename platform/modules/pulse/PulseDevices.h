#pragma once
// Synchronous look-ups on the PulseAudio server, for property lists and
// device resolution outside the capture thread.
#include <string>
#include <vector>

namespace ombrilo::capture_pulse {

struct Device {
    std::string name;  // description shown to the user
    std::string id;    // the server's device name
};

enum class Kind { Input, Output };

// Microphones: sources that are not the monitor of a sink.
// System sound: sinks (recorded through their monitor).
// Returns false when the server could not be reached in time.
bool ListDevices(Kind kind, std::vector<Device>& out, int timeoutMs = 2000);

// The server source a device id records from: "default" follows the
// server's default source (input) or the monitor of the default sink
// (output); a sink id records from "<sink>.monitor".
std::string RecordSourceFor(Kind kind, const std::string& deviceId, const std::string& defaultSource,
                            const std::string& defaultSink);

}  // namespace ombrilo::capture_pulse
