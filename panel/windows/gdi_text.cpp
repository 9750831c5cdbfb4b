// gdi_text.cpp - GDI text into a DIB section, read back as coverage.
#include "panel/windows/gdi_text.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace {

// Draws text with GDI in white on a black 32-bit bitmap and takes each pixel's brightness as its
// coverage. draw_wide_label blends that straight into a sheet and releases its GDI objects before
// returning. GdiTextRasterizer instead keeps one device context, its fonts, their heights and the
// finished coverages. On a cache miss render() sizes the bitmap from font_height(), draws with the
// font from font_for() and stores the result, with one style key serving all three maps.
constexpr size_t kCacheLimit = 4096;
constexpr int kSmallestHeight = 4;  // pixels: no font is made smaller

// A positive height asks GDI for a cell height, internal leading included, and width 0 leaves the
// proportions to the font. The caller owns the handle.
HFONT make_font(const TextStyle& s, int height) {
    return CreateFontA(height, 0, 0, 0, s.weight, FALSE, FALSE, FALSE, static_cast<BYTE>(s.charset),
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH,
                       s.font_name.c_str());
}

// Puts the previous font back, because font_height() deletes the measured one straight afterwards
// and a font must not be deleted while selected.
int text_width(HDC dc, HFONT font, const std::string& text) {
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    return size.cx;
}

}  // namespace

void draw_wide_label(const std::string& utf8, int x, int y, int width, Picture* sheet) {
    constexpr int kHeight = 18;
    // Cuts the label to the sheet: at x 600 on a sheet 640 wide, a width of 100 becomes 40.
    const int w = std::min(width, sheet->width - x), h = std::min(kHeight, sheet->height - y);
    if (utf8.empty() || w <= 0 || h <= 0 || x < 0 || y < 0) return;
    // The first call only counts UTF-16 units, which can be fewer than the bytes. As the length is
    // passed explicitly, no terminator is counted.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(std::max(n, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), n);
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    HFONT font = CreateFontW(kHeight - 2, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Arial");
    if (dib && bits && font) {
        HGDIOBJ old_bitmap = SelectObject(dc, dib);
        HGDIOBJ old_font = SelectObject(dc, font);
        std::fill_n(static_cast<uint32_t*>(bits), static_cast<size_t>(w) * h, 0u);
        // In the default opaque mode GDI would fill the background behind the letters with the
        // background colour, white by default, and that would read as full coverage.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        RECT box{0, 0, w, h};
        // DT_NOPREFIX keeps an ampersand in a label as it is, instead of underlining the next
        // letter.
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        // GDI may batch its drawing, so it has to be flushed before the bitmap's memory is read
        // directly.
        GdiFlush();
        const uint32_t* px = static_cast<const uint32_t*>(bits);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                const uint32_t c = px[static_cast<size_t>(row) * w + col];
                const int a = static_cast<int>(std::max({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}));
                if (a == 0) continue;
                uint32_t& d = sheet->at(x + col, y + row);
                // Weighted average in integers: over black, a coverage of 128 gives 230 * 128 /
                // 255 = 115, and 255 gives the full 230.
                auto mix = [a](int under, int over) { return (under * (255 - a) + over * a) / 255; };
                d = rgb(mix(red_of(d), 230), mix(green_of(d), 230), mix(blue_of(d), 230));
            }
        // The bitmap and font have to leave the device context before they are deleted below.
        SelectObject(dc, old_font);
        SelectObject(dc, old_bitmap);
    }
    if (font) DeleteObject(font);
    if (dib) DeleteObject(dib);
    if (dc) DeleteDC(dc);
}

GdiTextRasterizer::GdiTextRasterizer() { dc_ = CreateCompatibleDC(nullptr); }

// The fonts can be deleted before the context because render() and text_width() always select the
// previous font back.
GdiTextRasterizer::~GdiTextRasterizer() {
    for (auto& f : fonts_) DeleteObject(static_cast<HFONT>(f.second));
    if (dc_) DeleteDC(static_cast<HDC>(dc_));
}

// Box size and capacity belong to the key because they decide the font height, and the format
// because it changes the drawn result. Styles that differ in any of these share nothing.
GdiTextRasterizer::StyleKey GdiTextRasterizer::key_of(const TextStyle& s) {
    return StyleKey{s.font_name, s.weight, s.charset, s.format, s.box_width, s.box_height, s.capacity};
}

// Tries heights downwards, one pixel at a time, until a row of `capacity` zeros fits the box
// width. For capacity 6 it measures "000000", so the size depends on the style and not on the
// current text, and a changing value keeps its letter size. If nothing fits, the result is
// kSmallestHeight, which is not measured itself.
int GdiTextRasterizer::font_height(const TextStyle& style) {
    const StyleKey key = key_of(style);
    auto it = heights_.find(key);
    if (it != heights_.end()) return it->second;
    const std::string widest(static_cast<size_t>(std::max(style.capacity, 1)), '0');
    int height = std::max(style.box_height, kSmallestReadableHeight);
    for (; height > kSmallestHeight; --height) {
        HFONT f = make_font(style, height);
        const int w = text_width(static_cast<HDC>(dc_), f, widest);
        DeleteObject(f);
        if (w <= style.box_width) break;
    }
    heights_[key] = height;
    return height;
}

// The handle stays owned by fonts_ until the destructor, so callers must not delete it.
void* GdiTextRasterizer::font_for(const TextStyle& style) {
    const StyleKey key = key_of(style);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    HFONT f = make_font(style, font_height(style));
    fonts_[key] = f;
    return f;
}

std::shared_ptr<const Coverage> GdiTextRasterizer::render(const TextStyle& style, const std::string& text) {
    // Held through the drawing as well, since calls share the maps and the one device context.
    std::lock_guard<std::mutex> lock(mutex_);
    auto cache_key = std::make_pair(key_of(style), text);
    auto cached = cache_.find(cache_key);
    if (cached != cache_.end()) return cached->second;
    // Frames keep their own references, so the cache can start afresh.
    if (cache_.size() >= kCacheLimit) cache_.clear();

    auto coverage = std::make_shared<Coverage>();
    const int box_height = std::max(style.box_height, 0);
    // An empty text or box skips GDI and yields a coverage of zeros, which is cached like any
    // other.
    const bool drawn = style.box_width > 0 && box_height > 0 && !text.empty();
    coverage->width = std::max(style.box_width, 0);
    // A font taller than the box overflows it evenly above and below.
    coverage->height = drawn ? std::max(box_height, font_height(style)) : box_height;
    // For a box 8 high and a font of 12, the coverage is 12 high and starts at -2, two rows above
    // the box.
    coverage->top = -(coverage->height - box_height) / 2;
    coverage->alpha.assign(static_cast<size_t>(coverage->width) * coverage->height, 0);
    if (drawn) {
        HDC dc = static_cast<HDC>(dc_);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = coverage->width;
        info.bmiHeader.biHeight = -coverage->height;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (dib && bits) {
            HGDIOBJ old_bitmap = SelectObject(dc, dib);
            HGDIOBJ old_font = SelectObject(dc, static_cast<HFONT>(font_for(style)));
            std::fill_n(static_cast<uint32_t*>(bits), coverage->alpha.size(), 0u);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(255, 255, 255));
            RECT box{0, 0, coverage->width, coverage->height};
            DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &box, style.format);
            GdiFlush();
            const uint32_t* px = static_cast<const uint32_t*>(bits);
            for (size_t i = 0; i < coverage->alpha.size(); ++i) {
                const uint32_t c = px[i];
                // The text is white on black, so the brightest channel is the coverage: 0 outside
                // a letter, 255 inside, between them on its smoothed edges.
                coverage->alpha[i] = static_cast<uint8_t>(std::max({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}));
            }
            SelectObject(dc, old_font);
            SelectObject(dc, old_bitmap);
        }
        if (dib) DeleteObject(dib);
    }
    cache_[cache_key] = coverage;
    return coverage;
}
