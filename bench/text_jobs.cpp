// text_jobs.cpp - formatting a frame's texts alone, two ways.
#include "bench/text_jobs.h"

#include <cstdio>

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
        const size_t size = static_cast<size_t>(targets[i].capacity) + 1;
        switch (job.argument) {
            case TextJob::None: std::snprintf(targets[i].buffer, size, job.format); break;
            case TextJob::Whole: std::snprintf(targets[i].buffer, size, job.format, job.whole); break;
            case TextJob::OneDecimal: std::snprintf(targets[i].buffer, size, job.format, job.decimal); break;
        }
    }
}
#pragma GCC diagnostic pop
