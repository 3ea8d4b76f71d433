#pragma once
// The program's one watermark list: a canvas scene at desktop size with a
// grey background and one source per watermark, the rows of the watermark
// dialog's list view, and the file "data-wtmrks.xml". The file is read when
// the list is made and written (atomically) when the dialog closes and when
// the list goes at shut-down.
#include <memory>
#include <string>

#include "common/YqVector.h"
#include "modes/IMemoRec.h"
#include "modes/IWtmrkList.h"
#include "uikit/SMcAdapterBaseEx.h"

class IRecSrc;
class IRecTask;
class SDlgOptionWtmrk;
namespace SOUI {
struct EventArgs;
}

class CAdapterListWtmrk : public SOUI::SMcAdapterBaseEx, public IWtmrkList {
public:
    enum Kind : int { kKindText = 0, kKindImage = 1, kKindTime = 2, kKindNone = -9999 };
    static constexpr uint32_t kBackgroundColor = 0xFFE5E5E5;

    // The list of the data folder's file, shared; it goes with its last
    // owner (the kit's reference count and the shared pointer agree).
    static std::shared_ptr<CAdapterListWtmrk> Create();
    // The list of `path` (tests and tools).
    static std::shared_ptr<CAdapterListWtmrk> Create(const std::wstring& path);

    // The kit's adapter slots.
    int getCount() override { return static_cast<int>(m_items.GetCount()); }
    void getView(int position, SOUI::SWindow* itemPanel, pugi::xml_node xmlTemplate) override;
    SOUI::SStringW GetColumnName(int column) const override { return L"item"; }
    bool MoveSelection(int target, const std::vector<int>& sel) override { return true; }

    // IWtmrkList.
    YqVector<std::string, std::shared_ptr<IMemoRec>>& GetItems() override { return m_items; }
    IRecTask* GetScene() override { return m_scene; }
    void GetCanvasSize(int& width, int& height) override;

    IRecSrc* GetBkgndSrc() { return m_background; }
    void GetCanvasSize(int size[2]);
    int IndexOf(const std::string& key) const { return m_items.IndexOf(key); }
    void SetListener(SDlgOptionWtmrk* listener) { m_listener = listener; }
    // Files the item of a source just added to the canvas scene.
    void AddWatermark(IRecTask* scene, IRecSrc* src);
    // Every item again from the canvas scene (positions, sizes, z-order).
    void RebuildFromScene();
    bool OnListSelChanged(SOUI::EventArgs* e);
    // The row's Edit / Delete menu at the mouse.
    bool OnOperate(SOUI::EventArgs* e);
    // What a menu choice does to the row: 11 edit (the editor runs), 12
    // delete, anything else nothing; an open dialog is refreshed after it.
    void RunRowCommand(int index, unsigned id);
    int GetKind(int index);
    SOUI::SStringW GetContent(int index);
    // What a row shows: its name and the icon skin ("" for no kind).
    SOUI::SStringW GetRowName(int index);
    SOUI::SStringW GetRowIcon(int index);
    // An image watermark whose file is gone.
    bool IsFileMissing(int index);
    // The row's name as shown: an image whose file is gone is named as missing.
    SOUI::SStringW GetShownName(int index);
    // Font description and colour of a text or time watermark; false for
    // other kinds.
    bool GetTextStyle(int index, std::wstring& fontDesc, uint32_t& color);
    // Applies an accepted editor's result to the watermark at index.
    void ApplyEdit(int index, int kind, const std::wstring& content, const std::wstring& fontDesc, uint32_t color);
    void Delete(int index);

    // Writes the file atomically; false (and the file left as it was) when
    // it cannot be written.
    bool Save();
    const std::wstring& GetPath() const { return m_path; }
    // The name the unreadable file was kept aside under at load, else empty.
    const std::string& GetDamagedCopy() const { return m_damagedCopy; }

private:
    explicit CAdapterListWtmrk(const std::wstring& path);
    ~CAdapterListWtmrk() override;
    void Load();
    void AddBackground();

    std::wstring m_path;
    std::string m_damagedCopy;
    SDlgOptionWtmrk* m_listener = nullptr;
    IRecSrc* m_background = nullptr;
    IRecTask* m_scene = nullptr;
    int m_canvasWidth = 0;
    int m_canvasHeight = 0;
    YqVector<std::string, std::shared_ptr<IMemoRec>> m_items;
};
