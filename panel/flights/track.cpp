// track.cpp - recorded tracks: the IGC reader, checks, and the flight
// derived from a track.
#include "panel/flights/track.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Turns the text of a recorded track into a flight of evenly spaced frames, written as CSV.
// parse_igc reads the fixes into a Track, check_track refuses impossible points and leaves
// strictly rising times, clean_track drops glitches and splits at long gaps, and derive_flight
// smooths one part and works out speed, attitude and bearings for each frame. The order matters,
// because the later steps divide by the time between points and read the first and last point
// without a test. clean_track and derive_flight add their findings to an ImportSummary, which
// summary_line puts into words.
constexpr double kPi = 3.14159265358979323846;
constexpr double kFeetPerMetre = 1.0 / 0.3048;
constexpr double kMetresPerNm = 1852.0;
// About 1.6878 ft/s to the knot. Speeds are carried in ft/s and divided by this where knots are
// needed.
constexpr double kFpsPerKnot = kMetresPerNm * kFeetPerMetre / 3600.0;
constexpr double kGravityFps2 = 32.174;
// mach_raw counts in steps of 1/2048, so Mach 0.5 is written as 1024.
constexpr double kMachUnit = 2048.0;
// WGS 84, for the lengths of a degree of latitude and longitude.
constexpr double kEarthA = 6378137.0;
// The squared eccentricity has to belong to the same ellipsoid as kEarthA and the flattening in
// geodesic, or distances there and speeds from metres_per_degree would disagree.
constexpr double kEarthE2 = 6.69437999014e-3;
// Used only by the great-circle fallback in geodesic.
constexpr double kEarthMeanRadius = 6371008.8;
// The altitudes a track may hold, in metres: from below the lowest dry land
// to the edge of space.
constexpr double kLowestAltitudeM = -1000;
constexpr double kHighestAltitudeM = 100000;

// printf into a string of the length the text needs.
std::string format(const char* pattern, ...) {
    va_list args, again;
    va_start(args, pattern);
    // The first vsnprintf leaves args used up, so the copy for a possible second pass has to be
    // taken before it.
    va_copy(again, args);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, pattern, args);
    va_end(args);
    std::string s;
    // n leaves out the terminator, so a text of exactly 256 characters is already cut short in the
    // buffer and is printed again at full length.
    if (n >= static_cast<int>(sizeof small)) {
        // One character more for the terminator vsnprintf writes, taken off again afterwards.
        s.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&s[0], s.size(), pattern, again);
        s.resize(static_cast<size_t>(n));
    } else if (n > 0) {
        // A negative n, a formatting error, leaves the string empty, as an empty text does.
        s.assign(small, static_cast<size_t>(n));
    }
    va_end(again);
    return s;
}

double radians(double deg) { return deg * kPi / 180.0; }
double degrees(double rad) { return rad * 180.0 / kPi; }
// Brings an angle into 0 up to but not including 360. fmod keeps the sign of its input, so -90
// stays -90 and becomes 270 by the addition; a tiny negative such as -1e-20 rounds to exactly 360
// there, which the last line turns into 0.
double wrap360(double deg) {
    double a = std::fmod(deg, 360.0);
    if (a < 0) a += 360.0;
    return a >= 360.0 ? 0.0 : a;
}
// Range -180 up to but not including 180: 190 becomes -170, and 180 itself becomes -180.
double wrap180(double deg) { return wrap360(deg + 180.0) - 180.0; }

// Standard atmosphere below 36,089 ft and the isothermal layer above it.
double temperature_ratio(double altitude_ft) {
    // The ratio falls linearly with height until the max holds it at 216.65 K over 288.15 K, about
    // 0.752; without it the ratio would turn negative at great heights and the roots taken of it
    // would be NaN.
    return std::max(1.0 - 6.8756e-6 * altitude_ft, 216.65 / 288.15);
}
// The inverse square root of the air's density relative to sea level. At 10,000 ft the temperature
// ratio is 0.931, the density 0.738 and the result 1.164, so 100 kt indicated is about 116 kt
// true.
double true_over_indicated(double altitude_ft) {
    return 1.0 / std::sqrt(std::pow(temperature_ratio(altitude_ft), 4.2559));
}
// Scales the sea-level speed of sound with the root of the temperature: about 638 kt at 10,000 ft.
double speed_of_sound_kt(double altitude_ft) { return 661.47 * std::sqrt(temperature_ratio(altitude_ft)); }

// Metres per degree of latitude and of longitude at a latitude.
void metres_per_degree(double latitude_deg, double* north, double* east) {
    // The two results come from the ellipsoid's radii of curvature along and across the meridian.
    // At the equator they are about 110,574 m north and 111,320 m east; the second shrinks with
    // the cosine of the latitude, so nothing should divide by it near a pole.
    const double s = std::sin(radians(latitude_deg));
    const double w = 1.0 - kEarthE2 * s * s;
    *north = radians(kEarthA * (1.0 - kEarthE2) / (w * std::sqrt(w)));
    *east = radians(kEarthA / std::sqrt(w) * std::cos(radians(latitude_deg)));
}

// The speed from one point to a later one in metres a second, over the
// straight line between them (east and north on the plane at their middle
// latitude, and up).
double speed_between(const TrackPoint& a, const TrackPoint& b) {
    // Point b has to be later than a, since equal times would divide by zero; check_track leaves
    // only rising times.
    double north, east;
    metres_per_degree((a.latitude_deg + b.latitude_deg) / 2, &north, &east);
    const double dn = (b.latitude_deg - a.latitude_deg) * north;
    // Wrapping keeps a step over the date line short: 179.9 to -179.9 is 0.2 degrees east, not
    // 359.8 west.
    const double de = wrap180(b.longitude_deg - a.longitude_deg) * east;
    const double du = (b.altitude_ft - a.altitude_ft) / kFeetPerMetre;
    return std::sqrt(dn * dn + de * de + du * du) / (b.time_s - a.time_s);
}

// Distance and initial bearing from point 1 to point 2 along the geodesic of
// the WGS 84 ellipsoid (Vincenty's inverse method); near-antipodal points,
// where it does not converge, fall back to a great circle of the mean
// earth radius.
void geodesic(double lat1, double lon1, double lat2, double lon2, double* metres, double* bearing_deg) {
    // Flattening and polar radius of the ellipsoid.
    const double f = 1 / 298.257223563, b = kEarthA * (1 - f);
    const double L = radians(wrap180(lon2 - lon1));
    // Reduced latitudes, which place both points on an auxiliary sphere where the iteration can
    // use plain spherical trigonometry.
    const double U1 = std::atan((1 - f) * std::tan(radians(lat1))), U2 = std::atan((1 - f) * std::tan(radians(lat2)));
    const double sinU1 = std::sin(U1), cosU1 = std::cos(U1), sinU2 = std::sin(U2), cosU2 = std::cos(U2);
    // lambda is the longitude difference on that sphere. It starts as the true difference L and is
    // corrected in each round.
    double lambda = L, sin_sigma = 0, cos_sigma = 1, sigma = 0, cos2_alpha = 1, cos_2sm = 0;
    bool converged = false;
    for (int i = 0; i < 200; ++i) {
        const double sin_l = std::sin(lambda), cos_l = std::cos(lambda);
        sin_sigma = std::hypot(cosU2 * sin_l, cosU1 * sinU2 - sinU1 * cosU2 * cos_l);
        // Leaves before the division by sin_sigma below; a distance of 0 has no direction, so the
        // bearing is given as 0.
        if (sin_sigma == 0) {  // the same point
            *metres = 0;
            *bearing_deg = 0;
            return;
        }
        cos_sigma = sinU1 * sinU2 + cosU1 * cosU2 * cos_l;
        sigma = std::atan2(sin_sigma, cos_sigma);
        const double sin_alpha = cosU1 * cosU2 * sin_l / sin_sigma;
        cos2_alpha = 1 - sin_alpha * sin_alpha;
        cos_2sm = cos2_alpha != 0 ? cos_sigma - 2 * sinU1 * sinU2 / cos2_alpha : 0;  // 0 on the equator
        const double C = f / 16 * cos2_alpha * (4 + f * (4 - 3 * cos2_alpha));
        const double previous = lambda;
        lambda = L + (1 - C) * f * sin_alpha *
                         (sigma + C * sin_sigma * (cos_2sm + C * cos_sigma * (-1 + 2 * cos_2sm * cos_2sm)));
        // 1e-12 radians is a few micrometres on the ground. Points that do not settle to this
        // within the 200 rounds take the fallback below.
        if (std::fabs(lambda - previous) < 1e-12) {
            converged = true;
            break;
        }
    }
    if (!converged) {
        const double p1 = radians(lat1), p2 = radians(lat2), dl = radians(lon2 - lon1);
        // The haversine formula. Rounding can lift the root of h just above 1 for opposite points,
        // where asin would give NaN, hence the min.
        const double h =
            std::pow(std::sin((p2 - p1) / 2), 2) + std::cos(p1) * std::cos(p2) * std::pow(std::sin(dl / 2), 2);
        *metres = 2 * kEarthMeanRadius * std::asin(std::min(1.0, std::sqrt(h)));
        *bearing_deg = wrap360(degrees(std::atan2(std::sin(dl) * std::cos(p2),
                                                  std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl))));
        return;
    }
    // u2, A and B turn the arc on the sphere into a length on the ellipsoid. Along the equator
    // cos2_alpha is 0, so u2 and B are 0, A is 1 and the length is simply b * sigma.
    const double u2 = cos2_alpha * (kEarthA * kEarthA - b * b) / (b * b);
    const double A = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)));
    const double B = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)));
    const double delta_sigma =
        B * sin_sigma *
        (cos_2sm + B / 4 *
                       (cos_sigma * (-1 + 2 * cos_2sm * cos_2sm) -
                        B / 6 * cos_2sm * (-3 + 4 * sin_sigma * sin_sigma) * (-3 + 4 * cos_2sm * cos_2sm)));
    *metres = b * A * (sigma - delta_sigma);
    *bearing_deg = wrap360(degrees(std::atan2(cosU2 * std::sin(lambda),
                                              cosU1 * sinU2 - sinU1 * cosU2 * std::cos(lambda))));
}

// Value, first and second derivative of a series at a time, from a local
// polynomial fit weighted by a Gaussian in time.
struct Fit {
    // In the series' own unit, per second and per second squared.
    double value, rate, acceleration;
};

// Solves the k x k system m x = b (k <= 3) by elimination with partial
// pivoting; false when it is singular.
bool solve(int k, double m[3][3], double b[3], double x[3]) {
    // Works in place: m and b are overwritten, so a caller that needs them again passes copies.
    for (int c = 0; c < k; ++c) {
        int p = c;
        for (int r = c + 1; r < k; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[p][c])) p = r;
        // An absolute limit is enough because fit_at gives its nearest point the weight 1, which
        // fixes the scale of the sums.
        if (std::fabs(m[p][c]) < 1e-12) return false;
        std::swap(m[p], m[c]);
        std::swap(b[p], b[c]);
        for (int r = c + 1; r < k; ++r) {
            const double f = m[r][c] / m[c][c];
            for (int j = c; j < k; ++j) m[r][j] -= f * m[c][j];
            b[r] -= f * b[c];
        }
    }
    // Back substitution goes from the last row up, since each unknown needs those after it.
    for (int r = k - 1; r >= 0; --r) {
        double v = b[r];
        for (int j = r + 1; j < k; ++j) v -= m[r][j] * x[j];
        x[r] = v / m[r][r];
    }
    return true;
}

// The fit about time t over the points [begin, end) (at least one) with
// weights of width sigma: a quadratic where three points carry weight and
// reach a sigma before and after t, a straight line where two do, else the
// nearest point's value. Towards a side with less than a sigma of points
// (the track's ends, where a quadratic would swing out) the quadratic
// gives way to the straight line, gradually, so that nothing jumps. Times
// are scaled by sigma and the weights by the nearest point's, so that the
// system stays well conditioned however far the points lie.
void fit_at(const std::vector<double>& times, const std::vector<const std::vector<double>*>& series, size_t begin,
            size_t end, double t, double sigma, std::vector<Fit>* out) {
    // The nearest point is found before any sums are taken, because the weights are relative to
    // its distance.
    double nearest_u2 = INFINITY;
    size_t nearest = begin;
    for (size_t i = begin; i < end; ++i) {
        const double u = (times[i] - t) / sigma;
        if (u * u < nearest_u2) nearest_u2 = u * u, nearest = i;
    }
    // The sums of the least-squares equations. The times and weights are common to the series, so
    // one matrix serves them all, while b holds three right-hand sides for each, those of series s
    // from b[3 * s] on.
    double m[3][3] = {};
    std::vector<double> b(series.size() * 3, 0.0);
    for (size_t i = begin; i < end; ++i) {
        const double u = (times[i] - t) / sigma;
        // Relative weights keep a distant window usable: with the nearest point 40 sigmas away,
        // plain weights of exp(-800) would all underflow to 0 and leave an empty system, whereas
        // here the nearest point still weighs 1.
        const double w = std::exp(-0.5 * (u * u - nearest_u2));
        const double p[3] = {1.0, u, u * u};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m[r][c] += w * p[r] * p[c];
        for (size_t s = 0; s < series.size(); ++s)
            for (int r = 0; r < 3; ++r) b[s * 3 + r] += w * p[r] * (*series[s])[i];
    }
    // Solves the leading degree + 1 rows and columns of the same sums, so line and quadratic need
    // only one accumulation. On false, fits may be partly filled and must not be used.
    auto fit_degree = [&](int degree, std::vector<Fit>* fits) {
        fits->resize(series.size());
        for (size_t s = 0; s < series.size(); ++s) {
            double mm[3][3], bb[3], x[3] = {0, 0, 0};
            // solve destroys what it is given, and m and b are needed again for the next series
            // and the other degree.
            std::memcpy(mm, m, sizeof mm);
            std::memcpy(bb, &b[s * 3], sizeof bb);
            // The fit is in u, which is 0 at t, so x[0] is the value there; going back to seconds
            // divides the slope by sigma and the second derivative, 2 * x[2], by its square. For a
            // line x[2] stays 0.
            if (!solve(degree + 1, mm, bb, x)) return false;
            (*fits)[s] = Fit{x[0], x[1] / sigma, 2.0 * x[2] / (sigma * sigma)};
        }
        return true;
    };
    // The shorter side decides. With only 0.4 sigma of points after t the result is 40% quadratic
    // and 60% line; at the first or last point it is the line alone. A t outside the points gives
    // a negative reach, clamped to 0.
    const double reach = std::min(t - times[begin], times[end - 1] - t) / sigma;
    const double quadratic = end - begin >= 3 ? std::clamp(reach, 0.0, 1.0) : 0.0;
    std::vector<Fit> line;
    const bool has_line = fit_degree(1, &line);
    if (quadratic > 0 && fit_degree(2, out)) {
        if (quadratic < 1 && has_line)
            for (size_t s = 0; s < series.size(); ++s) {
                Fit& q = (*out)[s];
                const Fit& l = line[s];
                // The line has no acceleration, so only the quadratic's share of it remains, and a
                // turn fades out towards the track's ends.
                q = Fit{l.value + quadratic * (q.value - l.value), l.rate + quadratic * (q.rate - l.rate),
                        quadratic * q.acceleration};
            }
        return;
    }
    // Also the way out when the quadratic's system is singular although three points are there.
    if (has_line) {
        *out = line;
        return;
    }
    // Not even a line can be solved: the nearest value is held, with no motion.
    out->resize(series.size());
    for (size_t s = 0; s < series.size(); ++s) (*out)[s] = Fit{(*series[s])[nearest], 0, 0};
}

// Text for a file name in a comment line: printable characters only.
std::string printable(const std::string& s) {
    // A line break in the name would end the comment line and put the rest among the CSV's rows.
    // Bytes from 0x80 up pass, so UTF-8 names stay whole.
    std::string out;
    for (unsigned char c : s) out += c >= 0x20 && c != 0x7F ? static_cast<char>(c) : '?';
    return out;
}

// Reads exactly n decimal digits from `at`, or gives -1 where the text ends too soon or another
// character stands there. Callers may therefore ask beyond the end and test only the result; they
// ask for five digits at most, far from overflowing an int.
int digits(std::string_view s, size_t at, size_t n) {
    if (at + n > s.size()) return -1;
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long long days_from_civil(int y, int m, int d) {
    // January and February count as the last months of the year before, which puts the leap day at
    // the very end of a year.
    y -= m <= 2;
    // Eras are 400 years of 146,097 days each. The shift by 399 makes the division round down for
    // negative years, so yoe stays within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Days since 1 March: April is month 1 of this count and gives (153 + 2) / 5 = 31. As a whole,
    // 2000-03-01 has era 5 and doe 0, hence 730485 - 719468 = day 11017.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::string where(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

// One IGC B record: "B" HHMMSS DDMMmmm{N|S} DDDMMmmm{E|W} {A|V} PPPPP GGGGG.
bool parse_b_record(std::string_view r, double* seconds, double* lat, double* lon, bool* valid, int* pressure_m,
                    int* gps_m) {
    // 35 characters hold the fixed fields; whatever follows them is ignored. On false the time and
    // position are left unwritten, but an altitude may already be set.
    if (r.size() < 35) return false;
    const int hh = digits(r, 1, 2), mm = digits(r, 3, 2), ss = digits(r, 5, 2);
    // Minutes come as five digits in thousandths: 4730500N is 47 + 30500 / 60000, about 47.5083
    // degrees.
    const int lat_d = digits(r, 7, 2), lat_m = digits(r, 9, 5);
    const int lon_d = digits(r, 15, 3), lon_m = digits(r, 18, 5);
    const char ns = r[14], ew = r[23], fix = r[24];
    if (hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59 || lat_d < 0 || lat_m < 0 || lon_d < 0 ||
        lon_m < 0 || (ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W') || (fix != 'A' && fix != 'V'))
        return false;
    // 60,000 thousandths would be a whole degree. 90 degrees with some minutes still passes here
    // and is refused by check_track.
    if (lat_d > 90 || lon_d > 180 || lat_m >= 60000 || lon_m >= 60000) return false;
    auto altitude = [&](size_t at, int* out) {
        // Five characters, a leading '-' allowed.
        const bool negative = r[at] == '-';
        // `negative` counts as 0 or 1, moving the start past the sign and shortening the field:
        // "-0012" gives -12, "00350" gives 350.
        const int v = digits(r, at + negative, 5 - negative);
        if (v < 0) return false;
        *out = negative ? -v : v;
        return true;
    };
    if (!altitude(25, pressure_m) || !altitude(30, gps_m)) return false;
    *seconds = hh * 3600.0 + mm * 60.0 + ss;
    *lat = (lat_d + lat_m / 60000.0) * (ns == 'S' ? -1 : 1);
    *lon = (lon_d + lon_m / 60000.0) * (ew == 'W' ? -1 : 1);
    *valid = fix == 'A';
    return true;
}

}  // namespace

// Gives seconds since 1970-01-01 UTC; a time without a zone is taken as UTC. *seconds is written
// only on success.
bool parse_iso_time(std::string_view t, double* seconds) {
    // YYYY-MM-DDTHH:MM:SS[.fff][Z|+HH:MM|-HH:MM]
    const int y = digits(t, 0, 4), mo = digits(t, 5, 2), d = digits(t, 8, 2);
    const int h = digits(t, 11, 2), mi = digits(t, 14, 2), s = digits(t, 17, 2);
    // The length is tested first, so that the characters read by index later in the condition
    // exist; the digits calls above simply gave -1 for a short text. Second 60 admits a leap
    // second, which counts as the first second of the next minute.
    if (t.size() < 19 || y < 0 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
        s < 0 || s > 60 || t[4] != '-' || t[7] != '-' || (t[10] != 'T' && t[10] != 't' && t[10] != ' ') ||
        t[13] != ':' || t[16] != ':')
        return false;
    size_t i = 19;
    double fraction = 0;
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
        double scale = 0.1;
        size_t start = ++i;
        // Each digit weighs a tenth of the one before: ".25" adds 2 * 0.1 and 5 * 0.01.
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, scale /= 10) fraction += (t[i] - '0') * scale;
        // A decimal mark without a digit after it is refused.
        if (i == start) return false;
    }
    int offset_s = 0;
    if (i < t.size()) {
        if (t[i] == 'Z' || t[i] == 'z') {
            ++i;
        } else if (t[i] == '+' || t[i] == '-') {
            const int oh = digits(t, i + 1, 2);
            // The colon is optional and counts as 0 or 1 in the positions below, so "+05:30" and
            // "+0530" both give 19,800 s.
            const bool colon = i + 3 < t.size() && t[i + 3] == ':';
            const int om = digits(t, i + 3 + colon, 2);
            if (oh < 0 || oh > 23 || om < 0 || om > 59) return false;
            // Positive east of Greenwich, where clocks are ahead of UTC; that is why the offset is
            // subtracted at the end.
            offset_s = (oh * 3600 + om * 60) * (t[i] == '+' ? 1 : -1);
            i += 5 + colon;
        }
    }
    // Refuses anything after the zone, and also an unknown character in the zone's place, which
    // leaves i where it was.
    if (i != t.size()) return false;
    *seconds = static_cast<double>(days_from_civil(y, mo, d)) * 86400.0 + h * 3600.0 + mi * 60.0 + s + fraction -
               offset_s;
    return true;
}

// Goes through the text once, line by line, acting on HFDTE and B records and passing over the
// rest. The first malformed one ends the reading with its line number in *error, and *out then
// holds only part of the track. Points are replaced, while notes are added to those already there.
bool parse_igc(std::string_view text, const std::string& file_name, Track* out, std::string* error) {
    out->points.clear();
    out->source = "IGC";
    double day_origin = 0;
    bool have_date = false;
    int line = 0, invalid_fixes = 0, zero_pressure = 0;
    // -1 means that no fix has been read yet, so the first one cannot count as a new day.
    double previous_clock = -1, day_offset = 0;
    // Both altitudes of each kept fix, in step with out->points: which of the two to use is known
    // only after the last record.
    std::vector<int> pressure, gps;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view r = text.substr(at, end - at);
        // Moves on before the record is looked at, so that every `continue` below goes to the next
        // line.
        at = end + 1;
        ++line;
        // Files with CR LF line ends would otherwise carry the CR into the record.
        if (!r.empty() && r.back() == '\r') r.remove_suffix(1);
        if (r.substr(0, 5) == "HFDTE") {
            // "HFDTEDDMMYY" or "HFDTEDATE:DDMMYY,NN"
            const size_t p = r.substr(0, 10) == "HFDTEDATE:" ? 10 : 5;
            const int d = digits(r, p, 2), m = digits(r, p + 2, 2), y = digits(r, p + 4, 2);
            if (d < 1 || d > 31 || m < 1 || m > 12 || y < 0) {
                *error = where(file_name, line) + "the HFDTE record holds no date DDMMYY";
                return false;
            }
            // Two-digit years below 80 are 20xx and the others 19xx: 24 is 2024, 85 is 1985.
            day_origin = static_cast<double>(days_from_civil(y < 80 ? 2000 + y : 1900 + y, m, d)) * 86400.0;
            have_date = true;
            continue;
        }
        if (r.empty() || r[0] != 'B') continue;
        double clock, lat, lon;
        bool valid;
        int p_m, g_m;
        if (!parse_b_record(r, &clock, &lat, &lon, &valid, &p_m, &g_m)) {
            *error = where(file_name, line) +
                     "not a B record (expected B, HHMMSS, DDMMmmmN, DDDMMmmmE, A or V, 5-digit pressure and GPS "
                     "altitudes)";
            return false;
        }
        // A fix time earlier than the one before by more than 12 hours is the next day.
        if (previous_clock >= 0 && clock + 43200.0 < previous_clock) day_offset += 86400.0;
        // Remembered before the validity test, so that a midnight passed during V fixes still
        // moves the day on. 23:59:50 followed by 00:00:05 is 86390 against 5 + 43200, a new day.
        previous_clock = clock;
        if (!valid) {
            ++invalid_fixes;
            continue;
        }
        // The altitude is a placeholder until the loop after the last record fills it in.
        out->points.push_back(TrackPoint{day_origin + day_offset + clock, lat, lon, 0.0, line});
        pressure.push_back(p_m);
        gps.push_back(g_m);
        if (p_m == 0) ++zero_pressure;
    }
    // Pressure altitude where the recorder has a pressure sensor (any
    // non-zero value), else GPS altitude.
    const bool use_pressure = !pressure.empty() && zero_pressure < static_cast<int>(pressure.size());
    out->altitude = use_pressure ? "pressure altitude" : "GPS altitude";
    for (size_t i = 0; i < out->points.size(); ++i)
        out->points[i].altitude_ft = (use_pressure ? pressure[i] : gps[i]) * kFeetPerMetre;
    if (!have_date) out->notes.push_back("no HFDTE date record; fix times are taken as of day 0");
    if (invalid_fixes)
        out->notes.push_back(std::to_string(invalid_fixes) + " B record" + (invalid_fixes == 1 ? "" : "s") +
                             " without a valid 3D fix (V) skipped");
    // A text without any fix also succeeds; check_track then refuses the empty track.
    return true;
}

// Tests every point first, then thins the list in place. On success the track has at least two
// points, finite coordinates and strictly rising times, which clean_track and derive_flight rely
// on. On failure *error says why and the track is not fit for them.
bool check_track(Track* track, const std::string& file_name, std::string* error) {
    std::vector<TrackPoint>& p = track->points;
    for (const TrackPoint& q : p) {
        if (!std::isfinite(q.time_s) || !std::isfinite(q.latitude_deg) || !std::isfinite(q.longitude_deg) ||
            std::fabs(q.latitude_deg) > 90 || std::fabs(q.longitude_deg) > 180) {
            *error = where(file_name, q.line) + "a point outside the earth (latitude -90..90, longitude -180..180)";
            return false;
        }
        // Written as a negated range so that a NaN altitude, which fails any comparison, is
        // refused too.
        if (!(q.altitude_ft >= kLowestAltitudeM * kFeetPerMetre && q.altitude_ft <= kHighestAltitudeM * kFeetPerMetre)) {
            *error = where(file_name, q.line) + "an altitude of " + format("%.6g", q.altitude_ft / kFeetPerMetre) +
                     " m, out of reach (" + format("%.0f", kLowestAltitudeM) + " to " +
                     format("%.0f", kHighestAltitudeM) + " m)";
            return false;
        }
    }
    // `kept` is both the count of points kept and the place for the next one. Times 10, 10, 11
    // keep the first point at 10 and the one at 11, with one repeated.
    size_t kept = 0, repeated = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        // Compared with the last point kept, which is also the one the message names.
        if (kept > 0 && p[i].time_s < p[kept - 1].time_s) {
            *error = where(file_name, p[i].line) + "the time goes backwards (earlier than the point on line " +
                     std::to_string(p[kept - 1].line) + ")";
            return false;
        }
        if (kept > 0 && p[i].time_s == p[kept - 1].time_s) {
            ++repeated;
            continue;
        }
        p[kept++] = p[i];
    }
    p.resize(kept);
    if (repeated)
        track->notes.push_back(std::to_string(repeated) + " point" + (repeated == 1 ? "" : "s") +
                               " repeating the time before dropped");
    // Tested only after the repeats are gone: two points at one moment give no speed.
    if (p.size() < 2) {
        *error = file_name + ": the track has " + std::to_string(p.size()) +
                 " point" + (p.size() == 1 ? "" : "s") + " with distinct times; at least two are needed";
        return false;
    }
    return true;
}

// Takes a track that check_track has passed: fewer than two points would leave no speed to rank.
// The track itself is unchanged; each part returned has at least two points, and the list is empty
// where no part has.
std::vector<Track> clean_track(const Track& track, const ImportOptions& o, ImportSummary* summary) {
    const std::vector<TrackPoint>& p = track.points;
    const size_t n = p.size();
    // The track's plausible speed: twice what it flies most of the time (its
    // 90th percentile from point to point), and 5 m/s more for a slow one.
    std::vector<double> speeds;
    // speeds[i - 1] belongs to the leg from point i - 1 to point i.
    for (size_t i = 1; i < n; ++i) speeds.push_back(speed_between(p[i - 1], p[i]));
    // nth_element reorders its input, and the test of the first point below needs the speeds in
    // the track's order.
    std::vector<double> sorted = speeds;
    // Rounded down, the index stays inside the list: 100 legs give 90, a single leg gives 0.
    const size_t p90 = sorted.size() * 9 / 10;
    std::nth_element(sorted.begin(), sorted.begin() + p90, sorted.end());
    // A walker at 1.5 m/s gets 2 * 1.5 + 5 = 8 m/s, an aircraft at 60 m/s gets 125. Without the 5,
    // a track that mostly stands still would have a limit near 0 and its few moves would look like
    // glitches.
    const double plausible = 2 * sorted[p90] + 5.0;
    summary->plausible_speed_fps = plausible * kFeetPerMetre;

    // A glitch is a point (or a few) that the track reaches only above its
    // plausible speed and comes back from: the last good point leads to a
    // later one plausibly. A point the track does not come back from within
    // a few points is a real move and stays, unless it is the last.
    constexpr size_t kLongestGlitch = 5;
    std::vector<char> dropped(n, 0);
    size_t first = 0;
    // The loop below takes its first point as good, so a bad one has to be found beforehand: the
    // leg out of it is too fast, the next leg is not, and the third point is out of its reach as
    // well.
    if (n >= 3 && speeds[0] > plausible && speeds[1] <= plausible && speed_between(p[0], p[2]) > plausible)
        dropped[0] = 1, first = 1;
    size_t good = first;
    for (size_t i = first + 1; i < n;) {
        // Measured from the last good point, not from the neighbour, so a dropped point has no say
        // in judging the next.
        if (speed_between(p[good], p[i]) <= plausible) {
            good = i++;
            continue;
        }
        size_t back = 0;
        // Looks up to five points past i for one within reach of the last good point. The points i
        // to back - 1 are then the glitch, five at most.
        for (size_t j = i + 1; j < n && j <= i + kLongestGlitch && !back; ++j)
            if (speed_between(p[good], p[j]) <= plausible) back = j;
        // The last point has nothing after it to come back to; back = n drops it and ends the
        // loop.
        if (!back && i + 1 == n) back = n;
        if (!back) {
            // No way back within reach: the point is taken as a real move and becomes the one the
            // next are measured from.
            good = i++;
            continue;
        }
        for (size_t j = i; j < back; ++j) dropped[j] = 1;
        // Point `back` is plausible from the last good one, so the next round accepts it.
        i = back;
    }

    std::vector<Track> parts(1);
    for (size_t i = 0; i < n; ++i) {
        if (dropped[i]) {
            summary->glitch_lines.push_back(p[i].line);
            continue;
        }
        std::vector<TrackPoint>& part = parts.back().points;
        // The pause is taken between kept points, so dropped glitches count towards its length.
        if (o.has_split_gaps && !part.empty() && p[i].time_s - part.back().time_s > o.split_gaps_s) {
            // Both times count from the whole track's first point, even if that point was dropped.
            summary->split.push_back({part.back().time_s - p[0].time_s, p[i].time_s - p[0].time_s});
            parts.emplace_back();
        }
        // Asks for the last part again, because emplace_back may have moved the parts and left
        // `part` dangling.
        parts.back().points.push_back(p[i]);
    }
    std::vector<Track> flown;
    for (Track& part : parts) {
        // One point has no speed or direction, so such a part is only counted.
        if (part.points.size() < 2) {
            summary->lonely_points += static_cast<int>(part.points.size());
            continue;
        }
        part.source = track.source;
        part.altitude = track.altitude;
        flown.push_back(std::move(part));
    }
    return flown;
}

namespace {

// The smoothed track: position, velocity and acceleration at any time.
class TrackFit {
public:
    // The four lists run in step, one entry to a point, and the times have to rise, since the
    // window is found by binary search.
    TrackFit(std::vector<double> times, std::vector<double> lat, std::vector<double> lon, std::vector<double> alt)
        : times_(std::move(times)), lat_(std::move(lat)), lon_(std::move(lon)), alt_(std::move(alt)) {}

    // Latitude and longitude: value, rate and acceleration per second.
    void position_at(double t, double sigma, std::vector<Fit>* fit) const { at(t, sigma, {&lat_, &lon_}, fit); }
    // Apart from the position because derive_flight smooths the altitude of a slow track over a
    // longer time.
    void altitude_at(double t, double sigma, std::vector<Fit>* fit) const { at(t, sigma, {&alt_}, fit); }

private:
    void at(double t, double sigma, const std::vector<const std::vector<double>*>& series,
            std::vector<Fit>* fit) const {
        const size_t n = times_.size();
        // The points within three sigmas, and at least three of them (all
        // of a shorter track).
        size_t b = std::lower_bound(times_.begin(), times_.end(), t - 3 * sigma) - times_.begin();
        size_t e = std::upper_bound(times_.begin(), times_.end(), t + 3 * sigma) - times_.begin();
        // Takes in the nearer neighbour on either side until there are three. The min with n ends
        // this for a track of two points, and testing e against n first keeps times_[e] inside the
        // list.
        while (e - b < std::min<size_t>(3, n)) {
            const bool grow_left = b > 0 && (e >= n || t - times_[b - 1] < times_[e] - t);
            if (grow_left) --b;
            else ++e;
        }
        fit_at(times_, series, b, e, t, sigma, fit);
    }

    std::vector<double> times_, lat_, lon_, alt_;
};

// The climb of a slow track is measured over at least this much of its
// path, in feet (but over no more than kLongestClimbFitS): over a few
// seconds the altitude's noise would be all a walker's climb showed.
constexpr double kShortestClimbPathFt = 100 / 0.3048;
constexpr double kLongestClimbFitS = 60;

// What a frame shows, before it is written.
struct FrameMotion {
    // Degrees and feet. The longitude is unwrapped and may lie beyond 180; derive_flight wraps it
    // before use.
    double latitude, longitude, altitude;
    // Speeds are in ft/s; directions are in degrees clockwise from north.
    double ground_speed, track_deg, vertical_speed;
    // bank_right is positive with the right wing down and path_deg positive in a climb, both
    // opposite to the CSV's signs.
    double heading, tas_fps, bank_right, path_deg;
};

// Standstills shorter than five seconds are moving; moving runs of less
// than two seconds between two standstills are standing.
void settle_standing(std::vector<char>* standing, int fps) {
    std::vector<char>& s = *standing;
    const size_t n = s.size();
    // Flips each run of `value` shorter than `shortest`; inner_only spares a run that touches
    // either end of the flight.
    auto runs = [&](char value, size_t shortest, bool inner_only) {
        for (size_t a = 0; a < n;) {
            size_t b = a;
            while (b < n && s[b] == s[a]) ++b;
            if (s[a] == value && b - a < shortest && (!inner_only || (a > 0 && b < n)))
                std::fill(s.begin() + a, s.begin() + b, static_cast<char>(!value));
            a = b;
        }
    };
    // Short standstills go first, so that the moving stretches around them have joined up before
    // they are measured. At 18 fps the two limits are 90 and 36 frames.
    runs(1, static_cast<size_t>(5 * fps), false);
    runs(0, static_cast<size_t>(2 * fps), true);
}

std::string spans_text(const std::vector<TrackSpan>& spans, size_t at_most) {
    std::string s;
    for (size_t i = 0; i < spans.size() && i < at_most; ++i)
        s += (i ? ", " : "") + clock_text(spans[i].from_s) + "-" + clock_text(spans[i].to_s);
    // 25 spans with at_most 20 end in ", and 5 more".
    if (spans.size() > at_most) s += ", and " + std::to_string(spans.size() - at_most) + " more";
    return s;
}

std::string count_text(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// 0 for an empty list.
double longest(const std::vector<TrackSpan>& spans) {
    double l = 0;
    for (const TrackSpan& s : spans) l = std::max(l, s.to_s - s.from_s);
    return l;
}

}  // namespace

// Rounds to whole seconds before splitting them up, so 59.7 shows as 1:00 and not 0:60. Negative
// times show as 0:00, and hours appear from 3600 s on: 3725 gives 1:02:05.
std::string clock_text(double seconds) {
    const long long s = std::llround(std::max(0.0, seconds));
    return s >= 3600 ? format("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60)
                     : format("%lld:%02lld", s / 60, s % 60);
}

// Belongs after the last derive_flight call, as each call adds its part's bridged gaps and
// standstills to the summary.
std::string summary_line(const ImportSummary& s) {
    std::string line = "import: ";
    line += s.glitch_lines.empty() ? "no position glitches"
                                   : count_text(s.glitch_lines.size(), "position glitch", "position glitches") +
                                         " dropped";
    // One gap reads "1 gap bridged (0:42)", several "3 gaps bridged (longest 1:05)".
    auto gaps = [](const std::vector<TrackSpan>& spans, const char* done) {
        const std::string l = clock_text(longest(spans));
        return count_text(spans.size(), "gap", "gaps") + " " + done + (spans.size() == 1 ? " (" : " (longest ") + l +
               ")";
    };
    if (s.bridged.empty() && s.split.empty()) line += ", no gaps";
    if (!s.bridged.empty()) line += ", " + gaps(s.bridged, "bridged");
    if (!s.split.empty()) line += ", " + gaps(s.split, "split") + " into " + std::to_string(s.flights) + " flights";
    line += s.standing.empty() ? ", never standing still" : ", standing still " + spans_text(s.standing, 4);
    return line;
}

// Works in three stages: it collects the points, bridging gaps; finds the standstills over all
// frames; then computes and writes one row a frame. origin_s is the time from which the spans in
// the summary and the comments count. Returns the number of rows, or -1 with *error set for a
// flight too long. Needs at least two points with rising times and a positive fps.
long long derive_flight(const Track& track, const ImportOptions& o, const std::string& file_name, double origin_s,
                        std::string* csv, ImportSummary* summary, std::string* error,
                        const std::function<void(long long done, long long total)>& progress) {
    const std::vector<TrackPoint>& p = track.points;
    const size_t n = p.size();
    const double start_s = p[0].time_s - origin_s;  // of this flight, in the whole track
    const double duration = p[n - 1].time_s - p[0].time_s;
    // Both ends get a frame, so 10 s at 18 fps make 181. The 1e-9 saves the last frame when a
    // product that should be whole comes out a hair below.
    const double frame_count = std::floor(duration * o.fps + 1e-9) + 1;
    // Compared as a double, before the cast below, which would be undefined for a count beyond
    // long long.
    if (frame_count > static_cast<double>(kMaxTrackFrames)) {
        *error = file_name + ": the track lasts " + clock_text(duration) + " from line " + std::to_string(p[0].line) +
                 " to line " + std::to_string(p[n - 1].line) + ", " + format("%.0f", frame_count) + " frames at " +
                 std::to_string(o.fps) + " fps; a flight holds at most " + std::to_string(kMaxTrackFrames) +
                 " (24 hours at 18 fps): --split-gaps S makes a flight of each part between gaps longer than S "
                 "seconds, --fps N lowers the frame rate";
        return -1;
    }
    const long long frames = static_cast<long long>(frame_count);

    // A sparse track smooths over at least its typical spacing.
    std::vector<double> spacing(n - 1);
    for (size_t i = 1; i < n; ++i) spacing[i - 1] = p[i].time_s - p[i - 1].time_s;
    std::nth_element(spacing.begin(), spacing.begin() + spacing.size() / 2, spacing.end());
    // The median, so a few long pauses do not widen the smoothing as a mean would; of an even
    // number of spacings it is the upper middle one.
    const double median_spacing = spacing[spacing.size() / 2];
    // For points 10 s apart and a smoothing of 2 s, sigma becomes 10 s; a narrower window would
    // hardly see a second point.
    const double sigma = std::max(o.smoothing_s, median_spacing);
    // A gap: a pause in the recording the smoothing cannot see across. It is
    // bridged on a straight line, with points at half the smoothing's width.
    const double gap_s = std::max({5.0, 3 * sigma, 5 * median_spacing});
    // No closer than one frame. With sigma 2 s and points 1 s apart, a gap is a pause over 6 s,
    // and its bridging points stand 1 s apart.
    const double bridge_step = std::max(sigma / 2, 1.0 / o.fps);

    std::vector<double> times, lat, lon, alt;
    std::vector<TrackSpan> bridged;
    double lowest_ft = p[0].altitude_ft;
    auto add = [&](double t, double la, double lo, double al) {
        times.push_back(t);
        lat.push_back(la);
        lon.push_back(lo);
        alt.push_back(al);
    };
    for (size_t i = 0; i < n; ++i) {
        // Counted from this flight's first point, so that frame f lies at f / fps.
        const double t = p[i].time_s - p[0].time_s;
        // Longitude unwrapped across the date line, so that it changes smoothly.
        const double lo = i == 0 ? p[0].longitude_deg : lon.back() + wrap180(p[i].longitude_deg - p[i - 1].longitude_deg);
        if (i > 0 && t - times.back() > gap_s) {
            // Copied before the loop, because every add changes what back() returns.
            const double t0 = times.back(), la0 = lat.back(), lo0 = lon.back(), al0 = alt.back();
            bridged.push_back({start_s + t0, start_s + t});
            const long long steps = static_cast<long long>(std::ceil((t - t0) / bridge_step));
            // The last step is the recorded point itself, added after the loop: a 10 s gap in
            // steps of 1 s gets 9 points between.
            for (long long k = 1; k < steps; ++k) {
                const double f = static_cast<double>(k) / steps;
                add(t0 + f * (t - t0), la0 + f * (p[i].latitude_deg - la0), lo0 + f * (lo - lo0),
                    al0 + f * (p[i].altitude_ft - al0));
            }
        }
        add(t, p[i].latitude_deg, lo, p[i].altitude_ft);
        lowest_ft = std::min(lowest_ft, p[i].altitude_ft);
    }
    // Gets copies of the lists; the first latitude and longitude are still read below.
    const TrackFit smoothed(times, lat, lon, alt);

    // Without a given elevation the lowest recorded point counts as ground.
    const double elevation_ft = o.has_elevation ? o.elevation_ft : lowest_ft;
    const double way_lat = o.has_waypoint ? o.waypoint_latitude_deg : p[n - 1].latitude_deg;
    const double way_lon = o.has_waypoint ? o.waypoint_longitude_deg : p[n - 1].longitude_deg;
    // Zero without a wind, which makes both components below zero whatever the angle holds.
    const double wind_fps = o.has_wind ? o.wind_speed_kt * kFpsPerKnot : 0.0;
    // Where the air moves to: opposite to where the wind comes from.
    const double wind_east = -wind_fps * std::sin(radians(o.wind_from_deg));
    // Wind from 270 degrees at 20 kt gives an east component of about +33.8 ft/s and a north one
    // of about 0.
    const double wind_north = -wind_fps * std::cos(radians(o.wind_from_deg));

    // Kept outside the lambda so that frames reuse their memory; each call overwrites them, and
    // the standstill pass uses fit as well.
    std::vector<Fit> fit, climb;
    auto motion_at = [&](long long f) {
        const double t = static_cast<double>(f) / o.fps;
        smoothed.position_at(t, sigma, &fit);
        FrameMotion m;
        m.latitude = fit[0].value;
        m.longitude = fit[1].value;
        double m_north, m_east;
        metres_per_degree(m.latitude, &m_north, &m_east);
        // Degrees a second times metres a degree, then feet: velocity north and east in ft/s.
        const double vn = fit[0].rate * m_north * kFeetPerMetre, ve = fit[1].rate * m_east * kFeetPerMetre;
        const double an = fit[0].acceleration * m_north * kFeetPerMetre;
        const double ae = fit[1].acceleration * m_east * kFeetPerMetre;
        m.ground_speed = std::hypot(ve, vn);
        // The time the track takes for 328 ft, in place of sigma where it is longer. At 100 ft/s
        // that is 3.3 s; at 5 ft/s it would be 66 s and is held to 60. The upper bound is the
        // larger of sigma and 60 because std::clamp requires it to be no less than the lower one.
        const double climb_sigma =
            std::clamp(kShortestClimbPathFt / std::max(m.ground_speed, 1e-3), sigma, std::max(sigma, kLongestClimbFitS));
        smoothed.altitude_at(t, climb_sigma, &climb);
        m.altitude = climb[0].value;
        m.vertical_speed = climb[0].rate;
        // East comes first in atan2, which gives an angle clockwise from north: due east is 90.
        m.track_deg = wrap360(degrees(std::atan2(ve, vn)));
        const double air_e = ve - wind_east, air_n = vn - wind_north;
        m.tas_fps = std::hypot(air_e, air_n);
        // With hardly any airspeed the air velocity has no usable direction, so the ground track
        // stands in.
        m.heading = m.tas_fps > 1e-6 ? wrap360(degrees(std::atan2(air_e, air_n))) : m.track_deg;
        // The wind is steady, so the air velocity turns as the ground velocity changes.
        const double turn_rate = m.tas_fps > 1e-6 ? (air_n * ae - air_e * an) / (m.tas_fps * m.tas_fps) : 0.0;
        // Turn rate is in radians a second, positive to the right: 200 ft/s turning at 0.1 gives
        // atan(20 / 32.174), about 31.9 degrees.
        m.bank_right = degrees(std::atan(m.tas_fps * turn_rate / kGravityFps2));
        // The climb angle through the air, not over the ground: 10 ft/s up at 200 ft/s is about
        // 2.9 degrees.
        m.path_deg = degrees(std::atan2(m.vertical_speed, std::max(m.tas_fps, 1e-6)));
        return m;
    };

    // Standing still: the smoothed track moves less than walking pace over
    // ten seconds (over a shorter time a standing receiver's wander is a
    // walker's pace). Heading and track then hold the last moving frame's
    // (the first one's, before the track first moves), no bank, no climb.
    std::vector<double> frame_north(static_cast<size_t>(frames)), frame_east(static_cast<size_t>(frames));
    double m_north, m_east;
    metres_per_degree(p[0].latitude_deg, &m_north, &m_east);
    // The standstill pass and the row pass count as one job of 2 * frames, the second starting at
    // `frames`; the callback is asked only every 8192 frames.
    auto tell = [&](long long done) {
        if (progress && done % 8192 == 0) progress(done, 2 * frames);
    };
    for (long long f = 0; f < frames; ++f) {
        tell(f);
        smoothed.position_at(static_cast<double>(f) / o.fps, sigma, &fit);
        // Feet north and east of the first point. The fitted longitude is unwrapped like lon, so
        // the date line causes no jump.
        frame_north[f] = (fit[0].value - lat[0]) * m_north * kFeetPerMetre;
        frame_east[f] = (fit[1].value - lon[0]) * m_east * kFeetPerMetre;
    }
    // Five seconds to each side make the ten-second window; near the flight's ends it is cut
    // short.
    const long long reach = 5LL * o.fps;
    auto window = [&](long long f, long long* a, long long* b) {
        *a = std::max(0LL, f - reach);
        *b = std::min(frames - 1, f + reach);
    };
    std::vector<char> standing(static_cast<size_t>(frames));
    for (long long f = 0; f < frames; ++f) {
        long long a, b;
        window(f, &a, &b);
        const double moved = std::hypot(frame_north[b] - frame_north[a], frame_east[b] - frame_east[a]);
        // The limit is a distance that grows with the window's actual length, so a window cut
        // short at an end is judged by the same speed.
        standing[f] = b == a || moved < kStandingBelowFps * static_cast<double>(b - a) / o.fps;
    }
    settle_standing(&standing, o.fps);
    // What a standstill holds: the heading and track of the ten seconds
    // before it (after it, where the track starts standing still).
    struct Hold {
        long long from, to;
        double heading, track;
    };
    std::vector<Hold> holds;
    std::vector<TrackSpan> standstills;
    for (long long f = 0; f < frames;) {
        long long g = f;
        while (g < frames && standing[g] == standing[f]) ++g;
        if (standing[f]) {
            standstills.push_back({start_s + double(f) / o.fps, start_s + double(g - 1) / o.fps});
            Hold hold{f, g - 1, 0, 0};
            // The moving frame just before the standstill, or just after it where the flight
            // starts standing. Where the whole flight stands still there is neither, and the held
            // heading and track stay 0.
            const long long moving = f > 0 ? f - 1 : g < frames ? g : -1;
            if (moving >= 0) {
                long long a, b;
                // The direction is averaged over the window around that frame, as one frame's
                // velocity so close to a stop says little. A moving neighbour means at least two
                // frames, so dt is not 0.
                window(moving, &a, &b);
                const double dt = static_cast<double>(b - a) / o.fps;
                const double vn = (frame_north[b] - frame_north[a]) / dt, ve = (frame_east[b] - frame_east[a]) / dt;
                hold.track = wrap360(degrees(std::atan2(ve, vn)));
                hold.heading = wrap360(degrees(std::atan2(ve - wind_east, vn - wind_north)));
            }
            holds.push_back(hold);
        }
        f = g;
    }
    // Assigning an empty vector releases the memory, which clear() would keep; nothing below reads
    // the two lists.
    frame_north = std::vector<double>();
    frame_east = std::vector<double>();
    // Moving off or coming to a stop, heading and track turn between the
    // held values and the moving ones over three seconds rather than jump.
    const long long turn_frames = 3LL * o.fps;
    // Moves only forward, so frame_at has to be called with frames in rising order, as the opening
    // and the row loop do.
    size_t hold = 0;  // the first standstill not over before the frame
    auto frame_at = [&](long long f) {
        FrameMotion m = motion_at(f);
        while (hold < holds.size() && holds[hold].to < f) ++hold;
        if (standing[f]) {
            // `hold` now names the standstill that contains f, because holds has one entry for
            // each standing run.
            m.heading = holds[hold].heading;
            m.track_deg = holds[hold].track;
            // Latitude, longitude and altitude still come from the fit.
            m.bank_right = m.path_deg = m.vertical_speed = 0;
            return m;
        }
        const Hold* near = nullptr;
        long long apart = turn_frames;
        // Looks at the standstill just left and the one coming up and keeps the nearer; at equal
        // distance the one just left stays.
        if (hold > 0 && f - holds[hold - 1].to < apart) near = &holds[hold - 1], apart = f - near->to;
        if (hold < holds.size() && holds[hold].from - f < apart) near = &holds[hold], apart = near->from - f;
        if (near) {
            // Grows from near 0 beside the standstill to 1 three seconds away. remainder takes the
            // short way round: held 350, moving 10 and w 0.5 give 350 + 10 = 360, written as 0.
            const double w = static_cast<double>(apart) / turn_frames;
            m.heading = wrap360(near->heading + w * std::remainder(m.heading - near->heading, 360.0));
            m.track_deg = wrap360(near->track + w * std::remainder(m.track_deg - near->track, 360.0));
        }
        return m;
    };

    // The selected values: the opening ones, within the ranges the HUD takes.
    const FrameMotion opening = frame_at(0);
    // Wrapped after rounding, since 359.6 rounds to 360, which has to read 0.
    const double ap_heading = wrap360(std::round(opening.heading));
    const double ap_altitude = std::clamp(std::round(opening.altitude / 100) * 100, 0.0, 45000.0);
    const double ap_airspeed =
        std::clamp(std::round(opening.tas_fps / kFpsPerKnot / true_over_indicated(opening.altitude)), 110.0, 350.0);

    std::string& out = *csv;
    // Whatever the caller's string held is replaced, not added to.
    out.clear();
    auto comment = [&](const std::string& s) { out += "# " + s + "\n"; };
    comment("Flight imported from " + printable(file_name) + " (" + track.source + ", " + std::to_string(n) +
            " points, altitudes: " + track.altitude + ") by panel import");
    if (summary->flights > 1 || !summary->split.empty())
        comment("one part of the track, split at gaps longer than " + format("%g", o.split_gaps_s) + " s: " +
                clock_text(start_s) + " to " + clock_text(start_s + duration) + " of the track");
    comment(format("frame rate: %d frames per second from the track's first time to its last; smoothing: "
                   "Gaussian-weighted local quadratic fit, sigma %.2f s",
                   o.fps, sigma));
    if (!summary->glitch_lines.empty()) {
        std::string lines;
        // At most 20 line numbers are listed; the count in the comment below still covers all of
        // them.
        for (size_t i = 0; i < summary->glitch_lines.size() && i < 20; ++i)
            lines += (i ? ", " : "") + std::to_string(summary->glitch_lines[i]);
        if (summary->glitch_lines.size() > 20) lines += ", ...";
        comment(format("position glitches: %zu point%s dropped (line%s %s), each reached only faster than the "
                       "track's plausible speed of %.0f kt and left again",
                       summary->glitch_lines.size(), summary->glitch_lines.size() == 1 ? "" : "s",
                       summary->glitch_lines.size() == 1 ? "" : "s", lines.c_str(),
                       summary->plausible_speed_fps / kFpsPerKnot));
    }
    if (!bridged.empty())
        comment("gaps in the recording bridged on a straight line at a steady speed: " +
                spans_text(bridged, 20) + " (times from the track's start)");
    comment(format("standing still (ground speed below %.0f kt): ", kStandingBelowFps / kFpsPerKnot) +
            (standstills.empty() ? std::string("never") : spans_text(standstills, 20)) +
            "; meanwhile heading and ground track hold, bank, vertical speed and flight-path angle are 0");
    comment(o.has_wind ? format("wind: from %.0f degrees at %.1f kt", o.wind_from_deg, o.wind_speed_kt)
                       : "wind: none given: heading is the ground track, airspeed from the ground speed");
    comment(format("waypoint: %.6f, %.6f%s; ground elevation %.0f ft%s", way_lat, way_lon,
                   o.has_waypoint ? "" : " (the track's last point)", elevation_ft,
                   o.has_elevation ? "" : " (the track's lowest point)"));
    comment("altitude (ft): the smoothed track altitude; vertical_speed (ft/s): its slope, over at least 100 m of");
    comment("  the path where the track is slow (over at most 60 s)");
    comment("ground_track (radians), ground_speed (ft/s): direction and length of the smoothed ground velocity");
    comment("heading, reference_heading (degrees true), airspeed (kt): the air velocity, ground velocity less the");
    comment("  wind, as a true heading and as indicated airspeed in the standard atmosphere at the altitude");
    comment("bank (degrees, positive left wing down): coordinated turn, tan(bank) = true airspeed * turn rate / g");
    comment(format("pitch (degrees, positive nose down): flight-path angle plus an angle of attack of %.1f degrees",
                   o.angle_of_attack_deg));
    comment("mach_raw: true airspeed over the standard atmosphere's speed of sound, times 2048");
    comment("gps_distance (m), gps_bearing (radians), waypoint_bearing (degrees): along the geodesic to the");
    comment("  waypoint (WGS 84); gps_flags 0 (the waypoint is active)");
    comment("radio_height (m): altitude above the ground elevation, never below 0; ground_flag 0");
    comment("dme_distance -1 (no DME); ap_heading, ap_altitude, ap_airspeed: the opening heading, altitude (to 100 ft)");
    comment("  and indicated airspeed, held, within the ranges the HUD takes (airspeed 110 to 350 kt)");
    // The order has to match the rows: the first 18 columns come from the format in the loop, the
    // last four from `selected`.
    out += "pitch,bank,heading,reference_heading,airspeed,ground_speed,vertical_speed,altitude,radio_height,"
           "ground_track,mach_raw,gps_distance,gps_bearing,waypoint_bearing,gps_flags,ground_flag,wind_speed,"
           "wind_direction,dme_distance,ap_heading,ap_altitude,ap_airspeed\n";

    // The same four values in every row, so they are formatted once, with the line's end.
    const std::string selected = format("-1,%.0f,%.0f,%.0f\n", ap_heading, ap_altitude, ap_airspeed);
    // A direction of 360 is written as 0.
    const double shown_wind_from = o.has_wind ? wrap360(o.wind_from_deg) : 0.0;
    for (long long f = 0; f < frames; ++f) {
        tell(frames + f);
        const FrameMotion m = f == 0 ? opening : frame_at(f);
        const double tas_kt = m.tas_fps / kFpsPerKnot;
        // Indicated airspeed is the true one divided by the height's factor: 116 kt true at 10,000
        // ft is about 100 kt.
        const double ias_kt = tas_kt / true_over_indicated(m.altitude);
        const double mach = tas_kt / speed_of_sound_kt(m.altitude);
        double distance, bearing;
        // The unwrapped longitude goes back into the usual range first.
        geodesic(m.latitude, wrap180(m.longitude), way_lat, way_lon, &distance, &bearing);
        const double radio = std::max(0.0, (m.altitude - elevation_ft) / kFeetPerMetre);
        // Pitch and bank change sign here, from climb and right bank positive to the CSV's nose
        // down and left wing down positive. Subtracting from 0.0 prints a bank of exactly 0 as
        // 0.000, where a plain minus would print -0.000.
        out += format("%.3f,%.3f,%.3f,%.3f,%.2f,%.2f,%.2f,%.1f,%.1f,%.6f,%.1f,%.1f,%.6f,%.3f,0,0,%.2f,%.1f,",
                      -(m.path_deg + o.angle_of_attack_deg), 0.0 - m.bank_right, m.heading, m.heading, ias_kt,
                      m.ground_speed, m.vertical_speed, m.altitude, radio, radians(m.track_deg), mach * kMachUnit,
                      distance, radians(bearing), bearing, o.has_wind ? o.wind_speed_kt : 0.0, shown_wind_from);
        out += selected;
    }
    // The calls above come only at multiples of 8192, so the end is reported on its own.
    if (progress) progress(2 * frames, 2 * frames);
    // Added to the lists, not put in their place, so that one summary can gather several parts of
    // a track.
    summary->bridged.insert(summary->bridged.end(), bridged.begin(), bridged.end());
    summary->standing.insert(summary->standing.end(), standstills.begin(), standstills.end());
    return frames;
}

// Takes "270/20": direction, slash, knots. The results may be written even when false is returned,
// so they count only on true.
bool parse_wind(const std::string& text, double* from_deg, double* speed_kt) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    char* end = nullptr;
    const std::string dir = text.substr(0, slash), kt = text.substr(slash + 1);
    *from_deg = std::strtod(dir.c_str(), &end);
    // strtod reads an empty text as 0 without complaint, hence the separate test; *end is non-zero
    // where something follows the number. The negated range also refuses "nan".
    if (dir.empty() || *end || !(*from_deg >= 0 && *from_deg <= 360)) return false;
    *speed_kt = std::strtod(kt.c_str(), &end);
    return !kt.empty() && !*end && *speed_kt >= 0 && *speed_kt < 500;
}

// Takes "47.5,-122.3", split at the first comma; as strtod skips leading blanks, a space after the
// comma is accepted. The results count only on true.
bool parse_position(const std::string& text, double* latitude_deg, double* longitude_deg) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    char* end = nullptr;
    const std::string la = text.substr(0, comma), lo = text.substr(comma + 1);
    *latitude_deg = std::strtod(la.c_str(), &end);
    if (la.empty() || *end || !(std::fabs(*latitude_deg) <= 90)) return false;
    *longitude_deg = std::strtod(lo.c_str(), &end);
    // A second comma stays in the longitude's text and fails as something after the number.
    return !lo.empty() && !*end && std::fabs(*longitude_deg) <= 180;
}
