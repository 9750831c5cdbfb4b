// readme_text.h - the parts of README.md the flight tests hold to: its
// table of flight variables and its example flight.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline std::string readme() {
    std::ifstream in(std::string(SOURCE_DIR) + "/README.md", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text after the line `start` up to `end`.
inline std::string readme_between(const std::string& start, const std::string& end) {
    const std::string text = readme();
    const size_t a = text.find(start + "\n");
    if (a == std::string::npos) return "(README.md has no line " + start + ")";
    const size_t from = a + start.size() + 1;
    const size_t b = text.find(end, from);
    if (b == std::string::npos) return "(README.md has no " + end + " after " + start + ")";
    return text.substr(from, b - from);
}

inline std::string readme_vars_table() {
    return readme_between("<!-- flight variables: made by panel vars --markdown -->", "<!-- end of flight variables -->");
}

// The example flight's file, as a user copies it: the indented block after
// its marker line, without the indent.
inline std::string readme_example_flight() {
    std::istringstream lines(readme_between("<!-- example flight turn.csv: a test flies it -->", "\nThen"));
    std::string text, line;
    while (std::getline(lines, line))
        if (line.compare(0, 4, "    ") == 0) text += line.substr(4) + "\n";
    return text;
}
