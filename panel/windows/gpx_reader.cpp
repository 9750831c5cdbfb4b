// gpx_reader.cpp - GPX tracks through XmlLite. xmllite.dll is loaded at
// run time: the cross toolchain has its header but no import library.
#include "panel/windows/gpx_reader.h"

#include <windows.h>
#include <initguid.h>
#include <objidl.h>
#include <xmllite.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace {

constexpr double kFeetPerMetre = 1.0 / 0.3048;

template <typename T>
struct Released {
    T* p = nullptr;
    ~Released() {
        if (p) p->Release();
    }
};

std::string narrow(const wchar_t* w) {
    if (!w) return "";
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, &s[0], n, nullptr, nullptr);
    return s;
}

bool to_number(const std::string& s, double* v) {
    char* end = nullptr;
    *v = std::strtod(s.c_str(), &end);
    return !s.empty() && *end == '\0' && std::isfinite(*v);
}

std::string at_line(const std::string& file, UINT line) { return file + ":" + std::to_string(line) + ": "; }

using CreateReader = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

CreateReader xml_reader_factory() {
    static HMODULE dll = LoadLibraryW(L"xmllite.dll");
    return dll ? reinterpret_cast<CreateReader>(reinterpret_cast<void*>(GetProcAddress(dll, "CreateXmlReader")))
               : nullptr;
}

}  // namespace

bool read_gpx(const std::string& bytes, const std::string& file_name, Track* out, std::string* error) {
    out->points.clear();
    CreateReader create = xml_reader_factory();
    if (!create) {
        *error = "xmllite.dll cannot be loaded, so GPX files cannot be read on this system";
        return false;
    }
    Released<IStream> stream;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
    if (!memory) {
        *error = file_name + ": too large to read";
        return false;
    }
    std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream.p))) {
        GlobalFree(memory);
        *error = file_name + ": cannot be read";
        return false;
    }
    ULARGE_INTEGER size;
    size.QuadPart = bytes.size();
    stream.p->SetSize(size);
    Released<IXmlReader> reader;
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
        if (in_point && parent == "trkpt" && name == "ele") {
            double metres;
            if (!to_number(trimmed(text), &metres)) {
                *error = at_line(file_name, line) + "<ele> is not a number: '" + trimmed(text) + "'";
                return false;
            }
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
                if (!without_time++) first_without_time = point.line;
            } else {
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
    while ((hr = reader.p->Read(&type)) == S_OK) {
        reader.p->GetLineNumber(&line);
        // Where a file stops inside an element, some readers report no
        // error: they close the open elements themselves, or answer an empty
        // text for ever, each placed before the node read last. A node that
        // does not lie after the one before marks the end of the file.
        UINT position = 0;
        reader.p->GetLinePosition(&position);
        if (!open.empty() && (line < last_line || (line == last_line && position <= last_position))) break;
        last_line = line;
        last_position = position;
        if (type == XmlNodeType_Text || type == XmlNodeType_CDATA || type == XmlNodeType_Whitespace) {
            const wchar_t* value = nullptr;
            reader.p->GetValue(&value, nullptr);
            text += narrow(value);
        } else if (type == XmlNodeType_EndElement && !open.empty()) {
            const std::string name = open.back();
            open.pop_back();
            if (!element_ends(name)) return false;
        } else if (type == XmlNodeType_Element) {
            const wchar_t* local = nullptr;
            reader.p->GetLocalName(&local, nullptr);
            const std::string name = narrow(local);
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
                point_has_time = point_has_ele = false;
            }
            text.clear();
            if (empty) {
                if (!element_ends(name)) return false;
            } else {
                open.push_back(name);
            }
        }
    }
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
