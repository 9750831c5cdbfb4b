// plot_command.cpp - panel plot: a flight's variables against time, one
// panel each, drawn with GDI+ (anti-aliased lines, text in a real font),
// with the events and clicks of a render marked.
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "panel/flights/flight.h"
#include "panel/drawing/output_files.h"
#include "panel/drawing/plot_layout.h"
#include "panel/flights/var_names.h"
#include "panel/windows/command_line.h"
#include "panel/windows/commands.h"
#include "panel/windows/flight_input.h"

namespace {

const char kPlotHelp[] =
    "usage: panel plot FLIGHT.csv --out PLOT.png [--vars A,B,...] [--events events.log]\n"
    "\n"
    "Draws the flight's variables against time, one panel each with its unit,\n"
    "in the units a pilot reads (knots, feet, feet per minute, degrees with the\n"
    "nose up and the right wing down positive). Drawn with GDI+.\n"
    "\n";

// Used when --vars is not given. One that the flight lacks is left out with a note, whereas a
// missing variable named by the user is an error.
const char* const kDefaultVars[] = {"airspeed", "altitude", "vertical_speed", "pitch", "bank", "heading"};

// Pixels. Panel k starts at kTop + k * (kPanelHeight + kGap), so panels repeat every 198 pixels.
// kTop has to hold the title, two rows of event labels and the first panel's name.
constexpr int kPanelHeight = 170, kTop = 96, kBottom = 44, kLeft = 96, kRight = 28, kGap = 28;

// One panel of the plot: how a variable is shown, and its values. Each flight row appends one
// value to every series, so all have the same length and an index means the same frame in each.
struct Series {
    std::string name;
    std::string title;  // "airspeed (kt)"
    bool wraps = false;  // a direction: the line breaks where it crosses 0/360
    double factor = 1;   // from the flight file's unit to the one shown
    std::string unit;    // the unit shown
    // Indexed by frame and already multiplied by factor. An entry that is not finite is a gap in
    // the line.
    std::vector<float> values;
};

// Ties GDI+ to a scope. Its objects may not outlive the shutdown, so a session must be declared
// before them; it shuts down only what it managed to start.
struct GdiplusSession {
    ULONG_PTR token = 0;
    bool ok = false;
    GdiplusSession() {
        Gdiplus::GdiplusStartupInput input;
        ok = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }
    ~GdiplusSession() {
        if (ok) Gdiplus::GdiplusShutdown(token);
    }
};

// The polyline of one series across [x0, x1]: every frame when there are
// few, else the lowest and highest value of each pixel column, in order.
void draw_series(Gdiplus::Graphics& g, const Gdiplus::Pen& pen, const Series& s, const Scale& y, float x0, float x1,
                 float top, float bottom) {
    const size_t n = s.values.size();
    if (n == 0) return;
    // Frame 0 falls on x0 and the last on x1: with 5 frames from 96 to 496, frame 1 is at 196. A
    // single frame goes to the middle, which also avoids a division by zero.
    auto px = [&](double frame) { return static_cast<float>(x0 + (x1 - x0) * (n > 1 ? frame / (n - 1) : 0.5)); };
    // Pixel rows grow downwards, so y.low maps to bottom and y.high to top. On a scale of 0 to 100
    // between rows 265 and 97, the value 25 lands on row 223. The two ends of the scale must
    // differ.
    auto py = [&](double v) { return static_cast<float>(bottom - (bottom - top) * (v - y.low) / (y.high - y.low)); };
    std::vector<Gdiplus::PointF> line;
    // Draws the points gathered so far and empties the list, so the next point starts a new line.
    // Called at a gap, at a wrap and at the end; with nothing gathered it draws nothing.
    auto flush = [&]() {
        if (line.size() >= 2) g.DrawLines(&pen, line.data(), static_cast<INT>(line.size()));
        // A point alone (a one-row flight, a value between gaps) is a dot.
        if (line.size() == 1) {
            // For the 2-pixel pen of draw_plot() the radius is 3, a dot 6 pixels across.
            const float r = pen.GetWidth() * 1.5f;
            Gdiplus::SolidBrush dot(Gdiplus::Color(255, 0, 0, 0));
            Gdiplus::Color colour;
            pen.GetColor(&colour);
            dot.SetColor(colour);
            g.FillEllipse(&dot, line[0].X - r, line[0].Y - r, 2 * r, 2 * r);
        }
        line.clear();
    };
    // Takes points in order of frame. The wrap test measures pixels, not degrees: on a scale of 0
    // to 360, a step from 350 to 10 covers more than half the height and breaks the line, one from
    // 10 to 30 does not.
    auto add = [&](double frame, double v) {
        if (!std::isfinite(v)) {
            flush();
            return;
        }
        // A direction crossing north is drawn as two lines, not a cliff.
        if (s.wraps && !line.empty() && std::fabs(py(v) - line.back().Y) > (bottom - top) / 2) flush();
        line.push_back(Gdiplus::PointF(px(frame), py(v)));
    };
    // Whole pixel columns, at least one, so the division by columns further down cannot be by
    // zero.
    const size_t columns = static_cast<size_t>(std::max(1.0f, x1 - x0));
    // Up to two frames a column are drawn as they are, since the reduction below would also give
    // two points a column. At 876 columns that is up to 1752 frames.
    if (n <= 2 * columns) {
        for (size_t i = 0; i < n; ++i) add(static_cast<double>(i), s.values[i]);
    } else {
        for (size_t c = 0; c < columns; ++c) {
            // In 64 bits: c * n passes 2^32 for a long flight on a wide plot.
            const auto at = [&](size_t column) {
                return static_cast<size_t>(static_cast<uint64_t>(column) * n / columns);
            };
            // Column c covers the frames from a up to but not including b. Each starts where the
            // one before ended and the last ends at n, so no frame is lost. With 2000 frames on
            // 876 columns, column 3 covers frames 6, 7 and 8.
            const size_t a = at(c), b = std::max(a + 1, at(c + 1));
            size_t lo = a, hi = a;
            for (size_t i = a; i < b; ++i) {
                if (s.values[i] < s.values[lo]) lo = i;
                if (s.values[i] > s.values[hi]) hi = i;
            }
            // The earlier of the two goes first, so the line never runs back in time. When all
            // values of a column are equal, both calls add the same point.
            add(static_cast<double>(std::min(lo, hi)), s.values[std::min(lo, hi)]);
            add(static_cast<double>(std::max(lo, hi)), s.values[std::max(lo, hi)]);
        }
    }
    // The last stretch is still waiting here; a series without gaps or wraps is drawn by this call
    // alone.
    flush();
}

// Draws everything into a GDI+ bitmap, then copies it to *out. On failure it returns false with
// *error set and has not touched *out. The series must be of equal length, and fps above zero.
bool draw_plot(const std::vector<Series>& series, const std::vector<EventMark>& events, int fps, int width,
               const std::string& title, Picture* out, std::string* error) {
    // First of the locals, so it is destroyed last, after the bitmap, fonts and pens that need
    // GDI+ running.
    GdiplusSession session;
    if (!session.ok) {
        *error = "GDI+ cannot be started";
        return false;
    }
    // Six series give 96 + 6 * 198 + 44 = 1328 pixels. The gap after the last panel is counted too
    // and serves as room for the time labels.
    const int height = kTop + static_cast<int>(series.size()) * (kPanelHeight + kGap) + kBottom;
    Gdiplus::Bitmap bitmap(width, height, PixelFormat32bppRGB);
    Gdiplus::Graphics g(&bitmap);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    // Arial where Windows has it; its metric twin Liberation Sans under Wine.
    std::unique_ptr<Gdiplus::FontFamily> family;
    // A family that is not installed reports a bad status and is dropped, so family is null after
    // the loop only if every name failed.
    for (const wchar_t* name : {L"Arial", L"Liberation Sans", L"Tahoma", L"DejaVu Sans"}) {
        family.reset(new Gdiplus::FontFamily(name));
        if (family->GetLastStatus() == Gdiplus::Ok) break;
        family.reset();
    }
    if (!family) {
        *error = "no font for the plot: none of Arial, Liberation Sans, Tahoma or DejaVu Sans is installed";
        return false;
    }
    const Gdiplus::FontFamily* face = family.get();
    Gdiplus::Font title_font(face, 17, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    Gdiplus::Font label_font(face, 14, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    Gdiplus::Font tick_font(face, 12, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::SolidBrush ink(Gdiplus::Color(255, 40, 40, 40)), soft_ink(Gdiplus::Color(255, 100, 100, 100));
    Gdiplus::SolidBrush event_ink(Gdiplus::Color(255, 200, 90, 0));
    Gdiplus::Pen frame_pen(Gdiplus::Color(255, 150, 150, 150), 1);
    Gdiplus::Pen grid_pen(Gdiplus::Color(255, 225, 225, 225), 1);
    Gdiplus::Pen event_pen(Gdiplus::Color(200, 230, 120, 0), 1.5f);
    event_pen.SetDashStyle(Gdiplus::DashStyleDash);
    // Panel k takes colour k % 6. The command allows twelve variables, so the seventh panel starts
    // the colours again.
    const Gdiplus::Color colours[] = {{255, 31, 119, 180}, {255, 44, 160, 44},  {255, 214, 39, 40},
                                      {255, 148, 103, 189}, {255, 140, 86, 75}, {255, 23, 190, 207}};
    // Tick labels are flush right and centred on their grid line's height; time labels are centred
    // under their tick.
    Gdiplus::StringFormat right, centre;
    right.SetAlignment(Gdiplus::StringAlignmentFar);
    right.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    centre.SetAlignment(Gdiplus::StringAlignmentCenter);

    g.DrawString(wide_text(title).c_str(), -1, &title_font, Gdiplus::PointF(kLeft, 10), &ink);
    // The first series speaks for all, as they are filled row by row together.
    const size_t frames = series.empty() ? 0 : series[0].values.size();
    // There is one interval fewer than there are frames: 601 frames at 30 a second last 20
    // seconds. A single frame gets a span of 1 second so that time_x() does not divide by zero.
    const double seconds = frames > 1 ? static_cast<double>(frames - 1) / fps : 1.0;
    const Scale time = time_scale(seconds, 10);
    const float x0 = kLeft, x1 = static_cast<float>(width - kRight);
    // Frame f at f / fps seconds lands on the same x as in draw_series() when there is more than
    // one frame, which is what lines the event marks up with the curves. Both must change
    // together.
    auto time_x = [&](double s) { return static_cast<float>(x0 + (x1 - x0) * s / seconds); };

    for (size_t k = 0; k < series.size(); ++k) {
        const Series& s = series[k];
        const float top = static_cast<float>(kTop + k * (kPanelHeight + kGap)), bottom = top + kPanelHeight;
        // Starting from opposite infinities, the first finite value sets both ends; values that
        // are not finite would ruin the scale and are passed over.
        double lo = INFINITY, hi = -INFINITY;
        for (float v : s.values)
            if (std::isfinite(v)) lo = std::min<double>(lo, v), hi = std::max<double>(hi, v);
        // Still infinite means no finite value was found; zeros give the empty panel a scale that
        // can be drawn.
        if (!std::isfinite(lo)) lo = hi = 0;
        // A nearly steady value keeps a span a pilot reads as steady.
        const double span = minimum_span(s.unit);
        // Widened evenly about the middle: with a minimum span of 10, values from 99 to 101 are
        // shown on at least 95 to 105.
        if (hi - lo < span) {
            const double middle = (hi + lo) / 2;
            lo = middle - span / 2;
            hi = middle + span / 2;
        }
        const Scale y = nice_scale(lo, hi, 4);
        for (double t : y.ticks) {
            const float py = static_cast<float>(bottom - kPanelHeight * (t - y.low) / (y.high - y.low));
            g.DrawLine(&grid_pen, x0, py, x1, py);
            g.DrawString(wide_text(tick_label(t, y.step)).c_str(), -1, &tick_font,
                         Gdiplus::RectF(0, py - 8, kLeft - 8, 16), &right, &soft_ink);
        }
        // The time scale may have ticks past the end of the flight; those would fall right of the
        // frame.
        for (double t : time.ticks)
            if (t <= seconds) g.DrawLine(&grid_pen, time_x(t), top, time_x(t), bottom);
        g.DrawRectangle(&frame_pen, x0, top, x1 - x0, bottom - top);
        Gdiplus::Pen pen(colours[k % 6], 2);
        pen.SetLineJoin(Gdiplus::LineJoinRound);
        // Keeps the thick line and its joins inside the frame. It has to be reset before the
        // panel's name is drawn, because the name lies above the clipped area and would vanish.
        g.SetClip(Gdiplus::RectF(x0, top, x1 - x0, bottom - top));
        draw_series(g, pen, s, y, x0, x1, top + 1, bottom - 1);
        g.ResetClip();
        // The panel's name just above it, clear of its line.
        g.DrawString(wide_text(s.title).c_str(), -1, &label_font, Gdiplus::PointF(x0, top - 19), &ink);
    }
    // Takes off the gap after the last panel: for six panels 96 + 1188 - 28 = 1256, the lower edge
    // of the last frame.
    const float plots_bottom = static_cast<float>(kTop + series.size() * (kPanelHeight + kGap) - kGap);
    // The small allowance keeps the label of a tick that rounding has put just past the end.
    for (double t : time.ticks)
        if (t <= seconds + 1e-9)
            g.DrawString(wide_text(time_label(t, seconds)).c_str(), -1, &tick_font,
                         Gdiplus::RectF(time_x(t) - 40, plots_bottom + 6, 80, 16), &centre, &soft_ink);
    g.DrawString(L"time", -1, &tick_font, Gdiplus::RectF(x1 - 80, plots_bottom + 22, 80, 16), &right, &soft_ink);
    // Event marks across every panel, each labelled once above the panels,
    // right of its line (left of it near the right edge); a label that would
    // run into the one before goes on the second row, or is left out.
    // Many events on one pixel column make one line, and a label is only
    // measured where one could still go: a million events cost no more than
    // the columns of the plot.
    float last_label_end[2] = {-1e9f, -1e9f};
    // One entry more than the width, because the clamp below lets x reach width itself.
    std::vector<uint8_t> column_marked(static_cast<size_t>(width) + 1, 0);
    for (const EventMark& e : events) {
        // An event at or past the number of frames has no place on this flight's time axis.
        if (frames == 0 || e.frame >= static_cast<int>(frames)) continue;
        const float x = time_x(static_cast<double>(e.frame) / fps);
        // Clamped before the cast, since converting a negative float to an unsigned integer is
        // undefined.
        const size_t column = static_cast<size_t>(std::clamp(x, 0.0f, static_cast<float>(width)));
        if (!column_marked[column]) g.DrawLine(&event_pen, x, static_cast<float>(kTop), x, plots_bottom);
        column_marked[column] = 1;
        // A label starts at x + 3 or further left, so if x + 3 is clear of neither row, no
        // placement can succeed and measuring would be wasted.
        if (x + 3 <= std::min(last_label_end[0], last_label_end[1])) continue;
        Gdiplus::RectF box;
        g.MeasureString(wide_text(e.label).c_str(), -1, &tick_font, Gdiplus::PointF(0, 0), &box);
        // On a plot 1000 wide, a mark at 950 with a label of 60 would end at 1013, past the limit
        // of 996, so the label starts at 887 instead.
        const float left = x + 3 + box.Width > width - 4 ? x - 3 - box.Width : x + 3;
        // The upper row is preferred, then the lower; -1 means both are taken, and the mark keeps
        // its line but gets no label.
        const int row = left > last_label_end[0] ? 0 : (left > last_label_end[1] ? 1 : -1);
        if (row < 0) continue;
        // Counted from the mark itself when the label was put on its left. In the example above
        // the row is taken up to 1016, beyond the plot, so it accepts no further labels.
        last_label_end[row] = std::max(left, x) + box.Width + 6;
        // The rows start at 38 and 54, below the title and above the first panel's name at 77.
        g.DrawString(wide_text(e.label).c_str(), -1, &tick_font, Gdiplus::PointF(left, kTop - 58.0f + row * 16),
                     &event_ink);
    }

    Gdiplus::BitmapData data;
    Gdiplus::Rect all(0, 0, width, height);
    // Asks for the format the bitmap already has, so each pixel is read as one 32-bit value.
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &data) != Gdiplus::Ok) {
        *error = "GDI+ cannot hand over the picture";
        return false;
    }
    *out = Picture(width, height);
    // Rows are found through Stride, which need not be the width times four and can be negative;
    // the signed cast keeps that arithmetic right.
    for (int row = 0; row < height; ++row) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data.Scan0) +
                                                                static_cast<ptrdiff_t>(row) * data.Stride);
        // The top byte of this format carries no colour and its content is not defined, so it is
        // cleared.
        for (int x = 0; x < width; ++x) out->at(x, row) = src[x] & 0x00FFFFFF;
    }
    bitmap.UnlockBits(&data);
    return true;
}

}  // namespace

// Resolves the names to tokens, reads the flight once from start to end into the series, then adds
// the events, draws and writes. The output folder is prepared only after drawing has succeeded, so
// an earlier failure creates nothing.
int command_plot(const std::vector<std::string>& args) {
    CommandLine line;
    const int code = read_command_line(args, {Opt::out_file, Opt::plot_vars, Opt::events, Opt::fps, Opt::plot_width},
                                       "plot", kPlotHelp, &line);
    if (code >= 0) return code;
    if (line.positional.size() > 1) return usage_error("unexpected argument " + line.positional[1], "plot");
    const std::string flight_path = line.positional.empty() ? "" : line.positional[0];
    const std::string& out = line.values.out;
    const std::string& events_path = line.values.events;
    std::vector<std::string> names = line.values.vars;
    const int fps = line.values.fps, width = line.values.width;
    if (flight_path.empty()) return usage_error("plot needs a flight (FLIGHT.csv)", "plot");
    if (out.empty()) return usage_error("plot needs --out PLOT.png", "plot");
    if (names.size() > 12) return usage_error("--vars: at most 12 variables on one plot", "plot");
    // Noted before the defaults fill names, because afterwards the two cases look alike, and a
    // missing variable is treated differently in each.
    const bool chosen = !names.empty();
    if (!chosen) names.assign(std::begin(kDefaultVars), std::end(kDefaultVars));

    std::string error;
    FlightInput input;
    if (!input.open(flight_path, fps, &error)) return error_exit(error);
    FlightReader& reader = input.reader();
    FlightState state(reader.tokens());
    std::vector<Series> series;
    // Runs parallel to series: tokens[k] feeds series[k]. Both are appended at the end of the loop
    // body, so a variable that is skipped leaves them in step.
    std::vector<uint32_t> tokens;
    for (const std::string& name : names) {
        uint32_t token;
        if (!token_for_column(name, &token)) {
            std::string hint;
            // Two suggestions x and y build " (did you mean x, y", closed by "?)" below; without
            // suggestions nothing is added.
            for (const std::string& n : nearest_names(name)) hint += (hint.empty() ? " (did you mean " : ", ") + n;
            return usage_error("--vars: unknown variable '" + name + "'" + (hint.empty() ? "" : hint + "?)") +
                                   "; panel vars lists them",
                               "plot");
        }
        if (!state.has_column(token)) {
            if (chosen) return error_exit(input.name() + ": the flight gives no " + name);
            std::fprintf(stderr, "panel: note: %s gives no %s; its panel is left out\n", input.name().c_str(),
                         name.c_str());
            continue;
        }
        // Null when the column's token has no named variable; the column then goes by the name
        // given, with no unit passed on and no wrapping.
        const NamedVar* v = var_of_token(token);
        const std::string shown = v ? v->name : name;
        const PlotPresentation p = plot_presentation(shown, v ? v->unit : "");
        Series s;
        s.name = shown;
        // Underscores become spaces in the title only; s.name keeps them for the messages.
        std::string label = shown;
        std::replace(label.begin(), label.end(), '_', ' ');
        s.title = label + (p.unit && *p.unit ? std::string(" (") + p.unit + ")" : "");
        // Decided by the variable's own kind, not by the unit it is shown in, so a direction kept
        // in radians wraps as well.
        s.wraps = v && (v->between == Between::Degrees || v->between == Between::Radians);
        s.factor = p.factor;
        s.unit = p.unit ? p.unit : "";
        series.push_back(std::move(s));
        tokens.push_back(token);
    }
    if (series.empty()) return error_exit(input.name() + ": the flight gives none of the variables to plot");
    FlightRow row;
    // next() returns false at the end of the flight and on an error alike; the string tested after
    // the loop tells them apart.
    while (reader.next(&row, &error)) {
        state.apply(row);
        // Read from the state after the row is applied, and scaled before it is narrowed to float,
        // so the float limit applies to the value as shown.
        for (size_t k = 0; k < series.size(); ++k)
            series[k].values.push_back(static_cast<float>(state.value(tokens[k]) * series[k].factor));
    }
    if (!error.empty()) return error_exit(error);
    print_flight_notes(input.name(), reader, fps);
    const int frames = reader.frames();
    // Everything below counts on at least one frame, such as the frames - 1 in the length.
    if (frames == 0) return error_exit(input.name() + ": the flight has no rows");
    // Drawn as floats: what is not a finite float (nan, infinite, beyond
    // 3.4e38) leaves a gap, and is said.
    for (const Series& s : series) {
        const auto undrawn = std::count_if(s.values.begin(), s.values.end(), [](float v) { return !std::isfinite(v); });
        if (undrawn > 0)
            std::fprintf(stderr, "panel: note: %s: %ld of %d frames of %s are not drawn (not a number, infinite, or "
                                 "beyond 3.4e38)\n", input.name().c_str(), static_cast<long>(undrawn), frames,
                         s.name.c_str());
    }

    std::vector<EventMark> events;
    if (!events_path.empty()) {
        std::string log;
        if (!read_text(events_path, kEventsLogFile, &log, &error) || !parse_events_log(log, events_path, &events, &error))
            return error_exit(error);
    }
    char title[512];
    // The time from the first frame to the last: 4501 frames at 30 a second give 150 seconds,
    // printed as 2:30. A title too long for the buffer is cut short by snprintf().
    const double seconds = static_cast<double>(frames - 1) / fps;
    std::snprintf(title, sizeof title, "%s: %d frames, %d:%02d at %d frames a second%s",
                  utf8_name(file_path(input.name()).filename()).c_str(), frames,
                  static_cast<int>(seconds) / 60, static_cast<int>(seconds) % 60, fps,
                  events.empty() ? "" : ", events and clicks marked");
    Picture picture;
    if (!draw_plot(series, events, fps, width, title, &picture, &error)) return error_exit(error);
    // Empty when --out is a bare file name, in which case there is no folder to prepare.
    const std::string parent = utf8_name(file_path(out).parent_path());
    if (!parent.empty() && !prepare_output_dir(parent, &error)) return error_exit(error);
    if (!write_png(out, picture, &error)) return error_exit(error);
    std::printf("wrote %s (%zu panel%s, %d frame%s%s)\n", out.c_str(), series.size(), series.size() == 1 ? "" : "s",
                frames, frames == 1 ? "" : "s",
                events.empty() ? "" : (", " + std::to_string(events.size()) + (events.size() == 1 ? " mark" : " marks")).c_str());
    return 0;
}
