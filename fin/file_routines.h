// Small file, folder and text routines that sit beside the report runner.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fin {

bool CopyFileOverwrite(const std::wstring& source, const std::wstring& target);
bool EnsureFolder(const std::wstring& folder);
// A file time (100-ns intervals since 1601-01-01) as "Mon, 01 Jan 2024 00:00:00 +0000".
std::string FormatRfc2822Date(std::uint64_t fileTime);
// The process's private work folder, with a trailing "/"; empty when none can be made.
std::wstring GetWorkFolder();
bool HasNonAscii(const wchar_t* text);
bool CanReadFile(const std::wstring& path);
bool ReadFileBytes(const std::wstring& path, std::string& bytes);
void DeleteFolderTree(const std::wstring& folder);
std::string HtmlToText(std::string_view html);
std::wstring WideTextOrEmpty(const wchar_t* text);
std::wstring TrimTrailingSlashes(std::wstring_view path);
std::wstring DecodeUtf8Text(std::string_view bytes);
std::string EncodeUtf8Text(std::wstring_view text);
bool WriteFileBytes(const std::wstring& path, std::string_view bytes);
bool ExportHtmlAsText(const std::wstring& htmlPath, const std::wstring& textPath, std::string& error);

}  // namespace fin
