// text_jobs.h - a readout's text as a formatting job, for the formatting floor.
//
// The floor of a module frame is the formatting of the same texts with the
// same formats, and nothing else. A TextJob holds one text's format and
// argument, read beforehand from the text the module itself wrote in that
// frame (job_for_text); the two routines below format a frame's jobs with
// the writer the modules use (TextWriter) and, for reference, with the C
// library's snprintf. Both cut a text at its capacity as the module does.
// The benchmark checks that the jobs give the module's own texts before it
// times anything.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "module_support/text_format.h"

struct TextJob {
    enum Argument : uint8_t { None, Whole, OneDecimal };

    const char* format;  // the printf format, e.g. "HDG %3d"; a fixed text is its own format
    const char* prefix;  // TextWriter: the text before the number ("HDG ")
    Argument argument;
    bool zero_pad;
    int8_t width;
    int32_t whole;
    double decimal;
    const char* suffix;  // TextWriter: the text after the number
    bool writes;         // false: this frame leaves the text as it was
};

// Where one text goes.
struct TextTarget {
    char* buffer;
    int capacity;  // characters, the terminating zero not counted
};

inline TextJob fixed_text_job(const char* text) {
    return TextJob{text, text, TextJob::None, false, 0, 0, 0.0, "", true};
}

inline TextJob whole_job(const char* format, const char* prefix, int32_t v, int width, const char* suffix = "",
                         bool zero_pad = false) {
    return TextJob{format, prefix, TextJob::Whole, zero_pad, static_cast<int8_t>(width), v, 0.0, suffix, true};
}

inline TextJob one_decimal_job(const char* format, const char* prefix, double v, int width, const char* suffix = "") {
    return TextJob{format, prefix, TextJob::OneDecimal, false, static_cast<int8_t>(width), 0, v, suffix, true};
}

inline TextJob no_text_job() { return TextJob{"", "", TextJob::None, false, 0, 0, 0.0, "", false}; }

// The job that writes `text` again: its number (an optional minus, digits,
// and one decimal after a point) with the width and padding it has in the
// text, and the text around it as prefix and suffix; a text without a
// number is a fixed text. The strings the job points to are kept in `store`.
TextJob job_for_text(const std::string& text, std::deque<std::string>* store);
// `text` as a fixed text.
TextJob fixed_job_for_text(const std::string& text, std::deque<std::string>* store);

// Formats `count` jobs into their targets with TextWriter.
void format_with_text_writer(const TextJob* jobs, const TextTarget* targets, int count);
// The same with snprintf.
void format_with_snprintf(const TextJob* jobs, const TextTarget* targets, int count);
