/*
 * Keeps a text in one heap block: two 32-bit words, the length and then the capacity, followed by
 * the characters and a terminating zero. The object points at the characters, so the header is
 * found by stepping back two words. Assign copies through Resize, which reuses or replaces the
 * block, and an empty text is a null pointer.
 */
#include "fin/compact_text.h"

#include <cstring>
#include <limits>
#include <new>
#include <ostream>

#include "platform/utf.h"

namespace fin {

namespace {

constexpr std::size_t kHeader = 2 * sizeof(std::uint32_t);  // length, capacity
// The characters start right behind the header, so its size must be a multiple of their alignment.
static_assert(kHeader % alignof(wchar_t) == 0);

std::uint32_t* HeaderOf(wchar_t* chars) { return reinterpret_cast<std::uint32_t*>(chars) - 2; }

}  // namespace

void CompactText::Release() noexcept {
    if (!chars_) return;
    ::operator delete(HeaderOf(chars_));
    chars_ = nullptr;
}

wchar_t* CompactText::Resize(std::size_t size) {
    if (size == 0) {
        Release();
        return nullptr;
    }
    // A text of 10 cut to 4 keeps capacity 10, so growing back allocates nothing.
    if (chars_ && HeaderOf(chars_)[1] >= size) {
        HeaderOf(chars_)[0] = static_cast<std::uint32_t>(size);
        chars_[size] = 0;
        return chars_;
    }
    if (size >= std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();  // texts stay far below
    auto* block = static_cast<std::uint32_t*>(::operator new(kHeader + (size + 1) * sizeof(wchar_t)));
    block[0] = static_cast<std::uint32_t>(size);
    block[1] = static_cast<std::uint32_t>(size);
    auto* chars = reinterpret_cast<wchar_t*>(block + 2);
    chars[size] = 0;
    // The old block is freed after the allocation, so a throwing operator new leaves the text
    // unchanged.
    Release();
    chars_ = chars;
    return chars_;
}

CompactText& CompactText::Assign(std::wstring_view text) {
    if (text.empty()) {
        Release();
        return *this;
    }
    // The source may lie in this text's own block: a new block is taken first.
    if (chars_ && text.data() >= chars_ && text.data() < chars_ + size()) {
        // With "abcdef" assigned its own view "cdef", Resize(4) would write the zero over the "e"
        // before the copy reads it.
        CompactText copy(text);
        return *this = std::move(copy);
    }
    wchar_t* dst = Resize(text.size());
    std::memcpy(dst, text.data(), text.size() * sizeof(wchar_t));
    return *this;
}

CompactText& CompactText::operator+=(std::wstring_view text) {
    if (text.empty()) return *this;
    return Assign(Join(view(), text));
}

std::wstring CompactText::Join(std::wstring_view a, std::wstring_view b) {
    std::wstring out;
    out.reserve(a.size() + b.size());
    out.append(a);
    out.append(b);
    return out;
}

void PrintTo(const CompactText& text, std::ostream* out) {
    *out << '"' << platform::WideToUtf8(text.view()) << '"';
}

}  // namespace fin
