// The bank identity that a .qbo file must carry, its check, and the directory
// "fi-directory.txt" of known banks: lines of name, ORG, FID, INTU.BID and a
// fifth column, separated by TAB; lines beginning with "#" are comments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fin/model.h"

namespace fin {

struct FiDirectoryEntry {
    std::wstring name;
    std::wstring org;
    std::wstring fid;
    std::wstring intuBid;
    std::wstring spare;  // fifth column, upper-cased; kept for lookups to come, no writer needs it

    // ORG, FID and INTU.BID; the display name is the entry's name, else its ORG.
    InstitutionBlock ToInstitutionBlock() const;
    friend bool operator==(const FiDirectoryEntry&, const FiDirectoryEntry&) = default;
};

// True when ORG, FID and INTU.BID are usable; else false with the first
// problem's message in error (emptied first).
bool CheckBankIdentity(const InstitutionBlock& block, std::wstring& error);

// Not empty, no character at or below U+0020, no "<" or ">".
bool IsCleanIdentifier(std::wstring_view text);

// $VORNAQ_FI_DIRECTORY when it names a file, else the first existing of
// <program>/tools, <program>, <program>/../../distrib/tools and
// <program>/../../../../distrib/tools (each + "/fi-directory.txt"), else the first
// of those, which then does not exist.
std::wstring FindFiDirectory();

// Appends the usable entries (name, ORG and FID given) in file order. True when
// at least one was appended; else false with the reason in error.
bool LoadFiDirectory(const std::wstring& path, std::vector<FiDirectoryEntry>& entries, std::wstring& error);

// Entries whose name contains the query, or whose FID or INTU.BID equals it
// (ASCII case folded); all for an empty query. Entries with an INTU.BID come first.
std::vector<FiDirectoryEntry> FindInstitution(const std::vector<FiDirectoryEntry>& entries,
                                              std::wstring_view query);

}  // namespace fin
