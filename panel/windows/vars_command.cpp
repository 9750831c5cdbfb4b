// vars_command.cpp - panel vars: the columns a flight file may have, with
// their tokens, units, signs, typical values and the elements that read them.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "panel/flights/var_names.h"
#include "panel/flights/var_reference.h"
#include "panel/windows/command_line.h"
#include "panel/windows/commands.h"

namespace {

const char kVarsHelp[] =
    "usage: panel vars [NAME...] [--markdown]\n"
    "\n"
    "Prints every column a flight file may have: the time and each variable, by\n"
    "name (in any case) or token, with its unit, what it means and its sign,\n"
    "typical values, how the frames between time-stamped rows get it, which\n"
    "module elements read it and the units a column may name after its name\n"
    "(vertical_speed[fpm], pitch[up]). Without a unit a column is in the host's:\n"
    "pitch is positive nose DOWN, bank positive LEFT wing down; speeds over the\n"
    "ground and vertical speed are in feet per second, radio height and GPS\n"
    "distance in metres, ground track in radians.\n"
    "\n"
    "  NAME...                only these variables (names or tokens such as 0x4E)\n";

}  // namespace

// All names are resolved before anything is printed, so one unknown name among several gives an
// error and no partial listing.
int command_vars(const std::vector<std::string>& args) {
    CommandLine line;
    const int code = read_command_line(args, {Opt::markdown}, "vars", kVarsHelp, &line);
    if (code >= 0) return code;
    const bool markdown = line.values.markdown;
    // Pointers to the table's own entries, which lets a repeated variable be recognised by its
    // address alone.
    std::vector<const NamedVar*> chosen;
    for (const std::string& a : line.positional) {
        uint32_t token = 0;
        // The time column is tested first because it has its own entry, reached without a token.
        if (is_time_column(a)) {
            // The time entry joins the same list, so it prints in the order asked for, like the
            // variables.
            chosen.push_back(&time_column());
        } else if (token_for_column(a, &token) && var_of_token(token)) {
            // Both lookups must succeed: the text has to give a token, and the token has to have
            // an entry, since chosen is dereferenced later without a null check.
            chosen.push_back(var_of_token(token));
        } else if (token_for_column(a, &token)) {
            // The token was understood but has no entry to print, so this is an error of its own
            // and not a usage error with a spelling hint.
            return error_exit(a + ": no variable of the table has this token; a flight may still give it, and the "
                                  "panel passes its values on as they are");
        } else {
            const std::string hint = did_you_mean(a);
            return usage_error("unknown variable '" + a + "'" + (hint.empty() ? "" : "; " + hint), "vars");
        }
    }
    // Checked after the loop, so a misspelt name given with --markdown is reported as unknown
    // first.
    if (markdown && !chosen.empty()) return usage_error("--markdown prints the whole table: give no NAME", "vars");
    if (markdown) {
        std::fputs(vars_markdown().c_str(), stdout);
    } else if (chosen.empty()) {
        std::fputs(vars_text().c_str(), stdout);
    } else {
        // A variable named twice (by name and by token) is told once.
        for (size_t i = 0; i < chosen.size(); ++i)
            if (std::find(chosen.begin(), chosen.begin() + i, chosen[i]) == chosen.begin() + i)
                std::fputs(var_text(*chosen[i]).c_str(), stdout);
    }
    return 0;
}
