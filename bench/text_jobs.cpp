// text_jobs.cpp - formatting a frame's texts alone, two ways.
#include "bench/text_jobs.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

// `s` as a printf format that prints it unchanged.
std::string escaped(const std::string& s) {
    std::string out;
    // A percent sign is doubled because snprintf reads a single one as the start of a conversion:
    // "50%" becomes "50%%", which prints as "50%".
    for (char c : s) out += c == '%' ? std::string("%%") : std::string(1, c);
    return out;
}

// The returned pointer stays valid as long as the store keeps the string. A deque's push_back
// never moves the elements it already holds, while a growing vector would move them and leave
// earlier jobs with dangling pointers.
const char* kept(std::deque<std::string>* store, std::string s) {
    store->push_back(std::move(s));
    return store->back().c_str();
}

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

TextJob fixed_job_for_text(const std::string& text, std::deque<std::string>* store) {
    const char* fixed = kept(store, text);
    // The format is escaped for snprintf, but the prefix is the raw text, since TextWriter gets it
    // as plain text and doubled percent signs would show.
    return TextJob{kept(store, escaped(text)), fixed, TextJob::None, false, 0, 0, 0.0, "", true};
}

TextJob job_for_text(const std::string& text, std::deque<std::string>* store) {
    size_t digits = 0;
    while (digits < text.size() && !is_digit(text[digits])) ++digits;
    // No number, or one too long for a 32-bit whole: a fixed text.
    size_t end = digits;
    while (end < text.size() && is_digit(text[end])) ++end;
    // Nine digits reach at most 999999999, which fits an int32_t; ten digits might not.
    if (digits == text.size() || end - digits > 9) return fixed_job_for_text(text, store);
    const size_t integer_digits = end - digits;
    // A point counts only with a digit after it, and only one decimal is taken: "3.25" gives the
    // number 3.2 and the suffix "5", while "12." stays whole with the suffix ".".
    const bool decimal = end + 1 < text.size() && text[end] == '.' && is_digit(text[end + 1]);
    if (decimal) end += 2;
    const size_t number = digits > 0 && text[digits - 1] == '-' ? digits - 1 : digits;
    // "007" is zero padded, but a lone "0" is not, nor is "0.5".
    const bool zero_pad = !decimal && integer_digits > 1 && text[digits] == '0';
    // Spaces before the number are its padding, unless it pads with zeros.
    size_t field = number;
    while (!zero_pad && field > 0 && text[field - 1] == ' ') --field;
    const std::string prefix = text.substr(0, field), suffix = text.substr(end);
    // The width covers padding, sign and digits. In "HDG   7" the field starts right after "HDG",
    // so the width is 4 and the format is "HDG%4d".
    const int width = static_cast<int>(end - field);
    const std::string number_text = text.substr(number, end - number);
    const std::string format = escaped(prefix) + "%" + (zero_pad ? "0" : "") + std::to_string(width) +
                               (decimal ? ".1f" : "d") + escaped(suffix);
    TextJob job{kept(store, format), kept(store, prefix), decimal ? TextJob::OneDecimal : TextJob::Whole,
                zero_pad, static_cast<int8_t>(width), 0, 0.0, kept(store, suffix), true};
    if (decimal)
        job.decimal = std::strtod(number_text.c_str(), nullptr);
    else
        job.whole = static_cast<int32_t>(std::strtol(number_text.c_str(), nullptr, 10));
    return job;
}

void format_with_text_writer(const TextJob* jobs, const TextTarget* targets, int count) {
    for (int i = 0; i < count; ++i) {
        const TextJob& job = jobs[i];
        if (!job.writes) continue;
        TextWriter w(targets[i].buffer, targets[i].capacity);
        w.text(job.prefix);
        if (job.argument == TextJob::Whole) w.whole(job.whole, job.width, job.zero_pad);
        if (job.argument == TextJob::OneDecimal) w.fixed1(job.decimal, job.width);
        w.text(job.suffix);
    }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
void format_with_snprintf(const TextJob* jobs, const TextTarget* targets, int count) {
    for (int i = 0; i < count; ++i) {
        const TextJob& job = jobs[i];
        if (!job.writes) continue;
        // snprintf's size includes the terminating zero, which capacity leaves out.
        const size_t size = static_cast<size_t>(targets[i].capacity) + 1;
        switch (job.argument) {
            case TextJob::None: std::snprintf(targets[i].buffer, size, job.format); break;
            case TextJob::Whole: std::snprintf(targets[i].buffer, size, job.format, job.whole); break;
            case TextJob::OneDecimal: std::snprintf(targets[i].buffer, size, job.format, job.decimal); break;
        }
    }
}
#pragma GCC diagnostic pop
