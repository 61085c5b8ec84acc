/*
 * Measures the screen and fonts through one screen DC and writes the figures to the diagnostic
 * log. The ProbeUiMetrics overloads meet in a once-per-process gate, which passes the first caller
 * on to WriteUiMetricsLines. There the screen and system font lines come first and need no theme
 * font; the theme font is then set on the DC, and the last measurements depend on it.
 */
#include "ui/main/ui_metrics_probe.h"

#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/graphics.h>
#include <wx/intl.h>
#include <wx/settings.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include "app/prompt.h"
#include "diag/diag_log.h"
#include "fin/codepage.h"
#include "ui/core/wx_prompt.h"
#include "ui/core/wx_text.h"

namespace ui {
namespace {

std::atomic<bool> probed{false};

std::wstring Face(const wxFont& font) { return FromWx(font.GetFaceName()); }

}  // namespace

std::wstring ScaleText(double scale) {
    char buf[32];
    // to_chars ignores the locale and adds no terminator, so the text is cut at end: 1.5 gives
    // "1.50". A value too long for the buffer gives "0.00".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, scale, std::chars_format::fixed, 2);
    if (ec != std::errc()) return L"0.00";
    return std::wstring(buf, end);
}

void ProbeUiMetrics() { ProbeUiMetrics(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)); }

void ProbeUiMetrics(const wxFont& themeFont) {
    // The exchange sets the flag and tests it in one step, so of two threads only one writes. The
    // flag is set before the font is checked: a first call with an invalid font uses up the probe.
    if (probed.exchange(true)) return;
    WriteUiMetricsLines(themeFont);
}

void WriteUiMetricsLines(const wxFont& themeFont) {
    // 1. Screen: logical pixels per inch, the toolkit's own DPI and scale,
    // the primary screen's size, the monitors, the code page and language.
    wxScreenDC screen;
    const wxSize ppi = screen.GetPPI();
    const unsigned displays = wxDisplay::GetCount();
    wxDisplay primary(0u);
    // With no display reported, the size, scale and geometry fall back to zeros instead of being
    // queried.
    const wxSize toolkitPpi = displays > 0 ? primary.GetPPI() : wxSize(0, 0);
    const double scale = displays > 0 ? primary.GetScaleFactor() : 0.0;
    const wxRect geometry = displays > 0 ? primary.GetGeometry() : wxRect();
    const int language = wxLocale::GetSystemLanguage();
    diag::WriteDiagLogF(
        L"ui.dpi", L"gdi=%dx%d profuis=%dx%d aware=%d scale=%ls screen=%dx%d monitors=%d acp=%u uilang=%u",
        ppi.x, ppi.y, toolkitPpi.x, toolkitPpi.y, 1, ScaleText(scale).c_str(), geometry.width,
        geometry.height, static_cast<int>(displays), static_cast<unsigned>(fin::SystemCodePage()),
        static_cast<unsigned>(language < 0 ? 0 : language));

    // 2. The system's menu and message fonts.
    const app::LogFont menu = FromWxFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const app::LogFont message = FromWxFont(wxSystemSettings::GetFont(wxSYS_SYSTEM_FONT));
    diag::WriteDiagLogF(L"ui.sysfont", L"menu=%ls h=%d weight=%d charset=%d quality=%d msg=%ls h=%d",
                        menu.faceName.c_str(), menu.height, menu.weight, menu.charSet, menu.quality,
                        message.faceName.c_str(), message.height);

    // 3. The theme's normal font.
    if (!themeFont.IsOk()) {
        diag::WriteDiagLog(L"ui.font", L"theme font not ready");
        return;
    }
    const app::LogFont asked = FromWxFont(themeFont);
    // Must come before the measurements below, since text extents and character sizes follow the
    // DC's current font.
    screen.SetFont(themeFont);
    const wxString sample = "Add File(s)";
    const int native = screen.GetTextExtent(sample).x;
    const int space = screen.GetTextExtent(" ").x;
    // The other text engine: antialiased measuring through a graphics context.
    int engine = 0;
    // Without a context, engine stays 0 and the logged delta equals native. Otherwise the width is
    // rounded to whole pixels: native 57 and a measured 54.6 give engine 55, delta 2.
    if (std::unique_ptr<wxGraphicsContext> gc{wxGraphicsContext::Create()}) {
        gc->SetFont(themeFont, *wxBLACK);
        double w = 0, h = 0;
        gc->GetTextExtent(sample, &w, &h);
        engine = static_cast<int>(std::lround(w));
    }
    diag::WriteDiagLogF(L"ui.font",
                        L"asked=%ls actual=%ls h=%d weight=%d charset=%d tmHeight=%d tmAveCharWidth=%d",
                        asked.faceName.c_str(), Face(screen.GetFont()).c_str(), asked.height, asked.weight,
                        asked.charSet, screen.GetCharHeight(), screen.GetCharWidth());
    diag::WriteDiagLogF(L"ui.probe", L"native=%d engine=%d delta=%d space=%d win32plain=%d", native, engine,
                        native - engine, space, 0);
}

}  // namespace ui
