#pragma once
// Animated skins: a list of whole frames, each with its own delay. "gif"
// reads a GIF resource through Qt's reader; "apng" decodes an animated PNG
// here, because Qt's PNG reader only returns its default image.
#include "platform/soui/SSkin.h"

#include <string>

namespace SOUI {

class SSkinAni : public ISkinObj {
public:
    void Draw(QPainter& p, const QRect& rc, int frame) const override;
    CSize GetSkinSize() const override;
    int GetStates() const override { return int(m_frames.size()); }
    bool SetAttribute(const SStringW& name, const SStringW& value) override;
    // Decodes a whole file; false leaves the skin empty.
    virtual bool LoadFromData(const std::string& data) = 0;
    // Time the frame stays on screen, in ms (at least 10).
    int GetFrameDelay(int frame) const;
    // How many passes the file asks for; 0 means endless.
    int GetPlayCount() const { return m_plays; }
    const QImage& GetFrame(int frame) const;

protected:
    void Clear();
    std::vector<QImage> m_frames;
    std::vector<int> m_delays;
    int m_plays = 0;
};

class SSkinGif : public SSkinAni {
public:
    bool LoadFromData(const std::string& data) override;
};

class SSkinAPNG : public SSkinAni {
public:
    bool LoadFromData(const std::string& data) override;
};

}  // namespace SOUI
