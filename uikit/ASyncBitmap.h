#pragma once
// The picture an image control shares with its loading tasks: written by a
// task under the lock, read by painting under the same lock.
#include "common/StateUtil.h"
#include "platform/soui/SouiTypes.h"

#include <QImage>

#include <mutex>
#include <string>

namespace SOUI {

class CASyncBitmap : public CStateUtil {
public:
    enum : uint32_t { kLoaded = 1 };

    // Inactive drops the picture.
    void SetActive(bool active);
    bool IsActive() const;
    void SetTarget(bool keepShape, const CRect& target);
    void Lock() { m_lock.lock(); }
    void Unlock() { m_lock.unlock(); }
    // The picture while active, else a null image. Call under Lock.
    QImage GetBitmap() const { return m_active ? m_picture : QImage(); }
    // Decodes a picture; unless keepShape, makes it round. false when
    // inactive or undecodable (the picture is then empty).
    bool SetImageData(const void* bytes, size_t size);
    bool LoadFromFile(const std::wstring& path);

private:
    bool Store(QImage img);
    mutable std::recursive_mutex m_lock;
    bool m_active = false;
    bool m_keepShape = true;
    CRect m_target;
    QImage m_picture;
};

}  // namespace SOUI
