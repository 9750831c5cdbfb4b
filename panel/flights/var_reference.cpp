// var_reference.cpp - the variable reference as text and as Markdown.
#include "panel/flights/var_reference.h"

#include <cstdio>

#include "panel/flights/text_format.h"

namespace {

// Token 0 belongs to the time column, which has no host token, so it prints as a dash instead of a
// hex number.
std::string token_text(const NamedVar& v) {
    if (v.token == 0) return "-";
    return hex(v.token);
}

// `text` broken at blanks into lines of at most `width` characters, each
// starting with `indent`.
std::string wrapped(const std::string& text, const std::string& indent, int width) {
    std::string out, line = indent;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(pos, end - pos);
        // A break is made only when the line already holds a word, so a word wider than `width`
        // stands alone on an overlong line and never leaves an empty one before it. The 1 counts
        // the joining blank: with width 79, a line of 70 characters still takes a word of 8 (70 +
        // 1 + 8 = 79) but not one of 9.
        if (line.size() > indent.size() && static_cast<int>(line.size() + 1 + word.size()) > width) {
            out += line + "\n";
            line = indent;
        }
        if (line.size() > indent.size()) line += ' ';
        line += word;
        pos = end + 1;
    }
    // The line being filled is still pending here; empty text therefore gives the indent and a
    // newline.
    return out + line + "\n";
}

}  // namespace

const char* between_words(Between between) {
    switch (between) {
        case Between::Linear: return "interpolated";
        case Between::LinearUntilNone: return "interpolated, -1 held";
        case Between::Degrees:
        case Between::Radians: return "interpolated the short way round";
        case Between::Held: return "held";
    }
    // Reached only by a value that is none of the enumerators; a new enumerator needs its own case
    // above or its words come out empty.
    return "";
}

// "`fps` (the default), `fpm`, `m/s`", or "-" for a variable that takes no unit.
std::string units_markdown(const NamedVar& v) {
    std::string out;
    // units_of() lists the host's own unit first, so the entry met while `out` is still empty is
    // the default.
    for (const VarUnit& u : units_of(v.token))
        out += out.empty() ? std::string("`") + u.name + "` (the default)" : std::string(", `") + u.name + "`";
    return out.empty() ? "-" : out;
}

std::string vars_markdown() {
    std::string out =
        "| name | token | unit | units a column may name | meaning and sign | typical | between time-stamped rows | "
        "read by |\n"
        "|---|---|---|---|---|---|---|---|\n";
    // Cells are joined as they stand, so the table's strings must not contain a '|' or a line
    // break, which would split the row. Time has token 0 and gets a dash for its interpolation.
    auto row = [&](const NamedVar& v) {
        out += std::string("| `") + v.name + "` | " + token_text(v) + " | " + v.unit + " | " + units_markdown(v) +
               " | " + v.meaning + " | " + v.typical + " | " + (v.token != 0 ? between_words(v.between) : "-") +
               " | " + v.read_by + " |\n";
    };
    row(time_column());
    int count = 0;
    const NamedVar* vars = named_vars(&count);
    for (int i = 0; i < count; ++i) row(vars[i]);
    return out;
}

std::string var_text(const NamedVar& v, int width) {
    const std::string head = std::string(v.name) + "  " + token_text(v) + "  " + v.unit + ", typically " + v.typical;
    // Each part is wrapped by itself and so starts a new line; only the head has no indent, which
    // sets the variable names off at the left margin.
    std::string out = wrapped(head, "", width) + wrapped(v.meaning, "    ", width);
    std::string units;
    for (const VarUnit& u : units_of(v.token))
        units += (units.empty() ? "" : ", ") + std::string(u.name) + " (" + u.words + ")";
    if (!units.empty()) out += wrapped("units a column may name: " + units + "; the first is the default", "    ", width);
    if (v.token != 0) out += wrapped(std::string("between time-stamped rows: ") + between_words(v.between), "    ", width);
    return out + wrapped(std::string("read by: ") + v.read_by, "    ", width);
}

std::string vars_text(int width) {
    // This heading is broken by hand and keeps its line lengths whatever `width` is; only the
    // blocks below follow it.
    std::string out =
        "Columns a flight file may have: a variable by name (any case) or by token\n"
        "(0x4E), and time; a name may end in the unit of its values, in brackets\n"
        "(vertical_speed[fpm], pitch[up]). Each variable: its token, unit, typical\n"
        "values and how the frames between time-stamped rows get it; what it means,\n"
        "with its sign; the units a column may name; which module elements read it.\n\n";
    out += var_text(time_column(), width);
    int count = 0;
    const NamedVar* vars = named_vars(&count);
    for (int i = 0; i < count; ++i) out += var_text(vars[i], width);
    return out;
}
