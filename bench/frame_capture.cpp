// frame_capture.cpp - writing and reading a plan with its frames.
//
// The file is a sequence of little-endian 32-bit words and 64-bit doubles
// (both builds are x86), after a magic word and a version.
#include "bench/frame_capture.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

#include "panel/drawing/picture_index.h"

namespace {

// Stored low byte first, the word lies in the file as 47 43 41 50, so a capture begins with the
// letters GCAP.
constexpr uint32_t kMagic = 0x50414347;  // "GCAP"
constexpr uint32_t kVersion = 1;
// Stands for a null picture or text pointer. It cannot be mistaken for a real number, because
// read_capture accepts at most kMaxCount entries in a table.
constexpr uint32_t kNone = 0xFFFFFFFF;

// Failure is sticky: a short write clears ok_ and later calls carry on, so write_capture needs to
// test ok() just once, at the end. The FILE stays the caller's to close.
class Writer {
public:
    explicit Writer(FILE* f) : f_(f) {}
    void word(uint32_t v) { bytes(&v, sizeof v); }
    void number(double v) { bytes(&v, sizeof v); }
    void bytes(const void* p, size_t n) {
        // The test of n keeps the data pointer of an empty vector, which may be null, away from
        // fwrite.
        if (n && std::fwrite(p, 1, n, f_) != n) ok_ = false;
    }
    bool ok() const { return ok_; }

private:
    FILE* f_;
    bool ok_ = true;
};

// Mirrors Writer, with the same sticky failure. Numbers start at zero, so a read at the end of the
// file yields 0 rather than stale memory; callers still have to look at ok() before relying on a
// value.
class Reader {
public:
    explicit Reader(FILE* f) : f_(f) {}
    uint32_t word() {
        uint32_t v = 0;
        bytes(&v, sizeof v);
        return v;
    }
    double number() {
        double v = 0;
        bytes(&v, sizeof v);
        return v;
    }
    // Returns 0 after any failure, earlier ones included, so a damaged count can neither size an
    // allocation nor start a loop. With a limit of 16384, a stored 16385 fails the reader and
    // gives 0.
    int count(uint32_t limit) {
        const uint32_t v = word();
        if (v > limit) ok_ = false;
        return ok_ ? static_cast<int>(v) : 0;
    }
    void bytes(void* p, size_t n) {
        if (n && std::fread(p, 1, n, f_) != n) ok_ = false;
    }
    bool ok() const { return ok_; }

private:
    FILE* f_;
    bool ok_ = true;
};

// Numbers for the pictures (or texts) of a plan, in order of first use.
template <typename T>
class Numbering {
public:
    // Goes by address, not content: pointers A, B, A get 0, 1, 0, and order() then holds A, B. A
    // number is thus the position at which the object is written in its table.
    uint32_t of(const T* p) {
        if (!p) return kNone;
        const auto it = numbers_.find(p);
        if (it != numbers_.end()) return it->second;
        order_.push_back(p);
        return numbers_[p] = static_cast<uint32_t>(order_.size() - 1);
    }
    const std::vector<const T*>& order() const { return order_; }

private:
    std::map<const T*, uint32_t> numbers_;
    std::vector<const T*> order_;
};

// No pixel count is stored; the reader takes it from a Picture built with the same width and
// height, so pixels must have exactly that size.
void write_picture(Writer& w, const Picture& p) {
    w.word(static_cast<uint32_t>(p.width));
    w.word(static_cast<uint32_t>(p.height));
    w.bytes(p.pixels.data(), p.pixels.size() * sizeof(uint32_t));
}

// The order of the fields is the format: read_capture must take them in this same order, and a
// change here needs one there and a new kVersion.
void write_element(Writer& w, const ElementPlan& e, Numbering<Picture>& pictures) {
    w.word(e.kind);
    w.word(pictures.of(e.picture));
    w.word(pictures.of(e.mask));
    // Negative values survive the cast: -5 is stored as 0xFFFFFFFB and read_capture casts it back
    // to -5.
    for (int v : {e.position.x, e.position.y, e.offset.x, e.offset.y, e.box_width, e.box_height})
        w.word(static_cast<uint32_t>(v));
    w.word(e.text_colour);
    for (double v : {e.x_scale, e.y_scale, e.angle_scale, e.x_first, e.x_last, e.y_first, e.y_last, e.texture_x,
                     e.texture_y})
        w.number(v);
}

// As with pictures, the length of alpha is implied: the reader expects width * height bytes.
void write_text(Writer& w, const Coverage& c) {
    w.word(static_cast<uint32_t>(c.width));
    w.word(static_cast<uint32_t>(c.height));
    w.word(static_cast<uint32_t>(c.top));
    w.bytes(c.alpha.data(), c.alpha.size());
}

constexpr uint32_t kMaxCount = 1u << 20;
// Bounds an area to 16384 * 16384 = 268435456, which still fits an int.
constexpr uint32_t kMaxSide = 16384;

// A bad height can leave *width set, so callers go by the result and not by the sizes.
bool read_sized(Reader& r, int* width, int* height) {
    *width = r.count(kMaxSide);
    *height = r.count(kMaxSide);
    return r.ok();
}

}  // namespace

bool write_capture(const std::string& path, const GaugePlan& plan, const std::vector<FrameSnapshot>& snapshots,
                   std::string* error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = "cannot write " + path;
        return false;
    }
    Writer w(f);
    Numbering<Picture> pictures;
    // Numbering comes before any output, because the tables and their counts precede the elements
    // and frames that refer to them. Later calls of of() just look numbers up.
    for (const ElementPlan& e : plan.elements) {
        pictures.of(e.picture);
        pictures.of(e.mask);
    }
    Numbering<Coverage> texts;
    for (const FrameSnapshot& s : snapshots)
        for (const ElementFrame& f : s.elements) texts.of(f.text.get());
    w.word(kMagic);
    w.word(kVersion);
    w.word(static_cast<uint32_t>(pictures.order().size()));
    for (const Picture* p : pictures.order()) write_picture(w, *p);
    w.word(static_cast<uint32_t>(plan.width));
    w.word(static_cast<uint32_t>(plan.height));
    w.word(static_cast<uint32_t>(plan.elements.size()));
    for (const ElementPlan& e : plan.elements) write_element(w, e, pictures);
    w.word(static_cast<uint32_t>(texts.order().size()));
    for (const Coverage* c : texts.order()) write_text(w, *c);
    w.word(static_cast<uint32_t>(snapshots.size()));
    for (const FrameSnapshot& s : snapshots) {
        w.word(static_cast<uint32_t>(s.frame));
        w.number(s.pitch);
        w.number(s.bank);
        w.word(static_cast<uint32_t>(s.elements.size()));
        for (const ElementFrame& e : s.elements) {
            w.word(e.visible ? 1 : 0);
            for (double v : e.value) w.number(v);
            w.word(texts.of(e.text.get()));
        }
    }
    // fclose flushes what is still buffered, so a full disk may show up only here. It runs before
    // the test so that the file is closed on both paths.
    const bool closed = std::fclose(f) == 0;
    if (!w.ok() || !closed) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

// Expects an empty Capture, since entries are appended while stored picture numbers count from the
// start of out->pictures. After a failure, out may be partly filled.
bool read_capture(const std::string& path, Capture* out, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot read " + path;
        return false;
    }
    Reader r(f);
    bool ok = r.word() == kMagic && r.word() == kVersion;
    // Turns a stored number back into a pointer, so the pictures must be read first. A number past
    // the table clears ok, which ends the element loop.
    const auto picture_at = [&](uint32_t n) -> const Picture* {
        if (n == kNone) return nullptr;
        if (n >= out->pictures.size()) ok = false;
        return ok ? out->pictures[n].get() : nullptr;
    };
    const int picture_count = ok ? r.count(kMaxCount) : 0;
    for (int i = 0; i < picture_count && ok && r.ok(); ++i) {
        int w, h;
        // Leaving the loop is enough: the reader has already failed, later counts come back as 0
        // and the final test reports it.
        if (!read_sized(r, &w, &h)) break;
        auto p = std::make_unique<Picture>(w, h);
        r.bytes(p->pixels.data(), p->pixels.size() * sizeof(uint32_t));
        // Each picture has its own heap allocation, so the raw pointers kept in the plan stay
        // valid when the vector moves.
        out->pictures.push_back(std::move(p));
    }
    GaugePlan& plan = out->plan;
    ok = ok && read_sized(r, &plan.width, &plan.height);
    const int element_count = ok ? r.count(kMaxCount) : 0;
    for (int i = 0; i < element_count && ok && r.ok(); ++i) {
        ElementPlan e;
        e.kind = r.word();
        e.picture = picture_at(r.word());
        e.mask = picture_at(r.word());
        for (int* v : {&e.position.x, &e.position.y, &e.offset.x, &e.offset.y, &e.box_width, &e.box_height})
            *v = static_cast<int>(r.word());
        e.text_colour = r.word();
        for (double* v : {&e.x_scale, &e.y_scale, &e.angle_scale, &e.x_first, &e.x_last, &e.y_first, &e.y_last,
                          &e.texture_x, &e.texture_y})
            *v = r.number();
        plan.elements.push_back(e);
    }
    std::vector<std::shared_ptr<const Coverage>> texts;
    const int text_count = ok ? r.count(kMaxCount) : 0;
    for (int i = 0; i < text_count && ok && r.ok(); ++i) {
        auto c = std::make_shared<Coverage>();
        if (!read_sized(r, &c->width, &c->height)) break;
        c->top = static_cast<int>(r.word());
        c->alpha.resize(static_cast<size_t>(c->width) * c->height);
        r.bytes(c->alpha.data(), c->alpha.size());
        texts.push_back(std::move(c));
    }
    const int frame_count = ok ? r.count(kMaxCount) : 0;
    for (int i = 0; i < frame_count && ok && r.ok(); ++i) {
        FrameSnapshot s;
        s.frame = static_cast<int>(r.word());
        s.pitch = r.number();
        s.bank = r.number();
        const int n = r.count(kMaxCount);
        for (int k = 0; k < n && r.ok(); ++k) {
            ElementFrame e;
            e.visible = r.word() != 0;
            for (double& v : e.value) v = r.number();
            const uint32_t t = r.word();
            // This clears ok but not the reader's state, so the inner loop finishes the frame;
            // testing ok below keeps a bad number from indexing texts.
            if (t != kNone && t >= texts.size()) ok = false;
            // Sharing ownership keeps the coverage alive after the local table is gone.
            if (ok && t != kNone) e.text = texts[t];
            s.elements.push_back(std::move(e));
        }
        out->snapshots.push_back(std::move(s));
    }
    std::fclose(f);
    if (!ok || !r.ok()) {
        *error = path + " is not a whole frame capture";
        return false;
    }
    // Runs last, when all elements are in place and the file has proved readable; a failed read
    // returns with the plan unindexed.
    index_plan(&plan);
    return true;
}
