// The main window's file list: keeps the full path of every item and shows
// the items in five views. Each item shows the icon of its file type, chosen
// by the file name's extension and fetched once per extension and image list.
#pragma once

#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace locale {
class LocaleManagerBase;
}

namespace ui {

class CThumbsListCtrl : public wxListCtrl {
public:
    // The five views of the list.
    enum class View { Thumbnails, LargeIcons, SmallIcons, List, Details };

    static constexpr int kThumbWidth = 120;
    static constexpr int kThumbHeight = 95;

    CThumbsListCtrl(wxWindow* parent, wxWindowID id, const locale::LocaleManagerBase& texts);
    ~CThumbsListCtrl() override;

    // Appends an item for the path, gives the list the focus and selects and
    // focuses the first item.
    void AddFile(const std::wstring& path);
    // Removes the path and the item at the index.
    bool DeleteItem(long index);
    bool DeleteAllItems();

    void SetViewMode(View view);
    View GetViewMode() const { return view_; }

    // Empty when the index is beyond the list.
    std::wstring GetItemPath(long index) const;
    // The path of the first selected item; empty when none is selected.
    std::wstring GetSelectedPath() const;
    std::vector<std::wstring> GetPaths() const { return paths_; }
    int GetSelectedCount() const;
    void SelectAll();

    // Column titles from the text table: NAME, SIZE, IMG_PROP, PATH.
    void ApplyColumnTexts();

    // The icon key of a path: "foo." and the file name's extension (the part
    // of the last path element after its last dot; empty when it has none).
    static std::wstring IconKeyOf(const std::wstring& path);
    // The size column's text: whole KiB rounded down, "" when unreadable.
    static std::wstring SizeTextOf(const std::wstring& path);

    // Image index of the path's icon in the list in use (tests).
    int IconIndexFor(const std::wstring& path);
    const wxImageList* CurrentImageList() const { return current_; }

private:
    wxImageList* ListForView(View view);
    void InsertRow(std::size_t index);
    void RebuildRows();

    const locale::LocaleManagerBase& texts_;
    std::vector<std::wstring> paths_;
    std::unique_ptr<wxImageList> thumbs_, large_, small_;
    std::map<const wxImageList*, std::map<std::wstring, int>> iconCache_;
    wxImageList* current_ = nullptr;
    View view_ = View::Details;
};

}  // namespace ui
