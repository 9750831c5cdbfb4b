// The HUD's element chain as loaded, against the reviewed tables of
// catalogue.txt: 51 records in their fixed order, every byte of each as the
// host reads it, the pictures and masks of the sizes the tables give, and
// callbacks exactly where elements have them.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hud_module/hud_module.h"

namespace {

// ---- The tables of catalogue.txt ----

struct Size {
    int32_t width = 0;
    int32_t height = 0;
};

// One variable slot or axis: its variable's token (0: empty) and the scale
// or range the host applies to it.
struct Slot {
    bool listed = false;
    uint32_t token = 0;
    double scale = 0.0;
    Range range = {0.0, 0.0};
};

// One row of the element table. The defaults matter: a dash in a cell counts as read and leaves
// its fields as they are, so no picture means kNoBitmap and no position means 0, 0.
struct ElementRow {
    int index = -1;
    std::string name;
    uint32_t kind = 0;
    uint32_t bitmap = kNoBitmap;
    Size picture;
    bool has_mask = false;
    uint32_t mask = 0;
    // Size of the mask bitmap, the second pair of numbers in the bitmap cell; a strip row must
    // repeat it as its window.
    Size window;
    Point position = {0, 0};
    Point pivot = {0, 0};
    std::vector<Slot> vars;  // a Needle's or String's slots, in order
    Slot x, y, angle;        // the axes of the other kinds
    std::set<std::string> callbacks;
    int line = 0;
};

// Text properties of one String element, joined to its ElementRow by index. Every String must have
// such a row and no other kind may.
struct TextRow {
    int index = -1;
    std::string name;
    Box box = {0, 0};
    std::string font;
    int32_t weight = 0;
    int32_t capacity = 0;
};

// One row of the strip table. The sizes and the y range repeat what the element row says, and the
// first test checks that the two agree.
struct StripRow {
    int index = -1;
    std::string name;
    Size strip;
    Size window;
    Range y_range = {0.0, 0.0};
    std::string pixels_per_unit;  // as written, so its digits give the precision
};

struct Catalogue {
    std::vector<ElementRow> elements;
    std::vector<TextRow> texts;
    std::vector<StripRow> strips;
    // Parsing never stops at a bad line; each problem is collected here and the first test reports
    // them all.
    std::vector<std::string> errors;  // lines that do not read as their table says
    // A set rather than a single token, so a name written with two different tokens shows up as a
    // set of size 2.
    std::map<std::string, std::set<uint32_t>> tokens_of;  // variable name -> tokens given to it

    // Linear search by index; null when the index has no text row, which callers must check for.
    const TextRow* text(int index) const {
        for (const TextRow& t : texts)
            if (t.index == index) return &t;
        return nullptr;
    }
};

std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    // A string of blanks ends here, because substr with npos as its start would throw.
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The cells of a table line "| a | b |", trimmed, without the name quotes.
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::string cell;
    // Starts after the leading bar, and a cell is stored only when its closing bar is met, so "| a
    // | b |" gives two cells. An empty cell is kept as "", which keeps the later columns in place.
    for (size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '|') {
            out.push_back(trimmed(cell));
            cell.clear();
        } else if (line[i] != '`') {
            cell += line[i];
        }
    }
    return out;
}

// Returns at least one part even for an empty string, so read_slot can use parts[0] unchecked. The
// parts come back trimmed.
std::vector<std::string> split(const std::string& s, const std::string& separator) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = s.find(separator, from)) != std::string::npos; from = at + separator.size())
        out.push_back(trimmed(s.substr(from, at - from)));
    out.push_back(trimmed(s.substr(from)));
    return out;
}

bool none(const std::string& cell) { return cell == "—" || cell == "-"; }

// A dash is a valid cell and leaves p at the value the caller gave it.
bool read_point(const std::string& cell, Point& p) {
    if (none(cell)) return true;
    return std::sscanf(cell.c_str(), "%d, %d", &p.x, &p.y) == 2;
}

// Unlike read_point, this takes no dash, so a strip row must state both sizes. A blank in the
// scanf format also matches no blank at all, so "139x155" reads the same as "139 x 155".
bool read_size(const std::string& cell, Size& s) {
    return std::sscanf(cell.c_str(), "%d x %d", &s.width, &s.height) == 2;
}

// "0x2000 (1024x768)" or "0x2012 (139x139) (0x2013, 155x101)" or "—".
bool read_bitmap(const std::string& cell, ElementRow& row) {
    if (none(cell)) return true;
    char close = 0;
    // The count of conversions tells the two forms apart. "0x2000 (1024x768)" stops at the missing
    // second parenthesis with 3; "0x2012 (139x139) (0x2013, 155x101)" gives all 7.
    const int n = std::sscanf(cell.c_str(), "0x%x (%dx%d) (0x%x, %dx%d%c", &row.bitmap, &row.picture.width,
                              &row.picture.height, &row.mask, &row.window.width, &row.window.height, &close);
    // The last bracket is read with %c because scanf does not report whether a literal after the
    // final conversion matched.
    row.has_mask = n == 7 && close == ')';
    return n == 3 || row.has_mask;
}

// "name (0x51)" or "empty", then ", value not used", ", scale S" or
// ", range A to B" in any order.
bool read_slot(const std::string& text, const std::string& where, Slot& slot, Catalogue& catalogue) {
    // A range is written "A to B" without a comma, so it stays in one part.
    const std::vector<std::string> parts = split(text, ", ");
    slot.listed = true;
    // An empty slot keeps token 0, the value the loaded record must then hold.
    if (parts[0] != "empty") {
        char name[64];
        // %63s leaves room for the terminator in name[64] and stops at the blank before the
        // parenthesis.
        if (std::sscanf(parts[0].c_str(), "%63s (0x%x)", name, &slot.token) != 2) return false;
        catalogue.tokens_of[name].insert(slot.token);
    }
    for (size_t i = 1; i < parts.size(); ++i) {
        // A remark for the reader of the table; it changes nothing in the expected record.
        if (parts[i] == "value not used") continue;
        // When the word "scale" does not match, sscanf returns 0 and leaves the slot untouched, so
        // the range form can be tried next.
        if (std::sscanf(parts[i].c_str(), "scale %lf", &slot.scale) == 1) continue;
        if (std::sscanf(parts[i].c_str(), "range %lf to %lf", &slot.range.first, &slot.range.last) == 2) continue;
        // An unknown suffix is noted, but the slot still counts as read, so the rest of the row is
        // parsed as well.
        catalogue.errors.push_back(where + ": cannot read \"" + parts[i] + "\"");
    }
    return true;
}

// Items are parted by "; ". An item with an axis goes to that axis, one without is appended to
// vars. In "angle: name (0x51), scale 2" the colon is at 5, so the axis is "angle" and the slot
// text starts at 7.
bool read_variables(const std::string& cell, const std::string& where, ElementRow& row, Catalogue& catalogue) {
    if (none(cell)) return true;
    for (const std::string& item : split(cell, "; ")) {
        const size_t colon = item.find(": ");
        Slot slot;
        if (!read_slot(colon == std::string::npos ? item : item.substr(colon + 2), where, slot, catalogue))
            return false;
        if (colon == std::string::npos) {
            row.vars.push_back(slot);
            continue;
        }
        const std::string axis = item.substr(0, colon);
        // An axis name other than these three makes the whole row unreadable.
        Slot* target = axis == "x" ? &row.x : axis == "y" ? &row.y : axis == "angle" ? &row.angle : nullptr;
        if (target == nullptr) return false;
        *target = slot;
    }
    return true;
}

// An unknown name returns false and leaves kind as it was.
bool read_kind(const std::string& cell, uint32_t& kind) {
    static const std::map<std::string, ElementKind> kKinds = {
        {"StaticImage", StaticImage}, {"Needle", Needle}, {"String", String}, {"Slider", Slider},
        {"Icon", Icon}, {"MovingImage", MovingImage}, {"Sprite", Sprite}};
    const auto k = kKinds.find(cell);
    if (k == kKinds.end()) return false;
    kind = k->second;
    return true;
}

// Expects eight cells: index, name, kind, bitmap, position, pivot, variables, callbacks. The first
// cell that fails ends the reading, so the later fields keep their defaults.
bool read_element(const std::vector<std::string>& c, const std::string& where, ElementRow& row, Catalogue& catalogue) {
    if (c.size() != 8) return false;
    // atoi gives 0 for text that is not a number; the first test compares each index with the
    // row's place in the table.
    row.index = std::atoi(c[0].c_str());
    row.name = c[1];
    if (!read_kind(c[2], row.kind) || !read_bitmap(c[3], row) || !read_point(c[4], row.position) ||
        !read_point(c[5], row.pivot) || !read_variables(c[6], where, row, catalogue))
        return false;
    // This column says that it is empty with the word "none", not with a dash.
    if (c[7] != "none")
        for (const std::string& role : split(c[7], ", ")) row.callbacks.insert(role);
    return true;
}

bool read_text(const std::vector<std::string>& c, TextRow& row) {
    // The font cell must be in quotes. The length check comes first because front and back need a
    // character, and a lone quote would pass as both and make size() - 2 wrap around.
    if (c.size() != 6 || c[3].size() < 2 || c[3].front() != '"' || c[3].back() != '"') return false;
    row.index = std::atoi(c[0].c_str());
    row.name = c[1];
    row.font = c[3].substr(1, c[3].size() - 2);
    row.weight = std::atoi(c[4].c_str());
    row.capacity = std::atoi(c[5].c_str());
    return std::sscanf(c[2].c_str(), "%d x %d", &row.box.width, &row.box.height) == 2;
}

bool read_strip(const std::vector<std::string>& c, StripRow& row) {
    if (c.size() != 6) return false;
    row.index = std::atoi(c[0].c_str());
    row.name = c[1];
    // Kept as text because the number of digits after the point sets the tolerance of the check in
    // the first test.
    row.pixels_per_unit = c[5];
    return read_size(c[2], row.strip) && read_size(c[3], row.window) &&
           std::sscanf(c[4].c_str(), "%lf to %lf", &row.y_range.first, &row.y_range.last) == 2;
}

// The three tables, told apart by their header lines.
Catalogue read_catalogue(const char* path) {
    // Works as a small state machine: a header line selects the current table, data lines are read
    // by that table's reader, and a blank or # line ends the table.
    Catalogue catalogue;
    std::ifstream in(path);
    if (!in) {
        // A missing file gives an error and no rows, so the tests that assert 51 rows fail instead
        // of passing on nothing.
        catalogue.errors.push_back(std::string("cannot open ") + path);
        return catalogue;
    }
    enum Table { NoTable, Elements, Texts, Strips } table = NoTable;
    std::string line;
    // Counts every line, blank ones and comments too, so the numbers in error messages are those
    // of the file.
    for (int number = 1; std::getline(in, line); ++number) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#') {
            table = NoTable;
            continue;
        }
        const std::string where = "catalogue.txt:" + std::to_string(number);
        if (line[0] != '|') {
            catalogue.errors.push_back(where + ": not a table line");
            continue;
        }
        // rfind with start 0 can match only at the beginning, so this skips the rule under a
        // header.
        if (line.rfind("|---", 0) == 0) continue;
        const std::vector<std::string> c = cells(line);
        if (c.size() > 2 && c[0] == "index") {
            // All three headers begin with "index"; the third cell tells the tables apart.
            table = c[2] == "kind" ? Elements : c[2] == "box (w x h)" ? Texts : c[2] == "strip" ? Strips : NoTable;
            if (table == NoTable) catalogue.errors.push_back(where + ": unknown table");
            continue;
        }
        // Stays false when no table is current, so a data line after a blank line without a new
        // header is reported.
        bool ok = false;
        if (table == Elements) {
            ElementRow row;
            row.line = number;
            ok = read_element(c, where, row, catalogue);
            // The row is kept even when it could not be read, so the rows after it stay at their
            // own places and the count stays right.
            catalogue.elements.push_back(row);
        } else if (table == Texts) {
            TextRow row;
            ok = read_text(c, row);
            catalogue.texts.push_back(row);
        } else if (table == Strips) {
            StripRow row;
            ok = read_strip(c, row);
            catalogue.strips.push_back(row);
        }
        if (!ok) catalogue.errors.push_back(where + ": cannot read \"" + line + "\"");
    }
    return catalogue;
}

// The file is read at the first call and the result is shared by all tests and by ExpectedRecords.
const Catalogue& catalogue() {
    static const Catalogue c = read_catalogue(HUD_CATALOGUE_TXT);
    return c;
}

// ---- The records the tables describe ----

VarSlot var_slot(const Slot& s) {
    // Only the token comes from the table. The rest of the slot stays zeroed and is compared with
    // the loaded bytes like everything else.
    VarSlot v{};
    v.token = s.token;
    return v;
}

// These values are not in the tables. The background, element 0, is expected to lack bit 0x4,
// which all other elements have.
constexpr uint32_t kBackgroundFlags = 0x3;
constexpr uint32_t kElementFlags = 0x7;
// The colour, charset and format below are the same for every String record, and the rate limit
// for every Needle.
constexpr uint32_t kTextColour = 0x0063FD46;
constexpr uint32_t kTextCharset = 1;
constexpr uint32_t kTextFormat = 0x25;
constexpr int32_t kNeedleRateLimit = 6;

// Builds each expected record and collects the callbacks it finds, by
// element and role ("pitch_ladder y").
class ExpectedRecords {
public:
    // Keeps a reference to the fixture and a plain pointer to the gauge; neither is owned, so both
    // must outlive this object.
    ExpectedRecords(const HudModule& fixture, GaugeDescriptor* gauge) : fixture_(fixture), gauge_(gauge) {}

    // The record `row` describes, byte for byte; the links to the next
    // element are taken from `actual` (the chain test checks them).
    std::vector<uint8_t> record(const ElementRow& row, Element* actual) {
        // Must be set before a builder runs: callback and plain_var read the current row from
        // here.
        row_ = &row;
        Element h{};
        h.kind = row.kind;
        h.bitmap_id = row.bitmap;
        h.position = row.position;
        // The pivot column of the table is the offset field of the record.
        h.offset = row.pivot;
        h.gauge = gauge_;
        h.next_elements = actual->next_elements;
        h.image_flags = row.index == element::hud_background ? kBackgroundFlags : kElementFlags;
        // The one element whose special flags are not zero; it is picked by name because the table
        // has no column for them.
        h.special_flags = row.name == "selected_heading_readout" ? 2 : 0;
        // Each case builds the full struct of its kind, so the size of the result also fixes how
        // many bytes of the loaded record are compared.
        switch (row.kind) {
            case StaticImage: return bytes(StaticImageElement{h, {}});
            case Needle: return needle(h, *element_as<NeedleElement>(actual));
            case String: return text(h, *element_as<StringElement>(actual));
            case Slider: return slider(h, *element_as<SliderElement>(actual));
            case Icon: {
                IconElement e{};
                e.header = h;
                e.switch_mode = 3;
                e.picture_count = 1;
                return bytes(e);
            }
            case MovingImage: return strip(h, *element_as<MovingImageElement>(actual));
            case Sprite: return sprite(h, *element_as<SpriteElement>(actual));
        }
        ADD_FAILURE() << row.name << ": unknown kind " << row.kind;
        // An empty result tells the byte test to skip this element; the failure is already
        // recorded. A String without a text row does the same.
        return {};
    }

    // The callbacks found, by element and role.
    const std::map<std::string, ValueCallback>& callbacks() const { return callbacks_; }

private:
    template <typename Record>
    static std::vector<uint8_t> bytes(const Record& r) {
        // The bytes are copied, so the result stays valid after the temporary record it was built
        // from is gone.
        const auto* b = reinterpret_cast<const uint8_t*>(&r);
        return std::vector<uint8_t>(b, b + sizeof r);
    }

    // The callback the record should carry: null where the table names no
    // such role; where it does, the record's own, once checked to lie in
    // the module.
    ValueCallback callback(const char* role, ValueCallback actual) {
        // A loaded callback that the table does not name therefore shows up as a byte difference
        // against null.
        if (row_->callbacks.count(role) == 0) return nullptr;
        EXPECT_NE(actual, nullptr) << row_->name << " has no " << role << " callback";
        // EXPECT_NE does not end the function, so a null callback has to leave here before it is
        // looked up in the module or stored.
        if (actual == nullptr) return nullptr;
        EXPECT_TRUE(fixture_.in_module(reinterpret_cast<const void*>(actual)))
            << row_->name << "'s " << role << " callback points outside the module";
        callbacks_[row_->name + " " + role] = actual;
        return actual;
    }

    // A row that lists fewer slots than its record holds gives empty slots for the rest, with
    // token 0.
    Slot plain_var(size_t n) const { return n < row_->vars.size() ? row_->vars[n] : Slot{}; }

    // Needles are expected without a calibration table. Only the token of the first listed slot
    // enters the record; a scale in the table would not be compared.
    std::vector<uint8_t> needle(const Element& h, const NeedleElement& actual) {
        NeedleElement e{};
        e.header = h;
        e.var = var_slot(plain_var(0));
        e.calibration = nullptr;
        e.calibration_count = 0;
        e.rate_limit = kNeedleRateLimit;
        e.callback = callback("value", actual.callback);
        return bytes(e);
    }

    std::vector<uint8_t> text(const Element& h, const StringElement& actual) {
        const TextRow* r = catalogue().text(row_->index);
        if (r == nullptr) {
            ADD_FAILURE() << row_->name << " has no row in the text table";
            return {};
        }
        StringElement e{};
        e.header = h;
        e.vars[0] = var_slot(plain_var(0));
        e.vars[1] = var_slot(plain_var(1));
        e.vars[2] = var_slot(plain_var(2));
        e.box = r->box;
        e.fore_colour = kTextColour;
        // The record was zeroed, so a shorter name is followed by zeros that are compared too. The
        // minimum keeps a long name inside the field.
        std::memcpy(e.font_name, r->font.c_str(), std::min(r->font.size(), sizeof e.font_name));
        e.font_weight = r->weight;
        e.font_charset = kTextCharset;
        e.text_format = kTextFormat;
        e.text_capacity = r->capacity;
        e.callback = callback("text", actual.callback);
        return bytes(e);
    }

    // Only a y callback is looked up here. If the table named another role for a Slider, it would
    // never be collected, and the count at the end of the byte test would fail.
    std::vector<uint8_t> slider(const Element& h, const SliderElement& actual) {
        SliderElement e{};
        e.header = h;
        e.x_var = var_slot(row_->x);
        e.x_scale = row_->x.scale;
        e.y_var = var_slot(row_->y);
        e.y_scale = row_->y.scale;
        e.y_callback = callback("y", actual.y_callback);
        return bytes(e);
    }

    // Unlike Slider and Sprite, this kind takes a range for each axis instead of a scale.
    std::vector<uint8_t> strip(const Element& h, const MovingImageElement& actual) {
        MovingImageElement e{};
        e.header = h;
        e.x_var = var_slot(row_->x);
        e.x_range = row_->x.range;
        e.y_var = var_slot(row_->y);
        e.y_range = row_->y.range;
        e.y_callback = callback("y", actual.y_callback);
        return bytes(e);
    }

    // The only kind with an angle axis, and the only one that can carry three callbacks.
    std::vector<uint8_t> sprite(const Element& h, const SpriteElement& actual) {
        SpriteElement e{};
        e.header = h;
        e.x_var = var_slot(row_->x);
        e.x_scale = row_->x.scale;
        e.y_var = var_slot(row_->y);
        e.y_scale = row_->y.scale;
        e.angle_var = var_slot(row_->angle);
        e.angle_scale = row_->angle.scale;
        e.texture_scale = {1.0f, 1.0f};
        e.x_callback = callback("x", actual.x_callback);
        e.y_callback = callback("y", actual.y_callback);
        e.angle_callback = callback("angle", actual.angle_callback);
        return bytes(e);
    }

    const HudModule& fixture_;
    GaugeDescriptor* gauge_;
    // Points at the caller's row and is meaningful only while record() runs.
    const ElementRow* row_ = nullptr;
    // Grows with each call of record(), so one object has to build all the records before the
    // callbacks are compared.
    std::map<std::string, ValueCallback> callbacks_;
};

// The offsets at which two records differ, e.g. "0x30: 07 (want 03)".
std::string differences(const uint8_t* actual, const std::vector<uint8_t>& expected) {
    std::string out;
    int shown = 0;
    // The expected record sets the length, so actual must have at least that many readable bytes.
    for (size_t i = 0; i < expected.size(); ++i) {
        if (actual[i] == expected[i]) continue;
        // Lists at most 12 differences; the 13th only adds the dots.
        if (++shown > 12) return out + " ...";
        char line[64];
        std::snprintf(line, sizeof line, " 0x%zx: %02x (want %02x)", i, actual[i], expected[i]);
        out += line;
    }
    return out;
}

// The width and height of a bitmap resource of the loaded module.
bool bitmap_size(HMODULE module, uint32_t id, Size& size) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));  // RT_BITMAP
    // The size is checked before the data is viewed as a header, so a resource that is too short
    // is not read past its end.
    if (found == nullptr || SizeofResource(module, found) < sizeof(BITMAPINFOHEADER)) return false;
    const auto* info = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, found)));
    if (info == nullptr) return false;
    // A negative height marks a bitmap stored from the top row down; its size is the absolute
    // value, so -768 gives 768.
    size = {info->biWidth, info->biHeight < 0 ? -info->biHeight : info->biHeight};
    return true;
}

std::string text_of(const Size& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

using HudCatalogue = HudModule;

TEST_F(HudCatalogue, TheTablesReadWholeAndAgree) {
    const Catalogue& c = catalogue();
    for (const std::string& e : c.errors) ADD_FAILURE() << e;
    // Fatal, because the loops below index the elements by the numbers 0 to 50 found in the other
    // tables.
    ASSERT_EQ(c.elements.size(), 51u);
    for (size_t n = 0; n < c.elements.size(); ++n) {
        const ElementRow& row = c.elements[n];
        EXPECT_EQ(row.index, int(n)) << "catalogue.txt:" << row.line << " is out of order";
        EXPECT_EQ(row.name, kVisibility[n].element) << "the visibility table names element " << n << " otherwise";
        // Checks both directions: a String without a text row fails, and so does a text row for
        // another kind.
        EXPECT_EQ(row.kind == String, c.text(row.index) != nullptr) << row.name << ": a text row for each String only";
        if (row.has_mask) {
            // The picture test relies on this rule when it looks for the mask at bitmap + 1.
            EXPECT_EQ(row.mask, row.bitmap + 1) << row.name << ": the mask is the next resource id";
        }
        EXPECT_EQ(row.has_mask, row.kind == MovingImage || row.kind == Sprite) << row.name;
    }
    for (const TextRow& t : c.texts) {
        // Has to come before the row is used as an index into the elements.
        ASSERT_TRUE(t.index >= 0 && t.index < 51) << t.name;
        EXPECT_EQ(t.name, c.elements[t.index].name) << "text row " << t.index;
    }
    int strips = 0;
    for (const ElementRow& row : c.elements) strips += row.kind == MovingImage;
    EXPECT_EQ(size_t(strips), c.strips.size()) << "a strip row for each MovingImage";
    for (const StripRow& s : c.strips) {
        ASSERT_TRUE(s.index >= 0 && s.index < 51) << s.name;
        const ElementRow& row = c.elements[s.index];
        EXPECT_EQ(s.name, row.name) << "strip row " << s.index;
        EXPECT_EQ(row.kind, uint32_t(MovingImage)) << s.name;
        // Size has no comparison of its own; as text the two sizes compare directly and a failure
        // prints them readably.
        EXPECT_EQ(text_of(s.strip), text_of(row.picture)) << s.name;
        EXPECT_EQ(text_of(s.window), text_of(row.window)) << s.name;
        EXPECT_EQ(s.y_range.first, row.y.range.first) << s.name;
        EXPECT_EQ(s.y_range.last, row.y.range.last) << s.name;
        // (strip height - window height) / (first - last), to the digits given.
        const size_t point = s.pixels_per_unit.find('.');
        // For "2.50" the point is at 1 and the length is 4, which gives 2 digits and a tolerance
        // of 0.005, half of the last digit. Without a point the tolerance is 0.5.
        const int digits = point == std::string::npos ? 0 : int(s.pixels_per_unit.size() - point - 1);
        // The strip can travel by its height less the window's. For example, 1000 high behind a
        // window of 200 over a range of 80 to 0 gives 800 / 80 = 10 pixels per unit.
        const double per_unit = double(s.strip.height - s.window.height) / (s.y_range.first - s.y_range.last);
        EXPECT_NEAR(per_unit, std::atof(s.pixels_per_unit.c_str()), 0.5 * std::pow(10.0, -digits)) << s.name;
    }
    for (const auto& [name, tokens] : c.tokens_of) EXPECT_EQ(tokens.size(), 1u) << name << " has more than one token";
}

TEST_F(HudCatalogue, ElementsFormOneChainOf51) {
    const std::vector<ElementRow>& rows = catalogue().elements;
    ASSERT_EQ(rows.size(), 51u);
    const std::vector<Element*> elements = chain();
    ASSERT_EQ(elements.size(), rows.size());
    EXPECT_EQ(gauge()->element_list[0], elements[0]);
    // The gauge lists a single root element; the other 50 are reached through the links.
    EXPECT_EQ(gauge()->element_list[1], nullptr);
    for (size_t i = 0; i < elements.size(); ++i) {
        Element* e = elements[i];
        EXPECT_TRUE(in_module(e)) << rows[i].name;
        if (i + 1 < elements.size()) {
            // Each next array holds exactly the next element, then its end.
            ASSERT_NE(e->next_elements, nullptr) << rows[i].name;
            EXPECT_TRUE(in_module(e->next_elements)) << rows[i].name;
            EXPECT_EQ(e->next_elements[0], elements[i + 1]) << rows[i].name;
            EXPECT_EQ(e->next_elements[1], nullptr) << rows[i].name;
        } else {
            // The last element has no next array at all, rather than an array holding only a
            // terminator.
            EXPECT_EQ(e->next_elements, nullptr) << "one more step from the last element reaches nothing";
        }
        // Compares each element with all those before it, so every pair is checked once.
        for (size_t j = 0; j < i; ++j) EXPECT_NE(elements[j], e) << rows[i].name << " appears twice";
    }
}

TEST_F(HudCatalogue, EveryRecordIsAsLoadedByteForByte) {
    const std::vector<ElementRow>& rows = catalogue().elements;
    const std::vector<Element*> elements = chain();
    ASSERT_EQ(elements.size(), 51u);
    ASSERT_EQ(rows.size(), elements.size());
    // One object serves the whole loop, because the sharing check below needs the callbacks of all
    // elements together.
    ExpectedRecords expected(*this, gauge());
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::vector<uint8_t> want = expected.record(rows[i], elements[i]);
        // No record could be built and that failure is already reported; comparing zero bytes
        // would pass and prove nothing.
        if (want.empty()) continue;
        const auto* got = reinterpret_cast<const uint8_t*>(elements[i]);
        EXPECT_EQ(std::memcmp(got, want.data(), want.size()), 0)
            << "element " << i << " " << rows[i].name << " (" << want.size() << " bytes) differs at"
            << differences(got, want);
    }

    // Elements that serve the same role share one function; every other
    // callback is a function of its own.
    const std::vector<std::set<std::string>> shared = {
        {"pitch_ladder y", "horizon_heading_scale y", "approach_pitch_ladder y", "approach_horizon_heading_scale y"},
        {"horizon_heading_scale x", "approach_horizon_heading_scale x"},
        {"course_pointer angle", "course_deviation_bar angle"},
    };
    // Turns the map round, from role to function into function to roles, so roles served by the
    // same function end up in one set.
    std::map<ValueCallback, std::set<std::string>> roles_of;
    for (const auto& [role, function] : expected.callbacks()) roles_of[function].insert(role);
    std::set<std::set<std::string>> groups;
    for (const auto& [function, roles] : roles_of)
        if (roles.size() > 1) groups.insert(roles);
    // Fails in both directions: when functions expected to be shared are separate, and when roles
    // not listed here share one. As sets, the groups compare regardless of order.
    EXPECT_EQ(groups, std::set<std::set<std::string>>(shared.begin(), shared.end()));
    size_t roles = 0;
    for (const ElementRow& row : rows) roles += row.callbacks.size();
    // Catches a role that is missing from the loaded record and one that the builder for that kind
    // never looks up.
    EXPECT_EQ(expected.callbacks().size(), roles) << "a callback for every role the table names";
}

TEST_F(HudCatalogue, PicturesAndMasksHaveTheTablesSizes) {
    const HMODULE handle = static_cast<HMODULE>(module().handle());
    for (const ElementRow& row : catalogue().elements) {
        // Elements without a picture have no resource to look for.
        if (row.bitmap == kNoBitmap) continue;
        Size picture;
        ASSERT_TRUE(bitmap_size(handle, row.bitmap, picture)) << row.name << ": no bitmap " << row.bitmap;
        EXPECT_EQ(text_of(picture), text_of(row.picture)) << row.name << " picture";
        if (!row.has_mask) continue;
        Size window;
        // Looks for the mask by the rule that it follows its picture. The assertion is fatal, so
        // the first missing bitmap ends the test.
        ASSERT_TRUE(bitmap_size(handle, row.bitmap + 1, window)) << row.name << ": no mask " << row.bitmap + 1;
        EXPECT_EQ(text_of(window), text_of(row.window)) << row.name << " mask";
    }
}

}  // namespace
