#pragma once
// A drop-down window owned by an element: a frameless pop-up that takes the
// mouse while it is open, with a root element the owner fills. It tells its
// owner when it is filled and when it goes away (closed, an outside click, or
// destroyed with the owner).
#include "platform/soui/SWindow.h"

#include <QWidget>

namespace pugi {
class xml_node;
}

namespace SOUI {

class SDropDownWnd;

class ISDropDownOwner {
public:
    virtual ~ISDropDownOwner() = default;
    virtual SWindow* GetDropDownOwner() = 0;
    virtual void OnCreateDropDown(SDropDownWnd* dropDown) = 0;
    virtual void OnDestroyDropDown(SDropDownWnd* dropDown) = 0;
};

class SDropDownWnd : public QWidget {
public:
    explicit SDropDownWnd(ISDropDownOwner* owner);
    ~SDropDownWnd() override;
    // Builds the root, asks the owner to fill it, then shows the pop-up at
    // the screen rectangle.
    bool Create(const CRect& rcScreen);
    // Applies the attributes of a style node to the root (pos-free ones).
    void InitFromStyle(const pugi::xml_node& style);
    SWindow* GetRoot() const { return m_root; }
    ISDropDownOwner* GetOwner() const { return m_owner; }
    // Closes it; the owner hears OnDestroyDropDown once, and the object is
    // deleted later.
    void EndDropDown();
    bool IsEnding() const { return m_ending; }

protected:
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

    ISDropDownOwner* m_owner;
    SWindow* m_root = nullptr;
    bool m_ending = false;
};

// The kind of drop-down a combo box opens; date fields use it too.
class SDropDownWnd_ComboBox : public SDropDownWnd {
public:
    using SDropDownWnd::SDropDownWnd;
};

}  // namespace SOUI
