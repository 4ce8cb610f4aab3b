/*
 * Tests ArrangeControls, which takes a LayoutGeometry of named control rectangles and a
 * LayoutInput (client area, rebar height, tab-strip insets, and optional selected tab, cells,
 * editor tags, text widths and a status-line height callback). It returns a LayoutResult with the
 * new geometry, the names placed and skipped, and whether the chain panes are shown. The helpers
 * build a design-time geometry with the five splitter bars moved by setBarPositions, and can run
 * the layout twice, since a running window's first pass still reads some design-time tops and
 * lefts. The tests then compare edges, sizes and visibility against numbers derived in twips, and
 * check how pixelRect and rebarHeightTwips convert to pixels.
 */
#include "mainwindow/MainWindowLayout.h"
#include "mainwindow/SplitterRules.h"
#include "app/Convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using namespace tw::layout;

namespace {

// Looks a control up by name; LayoutGeometry::at throws std::out_of_range for an unknown name, so
// a misspelled name here ends the test with an exception instead of comparing against a default
// rectangle.
const ControlRect& R(const LayoutGeometry& g, const char* name)
{
    return g.at(QString::fromLatin1(name));
}

// Far edges of a rectangle; the tests compare them with the next control's top or left to prove
// two controls meet without a gap or an overlap.
float bottom(const ControlRect& r) { return r.top + r.height; }
float right(const ControlRect& r) { return r.left + r.width; }

// The insets 45, 360, 45, 45 are shared by every test, and many expected numbers rest on them:
// with the tab strip at left 30, top 780, the pages come out at 30 + 45 = 75 and 780 + 360 = 1140.
LayoutInput inputFor(float width, float height, float rebar)
{
    LayoutInput in;
    in.client = ClientArea{0, 0, width, height};
    in.rebarHeight = rebar;
    in.tabClient = TabClientInsets{45, 360, 45, 45};
    return in;
}

// Overrides the thickness of all five bars after placing them (width for the two vertical bars,
// height for the three horizontal ones), so the expected band edges do not depend on the
// design-time bar sizes.
LayoutGeometry geometryWithBars(const BarPositions& bars, float barThickness = 75)
{
    LayoutGeometry g = LayoutGeometry::designTime();
    setBarPositions(g, bars);
    g.at(QStringLiteral("picStgDesc")).width = barThickness;
    g.at(QStringLiteral("picChartParams")).width = barThickness;
    g.at(QStringLiteral("picDescParam")).height = barThickness;
    g.at(QStringLiteral("picParamsOptions")).height = barThickness;
    g.at(QStringLiteral("picOptionsStock")).height = barThickness;
    return g;
}

// Two passes, as a running window does them: the second one is the settled
// layout (the first one still uses some design-time tops and lefts).
LayoutGeometry settled(LayoutGeometry g, const LayoutInput& in)
{
    // The second pass starts from the first pass's output, so frame contents sized against
    // design-time tops in the first pass are sized against their moved tops in the second.
    g = ArrangeControls(g, in).geometry;
    return ArrangeControls(g, in).geometry;
}

} // namespace

TEST(MainWindowLayout, BandsTileTheClientAreaWithoutGaps)
{
    struct Case {
        const char* what;
        float width, height, rebar;
        BarPositions bars;
        float thickness;
    };
    // Thickness 60 is four pixels at 15 twips per pixel (96 DPI); the fractional positions check
    // that the layout keeps bar positions unrounded.
    const Case cases[] = {
        {"defaults", 12000, 9000, 600, defaultBarPositions(12000, 9000), 75},
        {"after drags, 4-pixel bars", 15000, 10500, 690, {5000.5f, 3333.333f, 2400, 5100.25f, 8000}, 60},
        {"bars near the edges", 9600, 7200, 360, {120, 9000, 800, 1300, 6700}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LayoutInput in = inputFor(c.width, c.height, c.rebar);
        const LayoutResult res = ArrangeControls(geometryWithBars(c.bars, c.thickness), in);
        // Nothing may be skipped for valid bars; the joined names are printed if some are.
        EXPECT_TRUE(res.skipped.isEmpty()) << res.skipped.join(u',').toStdString();
        const LayoutGeometry& g = res.geometry;

        // The bars keep their position along their axis and their thickness.
        EXPECT_EQ(barGeometry(g).pos, c.bars);
        EXPECT_EQ(R(g, "picStgDesc").width, c.thickness);
        EXPECT_EQ(R(g, "picDescParam").height, c.thickness);

        // Top to bottom: rebar, band 1, bar, band 2, bar, band 3, bar, band 4.
        const ControlRect& dp = R(g, "picDescParam");
        const ControlRect& po = R(g, "picParamsOptions");
        const ControlRect& os = R(g, "picOptionsStock");
        // FLOAT_EQ allows a few ulps where an edge is computed as a sum of float top and height.
        for (const char* name : {"fraStrategies", "picStgDesc", "fraDescription"}) {
            EXPECT_EQ(R(g, name).top, c.rebar) << name;
            EXPECT_FLOAT_EQ(bottom(R(g, name)), dp.top) << name;
        }
        for (const char* name : {"fraPLC", "picChartParams", "fraParams"}) {
            EXPECT_FLOAT_EQ(R(g, name).top, bottom(dp)) << name;
            EXPECT_FLOAT_EQ(bottom(R(g, name)), po.top) << name;
        }
        EXPECT_FLOAT_EQ(R(g, "fraOptions").top, bottom(po));
        EXPECT_FLOAT_EQ(bottom(R(g, "fraOptions")), os.top);
        EXPECT_FLOAT_EQ(R(g, "fraExchange").top, bottom(os));
        // The lowest band must reach exactly the client height, leaving no strip below it.
        EXPECT_FLOAT_EQ(bottom(R(g, "fraExchange")), c.height);

        // Left to right in the two split bands; full width below.
        const ControlRect& sd = R(g, "picStgDesc");
        const ControlRect& cp = R(g, "picChartParams");
        EXPECT_EQ(R(g, "fraStrategies").left, 0);
        EXPECT_FLOAT_EQ(right(R(g, "fraStrategies")), sd.left);
        EXPECT_FLOAT_EQ(R(g, "fraDescription").left, right(sd));
        EXPECT_FLOAT_EQ(right(R(g, "fraDescription")), c.width);
        EXPECT_EQ(R(g, "fraPLC").left, 0);
        EXPECT_FLOAT_EQ(right(R(g, "fraPLC")), cp.left);
        EXPECT_FLOAT_EQ(R(g, "fraParams").left, right(cp));
        EXPECT_FLOAT_EQ(right(R(g, "fraParams")), c.width);
        // Horizontal bars and the two lower bands take the full client width from left 0.
        for (const char* name : {"picDescParam", "picParamsOptions", "picOptionsStock", "fraOptions", "fraExchange"}) {
            EXPECT_EQ(R(g, name).left, 0) << name;
            EXPECT_EQ(R(g, name).width, c.width) << name;
        }
    }
}

// Contents of the upper frames keep a fixed inset, but their height in the first pass is also
// reduced by how far their design-time top lay below 240.
TEST(MainWindowLayout, UpperPanesAreFilledFromTheirFramesUsingTheTopBeforeTheMove)
{
    const LayoutInput in = inputFor(12000, 9000, 600);
    const LayoutGeometry design = geometryWithBars(defaultBarPositions(12000, 9000));
    const LayoutGeometry first = ArrangeControls(design, in).geometry;
    const LayoutGeometry second = ArrangeControls(first, in).geometry;

    struct Case {
        const char* control;
        const char* frame;
        // 90 is twice the 45-twip side margin; 60 is 30 on each side.
        float widthLess;  // frame width - control width
        float heightLess; // frame height - control height, once its top is 240
        float designTop;
    };
    const Case cases[] = {
        {"tvStrategies", "fraStrategies", 90, 300, 240},
        {"rtfDescription", "fraDescription", 90, 300, 300},
        {"PLCStrategy", "fraPLC", 90, 300, 300},
        {"gdParams", "fraParams", 60, 270, 240},
        {"gdSelected", "fraOptions", 60, 270, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const ControlRect& frame = R(second, c.frame);
        for (const LayoutGeometry* g : {&first, &second}) {
            EXPECT_EQ(R(*g, c.control).left, 30);
            EXPECT_EQ(R(*g, c.control).top, 240);
            // Width comes out right already in the first pass; only the height lags.
            EXPECT_EQ(R(*g, c.control).width, frame.width - c.widthLess);
        }
        // The first layout still subtracts the design-time top.
        EXPECT_EQ(R(first, c.control).height, frame.height - c.heightLess - (c.designTop - 240));
        EXPECT_EQ(R(second, c.control).height, frame.height - c.heightLess);
    }
}

TEST(MainWindowLayout, BottomPaneRowsAlignToTheFrameEdges)
{
    // Widths set here stand for the measured text widths; the row packs left to right with a
    // 30-twip gap: 60 + 900 + 30 = 990, then 990 + 600 + 30 = 1620.
    LayoutGeometry g = geometryWithBars(defaultBarPositions(12000, 9000));
    // Quote-value labels carry the widths their texts gave them.
    g.at(QStringLiteral("lblStockValue")).width = 900;
    g.at(QStringLiteral("lblPriceValue")).width = 600;
    const LayoutGeometry out = ArrangeControls(g, inputFor(12000, 9000, 600)).geometry;

    struct Expect {
        const char* name;
        float left, top;
    };
    const Expect rows[] = {
        {"lblStockValue", 60, 240},   {"lblPriceValue", 990, 240},    {"lblDateValue", 1620, 240},
        {"txtSteps", 11475, 210},     {"lblSteps", 11010, 240},       {"cmbModel", 9135, 180},
        {"lblModel", 8640, 240},      {"txtInetrestRate", 11295, 745}, {"lblInterestRate", 10260, 800},
        {"cbCalculationMode", 8745, 745}, {"lblCalculationMode", 7950, 800}, {"picHolder", 9315, 525},
        {"lblSetupPrice", 8460, 525}, {"chkPLSign", 60, 525},
    };
    for (const Expect& e : rows) {
        EXPECT_EQ(R(out, e.name).left, e.left) << e.name;
        EXPECT_EQ(R(out, e.name).top, e.top) << e.name;
        // The layout moves these controls but never resizes them.
        EXPECT_EQ(R(out, e.name).width, R(g, e.name).width) << e.name;
    }
    // The status line takes the option buttons' height and the room between
    // the check box and the setup-price caption on its row, so its text never
    // covers theirs.
    const ControlRect& status = R(out, "lblStatus");
    // The status line sits 60 twips right of the check box and ends 60 twips left of
    // lblSetupPrice, which starts at 8460.
    EXPECT_EQ(status.left, 60 + R(out, "chkPLSign").width + 60);
    EXPECT_EQ(status.top, 525);
    EXPECT_EQ(status.left + status.width, 8460 - 60);
    EXPECT_EQ(status.height, 195);
}

TEST(MainWindowLayout, ChainPanesFillTheTabStripsClientArea)
{
    // fraExchange is 10000 - (5925 + 75) = 4000 twips high; the status line
    // (195 high) lies 30 twips above its bottom, the tab strip ends 30 above
    // the status line.
    const LayoutInput in = inputFor(12000, 10000, 600);
    // Fifth bar at 5925 with thickness 75 leaves fraExchange 10000 - 6000 = 4000 twips high, which
    // the numbers below assume.
    const LayoutGeometry g = settled(geometryWithBars({4000, 4000, 2000, 4000, 5925}), in);
    ASSERT_EQ(R(g, "fraExchange").height, 4000);

    const ControlRect& tab = R(g, "tabOptionsNew");
    EXPECT_EQ(tab.left, 30);
    EXPECT_EQ(tab.top, 780);
    // 12000 - 60: a 30-twip margin on each side.
    EXPECT_EQ(tab.width, 11940);
    // The status line's top is 4000 - 30 - 195 = 3775; the strip ends at 3775 - 30 = 3745, so its
    // height is 3745 - 780 = 2965.
    EXPECT_EQ(tab.height, 2965);
    for (const char* name : {"fraStock", "picStockParams", "gdCalls", "gdPuts"}) {
        EXPECT_EQ(R(g, name).left, 75) << name;
        EXPECT_EQ(R(g, name).top, 1140) << name;
        // Page size is the tab strip less the insets: 11940 - 45 - 45 = 11850 wide, 2965 - 360 -
        // 45 = 2560 high.
        EXPECT_EQ(R(g, name).width, 11850) << name;
        EXPECT_EQ(R(g, name).height, 2560) << name;
    }
    struct Expect {
        const char* name;
        float left;
    };
    const Expect rows[] = {
        {"cbExchange", 8625},     {"lblExchange", 7860}, {"txtDividends", 10995}, {"lblDividends", 9915},
        {"txtVolatility", 9090},  {"lblValatility", 8430}, {"lblBid", 60},        {"lblBidValue", 390},
        {"lblAsk", 585},          {"lblAskValue", 960},  {"lblNet", 1155},        {"lblNetValue", 1815},
        {"lblVolume", 2010},      {"lblVolumeValue", 2640}, {"lblSize", 2835},    {"lblSizeValue", 3240},
    };
    const LayoutGeometry design = LayoutGeometry::designTime();
    for (const Expect& e : rows) {
        EXPECT_EQ(R(g, e.name).left, e.left) << e.name;
        // Only the left of each row control moves; tops stay at the design-time values.
        EXPECT_EQ(R(g, e.name).top, R(design, e.name).top) << e.name;
    }
    const ControlRect& line = R(g, "lblTickerStatus");
    EXPECT_EQ(line.container, QStringLiteral("fraExchange"));
    EXPECT_EQ(line.left, 60);
    EXPECT_EQ(line.top, 3775);
    // 12000 - 120: a 60-twip margin on each side.
    EXPECT_EQ(line.width, 11880);
    EXPECT_EQ(line.height, 195);
    // Controls no row names stay at their design place.
    EXPECT_EQ(R(g, "cmdDownload").left, 1440);
    EXPECT_EQ(R(g, "optBidAsk").left, 1560);

    // A text that needs three lines at the line's width gets them; the tab
    // strip gives up the room.
    LayoutInput wrapped = in;
    QList<float> asked;
    // The layout calls this with the line's width and takes the returned height; 585 is three
    // lines of 195.
    wrapped.statusLineHeight = [&asked](float width) {
        asked.append(width);
        return 585.0f;
    };
    const LayoutGeometry w = settled(g, wrapped);
    EXPECT_EQ(asked.last(), 11880);
    EXPECT_EQ(R(w, "lblTickerStatus").height, 585);
    // 4000 - 30 - 585 = 3385, and the strip's bottom moves up with it to 3355.
    EXPECT_EQ(R(w, "lblTickerStatus").top, 4000 - 30 - 585);
    EXPECT_EQ(bottom(R(w, "tabOptionsNew")), 4000 - 30 - 585 - 30);
}

TEST(MainWindowLayout, BottomBandOfTheNeededHeightShowsTheChainPanesWhole)
{
    const LayoutInput in = inputFor(12000, 10000, 600);
    EXPECT_EQ(stockPageRowsBottom(LayoutGeometry::designTime()), 1125); // the bid/ask row
    // The stock page's rows decide for a low grid, the grid for a high one.
    for (const float grid : {600.0f, 3000.0f}) {
        SCOPED_TRACE(grid);
        // Tab top 780 + top inset 360 + the taller of grid and rows bottom plus 60, + bottom inset
        // 45 + 30 gap + 195 status line + 30 margin: for grid 600 this is 780 + 360 + 1185 + 300 =
        // 2625, for grid 3000 it is 4440.
        const float need = bottomBandHeightNeeded(LayoutGeometry::designTime(), in.tabClient, grid);
        EXPECT_EQ(need, 780 + 360 + std::max(grid, 1125.0f + 60) + 45 + 30 + 195 + 30);
        // Exactly that high, the grid gets its height and the stock page its
        // rows, with the status line under the tab strip; one twip lower, not.
        for (const float less : {0.0f, 1.0f}) {
            // The fifth bar is placed so fraExchange is need - less high; with grid 600 and less 0
            // the bar lies at 7300 and the band is 10000 - 7375 = 2625.
            const LayoutGeometry g = settled(geometryWithBars({4000, 4000, 2000, 3000, 10000 - need - 75 + less}), in);
            const ControlRect& line = R(g, "lblTickerStatus");
            EXPECT_EQ(line.top, bottom(R(g, "tabOptionsNew")) + 30);
            EXPECT_EQ(bottom(line) + 30, R(g, "fraExchange").height);
            // Surplus room of the grid and of the stock page over its rows plus 60; it is negative
            // as soon as the band is one twip short.
            const float spare = std::min(R(g, "gdCalls").height - grid, R(g, "fraStock").height - 60 - 1125);
            EXPECT_EQ(spare >= 0, less == 0);
        }
    }
    // A band too low for the chain panes keeps the status line along its
    // bottom, under the status row.
    const LayoutGeometry low = settled(geometryWithBars({4000, 4000, 2000, 4000, 8725}), in);
    ASSERT_EQ(R(low, "fraExchange").height, 1200);
    EXPECT_FALSE(R(low, "fraStock").visible);
    EXPECT_TRUE(R(low, "lblTickerStatus").visible);
    EXPECT_EQ(R(low, "lblTickerStatus").top, 1200 - 30 - 195);
}

// At the window's least width (7500 twips) the bottom pane keeps its texts
// apart and whole: the quote line gives up the end of the stock's name before
// the model box, which shows its longest entry, and the exchange box, whose
// longest entry finds no room right of the lookup button, takes a row of its
// own under the stock page's rows. Wide, both stay as they were. The status
// line's top lies on a whole pixel.
TEST(MainWindowLayout, ANarrowBottomPaneKeepsItsTextsApartAndWhole)
{
    // 7500 is the least width from the comment above; 10000 only separates the two cases.
    for (const float width : {7500.0f, 12000.0f}) {
        SCOPED_TRACE(width);
        LayoutInput in = inputFor(width, 9000, 600);
        // Measured widths of the boxes' longest entries; the layout gives the boxes exactly these
        // widths.
        in.textWidths = {{QStringLiteral("cbExchange"), 3600}, {QStringLiteral("cmbModel"), 2100}};
        // Twips per pixel, used to put the status line's top on a whole pixel.
        in.pixel = 15;
        LayoutGeometry g = geometryWithBars({2000, 2000, 2000, 3000, 5000.5f});
        g.at(QStringLiteral("lblStockValue")).width = 2550;
        g.at(QStringLiteral("lblDateValue")).width = 1140;
        g = settled(g, in);
        // Only the narrow case trims the stock name; the date label keeps its 1140.
        EXPECT_EQ(R(g, "lblStockValue").width < 2550, width < 10000);
        EXPECT_EQ(R(g, "lblDateValue").width, 1140);
        EXPECT_LE(right(R(g, "lblDateValue")) + 60, R(g, "lblModel").left);
        EXPECT_EQ(R(g, "cmbModel").width, 2100);
        const ControlRect& box = R(g, "cbExchange");
        EXPECT_EQ(box.width, 3600);
        EXPECT_EQ(R(g, "lblExchange").left + R(g, "lblExchange").width + 60, box.left);
        EXPECT_LE(right(box), R(g, "fraStock").width - 90);
        // Narrow, the exchange box drops to its own row 90 twips under the bid value; wide, it
        // stays at top 150.
        EXPECT_EQ(box.top, width < 10000 ? bottom(R(g, "lblBidValue")) + 90 : 150);
        EXPECT_GE(R(g, "lblExchange").left, width < 10000 ? 60 : right(R(g, "cmdLookup")) + 60);
        EXPECT_EQ(std::fmod(R(g, "lblTickerStatus").top, 15.0f), 0);
    }
}

TEST(MainWindowLayout, TabStripSizeUsesItsPlaceBeforeTheMove)
{
    const LayoutInput in = inputFor(12000, 10000, 600);
    const LayoutGeometry design = geometryWithBars({4000, 4000, 2000, 4000, 5925});
    const LayoutGeometry first = ArrangeControls(design, in).geometry;
    // Design left 120 and top 960 still count in the first pass.
    EXPECT_EQ(R(first, "tabOptionsNew").left, 30);
    EXPECT_EQ(R(first, "tabOptionsNew").top, 780);
    // First pass still reads the design left 120 on both sides: 12000 - 240.
    EXPECT_EQ(R(first, "tabOptionsNew").width, 12000 - 240);
    // It ends 30 twips above the status line (whose top is 4000 - 30 - 195).
    EXPECT_EQ(R(first, "tabOptionsNew").height, 3775 - 960 - 30);
    const LayoutGeometry second = ArrangeControls(first, in).geometry;
    EXPECT_EQ(R(second, "tabOptionsNew").width, 12000 - 60);
    EXPECT_EQ(R(second, "tabOptionsNew").height, 3775 - 780 - 30);
}

TEST(MainWindowLayout, ChainPanesNeedMoreThan600TwipsBetweenTheStatusRowAndTheStatusLine)
{
    // Room = the status line's top - (525 + 195 + 60)
    //      = fraExchange height - (195 + 30) - 780 = SH - (6000 + 75) - 1005.
    struct Case {
        float height;
        bool shown;
    };
    // Room is SH - 7080, so 7680 gives exactly 600 and stays hidden, 7680.5 gives 600.5 and shows;
    // 7000 gives -80.
    const Case cases[] = {{7679, false}, {7680, false}, {7680.5f, true}, {7681, true}, {7000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const LayoutInput in = inputFor(12000, c.height, 600);
        // Laid out settled at height 9000 first, then arranged once at the case height, so the
        // hidden case can be compared with a known earlier geometry.
        const LayoutGeometry before = settled(geometryWithBars({4000, 4000, 2000, 4000, 6000}), inputFor(12000, 9000, 600));
        const LayoutResult res = ArrangeControls(before, in);
        EXPECT_EQ(res.chainPanesShown, c.shown);
        EXPECT_EQ(R(res.geometry, "tabOptionsNew").visible, c.shown);
        EXPECT_EQ(R(res.geometry, "fraStock").visible, c.shown);
        EXPECT_EQ(R(res.geometry, "picStockParams").visible, c.shown);
        // With the default input the grids are expected hidden in every case, shown or not.
        EXPECT_FALSE(R(res.geometry, "gdCalls").visible);
        EXPECT_FALSE(R(res.geometry, "gdPuts").visible);
        for (const char* name : {"tabOptionsNew", "fraStock", "gdCalls", "lblBid"})
            EXPECT_EQ(res.placed.contains(QString::fromLatin1(name)), c.shown) << name;
        EXPECT_TRUE(res.placed.contains(QStringLiteral("lblTickerStatus")));
        if (!c.shown) {
            // Nothing of the chain panes moves while they are hidden.
            for (const char* name : {"tabOptionsNew", "fraStock", "cbExchange"}) {
                EXPECT_EQ(R(res.geometry, name).top, R(before, name).top) << name;
                EXPECT_EQ(R(res.geometry, name).height, R(before, name).height) << name;
            }
        }
    }
}

TEST(MainWindowLayout, SelectedTabDecidesWhichChainPaneIsVisible)
{
    struct Case {
        int tab;
        bool stock, calls, puts;
    };
    // Any other tab number leaves all three as made visible before the click.
    const Case cases[] = {{1, true, false, false}, {2, false, true, false}, {3, false, false, true},
                          {0, true, true, true},   {4, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        LayoutInput in = inputFor(12000, 9000, 600);
        in.selectedTab = c.tab;
        const LayoutGeometry g = ArrangeControls(geometryWithBars(defaultBarPositions(12000, 9000)), in).geometry;
        EXPECT_TRUE(R(g, "tabOptionsNew").visible);
        EXPECT_EQ(R(g, "fraStock").visible, c.stock);
        EXPECT_EQ(R(g, "picStockParams").visible, c.stock);
        EXPECT_EQ(R(g, "gdCalls").visible, c.calls);
        EXPECT_EQ(R(g, "gdPuts").visible, c.puts);
    }

    // Hidden for lack of room, then shown again: only the selected pane.
    LayoutInput big = inputFor(12000, 9000, 600);
    big.selectedTab = 3;
    LayoutInput small = big;
    // 7000 is below the room the panes need with these bars, so they are hidden, as in the
    // previous test.
    small.client.scaleHeight = 7000;
    LayoutGeometry g = ArrangeControls(geometryWithBars({4000, 4000, 2000, 4000, 6000}), big).geometry;
    g = ArrangeControls(g, small).geometry;
    EXPECT_FALSE(R(g, "gdPuts").visible);
    // Growing again restores only the pane for selected tab 3, not the visibility each pane had
    // before hiding.
    g = ArrangeControls(g, big).geometry;
    EXPECT_FALSE(R(g, "fraStock").visible);
    EXPECT_FALSE(R(g, "gdCalls").visible);
    EXPECT_TRUE(R(g, "gdPuts").visible);
}

TEST(MainWindowLayout, NegativeSizesAreSkippedAndTheRestIsLaidOut)
{
    const LayoutInput base = inputFor(12000, 9000, 600);
    const BarPositions bars{4000, 4000, 2250, 4500, 6750};
    const LayoutGeometry good = settled(geometryWithBars(bars), base);

    struct Case {
        const char* what;
        std::function<void(LayoutGeometry&, LayoutInput&)> change;
        QStringList skipped;
    };
    // Each case breaks one input so that one or more placements would get a negative size; those
    // controls are skipped and keep their previous rectangle.
    const Case cases[] = {
        {"tree bar left of the client area",
         [](LayoutGeometry& g, LayoutInput&) { g.at(QStringLiteral("picStgDesc")).left = -200; },
         {QStringLiteral("fraStrategies")}},
        {"sketch bar right of the client area",
         [](LayoutGeometry& g, LayoutInput&) { g.at(QStringLiteral("picChartParams")).left = 12100; },
         {QStringLiteral("fraParams")}},
        {"top bar under the rebar",
         [](LayoutGeometry& g, LayoutInput&) { g.at(QStringLiteral("picDescParam")).top = 500; },
         {QStringLiteral("picStgDesc")}},
        {"bottom bar above the middle bar",
         [](LayoutGeometry& g, LayoutInput&) { g.at(QStringLiteral("picOptionsStock")).top = 4400; },
         {QStringLiteral("fraOptions")}},
        {"bottom bar below the client area",
         [](LayoutGeometry& g, LayoutInput&) { g.at(QStringLiteral("picOptionsStock")).top = 9100; },
         {QStringLiteral("fraExchange")}},
        {"top band lower than the tree's top margin",
         [](LayoutGeometry& g, LayoutInput&) { g.at(QStringLiteral("picDescParam")).top = 800; },
         {QStringLiteral("tvStrategies"), QStringLiteral("rtfDescription")}},
        {"window narrower than the status row's margins",
         [](LayoutGeometry&, LayoutInput& in) { in.client.scaleWidth = 100; },
         {QStringLiteral("fraDescription"), QStringLiteral("fraParams"), QStringLiteral("lblStatus"),
          QStringLiteral("fraStock"), QStringLiteral("gdCalls"), QStringLiteral("gdPuts")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutGeometry g = good;
        LayoutInput in = base;
        c.change(g, in);
        const LayoutResult res = ArrangeControls(g, in);
        for (const QString& name : c.skipped) {
            EXPECT_TRUE(res.skipped.contains(name)) << name.toStdString();
            EXPECT_FALSE(res.placed.contains(name)) << name.toStdString();
            const ControlRect& before = g.at(name);
            const ControlRect& after = res.geometry.at(name);
            EXPECT_EQ(after.left, before.left) << name.toStdString();
            EXPECT_EQ(after.top, before.top) << name.toStdString();
            EXPECT_EQ(after.width, before.width) << name.toStdString();
            EXPECT_EQ(after.height, before.height) << name.toStdString();
        }
        // Skipping means no control in the result ever has a negative width or height.
        for (const ControlRect& r : res.geometry.controls()) {
            EXPECT_GE(r.width, 0) << r.name.toStdString();
            EXPECT_GE(r.height, 0) << r.name.toStdString();
        }
        // The layout goes on after a skipped placement.
        EXPECT_TRUE(res.placed.contains(QStringLiteral("chkPLSign")));
        EXPECT_TRUE(res.placed.contains(QStringLiteral("picOptionsStock")));
    }
}

TEST(MainWindowLayout, SkippedFrameLeavesItsContentsSizedFromItsOldSize)
{
    const LayoutInput in = inputFor(12000, 9000, 600);
    const LayoutGeometry good = settled(geometryWithBars({4000, 4000, 2250, 4500, 6750}), in);
    LayoutGeometry g = good;
    g.at(QStringLiteral("picStgDesc")).left = -200;
    const LayoutGeometry out = ArrangeControls(g, in).geometry;
    // The skipped frame keeps its settled width 4000, and its tree is sized from it: 4000 - 90.
    EXPECT_EQ(R(out, "fraStrategies").width, 4000);
    EXPECT_EQ(R(out, "tvStrategies").width, 4000 - 90);
    // Its neighbour follows the bar.
    EXPECT_EQ(R(out, "fraDescription").left, -125);
    EXPECT_EQ(R(out, "fraDescription").width, 12125);
}

TEST(MainWindowLayout, InCellEditorsFollowTheSelectedCellOfTheirGrid)
{
    const LayoutInput base = inputFor(12000, 9000, 600);
    const LayoutGeometry good = settled(geometryWithBars({4000, 3000, 2250, 4500, 6750}), base);
    // fraParams lies at (3075, 2325), fraOptions at (0, 4575); both grids at (30, 240).
    ASSERT_EQ(R(good, "fraParams").left, 3075);
    ASSERT_EQ(R(good, "fraParams").top, 2325);
    ASSERT_EQ(R(good, "fraOptions").top, 4575);
    const CellOrigin paramsCell{1000, 255};
    const CellOrigin selectedCell{2000, 510};
    // Editor position is frame origin + grid offset 30 (left) or 240 (top) + the cell's origin +
    // 30 on each axis: 3075 + 30 + 1000 + 30 = 4135.
    const float pLeft = 3075 + 30 + 1000 + 30, pTop = 2325 + 240 + 255 + 30;
    const float sLeft = 0 + 30 + 2000 + 30, sTop = 4575 + 240 + 510 + 30;
    const float keepLeft = 111, keepTop = 222;

    struct Case {
        const char* editor;
        bool visible;
        const char* tag;
        bool hasCell;
        float left, top;
    };
    // Combo tags 1, 3, 4 follow the params grid and 11 to 13 the selected-options grid; text-box
    // tag 5 follows the params grid and 6 the selected grid. Hidden editors, unknown or empty tags
    // and inputs without cells keep the position 111, 222.
    const Case cases[] = {
        {"cmbEdit", false, "1", true, keepLeft, keepTop},
        {"cmbEdit", true, "1", true, pLeft, pTop},
        {"cmbEdit", true, "3", true, pLeft, pTop},
        {"cmbEdit", true, "4", true, pLeft, pTop},
        {"cmbEdit", true, "11", true, sLeft, sTop},
        {"cmbEdit", true, "12", true, sLeft, sTop},
        {"cmbEdit", true, "13", true, sLeft, sTop},
        {"cmbEdit", true, "", true, keepLeft, keepTop},
        {"cmbEdit", true, "1", false, keepLeft, keepTop},
        {"txtEdit", false, "5", true, keepLeft, keepTop},
        {"txtEdit", true, "5", true, pLeft, pTop},
        {"txtEdit", true, "6", true, sLeft, sTop},
        {"txtEdit", true, "7", true, keepLeft, keepTop},
        {"txtEdit", true, "6", false, keepLeft, keepTop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.editor) + " tag " + c.tag + (c.visible ? " visible" : " hidden"));
        LayoutGeometry g = good;
        LayoutInput in = base;
        for (const char* editor : {"cmbEdit", "txtEdit"})
            g.setRect(QString::fromLatin1(editor), keepLeft, keepTop, 1500, 315);
        g.setVisible(QString::fromLatin1(c.editor), c.visible);
        const bool combo = std::string(c.editor) == "cmbEdit";
        (combo ? in.comboEditorTag : in.textEditorTag) = QString::fromLatin1(c.tag);
        if (c.hasCell) {
            in.paramsCell = paramsCell;
            in.selectedCell = selectedCell;
        }
        const LayoutGeometry out = ArrangeControls(g, in).geometry;
        EXPECT_EQ(R(out, c.editor).left, c.left);
        EXPECT_EQ(R(out, c.editor).top, c.top);
        EXPECT_EQ(R(out, c.editor).width, 1500);
        EXPECT_EQ(R(out, c.editor).height, 315);
        // The other editor is hidden and stays put.
        EXPECT_EQ(R(out, combo ? "txtEdit" : "cmbEdit").left, keepLeft);
    }
}

TEST(MainWindowLayout, RebarHeightRoundsHalvesToEven)
{
    struct Case {
        double pixels, twipsPerPixel;
        float twips;
    };
    // 312.5 rounds down to 312 and 337.5 up to 338 (halves to even); 25.3 x 15 = 379.5 goes to
    // 380.
    const Case cases[] = {{26, 15, 390}, {25, 12.5, 312}, {27, 12.5, 338}, {25.3, 15, 380}, {0, 15, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(rebarHeightTwips(c.pixels, c.twipsPerPixel), c.twips) << c.pixels << " x " << c.twipsPerPixel;
}

TEST(MainWindowLayout, GeometryKeepsContainersAndRejectsUnknownNames)
{
    const LayoutGeometry g = LayoutGeometry::designTime();
    EXPECT_EQ(R(g, "gdParams").container, QStringLiteral("fraParams"));
    EXPECT_EQ(R(g, "fraStock").container, QStringLiteral("fraExchange"));
    EXPECT_EQ(R(g, "cbExchange").container, QStringLiteral("picStockParams"));
    EXPECT_EQ(R(g, "optTheoreticalPrice").container, QStringLiteral("picHolder"));
    EXPECT_EQ(R(g, "picDescParam").container, QString::fromLatin1(WindowContainer));
    EXPECT_FALSE(R(g, "cmbEdit").visible);
    // (void) keeps the discarded reference from being warned about; the name does not exist in the
    // design geometry.
    EXPECT_THROW((void)g.at(QStringLiteral("lblNoSuchThing")), std::out_of_range);
    // Containers come before what they contain, so widgets can be created in order.
    QStringList seen{QString::fromLatin1(WindowContainer)};
    for (const ControlRect& r : g.controls()) {
        EXPECT_TRUE(seen.contains(r.container)) << r.name.toStdString();
        seen.append(r.name);
    }
}

TEST(MainWindowLayout, PixelRectanglesOfTouchingControlsTouch)
{
    // Bars at odd twips positions: converted edge by edge, the bands still
    // meet without a gap at 96 and at 120 DPI.
    const LayoutInput in = inputFor(14999, 10007, 390);
    // Odd float positions and sizes make separate rounding of left and width likely to leave
    // one-pixel gaps; edge-by-edge conversion must not.
    const LayoutGeometry g = settled(geometryWithBars({4007.4f, 3001.6f, 2253.3f, 4508.8f, 6751.2f}, 60), in);
    for (double dpi : {96.0, 120.0}) {
        SCOPED_TRACE(dpi);
        const QRect tree = pixelRect(R(g, "fraStrategies"), dpi);
        const QRect bar = pixelRect(R(g, "picStgDesc"), dpi);
        const QRect desc = pixelRect(R(g, "fraDescription"), dpi);
        EXPECT_EQ(tree.right() + 1, bar.left());
        EXPECT_EQ(bar.right() + 1, desc.left());
        EXPECT_EQ(tree.bottom() + 1, pixelRect(R(g, "picDescParam"), dpi).top());
        EXPECT_EQ(pixelRect(R(g, "picDescParam"), dpi).bottom() + 1, pixelRect(R(g, "fraPLC"), dpi).top());
        EXPECT_EQ(pixelRect(R(g, "fraOptions"), dpi).bottom() + 1, pixelRect(R(g, "picOptionsStock"), dpi).top());
        // The lowest band's bottom pixel edge must equal the client height converted alone.
        EXPECT_EQ(pixelRect(R(g, "fraExchange"), dpi).bottom() + 1, tw::pixelsFromTwips(10007, dpi));
    }
    // At 96 DPI a twip is 1/15 pixel: 1500 and 300 map to 100 and 20, 75 to 5, and a 22.5-twip
    // height (1.5 pixels) comes out as 2.
    EXPECT_EQ(pixelRect(ControlRect{{}, {}, 1500, 300, 75, 22.5f, true}, 96), QRect(100, 20, 5, 2));
}
