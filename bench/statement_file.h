// The synthetic checking statement the statement benchmarks read: n
// transactions of about 190 bytes each in OFX 1.02 SGML.
#pragma once

#include <cstdio>
#include <string>

namespace bench {

// Generates the text of one bank statement in memory, the same bytes for the same count. A fixed
// header comes first, then one formatted record per transaction, then a fixed ledger balance and
// the closing tags. The two counts are the large and small sizes between which the benchmarks
// compare times.
constexpr int kLarge = 200000;
constexpr int kSmall = kLarge / 4;

inline std::string MakeStatement(int n) {
    // kTypes and kNames are read with the same index, i % 6, so they must stay six entries each
    // and in matching order.
    static const char* const kTypes[] = {"DEBIT", "POS", "CHECK", "CREDIT", "ATM", "DIRECTDEP"};
    static const char* const kNames[] = {"GROCERY STORE #1234", "Blue Fern Coffee Co",
                                         "Check 1043",          "Refund Corner Hardware",
                                         "ATM Elm St & 5th",    "Brightwater Ltd Payroll"};
    std::string out =
        "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
        "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n"
        "<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n<DTSERVER>20250101120000\r\n<LANGUAGE>ENG\r\n<FI>\r\n"
        "<ORG>Tallow Creek Bank\r\n<FID>4417\r\n</FI>\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n<BANKMSGSRSV1>\r\n"
        "<STMTTRNRS>\r\n<TRNUID>1\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n<STMTRS>\r\n<CURDEF>USD\r\n"
        "<BANKACCTFROM>\r\n<BANKID>071902878\r\n<ACCTID>5566012345\r\n<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n"
        "<BANKTRANLIST>\r\n<DTSTART>20240101\r\n<DTEND>20241231\r\n";
    // 200 bytes per record and 400 for the tail leave room to spare, so appending does not
    // reallocate.
    out.reserve(out.size() + std::size_t(n) * 200 + 400);
    // Must hold the longest record, since snprintf cuts off what does not fit.
    char buf[400];
    for (int i = 0; i < n; ++i) {
        const int k = i % 6;
        const int month = 1 + i % 12, day = 1 + i % 28;
        // For i = 1 this is 100 + 7919 = 8019, and k = 1 adds a minus sign, so the amount reads
        // -80.19. The running index at the end makes each FITID unique: 2024020200000001.
        const long cents = 100 + (i * 7919L) % 250000;
        std::snprintf(
            buf, sizeof buf,
            "<STMTTRN>\r\n<TRNTYPE>%s\r\n<DTPOSTED>2024%02d%02d120000.000[-5:EST]\r\n<TRNAMT>%s%ld.%02ld\r\n"
            "<FITID>2024%02d%02d%08d\r\n<NAME>%s\r\n<MEMO>POS PURCHASE CARD 4821 REF %06d\r\n</STMTTRN>\r\n",
            kTypes[k], month, day, (k == 3 || k == 5) ? "" : "-", cents / 100, cents % 100, month, day, i,
            kNames[k], i % 1000000);
        out += buf;
    }
    out +=
        "</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>3488.71\r\n<DTASOF>20241231\r\n</LEDGERBAL>\r\n</STMTRS>\r\n"
        "</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
    return out;
}

}  // namespace bench
