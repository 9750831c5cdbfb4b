// gpx_reader.cpp - GPX tracks through XmlLite. xmllite.dll is loaded at
// run time: the cross toolchain has its header but no import library.
#include "panel/windows/gpx_reader.h"

#include <windows.h>
#include <initguid.h>
#include <objidl.h>
#include <xmllite.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace {

// Turns the bytes of a GPX file into the points of a Track. as_utf8 first makes the bytes into
// UTF-8 text with a checked prolog, and read_gpx copies that text into a memory stream from which
// XmlLite reads node by node. A stack of open element names tells each element's parent, text is
// gathered until an element ends, and a point is stored when its trkpt closes inside a trkseg. A
// failed read returns false with a message in *error, and points stored before the failure stay in
// the track.
constexpr double kFeetPerMetre = 1.0 / 0.3048;

// Holds one COM reference and releases it when the scope ends, so the early returns in read_gpx
// need no clean-up of their own. A copy would release the same reference twice, so pass the
// pointer p around, not the holder.
template <typename T>
struct Released {
    // Stays null until a creation call fills it through its address; the destructor then has
    // nothing to release after a failed creation.
    T* p = nullptr;
    ~Released() {
        if (p) p->Release();
    }
};

// The first call counts the bytes with the terminator and the second fills them in. For "gpx" n is
// 4, the string is made 3 long, and the terminator lands on the string's own closing null. A null
// pointer gives an empty string.
std::string narrow(const wchar_t* w) {
    if (!w) return "";
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, &s[0], n, nullptr, nullptr);
    return s;
}

// The whole string must be a number: "12.5" passes, while "12.5m" stops at the m and fails.
// Trailing white space fails too, so callers trim first. *v is written even when the result is
// false.
bool to_number(const std::string& s, double* v) {
    char* end = nullptr;
    *v = std::strtod(s.c_str(), &end);
    // strtod also reads "nan" and "inf", and the finite test keeps these out of positions and
    // elevations.
    return !s.empty() && *end == '\0' && std::isfinite(*v);
}

std::string at_line(const std::string& file, UINT line) { return file + ":" + std::to_string(line) + ": "; }

// The encodings GPX files are written in, by the names XML declarations
// give them, and their Windows code pages (UTF-16 is decoded here).
struct Encoding {
    const char* name;
    UINT code_page;
};
// Names stand in lower case because as_utf8 lowers the declared name before comparing; an entry
// with a capital letter would never match. The error message in as_utf8 lists these encodings in
// words and has to follow changes here.
const Encoding kEncodings[] = {
    {"utf-8", CP_UTF8},        {"utf8", CP_UTF8},         {"us-ascii", 20127},       {"ascii", 20127},
    {"iso-8859-1", 28591},     {"latin1", 28591},         {"latin-1", 28591},        {"iso_8859-1", 28591},
    {"iso-8859-2", 28592},     {"iso-8859-3", 28593},     {"iso-8859-4", 28594},     {"iso-8859-5", 28595},
    {"iso-8859-6", 28596},     {"iso-8859-7", 28597},     {"iso-8859-8", 28598},     {"iso-8859-9", 28599},
    {"iso-8859-13", 28603},    {"iso-8859-15", 28605},    {"windows-1250", 1250},    {"windows-1251", 1251},
    {"windows-1252", 1252},    {"windows-1253", 1253},    {"windows-1254", 1254},    {"windows-1255", 1255},
    {"windows-1256", 1256},    {"windows-1257", 1257},    {"windows-1258", 1258},    {"cp1252", 1252},
    {"koi8-r", 20866},         {"koi8-u", 21866},         {"shift_jis", 932},        {"euc-jp", 20932},
    {"gb2312", 936},           {"gbk", 936},              {"big5", 950},             {"euc-kr", 949},
};
// These two only mark the byte order within as_utf8; neither is passed to a Windows conversion
// call.
constexpr UINT kUtf16Le = 1200, kUtf16Be = 1201;

// Changes ASCII letters alone, so the result does not depend on the locale.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string hex_byte(unsigned char c) {
    char t[8];
    std::snprintf(t, sizeof t, "0x%02X", c);
    return t;
}

int line_at(const std::string& text, size_t at) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The first byte that is not part of well-formed UTF-8, or npos.
size_t first_bad_utf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The leading bits give the length of the sequence: 0xC3 starts two bytes, 0xE2 three,
        // 0xF0 four. A continuation byte such as 0xA9 in this place gives 0 and is refused.
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut off by the end of the text is bad as well, and so are the leads 0xC0 and
        // 0xC1, which could only spell ASCII in two bytes. The offset returned is that of the lead
        // byte, also when a later byte is the wrong one.
        if (n == 0 || i + n > s.size() || (n == 2 && c < 0xC2)) return i;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return i;
        i += n;
    }
    return std::string::npos;
}

// Works from the string's length, so null characters inside the text survive; narrow would stop at
// the first one.
std::string utf8_of(const std::wstring& w) {
    if (w.empty()) return "";
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

// The XML declaration at the start of `text`: its end (past "?>", 0 when
// there is none) and where its encoding's value lies. false when it is
// not closed.
bool xml_declaration(const std::string& text, size_t* end, size_t* encoding_at, size_t* encoding_length) {
    *end = *encoding_at = *encoding_length = 0;
    // Having no declaration is a success with all three results 0. The white space test keeps
    // "<?xml-stylesheet" from being taken for a declaration.
    if (text.compare(0, 5, "<?xml") != 0 || (text.size() > 5 && !std::strchr(" \t\r\n", text[5]))) return true;
    const size_t close = text.find("?>");
    // A '<' before the "?>" means that the search ran on into a later tag, so the declaration
    // itself was never closed.
    if (close == std::string::npos || text.find('<', 1) < close) return false;
    *end = close + 2;
    // npos is the largest size_t, so each comparison with close below rejects both "not found" and
    // "found after the declaration". In <?xml encoding="UTF-8"?> the quotes are at 15 and 21,
    // which gives the value at 16, its length 5 and the end 24.
    const size_t e = text.find("encoding", 5);
    if (e < close) {
        size_t q = text.find_first_of("\"'", e);
        if (q < close) {
            const size_t q2 = text.find(text[q], q + 1);
            if (q2 < close) {
                *encoding_at = q + 1;
                *encoding_length = q2 - q - 1;
            }
        }
    }
    return true;
}

// The file as UTF-8 with a declaration that says so, from the encodings
// GPX files are written in: UTF-8 (with or without its byte-order mark),
// UTF-16 by its byte-order mark or its first characters, else the encoding
// its declaration names. Then a root element must follow the prolog, so
// that the XML reader is never given a document without one.
bool as_utf8(const std::string& bytes, const std::string& file_name, std::string* text, std::string* error) {
    auto at = [&](const std::string& t, size_t i) { return file_name + ":" + std::to_string(line_at(t, i)) + ": "; };
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
    UINT utf16 = 0;
    size_t skip = 0;
    // A byte-order mark is skipped, while the "<?" that betrays UTF-16 without a mark is kept as
    // text. The order of zero and non-zero bytes tells the two byte orders apart.
    if (bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) utf16 = kUtf16Le, skip = 2;
    else if (bytes.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) utf16 = kUtf16Be, skip = 2;
    else if (bytes.size() >= 4 && b[0] == '<' && b[1] == 0 && b[2] == '?' && b[3] == 0) utf16 = kUtf16Le;
    else if (bytes.size() >= 4 && b[0] == 0 && b[1] == '<' && b[2] == 0 && b[3] == '?') utf16 = kUtf16Be;
    if (utf16) {
        if ((bytes.size() - skip) % 2) {
            *error = file_name + ": UTF-16 text of an odd number of bytes (the file seems cut short)";
            return false;
        }
        std::wstring w((bytes.size() - skip) / 2, L'\0');
        for (size_t i = 0; i < w.size(); ++i) {
            // The comparisons add 0 or 1 to pick the byte: for big-endian 00 3C, hi is the first
            // byte and lo the second, giving 0x3C, '<'.
            const unsigned lo = b[skip + 2 * i + (utf16 == kUtf16Be)], hi = b[skip + 2 * i + (utf16 == kUtf16Le)];
            // wchar_t has 16 bits on Windows, so a surrogate pair simply fills two elements and
            // utf8_of joins it into one character.
            w[i] = static_cast<wchar_t>(lo | hi << 8);
        }
        *text = utf8_of(w);
    } else {
        // The mark has to go, since xml_declaration looks for "<?xml" at offset 0.
        const bool bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
        *text = bytes.substr(bom ? 3 : 0);
    }
    size_t end, name_at, name_length;
    // For single-byte and multibyte text this reads the declaration before anything is decoded,
    // which works because the declaration is plain ASCII in the encodings of the table.
    if (!xml_declaration(*text, &end, &name_at, &name_length)) {
        *error = file_name + ":1: the XML declaration (<?xml ...) is not closed with ?>";
        return false;
    }
    const std::string name = text->substr(name_at, name_length);
    // For UTF-16 the bytes have already settled the encoding, so the declared name is not looked
    // up, only overwritten further down.
    if (!utf16 && name_length) {
        const Encoding* encoding = nullptr;
        for (const Encoding& e : kEncodings)
            if (lower(name) == e.name) encoding = &e;
        // rfind from position 0 is a prefix test, so "UTF-16LE" counts as UTF-16 too and gets the
        // more exact message below.
        if (!encoding && lower(name).rfind("utf-16", 0) != 0) {
            *error = file_name + ":1: the XML declaration names the encoding \"" + name +
                     "\", which the panel does not read (it reads UTF-8, UTF-16, US-ASCII, ISO-8859-1 to -15, "
                     "windows-1250 to -1258, KOI8-R, KOI8-U, Shift_JIS, EUC-JP, GB2312, GBK, Big5 and EUC-KR)";
            return false;
        }
        if (!encoding) {
            *error = file_name + ":1: the XML declaration names " + name +
                     " but the file does not start as UTF-16 text does (with a byte-order mark or \"<?\")";
            return false;
        }
        // Text declared as UTF-8 is left as it is and checked byte by byte below.
        if (encoding->code_page != CP_UTF8) {
            const int n = MultiByteToWideChar(encoding->code_page, 0, text->data(), static_cast<int>(text->size()),
                                              nullptr, 0);
            std::wstring w(n > 0 ? n : 0, L'\0');
            if (text->size() && (n <= 0 || MultiByteToWideChar(encoding->code_page, 0, text->data(),
                                                                static_cast<int>(text->size()), &w[0], n) != n)) {
                *error = file_name + ": cannot be read as " + name + " on this system (code page " +
                         std::to_string(encoding->code_page) + ")";
                return false;
            }
            *text = utf8_of(w);
            // Decoding can change the length of the text, as when the Latin-1 byte E9 becomes C3
            // A9, so the offsets are taken again from the new text.
            xml_declaration(*text, &end, &name_at, &name_length);
        }
    }
    const size_t bad = first_bad_utf8(*text);
    if (bad != std::string::npos) {
        *error = at(*text, bad) + "the byte " + hex_byte(static_cast<unsigned char>((*text)[bad])) +
                 " is not UTF-8, and the XML declaration names no other encoding (a file written in Latin-1 says "
                 "so with <?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>)";
        return false;
    }
    // The text is UTF-8 by now, and an old name left in place would make the XML reader decode it
    // wrongly. The end moves with the name: "ISO-8859-1" has 10 characters, so it falls by 5.
    if (name_length) {
        text->replace(name_at, name_length, "UTF-8");
        end = end - name_length + 5;
    }

    // The prolog: white space, comments, processing instructions and a
    // document type, then the root element.
    size_t i = end;
    // Each turn passes over white space and one prolog item. strchr also finds the terminating
    // null of its list, hence the extra test that the character is not null.
    for (;;) {
        while (i < text->size() && std::strchr(" \t\r\n", (*text)[i]) && (*text)[i]) ++i;
        // Comments are tried before "<!" because they begin with it too and may hold a '>' of
        // their own. A search that fails leaves npos, which the test below reports as a file that
        // ends too early.
        size_t close = std::string::npos;
        if (text->compare(i, 4, "<!--") == 0) close = text->find("-->", i + 4), close += close != std::string::npos ? 3 : 0;
        else if (text->compare(i, 2, "<?") == 0) close = text->find("?>", i + 2), close += close != std::string::npos ? 2 : 0;
        else if (text->compare(i, 2, "<!") == 0) close = text->find('>', i + 2), close += close != std::string::npos ? 1 : 0;
        else break;
        if (close == std::string::npos) {
            *error = at(*text, i) + "the file ends inside " + text->substr(i, 4) + "... before its root element";
            return false;
        }
        i = close;
    }
    // The character after '<' must be able to start a name, so an end tag such as </gpx> is
    // refused. Bytes from 0x80 up are accepted as part of a non-ASCII letter.
    const unsigned char first = i + 1 < text->size() ? static_cast<unsigned char>((*text)[i + 1]) : 0;
    if (i >= text->size() || (*text)[i] != '<' ||
        !(first == '_' || first == ':' || first >= 0x80 || std::isalpha(first))) {
        *error = i >= text->size() ? file_name + ": not a GPX file (no XML elements)"
                                   : at(*text, i) + "not a GPX file (no root element after the XML prolog)";
        return false;
    }
    return true;
}

using CreateReader = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

// The library is loaded on the first call and not freed here, so the function pointer stays
// usable. A failed load is remembered as well: later calls give null without another try.
CreateReader xml_reader_factory() {
    static HMODULE dll = LoadLibraryW(L"xmllite.dll");
    return dll ? reinterpret_cast<CreateReader>(reinterpret_cast<void*>(GetProcAddress(dll, "CreateXmlReader")))
               : nullptr;
}

}  // namespace

// Only the points are cleared. Notes are appended to whatever the track holds, so callers should
// pass a new Track.
bool read_gpx(const std::string& file_bytes, const std::string& file_name, Track* out, std::string* error) {
    out->points.clear();
    std::string bytes;
    if (!as_utf8(file_bytes, file_name, &bytes, error)) return false;
    CreateReader create = xml_reader_factory();
    if (!create) {
        *error = "xmllite.dll cannot be loaded, so GPX files cannot be read on this system";
        return false;
    }
    // Declared before the reader so that it is destroyed after it.
    Released<IStream> stream;
    // CreateStreamOnHGlobal needs a movable block, which is why the bytes are copied in between
    // GlobalLock and GlobalUnlock.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
    if (!memory) {
        *error = file_name + ": too large to read";
        return false;
    }
    std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    // TRUE hands the block to the stream, which frees it on its last release. Only when the call
    // fails is the block still ours to free.
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream.p))) {
        GlobalFree(memory);
        *error = file_name + ": cannot be read";
        return false;
    }
    // GlobalAlloc may round the block up, and the stream takes its size from the block. Setting
    // the exact size keeps stray bytes after the root element from the parser.
    ULARGE_INTEGER size;
    size.QuadPart = bytes.size();
    stream.p->SetSize(size);
    Released<IXmlReader> reader;
    // The calls depend on each other in this order, and || stops at the first failure. With DTDs
    // prohibited, a document type that as_utf8 let through makes Read fail.
    if (FAILED(create(IID_IXmlReader, reinterpret_cast<void**>(&reader.p), nullptr)) ||
        FAILED(reader.p->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit)) ||
        FAILED(reader.p->SetInput(stream.p))) {
        *error = "the XML reader cannot be started";
        return false;
    }

    // The elements open above the current node, by local name.
    std::vector<std::string> open;
    bool root_seen = false, in_point = false, point_has_time = false, point_has_ele = false;
    TrackPoint point{};
    std::string text;  // the text since the last element started
    int without_time = 0, without_ele = 0, first_without_time = 0;
    double last_ele_ft = 0;
    UINT line = 0;
    auto trimmed = [](const std::string& s) {
        const size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
        return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    };
    // An element ends; `open` holds its parents.
    auto element_ends = [&](const std::string& name) {
        const std::string parent = open.empty() ? "" : open.back();
        // The parent test leaves out an ele or time nested deeper, for instance inside a point's
        // extensions.
        if (in_point && parent == "trkpt" && name == "ele") {
            double metres;
            if (!to_number(trimmed(text), &metres)) {
                *error = at_line(file_name, line) + "<ele> is not a number: '" + trimmed(text) + "'";
                return false;
            }
            // An elevation of 100 metres becomes about 328.08 feet.
            point.altitude_ft = metres * kFeetPerMetre;
            point_has_ele = true;
        } else if (in_point && parent == "trkpt" && name == "time") {
            if (!parse_iso_time(trimmed(text), &point.time_s)) {
                *error = at_line(file_name, line) + "<time> is not an ISO 8601 time (YYYY-MM-DDTHH:MM:SSZ): '" +
                         trimmed(text) + "'";
                return false;
            }
            point_has_time = true;
        } else if (in_point && name == "trkpt" && parent == "trkseg") {
            in_point = false;
            if (!point_has_time) {
                // The count is tested before it grows, so only the first such point sets the line.
                // Reading goes on, so that the final message can give the total.
                if (!without_time++) first_without_time = point.line;
            } else {
                // With elevations of 100 m, none and 120 m, the second point gets the first one's
                // 328.08 ft and is counted. The value is not reset between segments.
                if (point_has_ele) last_ele_ft = point.altitude_ft;
                else {
                    ++without_ele;
                    point.altitude_ft = last_ele_ft;
                }
                out->points.push_back(point);
            }
        }
        text.clear();
        return true;
    };
    XmlNodeType type;
    HRESULT hr;
    UINT last_line = 0, last_position = 0;
    // Read gives S_FALSE at the end of the document and a failure code for bad XML; hr is kept so
    // that the two can be told apart after the loop.
    while ((hr = reader.p->Read(&type)) == S_OK) {
        reader.p->GetLineNumber(&line);
        // Where a file stops inside an element, some readers report no
        // error: they close the open elements themselves, or answer an empty
        // text for ever, each placed before the node read last. A node that
        // does not lie after the one before marks the end of the file.
        UINT position = 0;
        reader.p->GetLinePosition(&position);
        // Leaving here keeps hr at S_OK with elements still open, so the cut-short message after
        // the loop is the one given.
        if (!open.empty() && (line < last_line || (line == last_line && position <= last_position))) break;
        last_line = line;
        last_position = position;
        // One value can arrive in several nodes, such as text followed by CDATA, so the pieces are
        // joined.
        if (type == XmlNodeType_Text || type == XmlNodeType_CDATA || type == XmlNodeType_Whitespace) {
            const wchar_t* value = nullptr;
            reader.p->GetValue(&value, nullptr);
            text += narrow(value);
        } else if (type == XmlNodeType_EndElement && !open.empty()) {
            // The name comes from the stack, and it is popped before the call because element_ends
            // expects the parent on top.
            const std::string name = open.back();
            open.pop_back();
            if (!element_ends(name)) return false;
        } else if (type == XmlNodeType_Element) {
            const wchar_t* local = nullptr;
            reader.p->GetLocalName(&local, nullptr);
            // The local name drops any prefix, so gpx:trkpt is treated like trkpt. It is copied at
            // once, as the reader's pointer holds only until the reader moves.
            const std::string name = narrow(local);
            // Asked while the reader still stands on the element, before the attribute lookups
            // below move it.
            const bool empty = reader.p->IsEmptyElement();
            if (!root_seen) {
                root_seen = true;
                if (name != "gpx") {
                    *error = at_line(file_name, line) + "not a GPX file (the root element is <" + name + ">)";
                    return false;
                }
                const wchar_t* version = nullptr;
                out->source = "GPX";
                if (reader.p->MoveToAttributeByName(L"version", nullptr) == S_OK &&
                    SUCCEEDED(reader.p->GetValue(&version, nullptr)))
                    out->source += " " + narrow(version);
                reader.p->MoveToElement();
            }
            if (name == "trkpt" && !open.empty() && open.back() == "trkseg") {
                point = TrackPoint{};
                point.line = static_cast<int>(line);
                double v[2];
                const wchar_t* names[2] = {L"lat", L"lon"};
                // Both attributes are required, and a missing one ends the read just as one that
                // is not a number does.
                for (int k = 0; k < 2; ++k) {
                    const wchar_t* value = nullptr;
                    if (reader.p->MoveToAttributeByName(names[k], nullptr) != S_OK ||
                        FAILED(reader.p->GetValue(&value, nullptr)) || !to_number(trimmed(narrow(value)), &v[k])) {
                        *error = at_line(file_name, line) + "a trkpt without a numeric " + narrow(names[k]) +
                                 " attribute";
                        return false;
                    }
                }
                reader.p->MoveToElement();
                point.latitude_deg = v[0];
                point.longitude_deg = v[1];
                in_point = true;
                // Cleared for each point, so that a time or elevation of the point before cannot
                // count for this one.
                point_has_time = point_has_ele = false;
            }
            text.clear();
            // XmlLite sends no end node for an empty element, so it is finished here and never
            // pushed. An <ele/> in a point thus arrives with empty text and fails as not a number.
            if (empty) {
                if (!element_ends(name)) return false;
            } else {
                open.push_back(name);
            }
        }
    }
    // The failed Read left the loop before line was updated, so it is asked for again.
    if (FAILED(hr)) {
        reader.p->GetLineNumber(&line);
        char code[16];
        std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
        *error = at_line(file_name, line) + "not well-formed XML (XmlLite error " + code + ")";
        return false;
    }
    // A file cut short may end without an error from the reader, its last points lost.
    if (!open.empty()) {
        *error = file_name + ": ends before <" + open.back() + "> is closed (the file seems cut short)";
        return false;
    }
    if (!root_seen) {
        *error = file_name + ": not a GPX file (no XML elements)";
        return false;
    }
    // Tested before the next case: a track with no times at all gets a message about the whole
    // file instead of one about its first point.
    if (without_time && out->points.empty()) {
        *error = file_name + ": the track's points have no <time>, so it cannot be flown in time";
        return false;
    }
    if (without_time) {
        *error = at_line(file_name, first_without_time) + "a trkpt without <time> (" + std::to_string(without_time) +
                 " in all); every point needs one";
        return false;
    }
    out->altitude = "GPS elevation";
    if (without_ele)
        out->notes.push_back(std::to_string(without_ele) + " point" + (without_ele == 1 ? "" : "s") +
                             " without <ele> keep the elevation before (0 before the first)");
    return true;
}
