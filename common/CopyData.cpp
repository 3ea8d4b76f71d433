#include "common/CopyData.h"

bool SendCopyData(const void* data, uint32_t size, WndHandle target, uintptr_t wParam) {
    if (!target) return false;
    CopyDataRecord rec;
    rec.dwData = 0;
    rec.cbData = size;
    rec.lpData = data;
    intptr_t result = 0;
    if (!GetWndMessagePort().SendWndMessage(target, WM_COPYDATA, wParam, reinterpret_cast<intptr_t>(&rec), &result))
        return false;
    return result != 0;
}

bool SendCopyDataCmd(const CopyDataCmd& cmd, WndHandle target, uintptr_t wParam) {
    return SendCopyData(&cmd, COPYDATA_CMD_SIZE, target, wParam);
}

const CopyDataCmd* CopyDataCmdFromMessage(intptr_t lParam) {
    auto* rec = reinterpret_cast<const CopyDataRecord*>(lParam);
    if (!rec || rec->cbData != COPYDATA_CMD_SIZE || !rec->lpData) return nullptr;
    return static_cast<const CopyDataCmd*>(rec->lpData);
}
