#include "uikit/LoadFile.h"

#include "platform/soui/SMessage.h"
#include "platform/soui/SString.h"
#include "uikit/ASyncBitmap.h"

#include <QUrl>

namespace SOUI {

int CLoadFile::Run() {
    for (int i = 0; i < m_retries && !m_cancel.load(); ++i)
        if (Load()) return 1;
    return 0;
}

bool CLoadFile::Load() {
    if (!m_bitmap) return false;
    static const std::wstring kFile = L"file:///";
    bool ok = false;
    if (m_url.size() >= kFile.size() && SStringW(m_url.substr(0, kFile.size())).CompareNoCase(kFile.c_str()) == 0) {
        // file:///path, percent-escapes decoded as in any file URL.
        QString path = QUrl(ToQString(m_url)).toLocalFile();
        ok = !path.isEmpty() && m_bitmap->LoadFromFile(path.toStdWString());
    } else {
        std::string body;
        auto loader = ombrilo::uikit::GetUrlLoader();
        ok = loader && loader->Fetch(W2Utf8(m_url), m_timeouts, m_cancel, body) &&
             m_bitmap->SetImageData(body.data(), body.size());
    }
    if (ok && !m_cancel.load() && IsWindow(m_notify)) PostMessage(m_notify, UM_IMAGE_LOADED, 0, m_control);
    return ok;
}

}  // namespace SOUI
