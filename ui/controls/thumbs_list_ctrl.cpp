/*
 * Shows a list of files in one of several views, with thumbnails that a worker thread decodes and
 * that arrive later. The path vector is the master copy: row i of the control stands for entry i,
 * so adding and deleting must change both together. Making a row queues a decode if the view uses
 * one and the name has a known picture type; the result is posted to the user-interface thread and
 * matched to a row there. A change of view keeps the paths and makes the rows again, and a
 * generation number tells results for old rows from those for new ones.
 */
#include "ui/controls/thumbs_list_ctrl.h"

#include <sys/stat.h>

#include <cstdint>

#include "locale/locale_manager_base.h"
#include "picture/image_types.h"
#include "platform/ascii.h"
#include "platform/path.h"
#include "ui/controls/kit_bitmap.h"
#include "ui/controls/resources.h"
#include "ui/core/wx_text.h"

namespace ui {
namespace {

// Both arrays go by column index, and the SetItem calls below use the bare numbers 1, 2 and 3 for
// size, properties and path, so a column moved here must move there too.
constexpr int kColumnWidths[] = {150, 50, 120, 260};
constexpr const wchar_t* kColumnKeys[] = {L"NAME", L"SIZE", L"IMG_PROP", L"PATH"};

// Thumbnails and large icons share one control style; only the image list tells them apart.
long StyleOf(CThumbsListCtrl::View view) {
    switch (view) {
        case CThumbsListCtrl::View::Thumbnails:
        case CThumbsListCtrl::View::LargeIcons: return wxLC_ICON | wxLC_AUTOARRANGE;
        case CThumbsListCtrl::View::SmallIcons: return wxLC_SMALL_ICON | wxLC_AUTOARRANGE;
        case CThumbsListCtrl::View::List: return wxLC_LIST;
        case CThumbsListCtrl::View::Details: return wxLC_REPORT | wxLC_HRULES | wxLC_VRULES;
    }
    return wxLC_REPORT;
}

std::wstring FileNameOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Expects a key as IconKeyOf makes it, already lower-case.
bool IsStatementKey(const std::wstring& key) { return key == L"foo.qfx" || key == L"foo.ofx"; }

}  // namespace

CThumbsListCtrl::CThumbsListCtrl(wxWindow* parent, wxWindowID id, const locale::LocaleManagerBase& texts)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, StyleOf(View::Details) | wxBORDER_THEME),
      texts_(texts),
      thumbs_(std::make_unique<wxImageList>(kThumbWidth, kThumbHeight, false, 1)),
      large_(std::make_unique<wxImageList>(32, 32, true, 1)),
      small_(std::make_unique<wxImageList>(16, 16, true, 1)),
      worker_([this](std::unique_ptr<picture::ThumbResult> result) {
          // Worker thread: only the dispatcher is touched here. The closure
          // runs on the user-interface thread while the list lives.
          std::shared_ptr<picture::ThumbResult> shared(result.release());
          // The shared pointer makes the closure copyable, which a captured unique_ptr would not
          // allow.
          Dispatcher::Instance().Post(token_, [this, shared] {
              OnThumbnailReady(std::make_unique<picture::ThumbResult>(std::move(*shared)));
          });
      }) {
    for (int c = 0; c < 4; ++c)
        InsertColumn(c, ToWx(texts_.GetText(kColumnKeys[c])), wxLIST_FORMAT_LEFT, kColumnWidths[c]);
    // SetImageList leaves ownership with the caller, so the unique_ptrs must keep the lists alive
    // while the control uses them.
    SetImageList(thumbs_.get(), wxIMAGE_LIST_NORMAL);
    SetImageList(small_.get(), wxIMAGE_LIST_SMALL);
    current_ = small_.get();
}

CThumbsListCtrl::~CThumbsListCtrl() {
    // The worker's callback captures this object, so the worker is stopped before anything else is
    // taken apart.
    StopWorker();
    // The image lists outlive the control's use of them.
    SetImageList(nullptr, wxIMAGE_LIST_NORMAL);
    SetImageList(nullptr, wxIMAGE_LIST_SMALL);
}

void CThumbsListCtrl::ApplyColumnTexts() {
    if (!InReportView()) return;  // the columns get their texts when the details view returns
    for (int c = 0; c < GetColumnCount() && c < 4; ++c) {
        wxListItem column;
        // With only the text in the mask, the column keeps its width and alignment.
        column.SetMask(wxLIST_MASK_TEXT);
        column.SetText(ToWx(texts_.GetText(kColumnKeys[c])));
        SetColumn(c, column);
    }
}

// The key names a type of file, not one file: /a/b.c/Photo.JPG gives "foo.jpg", the same as every
// other .jpg name. A name with no dot, or with nothing after its last dot, gives "foo."
std::wstring CThumbsListCtrl::IconKeyOf(const std::wstring& path) {
    // The extension of the file name, never of a dotted folder above it.
    const std::wstring name = FileNameOf(path);
    const auto dot = name.find_last_of(L'.');
    if (dot == std::wstring::npos) return L"foo.";
    return L"foo." + platform::AsciiLower(std::wstring_view(name).substr(dot + 1));
}

// Whole KiB, rounded down: 1023 bytes read "0 K" and 1536 bytes "1 K". Anything but a regular
// file, or a failed stat, gives an empty text.
std::wstring CThumbsListCtrl::SizeTextOf(const std::wstring& path) {
    struct stat st {};
    if (::stat(platform::ToNativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    const std::uint64_t kib = static_cast<std::uint64_t>(st.st_size) / 1024;
    return std::to_wstring(kib) + L" K";
}

wxImageList* CThumbsListCtrl::ListForView(View view) {
    switch (view) {
        case View::Thumbnails: return thumbs_.get();
        case View::LargeIcons: return large_.get();
        default: return small_.get();
    }
}

int CThumbsListCtrl::IconIndexFor(const std::wstring& path) {
    const std::wstring key = IconKeyOf(path);
    // An index means something only within its own image list, so each list has its own cache.
    auto& cache = iconCache_[current_];
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    int index = 0;
    if (current_ == thumbs_.get()) {
        // Statement files are never decoded: every key shows the placeholder.
        if (current_->GetImageCount() == 0)
            current_->Add(ResourceBitmapOfSize("thumb_placeholder", wxSize(kThumbWidth, kThumbHeight)));
        index = 0;
    } else {
        const int side = current_ == large_.get() ? 32 : 16;
        const std::string base = IsStatementKey(key) ? "statement_" : "file_";
        index = current_->Add(ResourceBitmapOfSize(base + std::to_string(side), side));
    }
    cache[key] = index;
    return index;
}

void CThumbsListCtrl::AddFile(const std::wstring& path) {
    // The path goes in first because InsertRow reads it back by index. Selection and focus then go
    // to row 0, not to the new row.
    paths_.push_back(path);
    InsertRow(paths_.size() - 1);
    SetFocus();
    SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

// Rows after the deleted one move up while queued decodes keep their old row number;
// OnThumbnailReady makes up for that by comparing paths.
bool CThumbsListCtrl::DeleteItem(long index) {
    if (index < 0 || index >= static_cast<long>(paths_.size())) return false;
    paths_.erase(paths_.begin() + index);
    return wxListCtrl::DeleteItem(index);
}

bool CThumbsListCtrl::DeleteAllItems() {
    worker_.NewGeneration();
    paths_.clear();
    const bool done = wxListCtrl::DeleteAllItems();
    thumbs_->RemoveAll();
    // The cached placeholder index goes with the emptied list; a stale entry would stop
    // IconIndexFor from adding the placeholder again.
    iconCache_[thumbs_.get()].clear();
    return done;
}

void CThumbsListCtrl::SetViewMode(View view) {
    view_ = view;
    // Set before the rows are rebuilt, since IconIndexFor takes their icons from the current list.
    current_ = ListForView(view);
    if (view == View::Thumbnails || view == View::LargeIcons)
        SetImageList(current_, wxIMAGE_LIST_NORMAL);
    else
        SetImageList(current_, wxIMAGE_LIST_SMALL);
    SetWindowStyleFlag(
        (GetWindowStyleFlag() & ~(wxLC_MASK_TYPE | wxLC_AUTOARRANGE | wxLC_HRULES | wxLC_VRULES)) |
        StyleOf(view));
    RebuildRows();
    Refresh();
}

void CThumbsListCtrl::InsertRow(std::size_t index) {
    const std::wstring& path = paths_[index];
    const long item = InsertItem(static_cast<long>(index), ToWx(FileNameOf(path)), IconIndexFor(path));
    // The size and path columns are filled when the item is made: a plain
    // list control has no per-item "first drawn" moment. Only the details
    // view has columns.
    if (InReportView()) {
        SetItem(item, 1, ToWx(SizeTextOf(path)));
        SetItem(item, 3, ToWx(path));
    }
    if ((view_ == View::Thumbnails || view_ == View::Details) &&
        picture::GetImageTypeFromName(path) != picture::kTypeUnknown) {
        // The pending mark lets OnThumbnailReady find this row again after its index has changed.
        SetItemData(item, kThumbPending);
        QueueThumbnail(item, path);
    }
}

void CThumbsListCtrl::QueueThumbnail(long item, const std::wstring& path) { worker_.Queue(item, path); }

void CThumbsListCtrl::StopWorker() {
    worker_.Stop(std::chrono::milliseconds(5000));
    // Results already posted are dropped with the token.
    token_.Revoke();
}

// Finds the row by its queued index if the path there still matches, otherwise by the first
// pending row with that path. With rows a, b, c, deleting a leaves c's result with index 2 in a
// list of two, and the search finds c at 1. A result whose row is gone is dropped.
void CThumbsListCtrl::OnThumbnailReady(std::unique_ptr<picture::ThumbResult> result) {
    if (!result || result->generation != worker_.Generation()) return;
    long item = -1;
    if (result->item >= 0 && result->item < static_cast<long>(paths_.size()) &&
        paths_[static_cast<std::size_t>(result->item)] == result->path) {
        item = result->item;
    } else {
        for (std::size_t i = 0; i < paths_.size(); ++i)
            if (paths_[i] == result->path &&
                static_cast<long>(GetItemData(static_cast<long>(i))) == kThumbPending) {
                item = static_cast<long>(i);
                break;
            }
    }
    if (item < 0) return;
    if (!result->properties.empty() && InReportView()) SetItem(item, 2, ToWx(result->properties));
    if (view_ == View::Thumbnails) {
        if (result->picture) {
            const wxBitmap bitmap = KitPictureToBitmap(*result->picture);
            // The placeholder holds index 0, so the first decoded thumbnail normally becomes image
            // 1.
            const int index = bitmap.IsOk() ? thumbs_->Add(bitmap) : -1;
            if (index >= 0) {
                SetItemData(item, index);
                SetItemImage(item, index);
                ++thumbnailsReady_;
            } else {
                SetItemData(item, kNoThumbnail);
            }
        } else {
            SetItemData(item, kNoThumbnail);
        }
    } else {
        // Outside the thumbnail view the picture is not kept, only the fact that it decoded;
        // switching to thumbnails queues it again.
        SetItemData(item, result->picture ? kThumbOutsideView : kNoThumbnail);
        if (result->picture) ++thumbnailsReady_;
    }
    RefreshItem(item);
}

void CThumbsListCtrl::RebuildRows() {
    // Items made in one view do not carry the other views' columns: the rows
    // are made again, with their selection and focus.
    std::vector<long> selected;
    for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        selected.push_back(i);
    const long focused = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    // The rows are made again and queue their thumbnails again: what the old
    // rows still wait for is dropped, and the old thumbnails go.
    worker_.NewGeneration();
    // The base class version is called on purpose: this class's own DeleteAllItems would also
    // clear the paths that the rows are rebuilt from.
    wxListCtrl::DeleteAllItems();
    thumbs_->RemoveAll();
    iconCache_[thumbs_.get()].clear();
    if (InReportView() && GetColumnCount() == 0)
        for (int c = 0; c < 4; ++c)
            InsertColumn(c, ToWx(texts_.GetText(kColumnKeys[c])), wxLIST_FORMAT_LEFT, kColumnWidths[c]);
    ApplyColumnTexts();
    for (std::size_t i = 0; i < paths_.size(); ++i) InsertRow(i);
    // The saved indexes still fit, because the paths have not changed and the rows were made in
    // the same order.
    for (long i : selected) SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    if (focused >= 0) SetItemState(focused, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

std::wstring CThumbsListCtrl::GetItemPath(long index) const {
    if (index < 0 || index >= static_cast<long>(paths_.size())) return {};
    return paths_[static_cast<std::size_t>(index)];
}

// With several rows selected, this is the path of the topmost one; with none, an empty string.
std::wstring CThumbsListCtrl::GetSelectedPath() const {
    const long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    return item < 0 ? std::wstring() : GetItemPath(item);
}

int CThumbsListCtrl::GetSelectedCount() const { return GetSelectedItemCount(); }

void CThumbsListCtrl::SelectAll() {
    for (long i = 0; i < GetItemCount(); ++i) SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

}  // namespace ui
