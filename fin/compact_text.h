// A text of the statement model in one pointer: an empty text holds no memory,
// a non-empty one is one block with its length. Most texts of a transaction
// are empty (a bank file fills four or five of them), so the record stays
// small where a full string object would take 32 bytes for each.
//
// It reads like a std::wstring_view of its characters and is assigned from
// any wide text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace fin {

class CompactText {
public:
    static constexpr std::size_t npos = std::wstring_view::npos;

    CompactText() noexcept = default;
    CompactText(std::wstring_view text) { Assign(text); }
    CompactText(const std::wstring& text) { Assign(text); }
    CompactText(const wchar_t* text) { Assign(text); }
    CompactText(const CompactText& other) { Assign(other.view()); }
    CompactText(CompactText&& other) noexcept : chars_(other.chars_) { other.chars_ = nullptr; }
    ~CompactText() { Release(); }

    CompactText& operator=(const CompactText& other) {
        if (this != &other) Assign(other.view());
        return *this;
    }
    CompactText& operator=(CompactText&& other) noexcept {
        if (this != &other) {
            Release();
            chars_ = other.chars_;
            other.chars_ = nullptr;
        }
        return *this;
    }
    CompactText& operator=(std::wstring_view text) { return Assign(text); }
    CompactText& operator=(const std::wstring& text) { return Assign(text); }
    CompactText& operator=(const wchar_t* text) { return Assign(text); }
    CompactText& operator+=(std::wstring_view text);

    // Room for `size` characters, filled by the caller through the pointer
    // before anything else reads the text (empty for 0).
    wchar_t* Resize(std::size_t size);

    bool empty() const noexcept { return chars_ == nullptr; }
    std::size_t size() const noexcept {
        return chars_ ? reinterpret_cast<const std::uint32_t*>(chars_)[-2] : 0;
    }
    std::size_t length() const noexcept { return size(); }
    const wchar_t* data() const noexcept { return chars_ ? chars_ : L""; }
    const wchar_t* c_str() const noexcept { return data(); }
    const wchar_t* begin() const noexcept { return data(); }
    const wchar_t* end() const noexcept { return data() + size(); }
    wchar_t operator[](std::size_t i) const noexcept { return data()[i]; }
    wchar_t front() const noexcept { return chars_[0]; }
    wchar_t back() const noexcept { return chars_[size() - 1]; }
    void clear() noexcept { Release(); }

    std::wstring_view view() const noexcept { return {data(), size()}; }
    operator std::wstring_view() const noexcept { return view(); }
    std::wstring str() const { return std::wstring(view()); }
    std::wstring substr(std::size_t pos, std::size_t count = npos) const {
        return std::wstring(view().substr(pos, count));
    }
    std::size_t find(std::wstring_view what, std::size_t pos = 0) const noexcept {
        return view().find(what, pos);
    }
    std::size_t find(wchar_t c, std::size_t pos = 0) const noexcept { return view().find(c, pos); }

    friend bool operator==(const CompactText& a, const CompactText& b) noexcept {
        return a.view() == b.view();
    }
    friend bool operator==(const CompactText& a, std::wstring_view b) noexcept { return a.view() == b; }
    friend bool operator==(const CompactText& a, const std::wstring& b) noexcept { return a.view() == b; }
    friend bool operator==(const CompactText& a, const wchar_t* b) noexcept { return a.view() == b; }
    friend auto operator<=>(const CompactText& a, const CompactText& b) noexcept {
        return a.view() <=> b.view();
    }

    friend std::wstring operator+(std::wstring_view a, const CompactText& b) { return Join(a, b.view()); }
    friend std::wstring operator+(const CompactText& a, std::wstring_view b) { return Join(a.view(), b); }
    friend std::wstring operator+(const wchar_t* a, const CompactText& b) { return Join(a, b.view()); }
    friend std::wstring operator+(const CompactText& a, const wchar_t* b) { return Join(a.view(), b); }
    friend std::wstring operator+(const std::wstring& a, const CompactText& b) { return Join(a, b.view()); }
    friend std::wstring operator+(const CompactText& a, const std::wstring& b) { return Join(a.view(), b); }
    friend std::wstring operator+(const CompactText& a, const CompactText& b) {
        return Join(a.view(), b.view());
    }

private:
    CompactText& Assign(std::wstring_view text);
    void Release() noexcept;
    static std::wstring Join(std::wstring_view a, std::wstring_view b);

    // The characters, a terminating zero after them; the length and the
    // capacity stand in the two 32-bit words before them.
    wchar_t* chars_ = nullptr;
};

// For test failure messages: the text in UTF-8.
void PrintTo(const CompactText& text, std::ostream* out);

}  // namespace fin
