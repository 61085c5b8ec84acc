// The OFX element names that the reader knows by number. Every tag of a file
// gets an id in its tree's tag table; the known ones have the fixed ids below,
// so the aggregate readers compare integers, not texts.
#pragma once

#include <cstdint>
#include <string_view>

namespace fin::ofx {

// Elements whose content is a value and which never contain other elements;
// an open one is closed by the next start tag. The order is the table's own.
#define OFX_DATA_TAGS(X)                                                                                     \
    X(DTSERVER, "DTSERVER")                                                                                  \
    X(LANGUAGE, "LANGUAGE")                                                                                  \
    X(DTPROFUP, "DTPROFUP") X(DTACCTUP, "DTACCTUP") X(USERKEY, "USERKEY") X(TSKEYEXPIRE, "TSKEYEXPIRE") X(   \
        CODE, "CODE") X(SEVERITY, "SEVERITY") X(MESSAGE, "MESSAGE") X(TRNUID, "TRNUID") X(CLTCOOKIE,         \
                                                                                          "CLTCOOKIE")       \
        X(SESSCOOKIE, "SESSCOOKIE") X(ORG, "ORG") X(FID, "FID") X(INTU_BID, "INTU.BID") X(                   \
            INTU_USERID,                                                                                     \
            "INTU.USERID") X(USERID,                                                                         \
                             "USERID") X(BANKID,                                                             \
                                         "BANKID") X(BRANCHID,                                               \
                                                     "BRANCHID") X(ACCTID,                                   \
                                                                   "ACCTID") X(ACCTTYPE, "ACCTTYPE")         \
            X(ACCTKEY, "ACCTKEY") X(BROKERID, "BROKERID") X(CURDEF, "CURDEF") X(DTSTART, "DTSTART") X(       \
                DTEND,                                                                                       \
                "DTEND") X(DTASOF,                                                                           \
                           "DTASOF") X(BALAMT,                                                               \
                                       "BALAMT") X(MKTGINFO, "MKTGINFO")                                     \
                X(TRNTYPE, "TRNTYPE") X(DTPOSTED, "DTPOSTED") X(DTUSER, "DTUSER") X(                         \
                    DTAVAIL, "DTAVAIL") X(TRNAMT, "TRNAMT")                                                  \
                    X(FITID, "FITID") X(CORRECTFITID, "CORRECTFITID") X(CORRECTACTION, "CORRECTACTION") X(   \
                        SRVRTID,                                                                             \
                        "SRVRTID") X(CHECKNUM,                                                               \
                                     "CHECKNUM") X(REFNUM,                                                   \
                                                   "REFNUM") X(SIC, "SIC")                                   \
                        X(PAYEEID, "PAYEEID") X(NAME, "NAME") X(MEMO, "MEMO") X(EXTDNAME, "EXTDNAME") X(     \
                            ADDR1, "ADDR1") X(ADDR2, "ADDR2")                                                \
                            X(ADDR3, "ADDR3") X(CITY, "CITY") X(                                             \
                                STATE,                                                                       \
                                "STATE") X(POSTALCODE,                                                       \
                                           "POSTALCODE") X(COUNTRY, "COUNTRY")                               \
                                X(PHONE, "PHONE") X(CURSYM, "CURSYM") X(                                     \
                                    CURRATE,                                                                 \
                                    "CURRATE") X(UNIQUEID,                                                   \
                                                 "UNIQUEID") X(UNIQUEIDTYPE,                                 \
                                                               "UNIQUEIDTYPE") X(UNITS, "UNITS")             \
                                    X(UNITPRICE, "UNITPRICE") X(COMMISSION, "COMMISSION") X(FEES, "FEES") X( \
                                        LOAD,                                                                \
                                        "LOAD") X(TAXES, "TAXES") X(PENALTY, "PENALTY")                      \
                                        X(WITHHOLDING, "WITHHOLDING") X(                                     \
                                            TOTAL,                                                           \
                                            "TOTAL") X(GAIN,                                                 \
                                                       "GAIN") X(SUBACCTSEC,                                 \
                                                                 "SUBACCTSEC") X(SUBACCTFUND, "SUBACCTFUND") \
                                            X(SUBACCTFROM, "SUBACCTFROM") X(SUBACCTTO, "SUBACCTTO") X(       \
                                                DTTRADE, "DTTRADE") X(DTSETTLE, "DTSETTLE")                  \
                                                X(DTPRICEASOF, "DTPRICEASOF") X(BUYTYPE, "BUYTYPE") X(       \
                                                    SELLTYPE,                                                \
                                                    "SELLTYPE") X(INCOMETYPE, "INCOMETYPE")                  \
                                                    X(OPTACTION, "OPTACTION") X(TFERACTION, "TFERACTION") X( \
                                                        POSTYPE, "POSTYPE") X(SECNAME, "SECNAME")            \
                                                        X(TICKER,                                            \
                                                          "TICKER") X(FIID, "FIID")                          \
                                                            X(TAXEXEMPT, "TAXEXEMPT") X(                     \
                                                                AVGCOSTBASIS,                                \
                                                                "AVGCOSTBASIS") X(MKTVAL, "MKTVAL")          \
                                                                X(INV401KSOURCE, "INV401KSOURCE") X(         \
                                                                    MARKETINFO,                              \
                                                                    "MARKETINFO") X(OLDUNITS, "OLDUNITS")    \
                                                                    X(NEWUNITS, "NEWUNITS")                  \
                                                                        X(NUMERATOR, "NUMERATOR") X(         \
                                                                            DENOMINATOR, "DENOMINATOR")      \
                                                                            X(SHPERCTRCT, "SHPERCTRCT") X(   \
                                                                                OPTSELLTYPE, "OPTSELLTYPE")  \
                                                                                X(RELFITID, "RELFITID")      \
                                                                                    X(RELTYPE, "RELTYPE") X( \
                                                                                        SECURED, "SECURED")  \
                                                                                        X(LOANID, "LOANID")

// The investment transaction aggregates, in the order the reader lists them.
#define OFX_ACTION_TAGS(X)                                                                                  \
    X(BUYSTOCK, "BUYSTOCK")                                                                                 \
    X(SELLSTOCK, "SELLSTOCK")                                                                               \
    X(BUYMF, "BUYMF") X(SELLMF, "SELLMF") X(BUYDEBT, "BUYDEBT") X(SELLDEBT, "SELLDEBT") X(BUYOPT, "BUYOPT") \
        X(SELLOPT, "SELLOPT") X(BUYOTHER, "BUYOTHER") X(SELLOTHER, "SELLOTHER") X(INCOME, "INCOME")         \
            X(REINVEST, "REINVEST") X(TRANSFER, "TRANSFER") X(CLOSUREOPT, "CLOSUREOPT")                     \
                X(INVEXPENSE, "INVEXPENSE") X(JRNLFUND, "JRNLFUND") X(JRNLSEC, "JRNLSEC")                   \
                    X(MARGININTEREST, "MARGININTEREST") X(RETOFCAP, "RETOFCAP") X(SPLIT, "SPLIT")

// Other aggregates that the readers look up.
#define OFX_AGGREGATE_TAGS(X)                                                                               \
    X(OFX, "OFX")                                                                                           \
    X(STATUS, "STATUS")                                                                                     \
    X(FI, "FI") X(STMTRS, "STMTRS") X(CCSTMTRS, "CCSTMTRS") X(INVSTMTRS, "INVSTMTRS")                       \
        X(BANKACCTFROM, "BANKACCTFROM") X(CCACCTFROM, "CCACCTFROM") X(BANKTRANLIST, "BANKTRANLIST")         \
            X(STMTTRN, "STMTTRN") X(PAYEE, "PAYEE") X(CURRENCY, "CURRENCY") X(ORIGCURRENCY, "ORIGCURRENCY") \
                X(BANKACCTTO, "BANKACCTTO") X(CCACCTTO, "CCACCTTO") X(LEDGERBAL, "LEDGERBAL")               \
                    X(AVAILBAL, "AVAILBAL") X(INVACCTFROM, "INVACCTFROM") X(INVTRANLIST, "INVTRANLIST")     \
                        X(INVBANKTRAN, "INVBANKTRAN") X(INVTRAN, "INVTRAN") X(SECID, "SECID")               \
                            X(INVBAL, "INVBAL") X(AVAILCASH, "AVAILCASH")

// Turns one X(id, name) entry into one enumerator and its comma; the text is dropped here. Id and
// text are separate arguments because they can differ: INTU_BID stands for "INTU.BID", and a dot
// cannot be part of an identifier. The macro serves only the enum below and is undefined right
// after it.
#define OFX_TAG_ID(id, name) id,
// The enum is unscoped and has a fixed 32-bit type, so an enumerator converts to the plain
// std::int32_t that Node::tag, FindChild and the range tests take, without a cast. The other side
// of this is that the enumerators are names of namespace fin::ofx itself, short ones such as LOAD,
// TOTAL or STATE included, so a new entry must not clash with another name there or with a macro
// defined before this header.
enum Tag : std::int32_t {
    // Zero is kept for the root. Node::tag starts as DOCUMENT, so the plain Node{} that the
    // builder pushes first is already a proper root, and the element ids begin at 1. A lookup that
    // finds nothing uses -1, which therefore never collides with a tag.
    DOCUMENT = 0,  // the root, "#DOCUMENT"
    // No entry has a value of its own, so the ids run on without gaps and each list fills one
    // block: data tags 1 to 98, investment actions 99 to 118, other aggregates 119 to 142.
    // kKnownTagCount comes last and is thus 143, one past the highest known id. The range tests
    // below depend on the order of the three lists. A name inserted in one list shifts the ids of
    // everything after it, so ids are good only within one build and should not be stored.
    OFX_DATA_TAGS(OFX_TAG_ID) OFX_ACTION_TAGS(OFX_TAG_ID) OFX_AGGREGATE_TAGS(OFX_TAG_ID) kKnownTagCount
};
#undef OFX_TAG_ID

// DTSERVER has to stay the first entry of OFX_DATA_TAGS. A name placed before it would still get
// an id, but one below this bound, and IsDataTag would then treat it as an aggregate.
constexpr std::int32_t kFirstDataTag = DTSERVER;
// The distance between the first entries of two neighbouring lists is the length of the first one:
// BUYSTOCK is 99 and DTSERVER is 1, which gives 98. This holds only while OFX_ACTION_TAGS directly
// follows the data tags in the enum and begins with BUYSTOCK. Anything put between LOANID and
// BUYSTOCK would be counted as a data tag.
constexpr std::int32_t kDataTagCount = BUYSTOCK - DTSERVER;
// Stops the build when a data tag is added or removed, or when an entry slips in between the two
// lists, until the number here is changed as well. It checks the count alone: two entries that
// trade places, or a misspelt text, pass unnoticed.
static_assert(kDataTagCount == 98, "the data tag table holds 98 names");

// The tree builder asks this for each start tag that it opens. For a data tag the answer lets the
// next start tag close the element even when it received no text, and keeps it out of the counts
// of unclosed aggregates. An element whose tag is not in the list is closed that way only once it
// has text, so a wrong entry changes the shape of the tree: an aggregate listed as data would lose
// its children to its parent.
constexpr bool IsDataTag(std::int32_t tag) {
    // The range is half open, from 1 up to but not including 99: LOANID with 98 is the last id
    // that passes and BUYSTOCK with 99 the first that fails. The root with 0, the -1 that
    // Tree::TagOf gives for a node outside the tree, and ids from kKnownTagCount up all yield
    // false, so callers need no check of their own first.
    return tag >= kFirstDataTag && tag < kFirstDataTag + kDataTagCount;
}
// The 20 investment transaction aggregates.
constexpr bool IsInvestmentActionTag(std::int32_t tag) { return tag >= BUYSTOCK && tag <= SPLIT; }

// Name of a known tag ("#DOCUMENT" for the root); empty outside the known range.
std::wstring_view KnownTagName(std::int32_t tag);

}  // namespace fin::ofx
