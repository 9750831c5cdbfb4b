// spelling.cpp - edit distance and the nearest option.
#include "panel/flights/spelling.h"

#include <algorithm>
#include <cctype>
#include <vector>

// Suggests the name a mistyped option most likely meant. nearest_option collects the names a help
// text shows and hands them to nearest_name, which tries a unique prefix first and then the
// smallest edit_distance, taken from a table of the distances between prefixes of the two strings.
int edit_distance(std::string_view a, std::string_view b) {
    const size_t n = a.size(), m = b.size();
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
    for (size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int>(i);
    for (size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int>(j);
    for (size_t i = 1; i <= n; ++i) {
        for (size_t j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap of neighbours costs one edit instead of two substitutions: "ab" to "ba" gives
            // 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

namespace {

// Every "--name" the help text shows, once each, in order.
std::vector<std::string> options_in(std::string_view help) {
    std::vector<std::string> options;
    for (size_t at = help.find("--"); at != std::string_view::npos; at = help.find("--", at + 2)) {
        // A "--" right after a letter, digit or dash, as in "a--b", starts no option.
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(help[at - 1])) || help[at - 1] == '-')) continue;
        size_t end = at + 2;
        while (end < help.size() && (std::isalnum(static_cast<unsigned char>(help[end])) || help[end] == '-')) ++end;
        const std::string name(help.substr(at, end - at));
        // At least two characters must follow the dashes, so a bare "--" is left out.
        if (name.size() > 3 && std::find(options.begin(), options.end(), name) == options.end())
            options.push_back(name);
    }
    return options;
}

}  // namespace

std::string nearest_name(const std::string& option, const std::vector<std::string>& names) {
    if (option.size() < 3 || option.compare(0, 2, "--") != 0) return "";
    std::vector<std::string> begun;
    for (const std::string& o : names)
        if (o.compare(0, option.size(), option) == 0 && std::find(begun.begin(), begun.end(), o) == begun.end())
            begun.push_back(o);
    if (begun.size() == 1) return begun[0];
    // A few edits of the name, fewer for short names, where one edit changes much.
    const size_t letters = option.size() - 2;
    const int limit = letters <= 4 ? 1 : letters <= 8 ? 2 : 3;
    std::string best;
    // Above the largest distance accepted below, limit + 1, so the first acceptable name is taken.
    int best_distance = limit + 2;
    for (const std::string& o : names) {
        // Five characters are the dashes and three letters: --flite has limit 2 and lies 3 edits
        // from --flight, which the shared "--fli" still allows.
        const bool same_start = letters >= 3 && o.compare(0, 5, option, 0, 5) == 0;
        const int distance = edit_distance(option, o);
        if (distance <= limit + (same_start ? 1 : 0) && distance < best_distance) {
            best = o;
            best_distance = distance;
        }
    }
    return best;
}

std::string nearest_option(const std::string& option, std::string_view help) {
    return nearest_name(option, options_in(help));
}
