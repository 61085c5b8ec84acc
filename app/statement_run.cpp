/*
 * Converts a batch of statement files to CSV, QBO or PDF and tells the user how it went.
 * RunStatementConversion checks the destination, reads and parses the inputs into memory, fixes
 * the output names, asks before writing over existing files, and then writes either one file for
 * each kept input or one merged file. The name helpers before it mostly work on text alone, while
 * CreateFolderPath, KindOf and Exists look at the disk. The result collects counts as the run goes
 * on, so an early return still carries what was written before it.
 */
#include "app/statement_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <new>

#include "fin/file_io.h"
#include "fin/text.h"
#include "fin/validate.h"
#include "locale/locale_manager_base.h"
#include "locale/placeholders.h"
#include "platform/path.h"

namespace app {
namespace {

using Outcome = StatementRunResult::Outcome;

enum class EntryKind { None, Folder, Other };

// Follows symbolic links, so a link to a folder is a Folder. None also covers an empty path and
// any other stat failure, such as a parent folder that may not be searched.
EntryKind KindOf(const std::wstring& path) {
    struct stat st {};
    if (path.empty() || ::stat(platform::ToNativePath(path).c_str(), &st) != 0) return EntryKind::None;
    return S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::Other;
}

bool Exists(const std::wstring& path) { return KindOf(path) != EntryKind::None; }

std::wstring Num(std::uint64_t n) { return std::to_wstring(n); }

// The boxes of the run: texts by key, titles and icons as the window shows them.
class Boxes {
public:
    Boxes(IPrompt& prompt, const locale::LocaleManagerBase& texts) : prompt_(prompt), texts_(texts) {}

    void Warn(const wchar_t* key, std::initializer_list<std::wstring_view> args = {}) {
        Show(Text(key, args), L"WARING", PromptIcon::Warning, PromptButtons::Ok);
    }
    void Error(const std::wstring& text) { Show(text, L"ERROR", PromptIcon::Error, PromptButtons::Ok); }
    void Inform(const wchar_t* key, std::initializer_list<std::wstring_view> args) {
        Show(Text(key, args), L"APP_NAME", PromptIcon::Information, PromptButtons::Ok);
    }
    bool AskYes(const wchar_t* key, std::initializer_list<std::wstring_view> args) {
        return Show(Text(key, args), L"APP_NAME", PromptIcon::Question, PromptButtons::YesNo) ==
               PromptAnswer::Yes;
    }
    std::wstring Text(const wchar_t* key, std::initializer_list<std::wstring_view> args = {}) const {
        // The table gives a translation only when its placeholders match the
        // built-in text's, so the substitution below always fits.
        return locale::FormatText(texts_.GetText(key), args);
    }

private:
    PromptAnswer Show(std::wstring text, const wchar_t* titleKey, PromptIcon icon, PromptButtons buttons) {
        // Built-in texts break lines with CR LF; a GTK box wants LF alone.
        text = fin::ReplaceAll(text, L"\r\n", L"\n");
        return prompt_.Message({text, texts_.GetText(titleKey), icon, buttons});
    }
    IPrompt& prompt_;
    const locale::LocaleManagerBase& texts_;
};

struct KeptSet {
    fin::StatementSet set;
    std::wstring path;
};

// Format 0 is CSV, 2 is QBO and any other number PDF. ExtensionOf must keep the same mapping, or a
// file gets an extension that does not fit its contents.
std::unique_ptr<fin::IFinWriter> MakeWriter(int format, const fin::PdfOptions& pdf) {
    if (format == 0) return fin::MakeCsvWriter();
    if (format == 2) return fin::MakeQboWriter();
    return fin::MakePdfTableWriter(pdf);
}

std::wstring ExtensionOf(int format) {
    if (format == 0) return L".csv";
    if (format == 2) return L".qbo";
    return L".pdf";
}

}  // namespace

// Looks at the last four characters only, ignoring case, so "A.QFX" passes. The length test keeps
// size() - 4 from wrapping round on shorter text.
bool IsStatementFile(const std::wstring& path) {
    if (path.size() < 4) return false;
    const std::wstring_view end = std::wstring_view(path).substr(path.size() - 4);
    return fin::EqualsNoCase(end, L".qfx") || fin::EqualsNoCase(end, L".ofx");
}

std::wstring GetFileNamePart(const std::wstring& path) {
    const auto slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Only the last extension is cut: "/in/a:b.old.qfx" with ".csv" becomes "a_b.old.csv". A name such
// as ".qfx" has nothing before its dot and becomes "output.csv".
std::wstring MakeOutputBaseName(const std::wstring& inputPath, const std::wstring& extension) {
    std::wstring name = GetFileNamePart(inputPath);
    if (const auto dot = name.find_last_of(L'.'); dot != std::wstring::npos) name.resize(dot);
    for (wchar_t& c : name)
        if (std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) c = L'_';
    if (name.empty()) name = L"output";
    return name + extension;
}

// Adds the chosen name to `planned`, so the calls for one run must share that list. With "a.csv"
// and "A_2.csv" already planned, another "a.csv" becomes "a_3.csv", since names that differ only
// in case count as equal.
std::wstring MakeUniqueOutputName(std::vector<std::wstring>& planned, const std::wstring& name) {
    const auto dot = name.find_last_of(L'.');
    const std::wstring stem = dot == std::wstring::npos ? name : name.substr(0, dot);
    const std::wstring ext = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
    auto taken = [&](const std::wstring& candidate) {
        for (const auto& p : planned)
            if (fin::EqualsNoCase(p, candidate)) return true;
        return false;
    };
    std::wstring candidate = name;
    for (int n = 2; taken(candidate); ++n) candidate = stem + L"_" + std::to_wstring(n) + ext;
    planned.push_back(candidate);
    return candidate;
}

// An output path equal to an input, ignoring case, gets "_out" before its extension: "/d/a.csv"
// becomes "/d/a_out.csv". Other paths come back unchanged.
std::wstring AvoidInputCollision(const std::vector<std::wstring>& inputs, const std::wstring& outputPath) {
    for (const auto& input : inputs) {
        if (!fin::EqualsNoCase(input, outputPath)) continue;
        const auto dot = outputPath.find_last_of(L'.');
        const auto slash = outputPath.find_last_of(L'/');
        // The dot must belong to the file name and not be its first character; "/d.x/a" and
        // "/d/.csv" get "_out" at the end instead.
        if (dot != std::wstring::npos && dot > 0 && (slash == std::wstring::npos || dot > slash + 1))
            return outputPath.substr(0, dot) + L"_out" + outputPath.substr(dot);
        return outputPath + L"_out";
    }
    return outputPath;
}

// Makes missing folders from the top down. For "/a/b" the prefixes are "/a" and "/a/b"; starting
// at 1 leaves out the empty prefix before the leading slash.
bool CreateFolderPath(const std::wstring& path) {
    const std::string native = platform::ToNativePath(path);
    if (native.empty()) return false;
    for (std::size_t i = 1; i <= native.size(); ++i) {
        if (i != native.size() && native[i] != '/') continue;
        const std::string prefix = native.substr(0, i);
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    // mkdir also reports EEXIST when a plain file has the name, so the final type decides.
    return KindOf(path) == EntryKind::Folder;
}

// Returns one path for each kept input in the same order, which the write loop relies on to pair
// them by index. `destination` must end in "/", as the name is simply appended. Collisions are
// tested against all inputs, skipped ones too.
std::vector<std::wstring> PlanSeparateOutputs(const std::vector<std::wstring>& keptInputs,
                                              const std::vector<std::wstring>& allInputs,
                                              const std::wstring& destination,
                                              const std::wstring& extension) {
    std::vector<std::wstring> planned, paths;
    for (const auto& input : keptInputs) {
        const std::wstring name = MakeUniqueOutputName(planned, MakeOutputBaseName(input, extension));
        paths.push_back(AvoidInputCollision(allInputs, destination + name));
    }
    return paths;
}

StatementRunResult RunStatementConversion(const StatementRunRequest& request, const RunProgress& progress,
                                          IPrompt& prompt, const locale::LocaleManagerBase& texts) {
    StatementRunResult result;
    Boxes boxes(prompt, texts);
    auto report = [&](int percent) {
        if (progress) progress(percent);
    };
    // The overwrite entry is recognised by its translated text, so the request must carry it in
    // the language of `texts`.
    const std::wstring overwriteEntry = texts.GetText(L"OVERWRITE_DIR");

    // Refused input: a destination that is a folder (or the overwrite entry), and files.
    if (request.destination != overwriteEntry && KindOf(request.destination) != EntryKind::Folder) {
        boxes.Warn(L"ERR_NODEST");
        return result;
    }
    if (request.inputs.empty()) {
        boxes.Warn(L"ERR_NOFILES");
        return result;
    }
    // The overwrite entry stands for the folder of the first input, and all outputs go there, also
    // for inputs from other folders.
    std::wstring destination = request.destination;
    if (destination.empty() || destination == overwriteEntry)
        destination = platform::ParentFolder(request.inputs[0]);
    if (KindOf(destination) != EntryKind::Folder) {
        boxes.Warn(L"ERR_NODEST");
        return result;
    }
    // An empty path has kind None and was turned away above, so back() has a character to read.
    if (destination.back() != L'/') destination.push_back(L'/');
    CreateFolderPath(destination);

    std::wstring current = request.inputs[0];  // the path being worked on, for an out-of-memory box
    try {
        // Every file is read before anything is written: the first read failure
        // ends the run with no output.
        std::vector<KeptSet> kept;
        const std::size_t n = request.inputs.size();
        for (std::size_t i = 0; i < n; ++i) {
            current = request.inputs[i];
            // Reading takes the first 70 percent: with four files the steps are 17, 35, 52 and 70.
            // Writing separate files then gives 77, 85, 92 and 100.
            report(static_cast<int>(70 * (i + 1) / n));
            std::string bytes;
            std::wstring error;
            if (!fin::ReadWholeFile(current, bytes, error)) {
                boxes.Error(error.empty() ? current : error);
                result.outcome = Outcome::ReadFailed;
                return result;
            }
            auto reader = fin::MakeSgmlOfxParser();
            fin::StatementSet set;
            // A file that cannot be parsed or holds no transactions is only counted, and its error
            // text is dropped; the run goes on with the next one.
            if (!reader->Parse(bytes, current, request.parseOptions, set, error) ||
                set.CountTransactions() == 0) {
                ++result.skipped;
                continue;
            }
            set.Normalize();
            kept.push_back({std::move(set), current});
        }
        if (kept.empty()) {
            boxes.Warn(L"K4M_NO_DATA");
            result.outcome = Outcome::NoData;
            return result;
        }

        const std::wstring extension = ExtensionOf(request.outputFormat);
        auto writer = MakeWriter(request.outputFormat, request.pdfOptions);
        if (!writer) {
            boxes.Error(boxes.Text(L"K4M_NO_DATA"));
            result.outcome = Outcome::NoData;
            return result;
        }
        fin::ConvertOptions options = request.convertOptions;
        // Shared by both branches: false means the box was shown and the outcome set, so the
        // caller just returns. The counts grow only after a successful write.
        auto write = [&](const fin::StatementSet& set, const std::wstring& path) {
            current = path;
            std::wstring error;
            std::uint32_t count = 0;
            if (!writer->Write(set, options, path, error, &count)) {
                boxes.Error(error.empty() ? path : error);
                result.outcome = Outcome::WriteFailed;
                return false;
            }
            result.transactions += count;
            ++result.filesWritten;
            result.outputs.push_back(path);
            return true;
        };

        if (!request.merge) {
            // The names are fixed first, so the question names exactly what
            // the run will write over.
            std::vector<std::wstring> keptPaths;
            for (const auto& k : kept) keptPaths.push_back(k.path);
            const auto outputs = PlanSeparateOutputs(keptPaths, request.inputs, destination, extension);
            std::size_t existing = 0;
            for (const auto& p : outputs) existing += Exists(p) ? 1 : 0;
            // One question covers all existing outputs; any answer but yes ends the run before the
            // first write.
            if (existing > 0 && !boxes.AskYes(L"K4M_OVERWRITE_MANY_ASK", {Num(existing), destination})) {
                result.outcome = Outcome::Declined;
                return result;
            }
            const std::size_t m = kept.size();
            for (std::size_t j = 0; j < m; ++j) {
                report(static_cast<int>(70 + 30 * (j + 1) / m));
                fin::Validate(kept[j].set);  // normalised when it was read
                options.sourceName = GetFileNamePart(kept[j].path);
                if (!write(kept[j].set, outputs[j])) return result;
            }
        } else {
            fin::StatementSet merged;
            for (const auto& k : kept) merged.Merge(k.set);
            merged.Normalize();
            fin::Validate(merged);
            // A name given in the request is kept. With several kept files and no given name it
            // stays empty, as no single file is the source.
            if (options.sourceName.empty() && kept.size() == 1)
                options.sourceName = GetFileNamePart(kept[0].path);
            // The first kept file names the merged output; skipped ones before it do not count.
            const std::wstring output = AvoidInputCollision(
                request.inputs, destination + MakeOutputBaseName(kept[0].path, extension));
            if (Exists(output) && !boxes.AskYes(L"K4M_OVERWRITE_ASK", {output})) {
                result.outcome = Outcome::Declined;
                return result;
            }
            if (!write(merged, output)) return result;
        }
        report(100);

        if (result.skipped > 0) boxes.Warn(L"K4M_SKIPPED", {Num(static_cast<std::uint64_t>(result.skipped))});
        // A run that gets here has written at least one file, since an empty `kept` or a failed
        // write returned earlier, so back() has an element.
        if (result.filesWritten <= 1)
            boxes.Inform(L"K4M_EXPORT_DONE", {Num(result.transactions), result.outputs.back()});
        else
            boxes.Inform(L"K4M_EXPORT_DONE_MANY",
                         {Num(result.transactions), Num(static_cast<std::uint64_t>(result.filesWritten)),
                          destination});
        result.outcome = Outcome::Done;
    } catch (const std::bad_alloc&) {
        // Outputs go through a temporary name, so nothing half-written stays.
        boxes.Error(L"Not enough memory to convert: " + current);
        result.outcome = Outcome::OutOfMemory;
    }
    return result;
}

}  // namespace app
