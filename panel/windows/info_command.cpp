// info_command.cpp - panel info: describes a module's records as loaded.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/chain.h"
#include "engine/mouse_dispatch.h"
#include "panel/flights/var_names.h"
#include "panel/windows/command_line.h"
#include "panel/windows/commands.h"
#include "panel/windows/gdi_text.h"
#include "panel/windows/windows_gauge.h"
#include "panel/windows/panel_loader.h"
#include "panel/windows/watchdog.h"

namespace {

// Loads one gauge module and prints what it declares: linkage, descriptor, chain elements, mouse
// areas and bitmaps. WindowsGauge does the loading and gives typed views of the records, while
// describe_element turns each chain element into one table row. Printing takes place between
// install and uninstall, and the exit code comes from the module faults reported at the end. With
// --panel among the arguments the whole command is handed to info_panel instead.
const char kInfoHelp[] =
    "usage: panel info MODULE.gau [--timeout S]\n"
    "       panel info --panel PANEL.CFG [options]   (--panel --help tells more)\n"
    "\n"
    "Loads the module as for rendering (standard routines included) and prints\n"
    "its Linkage and descriptor, every element of its chain (index, kind,\n"
    "bitmap, position, offset, flags, variables, callbacks), its mouse areas\n"
    "and its bitmap resources.\n"
    "\n";

// Token 0 marks an unused slot and adds nothing. A token without a known name still shows its
// number, and the closing space parts it from the next item.
std::string slot_text(const char* axis, const HostVar& slot) {
    if (slot.token == 0) return "";
    const char* name = name_of_token(slot.token);
    return std::string(axis) + (name ? name : "") + "(" + hex(slot.token) + ") ";
}

// Gathers the variables and callbacks into two strings first, since their number differs by kind,
// then prints one row. The column widths must match the heading printed in command_info.
void describe_element(const WindowsGauge& host, size_t i) {
    const ElementView v = host.view(i);
    const KindFields& k = v.kind();
    Element* e = v.element();
    std::string vars, callbacks;
    // Adds a name only for a callback that is set, with a comma before all but the first, as in
    // "var,var,string".
    auto cb = [&](const void* p, const char* name) {
        if (p) callbacks += std::string(callbacks.empty() ? "" : ",") + name;
    };
    // Each slot adds its own "var" when it has a callback, so the word can appear more than once.
    // The colon is left out for a slot whose axis has no name.
    for (int s = 0; s < v.slot_count(); ++s) {
        const std::string axis = *k.slots[s].axis_name ? std::string(k.slots[s].axis_name) + ":" : "";
        vars += slot_text(axis.c_str(), v.slot(s));
        cb(reinterpret_cast<const void*>(v.var_callback(s)), "var");
    }
    if (v.has_text()) cb(reinterpret_cast<const void*>(v.string_callback()), "string");
    for (int c = 0; c < v.value_callback_count(); ++c)
        cb(reinterpret_cast<const void*>(v.value_callback(c)), k.value_callbacks[c].name);
    if (v.has_calibration())
        vars += "rate " + std::to_string(v.rate_limit()) + " calib " + std::to_string(v.calibration_count());
    if (v.has_text()) {
        const TextStyle& t = host.text_style(i);
        vars += "box " + std::to_string(t.box_width) + "x" + std::to_string(t.box_height) + " \"" + t.font_name +
                "\" " + std::to_string(t.weight) + " cap " + std::to_string(t.capacity);
    }
    // The kind's fields decide which values are asked for; the angle scale is printed only for
    // kinds that have an x scale as well.
    if (k.x_scale) {
        vars += "scale " + number_text(v.x_scale()) + "," + number_text(v.y_scale());
        if (k.angle_scale) vars += "," + number_text(v.angle_scale());
    }
    if (v.has_y_range()) vars += "y range " + number_text(v.y_range().first) + ".." + number_text(v.y_range().last);
    // A kind without a picture shows a dash instead of its bitmap_id.
    const std::string bitmap = k.has_picture ? hex(e->bitmap_id) : "-";
    std::printf("%5zu  %-11s  %-7s  %4d,%-4d  %4d,%-4d  %08X  %-40s  %s\n", i, kind_name(e->kind), bitmap.c_str(),
                e->position.x, e->position.y, e->offset.x, e->offset.y, e->image_flags, vars.c_str(),
                callbacks.empty() ? "-" : callbacks.c_str());
}

}  // namespace

int command_info(const std::vector<std::string>& args) {
    // Tested before the command line is parsed, because the panel form takes other options than
    // the single --timeout accepted here.
    if (std::find(args.begin(), args.end(), "--panel") != args.end()) return info_panel(args);
    CommandLine line;
    const int code = read_command_line(args, {Opt::timeout}, "info", kInfoHelp, &line);
    if (code >= 0) return code;
    if (line.positional.empty()) return usage_error("info needs a module (MODULE.gau)", "info");
    if (line.positional.size() > 1) return usage_error("unexpected argument " + line.positional[1], "info");
    const std::string module = line.positional[0];
    const double timeout = line.values.timeout;
    // Started before the module is loaded, so that loading and installing already run under the
    // time limit.
    start_watchdog(timeout);
    // The gauge is given a pointer to this object, so it is declared first and destroyed last.
    GdiTextRasterizer texts;
    WindowsGauge host(&texts);
    std::string error;
    if (!host.load(module, &error)) return error_exit(error);
    // Paired with uninstall at the end. There is no return in between, and one added there would
    // have to uninstall first.
    host.install();
    const ModuleLinkage& l = host.linkage();
    const GaugeDescriptor& g = host.gauge();
    std::printf("module %s\n", module.c_str());
    std::printf("Linkage: module_id %s, module_init %s, module_deinit %s\n", hex(l.module_id).c_str(),
                l.module_init ? "yes" : "none", l.module_deinit ? "yes" : "none");
    // The descriptor's name may be null and is then printed as empty quotes.
    std::printf("gauge \"%s\": descriptor version %u, size %u, picture %d x %d, gauge callback %s, %zu elements\n",
                g.name ? g.name : "", g.version, g.size, host.plan().width, host.plan().height,
                g.gauge_callback ? "yes" : "none", host.chain().size());
    std::printf("\nelements:\n%5s  %-11s  %-7s  %-9s  %-9s  %-8s  %-40s  %s\n", "index", "kind", "bitmap", "position",
                "offset", "flags", "variables", "callbacks");
    for (size_t i = 0; i < host.chain().size(); ++i) describe_element(host, i);
    std::printf("\nmouse areas:\n");
    // A gauge can have several lists. Comparing the address with the descriptor's own list tells
    // where each one came from.
    for (const MouseArea* list : host.mouse_lists()) {
        std::printf("  list at %p (%s)\n", static_cast<const void*>(list),
                    list == g.mouse_areas ? "from the descriptor" : "attached by standard routine 2");
        // The list is a bare pointer without a length, so the length is worked out before the
        // areas are indexed.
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
    // The faults are reported after uninstall, and the result becomes the exit code of the
    // command.
    return report_module_faults(host);
}

