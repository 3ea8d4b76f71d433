#pragma once
// Skins: named pictures drawn by state. State index: 0 normal, 1 hover,
// 2 pushed, 3 disabled; 4-7 the checked variants of 8-state skins.
#include "platform/soui/SString.h"
#include "platform/soui/SouiTypes.h"

#include <QImage>

#include <map>
#include <memory>
#include <vector>

class QPainter;
class QRect;

namespace pugi {
class xml_node;
}

namespace SOUI {

class ISkinObj {
public:
    virtual ~ISkinObj() = default;
    virtual void Draw(QPainter& p, const QRect& rc, int state) const = 0;
    virtual CSize GetSkinSize() const = 0;  // one state's frame
    virtual int GetStates() const { return 1; }
    virtual bool SetAttribute(const SStringW& name, const SStringW& value) = 0;
    const SStringW& GetName() const { return m_name; }
    void SetName(const SStringW& n) { m_name = n; }

private:
    SStringW m_name;
};

class SSkinImgList : public ISkinObj {
public:
    void Draw(QPainter& p, const QRect& rc, int state) const override;
    CSize GetSkinSize() const override;
    int GetStates() const override { return m_states; }
    bool SetAttribute(const SStringW& name, const SStringW& value) override;
    const QImage& GetImage() const { return m_img; }

protected:
    QRect FrameRect(int state) const;
    QImage m_img;
    int m_states = 1;
    bool m_vertical = false;
};

// Nine-grid: corners kept, edges and centre stretched.
class SSkinImgFrame : public SSkinImgList {
public:
    void Draw(QPainter& p, const QRect& rc, int state) const override;
    bool SetAttribute(const SStringW& name, const SStringW& value) override;

private:
    CRect m_margin;
};

class SSkinColorRect : public ISkinObj {
public:
    void Draw(QPainter& p, const QRect& rc, int state) const override;
    CSize GetSkinSize() const override { return CSize(); }
    int GetStates() const override { return 4; }
    bool SetAttribute(const SStringW& name, const SStringW& value) override;

private:
    COLORREF m_colors[4] = {CR_INVALID, CR_INVALID, CR_INVALID, CR_INVALID};
    COLORREF m_border = CR_INVALID;
    int m_borderWidth = 0;
    int m_radius = 0;
};

// Builds a skin from a definition node (imglist, imgframe, colorrect, gif,
// apng);
// null for an unknown kind or one without a name.
std::shared_ptr<ISkinObj> CreateSkin(const pugi::xml_node& node);

class SSkinPool {
public:
    // Every child of a <skin> element; returns the number loaded.
    int LoadSkins(const pugi::xml_node& skinNode);
    void Add(std::shared_ptr<ISkinObj> skin);
    std::shared_ptr<ISkinObj> Get(const SStringW& name) const;
    size_t Count() const { return m_skins.size(); }

private:
    std::map<SStringW, std::shared_ptr<ISkinObj>> m_skins;
};

}  // namespace SOUI
