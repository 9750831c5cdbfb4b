// commands.cpp - argument parsing and the three commands.
#include "panel/windows/commands.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "panel/core/chain.h"
#include "panel/core/contact_sheet.h"
#include "panel/core/flight.h"
#include "panel/windows/gdi_text.h"
#include "panel/windows/module_host.h"
#include "panel/core/mouse_dispatch.h"
#include "panel/core/output_files.h"
#include "panel/core/progress.h"
#include "panel/core/render_queue.h"
#include "panel/core/var_names.h"
#include "panel/windows/video_pipe.h"

namespace {

constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

const char kMainHelp[] =
    "usage: panel COMMAND [ARGS]\n"
    "\n"
    "A substitute host for gauge modules of the Flight Simulator 2000 panel system:\n"
    "loads a .gau as the simulator does, flies it through a flight file and\n"
    "renders what it shows.\n"
    "\n"
    "  render MODULE.gau --flight FILE --out DIR [options]   write PNG frames (or a video)\n"
    "  info MODULE.gau                                      describe a module\n"
    "  sheet OUT.png FRAME.png... [options]                 a contact sheet of frames\n"
    "\n"
    "panel COMMAND --help tells more. Exit codes: 0 done, 1 bad input or output,\n"
    "2 wrong command line, 3 the module misbehaved.\n";

const char kRenderHelp[] =
    "usage: panel render MODULE.gau --flight FILE --out DIR [options]\n"
    "       panel render MODULE.gau --flight FILE --video FILE.mp4|- [options]\n"
    "\n"
    "Runs the module one frame per flight row and writes DIR/frame-NNNNN.png\n"
    "(NNNNN the frame number, from 0 for the first row) and DIR/events.log,\n"
    "the events the module sent. Files appear only when the run succeeds.\n"
    "\n"
    "  --flight FILE          flight file: CSV, a header of variable names\n"
    "                         (pitch, gps_distance, ...) or tokens (0x4E), one row\n"
    "                         a frame, '#' comment lines, empty cells keep the value\n"
    "  --out DIR              folder for the frames (made if missing)\n"
    "  --frames A-B           write only frames A to B (the module still runs from 0)\n"
    "  --every N              write every Nth frame of that range\n"
    "  --click FRAME:X,Y[:right]\n"
    "                         click gauge point (X, Y) before FRAME runs, left\n"
    "                         button unless :right; may be given many times\n"
    "  --scene                draw the outside view (sky and ground at the true\n"
    "                         horizon, 23 px per degree about (512, 196)) behind\n"
    "                         the gauge\n"
    "  --threads N            drawing threads (default: all cores)\n"
    "  --video FILE.mp4       also stream the written frames, in order, to\n"
    "                         ffmpeg.exe (found on PATH), which makes FILE.mp4\n"
    "                         (H.264); --out is then optional (no PNGs without it)\n"
    "  --video -              write the frames as raw video to standard output\n"
    "                         instead (messages go to stderr), for a pipe into\n"
    "                         ffmpeg reading: -f rawvideo -pix_fmt bgr0 -s WxH\n"
    "                         -r FPS -i -   (W x H: the picture size panel info\n"
    "                         shows; the exact command is printed on stderr)\n"
    "  --fps N                frames per second of the video (default 18, the\n"
    "                         sample flights' rate; with --every K, 18/K keeps\n"
    "                         real time)\n"
    "\n"
    "Under Wine, where a Windows program cannot pipe into a Linux one, use\n"
    "  wine panel.exe render ... --video - | ffmpeg -f rawvideo ... out.mp4\n";

const char kInfoHelp[] =
    "usage: panel info MODULE.gau\n"
    "\n"
    "Loads the module as for rendering (standard routines included) and prints\n"
    "its Linkage and descriptor, every element of its chain (index, kind,\n"
    "bitmap, position, offset, flags, variables, callbacks), its mouse areas\n"
    "and its bitmap resources.\n";

const char kSheetHelp[] =
    "usage: panel sheet OUT.png FRAME.png... [--columns N] [--scale S] [--labels A,B,...]\n"
    "\n"
    "Puts the frames side by side on one picture, N to a row (default: all in\n"
    "one row up to 5), scaled by S (default 0.5), each labelled with its label\n"
    "or, without --labels, its file name.\n";

struct Click {
    int frame;
    int x, y;
    bool right;
    std::string text;
};

struct RenderArgs {
    std::string module, flight, out;
    std::string video;  // "" none, "-" standard output, else the video file
    int first = 0, last = -1, every = 1, threads = 0, fps = kDefaultVideoFps;
    bool scene = false;
    std::vector<Click> clicks;
};

int usage_error(const std::string& text, const char* help_command) {
    std::fprintf(stderr, "panel: %s\n(panel %s --help tells more)\n", text.c_str(), help_command);
    return kExitUsage;
}

int error_exit(const std::string& text) {
    std::fprintf(stderr, "panel: error: %s\n", text.c_str());
    return kExitError;
}

bool parse_int(const std::string& s, int* v) {
    if (s.empty() || s.size() > 9) return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    *v = std::atoi(s.c_str());
    return true;
}

bool parse_click(const std::string& s, Click* c) {
    c->text = s;
    const size_t colon = s.find(':');
    const size_t comma = s.find(',', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || comma == std::string::npos) return false;
    size_t end = s.find(':', comma);
    std::string button = end == std::string::npos ? "" : s.substr(end + 1);
    if (end == std::string::npos) end = s.size();
    if (!button.empty() && button != "right" && button != "left") return false;
    c->right = button == "right";
    return parse_int(s.substr(0, colon), &c->frame) && c->frame >= 0 &&
           parse_int(s.substr(colon + 1, comma - colon - 1), &c->x) &&
           parse_int(s.substr(comma + 1, end - comma - 1), &c->y);
}

bool is_help(const std::string& a) { return a == "--help" || a == "-h" || a == "help"; }

bool read_text(const std::string& path, std::string* text, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": " + (std::filesystem::exists(path) ? "cannot be read" : "no such file");
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    *text = ss.str();
    return true;
}

std::string hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%X", v);
    return b;
}

// Exceptions the module raises end the run with a fault report.
LONG WINAPI report_crash(EXCEPTION_POINTERS* info) {
    std::fprintf(stderr, "panel: fault: the run crashed (exception 0x%08lX at address %p)\n",
                 info->ExceptionRecord->ExceptionCode, info->ExceptionRecord->ExceptionAddress);
    std::fflush(stderr);
    VideoPipe::abandon_running();
    remove_unfinished_outputs();
    std::_Exit(kExitModuleFault);
}

int report_module_faults(const ModuleHost& host) {
    if (host.faults().empty()) return 0;
    for (const std::string& f : host.faults()) std::fprintf(stderr, "panel: fault: %s\n", f.c_str());
    return kExitModuleFault;
}

std::string frame_name(int frame) {
    char b[32];
    std::snprintf(b, sizeof b, "frame-%05d.png", frame);
    return b;
}

int run_render(const RenderArgs& a) {
    const bool video_to_file = !a.video.empty() && a.video != "-";
    std::string ffmpeg;
    if (video_to_file && (ffmpeg = find_on_path("ffmpeg.exe")).empty())
        return error_exit(
            "ffmpeg.exe not found on PATH; under Wine, pipe with --video - into ffmpeg: wine panel.exe render ... "
            "--video - | ffmpeg -f rawvideo -pix_fmt bgr0 -s WxH -r FPS -i - OUT.mp4 (panel render --help tells more)");
    std::string text, error;
    if (!read_text(a.flight, &text, &error)) return error_exit(error);
    Flight flight;
    if (!parse_flight(text, a.flight, &flight, &error)) return error_exit(error);
    if (flight.rows == 0) return error_exit(a.flight + ": the flight has no rows (no frames to run)");
    const int last = a.last < 0 ? flight.rows - 1 : a.last;
    if (a.first >= flight.rows || last >= flight.rows)
        return error_exit("--frames " + std::to_string(a.first) + "-" + std::to_string(last) + ": the flight has " +
                          std::to_string(flight.rows) + " rows (frames 0 to " + std::to_string(flight.rows - 1) + ")");
    if (!a.out.empty() && !prepare_output_dir(a.out, &error)) return error_exit(error);
    const std::string video_dir = video_to_file ? std::filesystem::path(a.video).parent_path().string() : "";
    if (!video_dir.empty() && !prepare_output_dir(video_dir, &error)) return error_exit(error);

    GdiTextRasterizer texts;
    ModuleHost host(&texts);
    if (!host.load(a.module, &error)) return error_exit(error);
    host.install();

    const VideoFormat format{host.plan().width, host.plan().height, a.fps};
    VideoPipe video;
    if (a.video == "-") {
        video.start_stdout(format);
        std::fprintf(stderr, "panel: raw video on standard output; read it with: ffmpeg %s %s OUT.mp4\n",
                     ffmpeg_input_options(format).c_str(), ffmpeg_output_options(format).c_str());
    } else if (video_to_file && !video.start_ffmpeg(ffmpeg, a.video, format, &error)) {
        host.uninstall();
        return error_exit(error);
    }

    std::vector<Click> clicks = a.clicks;
    std::stable_sort(clicks.begin(), clicks.end(), [](const Click& l, const Click& r) { return l.frame < r.frame; });
    for (const Click& c : clicks)
        if (c.frame > last)
            std::fprintf(stderr, "panel: warning: --click %s: frame %d is never run (the last frame is %d)\n",
                         c.text.c_str(), c.frame, last);

    OutputBatch batch;
    std::mutex failure_mutex;
    std::string write_failure;
    const std::filesystem::path out_dir(a.out);
    int to_write = 0;
    for (int f = a.first; f <= last; f += a.every) ++to_write;
    Progress progress("rendering", to_write);
    {
        const int threads = a.threads > 0 ? a.threads : std::max(1u, std::thread::hardware_concurrency());
        RenderQueue queue(host.plan(), RenderOptions{a.scene}, threads,
                          [&](const FrameSnapshot& s, const Picture& picture) {
                              std::string why, video_why;
                              const bool png_ok =
                                  a.out.empty() || batch.add_png((out_dir / frame_name(s.frame)).string(), picture, &why);
                              // Always handed over: the video counts off every frame in order.
                              const bool video_ok =
                                  !video.active() || video.write((s.frame - a.first) / a.every, picture, &video_why);
                              if (!png_ok || !video_ok) {
                                  std::lock_guard<std::mutex> lock(failure_mutex);
                                  if (write_failure.empty()) write_failure = png_ok ? video_why : why;
                              }
                              progress.step();
                          });
        FlightState state(flight);
        size_t next_click = 0;
        for (int frame = 0; frame <= last; ++frame) {
            state.apply_row(frame);
            for (; next_click < clicks.size() && clicks[next_click].frame == frame; ++next_click) {
                const Click& c = clicks[next_click];
                std::string what;
                if (!host.click(c.x, c.y, c.right, &what))
                    std::fprintf(stderr, "panel: warning: --click %s: %s\n", c.text.c_str(), what.c_str());
            }
            FrameSnapshot snapshot;
            host.run_frame(frame, &state, &snapshot);
            if (frame >= a.first && (frame - a.first) % a.every == 0) queue.push(std::move(snapshot));
            {
                std::lock_guard<std::mutex> lock(failure_mutex);
                if (!write_failure.empty()) break;
            }
        }
        queue.finish();
    }
    progress.done();
    host.uninstall();
    if (!write_failure.empty()) {
        // A stopped ffmpeg says more (its exit code) than the pipe that broke.
        if (video.active() && !video.finish(&error)) return error_exit(error);
        return error_exit(write_failure);
    }

    std::string log;
    for (const std::string& e : host.events()) log += e + "\n";
    if (!a.out.empty() && !batch.add_text((out_dir / "events.log").string(), log, &error)) return error_exit(error);
    if (const int code = report_module_faults(host)) {
        std::fprintf(stderr, "panel: no frames written: the module misbehaved\n");
        return code;
    }
    if (video.active() && !video.finish(&error)) return error_exit(error);
    if (!batch.commit(&error)) return error_exit(error);
    if (!video.commit(&error)) return error_exit(error);
    const int written = to_write;

    // With the video on standard output, nothing else may go there.
    FILE* report = a.video == "-" ? stderr : stdout;
    if (!a.out.empty())
        std::fprintf(report, "wrote %d frame%s to %s (%s to %s), %zu event%s in events.log\n", written,
                     written == 1 ? "" : "s", a.out.c_str(), frame_name(a.first).c_str(),
                     frame_name(a.first + (to_write - 1) * a.every).c_str(), host.events().size(),
                     host.events().size() == 1 ? "" : "s");
    if (!a.video.empty())
        std::fprintf(report, "wrote %d frame%s at %d fps to %s\n", written, written == 1 ? "" : "s", a.fps,
                     video_to_file ? a.video.c_str() : "standard output");
    if (a.out.empty() && !host.events().empty())
        std::fprintf(stderr, "panel: note: the module sent %zu event%s; --out DIR keeps them in events.log\n",
                     host.events().size(), host.events().size() == 1 ? "" : "s");
    if (!host.unknown_tokens().empty()) {
        std::string names;
        for (uint32_t t : host.unknown_tokens()) {
            const char* n = name_of_token(t);
            names += " " + (n ? std::string(n) + " (" + hex(t) + ")" : hex(t));
        }
        std::fprintf(stderr, "panel: note: the module read variables the flight does not give, read as 0:%s\n",
                     names.c_str());
    }
    return 0;
}

int command_render(const std::vector<std::string>& args) {
    RenderArgs a;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& k = args[i];
        if (is_help(k)) {
            std::fputs(kRenderHelp, stdout);
            return 0;
        }
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) return false;
            *out = args[++i];
            return true;
        };
        std::string v;
        if (k == "--flight") {
            if (!value(&a.flight)) return usage_error("--flight needs a file", "render");
        } else if (k == "--out") {
            if (!value(&a.out)) return usage_error("--out needs a folder", "render");
        } else if (k == "--every") {
            if (!value(&v) || !parse_int(v, &a.every) || a.every < 1)
                return usage_error("--every needs a whole number of 1 or more", "render");
        } else if (k == "--threads") {
            if (!value(&v) || !parse_int(v, &a.threads) || a.threads < 1)
                return usage_error("--threads needs a whole number of 1 or more", "render");
        } else if (k == "--frames") {
            const size_t dash = value(&v) ? v.find('-') : std::string::npos;
            if (dash == std::string::npos || !parse_int(v.substr(0, dash), &a.first) ||
                !parse_int(v.substr(dash + 1), &a.last) || a.first < 0 || a.last < a.first)
                return usage_error("--frames needs A-B with 0 <= A <= B", "render");
        } else if (k == "--click") {
            Click c;
            if (!value(&v) || !parse_click(v, &c))
                return usage_error("--click needs FRAME:X,Y or FRAME:X,Y:right (got '" + v + "')", "render");
            a.clicks.push_back(c);
        } else if (k == "--video") {
            if (!value(&a.video) || a.video.empty() || (a.video[0] == '-' && a.video != "-"))
                return usage_error("--video needs a file (FILE.mp4) or - for standard output", "render");
        } else if (k == "--fps") {
            if (!value(&v) || !parse_int(v, &a.fps) || a.fps < 1 || a.fps > 1000)
                return usage_error("--fps needs a whole number from 1 to 1000", "render");
        } else if (k == "--scene") {
            a.scene = true;
        } else if (!k.empty() && k[0] == '-') {
            return usage_error("unknown option " + k, "render");
        } else if (a.module.empty()) {
            a.module = k;
        } else {
            return usage_error("unexpected argument " + k, "render");
        }
    }
    if (a.module.empty()) return usage_error("render needs a module (MODULE.gau)", "render");
    if (a.flight.empty()) return usage_error("render needs --flight FILE", "render");
    if (a.out.empty() && a.video.empty()) return usage_error("render needs --out DIR or --video FILE", "render");
    return run_render(a);
}

std::string number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

std::string slot_text(const char* axis, const HostVar& slot) {
    if (slot.token == 0) return "";
    const char* name = name_of_token(slot.token);
    return std::string(axis) + (name ? name : "") + "(" + hex(slot.token) + ") ";
}

void describe_element(const ModuleHost& host, size_t i) {
    Element* e = host.chain()[i];
    const bool newer = host.newer_layout();
    std::string vars, callbacks;
    auto cb = [&](const void* p, const char* name) {
        if (p) callbacks += std::string(callbacks.empty() ? "" : ",") + name;
    };
    switch (e->kind) {
        case Needle: {
            auto* n = element_as<NeedleElement610>(e);
            vars = slot_text("", n->var);
            cb(reinterpret_cast<const void*>(n->var_callback), "var");
            if (newer) cb(reinterpret_cast<const void*>(element_as<NeedleElement>(e)->callback), "value");
            vars += "rate " + std::to_string(n->rate_limit) + " calib " + std::to_string(n->calibration_count);
            break;
        }
        case String: {
            auto* s = element_as<StringElement610>(e);
            for (const HostVar& v : s->vars) vars += slot_text("", v);
            const TextStyle& t = host.text_style(i);
            vars += "box " + std::to_string(t.box_width) + "x" + std::to_string(t.box_height) + " \"" + t.font_name +
                    "\" " + std::to_string(t.weight) + " cap " + std::to_string(t.capacity);
            cb(reinterpret_cast<const void*>(s->string_callback), "string");
            if (newer) cb(reinterpret_cast<const void*>(element_as<StringElement>(e)->callback), "text");
            break;
        }
        case Slider: {
            auto* s = element_as<SliderElement>(e);
            vars = slot_text("x:", s->x_var) + slot_text("y:", s->y_var) + "scale " + number(s->x_scale) + "," +
                   number(s->y_scale);
            cb(reinterpret_cast<const void*>(s->y_callback), "y");
            break;
        }
        case Icon:
            vars = slot_text("", element_as<IconElement>(e)->var);
            break;
        case MovingImage: {
            auto* m = element_as<MovingImageElement>(e);
            vars = slot_text("x:", m->x_var) + slot_text("y:", m->y_var) + "y range " + number(m->y_range.first) +
                   ".." + number(m->y_range.last);
            cb(reinterpret_cast<const void*>(m->y_callback), "y");
            break;
        }
        case Sprite: {
            auto* s = element_as<SpriteElement>(e);
            vars = slot_text("x:", s->x_var) + slot_text("y:", s->y_var) + slot_text("angle:", s->angle_var) +
                   "scale " + number(s->x_scale) + "," + number(s->y_scale) + "," + number(s->angle_scale);
            cb(reinterpret_cast<const void*>(s->x_callback), "x");
            cb(reinterpret_cast<const void*>(s->y_callback), "y");
            cb(reinterpret_cast<const void*>(s->angle_callback), "angle");
            break;
        }
        default:
            break;
    }
    const std::string bitmap = e->kind == String ? "-" : hex(e->bitmap_id);
    std::printf("%5zu  %-11s  %-7s  %4d,%-4d  %4d,%-4d  %08X  %-40s  %s\n", i, kind_name(e->kind), bitmap.c_str(),
                e->position.x, e->position.y, e->offset.x, e->offset.y, e->image_flags, vars.c_str(),
                callbacks.empty() ? "-" : callbacks.c_str());
}

int command_info(const std::vector<std::string>& args) {
    std::string module;
    for (const std::string& a : args) {
        if (is_help(a)) {
            std::fputs(kInfoHelp, stdout);
            return 0;
        }
        if (!a.empty() && a[0] == '-') return usage_error("unknown option " + a, "info");
        if (!module.empty()) return usage_error("unexpected argument " + a, "info");
        module = a;
    }
    if (module.empty()) return usage_error("info needs a module (MODULE.gau)", "info");
    GdiTextRasterizer texts;
    ModuleHost host(&texts);
    std::string error;
    if (!host.load(module, &error)) return error_exit(error);
    host.install();
    const ModuleLinkage& l = host.linkage();
    const GaugeDescriptor& g = host.gauge();
    std::printf("module %s\n", module.c_str());
    std::printf("Linkage: module_id %s, module_init %s, module_deinit %s\n", hex(l.module_id).c_str(),
                l.module_init ? "yes" : "none", l.module_deinit ? "yes" : "none");
    std::printf("gauge \"%s\": descriptor version %u, size %u, picture %d x %d, gauge callback %s, %zu elements\n",
                g.name ? g.name : "", g.version, g.size, host.plan().width, host.plan().height,
                g.gauge_callback ? "yes" : "none", host.chain().size());
    std::printf("\nelements:\n%5s  %-11s  %-7s  %-9s  %-9s  %-8s  %-40s  %s\n", "index", "kind", "bitmap", "position",
                "offset", "flags", "variables", "callbacks");
    for (size_t i = 0; i < host.chain().size(); ++i) describe_element(host, i);
    std::printf("\nmouse areas:\n");
    for (const MouseArea* list : host.mouse_lists()) {
        std::printf("  list at %p (%s)\n", static_cast<const void*>(list),
                    list == g.mouse_areas ? "from the descriptor" : "attached by standard routine 2");
        const int n = mouse_list_length(list);
        for (int k = 0; k < n; ++k) {
            const MouseArea& m = list[k];
            std::printf("  %3d  kind %u  box %d,%d %dx%d  cursor %d  help %s  events %s  handler %s\n", k, m.kind,
                        m.box.x, m.box.y, m.box.width, m.box.height, m.cursor, hex(m.help_id).c_str(),
                        hex(m.event_flags).c_str(), m.handler ? "yes" : "none");
        }
    }
    if (host.mouse_lists().empty()) std::printf("  none\n");
    std::printf("\nbitmap resources:\n");
    for (const BitmapResource& r : host.bitmap_resources())
        std::printf("  %-7s %5d x %-5d %2d-bit  %8u bytes\n", hex(r.id).c_str(), r.width, r.height, r.bits, r.bytes);
    host.uninstall();
    return report_module_faults(host);
}

int command_sheet(const std::vector<std::string>& args) {
    std::string out;
    std::vector<std::string> inputs, labels;
    int columns = 0;
    double scale = 0.5;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& k = args[i];
        if (is_help(k)) {
            std::fputs(kSheetHelp, stdout);
            return 0;
        }
        const bool has_value = i + 1 < args.size();
        if (k == "--columns") {
            if (!has_value || !parse_int(args[++i], &columns) || columns < 1)
                return usage_error("--columns needs a whole number of 1 or more", "sheet");
        } else if (k == "--scale") {
            char* end = nullptr;
            scale = has_value ? std::strtod(args[++i].c_str(), &end) : 0;
            if (!has_value || *end || !(scale > 0.01 && scale <= 4))
                return usage_error("--scale needs a number above 0.01 and at most 4", "sheet");
        } else if (k == "--labels") {
            if (!has_value) return usage_error("--labels needs a comma-separated list", "sheet");
            std::stringstream ss(args[++i]);
            std::string label;
            while (std::getline(ss, label, ',')) labels.push_back(label);
        } else if (!k.empty() && k[0] == '-') {
            return usage_error("unknown option " + k, "sheet");
        } else if (out.empty()) {
            out = k;
        } else {
            inputs.push_back(k);
        }
    }
    if (out.empty() || inputs.empty()) return usage_error("sheet needs OUT.png and at least one frame", "sheet");
    if (!labels.empty() && labels.size() != inputs.size())
        return usage_error("--labels gives " + std::to_string(labels.size()) + " labels for " +
                               std::to_string(inputs.size()) + " frames",
                           "sheet");
    std::vector<Picture> pictures(inputs.size());
    std::vector<SheetTile> tiles;
    std::string error;
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (!read_png(inputs[i], &pictures[i], &error)) return error_exit(error);
        tiles.push_back(SheetTile{&pictures[i], labels.empty() ? std::filesystem::path(inputs[i]).stem().string()
                                                               : labels[i]});
    }
    if (columns == 0) columns = std::min<int>(static_cast<int>(inputs.size()), 5);
    const std::filesystem::path parent = std::filesystem::path(out).parent_path();
    if (!parent.empty() && !prepare_output_dir(parent.string(), &error)) return error_exit(error);
    if (!write_png(out, contact_sheet(tiles, columns, scale), &error)) return error_exit(error);
    std::printf("wrote %s (%zu frames)\n", out.c_str(), inputs.size());
    return 0;
}

}  // namespace

int panel_main(int argc, char** argv) {
    SetUnhandledExceptionFilter(report_crash);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || is_help(args[0])) {
        std::fputs(kMainHelp, args.empty() ? stderr : stdout);
        return args.empty() ? kExitUsage : 0;
    }
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "render") return command_render(args);
    if (command == "info") return command_info(args);
    if (command == "sheet") return command_sheet(args);
    std::fprintf(stderr, "panel: unknown command '%s'\n%s", command.c_str(), kMainHelp);
    return kExitUsage;
}
