#pragma once
// The loading task of an image control: fetches a URL ("file:///" + path
// reads a local file) into the shared picture holder, with a number of
// attempts, and tells the notify window by posting 0x2B11 (lParam: the
// control) when a picture arrived.
#include "common/MgrThreadTask.h"
#include "platform/soui/SouiTypes.h"
#include "uikit/UrlLoader.h"

#include <atomic>
#include <memory>
#include <string>

namespace SOUI {

class CASyncBitmap;

constexpr UINT UM_IMAGE_LOADED = 0x2B11;

class CLoadFile : public ITask {
public:
    CLoadFile() = default;
    int Run() override;
    bool Stop() override {
        Cancel();
        return true;
    }
    bool Load();
    void Cancel() { m_cancel.store(true); }

    std::wstring m_url;
    HWND m_notify = 0;
    std::shared_ptr<CASyncBitmap> m_bitmap;
    LPARAM m_control = 0;
    ombrilo::uikit::UrlTimeouts m_timeouts;  // 3000 ms each
    int m_retries = 3;

private:
    std::atomic<bool> m_cancel{false};
};

}  // namespace SOUI
