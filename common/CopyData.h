#pragma once
// The copy-data command: a record handed synchronously, in-process, to a
// window through WM_COPYDATA. Receivers ignore a record whose byte count is
// not COPYDATA_CMD_SIZE.
#include "common/WndMessagePort.h"

#include <cstdint>

constexpr unsigned WM_COPYDATA = 0x004A;

// The WM_COPYDATA payload (lParam points at it).
struct CopyDataRecord {
    uintptr_t dwData = 0;
    uint32_t cbData = 0;
    const void* lpData = nullptr;
};

struct CopyDataCmd {
    int32_t command = -1;
    wchar_t text[260] = {};
    // Valid only during the synchronous send.
    const wchar_t* script = nullptr;
};
// The record's size here (the script pointer is 8 bytes on this platform).
constexpr uint32_t COPYDATA_CMD_SIZE = sizeof(CopyDataCmd);

// Commands.
constexpr int32_t COPYDATA_CMD_CAPTION_SCRIPT = 20000;
constexpr int32_t COPYDATA_CMD_EXIT_STEP = 20001;
constexpr int32_t COPYDATA_CMD_AD_SCRIPT = 20002;
constexpr int32_t COPYDATA_CMD_EXIT_STEP2 = 20004;

// Sends WM_COPYDATA to target and waits; true when the window answered
// non-zero. False without a target.
bool SendCopyData(const void* data, uint32_t size, WndHandle target, uintptr_t wParam = 0);
bool SendCopyDataCmd(const CopyDataCmd& cmd, WndHandle target, uintptr_t wParam = 0);

// For receivers: the command of a WM_COPYDATA lParam, or null when the
// record is not a command record.
const CopyDataCmd* CopyDataCmdFromMessage(intptr_t lParam);
