// The oriented bitmap and the centred text, drawn into a memory bitmap.
#include "ui/controls/draw_helpers.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <functional>

namespace ui {
namespace {

// A 3 x 2 picture whose every pixel is told apart by its red and green.
wxBitmap Numbered() {
    // The false leaves the new pixels uncleared, which is fine because the loops set all six.
    wxImage img(3, 2, false);
    // Red tells the column (40, 100, 160) and green the row (40, 140), so the stored pixel (2, 1)
    // is (160, 140, 7). No value is 255, so a white canvas pixel can't pass for one of the
    // picture's.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            img.SetRGB(x, y, static_cast<unsigned char>(40 + 60 * x),
                       static_cast<unsigned char>(40 + 100 * y), 7);
    return wxBitmap(img);
}

// Draws into a white canvas and returns what is there afterwards.
wxImage Draw(const std::function<void(wxDC&)>& paint, wxSize canvas) {
    wxBitmap target(canvas.x, canvas.y, 24);
    {
        // wxMemoryDC keeps the bitmap selected until it is destroyed, so this inner scope must end
        // before ConvertToImage reads the pixels.
        wxMemoryDC dc(target);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        paint(dc);
    }
    return target.ConvertToImage();
}

TEST(DrawOrientedBitmap, EachOrientationMirrorsAndTurnsAsTheExifTagSays) {
    // Where each shown pixel (x, y) comes from in the stored picture (w 3, h 2).
    struct Case {
        int orientation;
        std::function<wxPoint(int, int)> from;
    } cases[] = {
        {1, [](int x, int y) { return wxPoint(x, y); }},
        {2, [](int x, int y) { return wxPoint(2 - x, y); }},
        {3, [](int x, int y) { return wxPoint(2 - x, 1 - y); }},
        {4, [](int x, int y) { return wxPoint(x, 1 - y); }},
        {5, [](int x, int y) { return wxPoint(y, x); }},
        {6, [](int x, int y) { return wxPoint(y, 1 - x); }},
        {7, [](int x, int y) { return wxPoint(2 - y, 1 - x); }},
        {8, [](int x, int y) { return wxPoint(2 - y, x); }},
    };
    const wxBitmap bitmap = Numbered();
    for (const auto& c : cases) {
        wxRect drawn;
        const wxImage out = Draw(
            [&](wxDC& dc) { drawn = DrawOrientedBitmap(dc, bitmap, wxRect(0, 0, 10, 10), c.orientation); },
            wxSize(10, 10));
        // Orientations 5 to 8 swap the axes, so the 3 x 2 picture is shown 2 wide and 3 high.
        const bool turned = c.orientation > 4;
        const int w = turned ? 2 : 3, h = turned ? 3 : 2;
        // The box is larger than the picture, so it is centred at its own size, with halves
        // rounded down: upright at (3, 4), turned at (4, 3).
        EXPECT_EQ(drawn, wxRect((10 - w) / 2, (10 - h) / 2, w, h)) << c.orientation;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // For orientation 6 the shown pixel (0, 0) comes from the stored (0, 1), so red 40
                // and green 140 are expected there: the stored bottom left corner has become the
                // top left one.
                const wxPoint src = c.from(x, y);
                EXPECT_EQ(out.GetRed(drawn.x + x, drawn.y + y), 40 + 60 * src.x)
                    << c.orientation << " " << x << "," << y;
                EXPECT_EQ(out.GetGreen(drawn.x + x, drawn.y + y), 40 + 100 * src.y)
                    << c.orientation << " " << x << "," << y;
            }
    }
}

TEST(DrawOrientedBitmap, FitsWithoutEnlargingStretchesOnRequestAndSkipsUnknownOrientations) {
    const wxBitmap wide(wxImage(100, 50, true));
    wxRect drawn;
    // The width decides: 100 x 50 shrinks by five to 20 x 10, and the 10 rows left over are
    // halved, so y is 10 + 5 = 15.
    Draw([&](wxDC& dc) { drawn = DrawOrientedBitmap(dc, wide, wxRect(10, 10, 20, 20), 1); }, wxSize(40, 40));
    EXPECT_EQ(drawn, wxRect(10, 15, 20, 10));
    Draw([&](wxDC& dc) { drawn = DrawOrientedBitmap(dc, wide, wxRect(0, 0, 40, 20), 6); }, wxSize(40, 40));
    EXPECT_EQ(drawn, wxRect(15, 0, 10, 20)) << "turned: 50 x 100 fitted into the height";
    const wxBitmap small(wxImage(4, 6, true));
    Draw(
        [&](wxDC& dc) {
            // The stretch flag shares one int with the orientation. The height grows from 6 to 30,
            // five times, so the width becomes 4 * 5 = 20 and x is (40 - 20) / 2 = 10.
            drawn = DrawOrientedBitmap(dc, small, wxRect(0, 0, 40, 30), kDrawStretchToHeight | 1);
        },
        wxSize(40, 40));
    EXPECT_EQ(drawn, wxRect(10, 0, 20, 30)) << "stretched to the box's height";
    // Orientation 0 is still drawn, upright and at its own size.
    Draw([&](wxDC& dc) { drawn = DrawOrientedBitmap(dc, small, wxRect(0, 0, 40, 30), 0); }, wxSize(40, 40));
    EXPECT_EQ(drawn, wxRect(18, 12, 4, 6)) << "never enlarged";
    const wxImage out = Draw(
        [&](wxDC& dc) { drawn = DrawOrientedBitmap(dc, small, wxRect(0, 0, 40, 30), 9); }, wxSize(40, 40));
    EXPECT_TRUE(drawn.IsEmpty());
    // The pixel (20, 15) lies inside the rectangle the 4 x 6 picture took above, and that picture
    // is black, so a red of 255 means the canvas was left alone.
    EXPECT_EQ(out.GetRed(20, 15), 255) << "nothing drawn";
}

TEST(DrawTextCentred, CentresANarrowTextAndMovesItUpByItsHeight) {
    wxSize extent;
    wxRect plain, up, wide;
    Draw(
        [&](wxDC& dc) {
            dc.SetFont(*wxNORMAL_FONT);
            // Measured with the same DC and font as the drawing, so the expected rectangles hold
            // whatever the system font is.
            extent = dc.GetTextExtent("Ab");
            plain = DrawTextCentred(dc, "Ab", wxRect(10, 40, 100, 30), false);
            up = DrawTextCentred(dc, "Ab", wxRect(10, 40, 100, 30), true);
            wide = DrawTextCentred(dc, "a text much wider than its box", wxRect(10, 40, 20, 30), false);
        },
        wxSize(120, 80));
    // Only the horizontal place is centred; the text starts at the top of the box.
    EXPECT_EQ(plain, wxRect(10 + (100 - extent.x) / 2, 40, extent.x, extent.y));
    // Moved up by its own height, the text ends where the box begins.
    EXPECT_EQ(up, wxRect(plain.x, 40 - extent.y, extent.x, extent.y));
    // A text wider than the box is neither shifted left of it nor reported wider than it.
    EXPECT_EQ(wide.x, 10);
    EXPECT_EQ(wide.width, 20);
}

}  // namespace
}  // namespace ui
