// The bank-identity check of the QBO writer. The importing program compares
// ORG, FID and INTU.BID with its own list and refuses the whole file when they
// are missing, so the writer stops before it writes anything.
#include <string>

#include "fin/institution_directory.h"
#include "fin/text.h"

namespace fin {

// The single comparison with the space also catches tabs, line breaks and the other control
// characters below it.
bool IsCleanIdentifier(std::wstring_view text) {
    if (text.empty()) return false;
    for (wchar_t c : text)
        if (c <= L' ' || c == L'<' || c == L'>') return false;
    return true;
}

// Reports one problem at a time, the first in the chain. The wholly empty block is tested first,
// because the ORG message would otherwise hide that nothing was filled in. ORG is only tested for
// being empty, so a name with spaces passes, while FID and INTU.BID must also be clean
// identifiers.
bool CheckBankIdentity(const InstitutionBlock& block, std::wstring& error) {
    error.clear();
    // The checks see trimmed copies, so " 3000 " passes and "30 00" does not. The block itself is
    // unchanged and still holds its outer blanks.
    const std::wstring org = Trim(block.org);
    const std::wstring fid = Trim(block.fid);
    const std::wstring bid = Trim(block.intuBid);
    if (org.empty() && fid.empty() && bid.empty())
        error =
            L"The bank identification block is empty. A .qbo file must carry <FI><ORG>, <FI><FID> and <INTU.BID>; "
            L"QuickBooks checks them against Intuit's server and rejects the whole file when they are missing. "
            L"Pick your bank in the Lookup list or enter the three values yourself.";
    else if (org.empty())
        error =
            L"<FI><ORG> is empty. It is the bank's OFX organisation name (for example the short code printed at the "
            L"top of a .qbo the bank issued itself) and QuickBooks requires it.";
    else if (fid.empty())
        error =
            L"<FI><FID> is empty. It is the id QuickBooks uses to identify the bank, and the import fails without it.";
    else if (!IsCleanIdentifier(fid))
        error =
            L"<FI><FID> contains a space or a markup character: \"" + fid +
            L"\". The FID is written into the file as-is, so it cannot hold spaces, tabs or angle brackets. "
            L"Copy just the value, without the \"FID:\" label around it.";
    else if (bid.empty())
        error =
            L"<INTU.BID> is empty. QuickBooks uses it to route the import to the right bank and refuses a .qbo "
            L"without it. For most banks it is the same number as the FID, but confirm it rather than assume it.";
    else if (!IsCleanIdentifier(bid))
        error = L"<INTU.BID> contains a space or a markup character: \"" + bid +
                L"\". Copy just the value, without any label around it.";
    // Each failing branch sets a non-empty message, so an empty error means that no test failed.
    return error.empty();
}

}  // namespace fin
