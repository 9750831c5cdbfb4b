// track.cpp - recorded tracks: the IGC reader, checks, and the flight
// derived from a track.
#include "panel/flights/track.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFeetPerMetre = 1.0 / 0.3048;
constexpr double kMetresPerNm = 1852.0;
constexpr double kFpsPerKnot = kMetresPerNm * kFeetPerMetre / 3600.0;
constexpr double kGravityFps2 = 32.174;
constexpr double kMachUnit = 2048.0;
// WGS 84, for the lengths of a degree of latitude and longitude.
constexpr double kEarthA = 6378137.0;
constexpr double kEarthE2 = 6.69437999014e-3;
constexpr double kEarthMeanRadius = 6371008.8;

double radians(double deg) { return deg * kPi / 180.0; }
double degrees(double rad) { return rad * 180.0 / kPi; }
double wrap360(double deg) {
    double a = std::fmod(deg, 360.0);
    if (a < 0) a += 360.0;
    return a >= 360.0 ? 0.0 : a;
}
double wrap180(double deg) { return wrap360(deg + 180.0) - 180.0; }

// Standard atmosphere below 36,089 ft and the isothermal layer above it.
double temperature_ratio(double altitude_ft) {
    return std::max(1.0 - 6.8756e-6 * altitude_ft, 216.65 / 288.15);
}
double true_over_indicated(double altitude_ft) {
    return 1.0 / std::sqrt(std::pow(temperature_ratio(altitude_ft), 4.2559));
}
double speed_of_sound_kt(double altitude_ft) { return 661.47 * std::sqrt(temperature_ratio(altitude_ft)); }

// Metres per degree of latitude and of longitude at a latitude.
void metres_per_degree(double latitude_deg, double* north, double* east) {
    const double s = std::sin(radians(latitude_deg));
    const double w = 1.0 - kEarthE2 * s * s;
    *north = radians(kEarthA * (1.0 - kEarthE2) / (w * std::sqrt(w)));
    *east = radians(kEarthA / std::sqrt(w) * std::cos(radians(latitude_deg)));
}

// Distance and initial bearing from point 1 to point 2 along the geodesic of
// the WGS 84 ellipsoid (Vincenty's inverse method); near-antipodal points,
// where it does not converge, fall back to a great circle of the mean
// earth radius.
void geodesic(double lat1, double lon1, double lat2, double lon2, double* metres, double* bearing_deg) {
    const double f = 1 / 298.257223563, b = kEarthA * (1 - f);
    const double L = radians(wrap180(lon2 - lon1));
    const double U1 = std::atan((1 - f) * std::tan(radians(lat1))), U2 = std::atan((1 - f) * std::tan(radians(lat2)));
    const double sinU1 = std::sin(U1), cosU1 = std::cos(U1), sinU2 = std::sin(U2), cosU2 = std::cos(U2);
    double lambda = L, sin_sigma = 0, cos_sigma = 1, sigma = 0, cos2_alpha = 1, cos_2sm = 0;
    bool converged = false;
    for (int i = 0; i < 200; ++i) {
        const double sin_l = std::sin(lambda), cos_l = std::cos(lambda);
        sin_sigma = std::hypot(cosU2 * sin_l, cosU1 * sinU2 - sinU1 * cosU2 * cos_l);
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
        if (std::fabs(lambda - previous) < 1e-12) {
            converged = true;
            break;
        }
    }
    if (!converged) {
        const double p1 = radians(lat1), p2 = radians(lat2), dl = radians(lon2 - lon1);
        const double h =
            std::pow(std::sin((p2 - p1) / 2), 2) + std::cos(p1) * std::cos(p2) * std::pow(std::sin(dl / 2), 2);
        *metres = 2 * kEarthMeanRadius * std::asin(std::min(1.0, std::sqrt(h)));
        *bearing_deg = wrap360(degrees(std::atan2(std::sin(dl) * std::cos(p2),
                                                  std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl))));
        return;
    }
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
// quadratic fit weighted by a Gaussian in time.
struct Fit {
    double value, rate, acceleration;
};

struct Series {
    const std::vector<double>& times;
    const std::vector<double>& values;
};

// Solves the 3x3 system m x = b by elimination with partial pivoting.
bool solve3(double m[3][3], double b[3], double x[3]) {
    for (int c = 0; c < 3; ++c) {
        int p = c;
        for (int r = c + 1; r < 3; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[p][c])) p = r;
        if (std::fabs(m[p][c]) < 1e-12) return false;
        std::swap(m[p], m[c]);
        std::swap(b[p], b[c]);
        for (int r = c + 1; r < 3; ++r) {
            const double f = m[r][c] / m[c][c];
            for (int k = c; k < 3; ++k) m[r][k] -= f * m[c][k];
            b[r] -= f * b[c];
        }
    }
    for (int r = 2; r >= 0; --r) {
        double v = b[r];
        for (int k = r + 1; k < 3; ++k) v -= m[r][k] * x[k];
        x[r] = v / m[r][r];
    }
    return true;
}

// The fit about time t over the points [begin, end) with weights of width
// sigma; times are scaled by sigma so that the system stays well conditioned.
bool fit_at(const std::vector<double>& times, const std::vector<const std::vector<double>*>& series, size_t begin,
            size_t end, double t, double sigma, std::vector<Fit>* out) {
    double m[3][3] = {};
    std::vector<double> b(series.size() * 3, 0.0);
    for (size_t i = begin; i < end; ++i) {
        const double u = (times[i] - t) / sigma;
        const double w = std::exp(-0.5 * u * u);
        const double p[3] = {1.0, u, u * u};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m[r][c] += w * p[r] * p[c];
        for (size_t s = 0; s < series.size(); ++s)
            for (int r = 0; r < 3; ++r) b[s * 3 + r] += w * p[r] * (*series[s])[i];
    }
    out->resize(series.size());
    for (size_t s = 0; s < series.size(); ++s) {
        double mm[3][3];
        std::memcpy(mm, m, sizeof mm);
        double x[3];
        if (!solve3(mm, &b[s * 3], x)) return false;
        (*out)[s] = Fit{x[0], x[1] / sigma, 2.0 * x[2] / (sigma * sigma)};
    }
    return true;
}

// Text for a file name in a comment line: printable characters only.
std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) out += c >= 0x20 && c != 0x7F ? static_cast<char>(c) : '?';
    return out;
}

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
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::string where(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

// One IGC B record: "B" HHMMSS DDMMmmm{N|S} DDDMMmmm{E|W} {A|V} PPPPP GGGGG.
bool parse_b_record(std::string_view r, double* seconds, double* lat, double* lon, bool* valid, int* pressure_m,
                    int* gps_m) {
    if (r.size() < 35) return false;
    const int hh = digits(r, 1, 2), mm = digits(r, 3, 2), ss = digits(r, 5, 2);
    const int lat_d = digits(r, 7, 2), lat_m = digits(r, 9, 5);
    const int lon_d = digits(r, 15, 3), lon_m = digits(r, 18, 5);
    const char ns = r[14], ew = r[23], fix = r[24];
    if (hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59 || lat_d < 0 || lat_m < 0 || lon_d < 0 ||
        lon_m < 0 || (ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W') || (fix != 'A' && fix != 'V'))
        return false;
    if (lat_d > 90 || lon_d > 180 || lat_m >= 60000 || lon_m >= 60000) return false;
    auto altitude = [&](size_t at, int* out) {
        // Five characters, a leading '-' allowed.
        const bool negative = r[at] == '-';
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

bool parse_iso_time(std::string_view t, double* seconds) {
    // YYYY-MM-DDTHH:MM:SS[.fff][Z|+HH:MM|-HH:MM]
    const int y = digits(t, 0, 4), mo = digits(t, 5, 2), d = digits(t, 8, 2);
    const int h = digits(t, 11, 2), mi = digits(t, 14, 2), s = digits(t, 17, 2);
    if (t.size() < 19 || y < 0 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
        s < 0 || s > 60 || t[4] != '-' || t[7] != '-' || (t[10] != 'T' && t[10] != 't' && t[10] != ' ') ||
        t[13] != ':' || t[16] != ':')
        return false;
    size_t i = 19;
    double fraction = 0;
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
        double scale = 0.1;
        size_t start = ++i;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, scale /= 10) fraction += (t[i] - '0') * scale;
        if (i == start) return false;
    }
    int offset_s = 0;
    if (i < t.size()) {
        if (t[i] == 'Z' || t[i] == 'z') {
            ++i;
        } else if (t[i] == '+' || t[i] == '-') {
            const int oh = digits(t, i + 1, 2);
            const bool colon = i + 3 < t.size() && t[i + 3] == ':';
            const int om = digits(t, i + 3 + colon, 2);
            if (oh < 0 || oh > 23 || om < 0 || om > 59) return false;
            offset_s = (oh * 3600 + om * 60) * (t[i] == '+' ? 1 : -1);
            i += 5 + colon;
        }
    }
    if (i != t.size()) return false;
    *seconds = static_cast<double>(days_from_civil(y, mo, d)) * 86400.0 + h * 3600.0 + mi * 60.0 + s + fraction -
               offset_s;
    return true;
}

bool parse_igc(std::string_view text, const std::string& file_name, Track* out, std::string* error) {
    out->points.clear();
    out->source = "IGC";
    double day_origin = 0;
    bool have_date = false;
    int line = 0, invalid_fixes = 0, zero_pressure = 0;
    double previous_clock = -1, day_offset = 0;
    std::vector<int> pressure, gps;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view r = text.substr(at, end - at);
        at = end + 1;
        ++line;
        if (!r.empty() && r.back() == '\r') r.remove_suffix(1);
        if (r.substr(0, 5) == "HFDTE") {
            // "HFDTEDDMMYY" or "HFDTEDATE:DDMMYY,NN"
            const size_t p = r.substr(0, 10) == "HFDTEDATE:" ? 10 : 5;
            const int d = digits(r, p, 2), m = digits(r, p + 2, 2), y = digits(r, p + 4, 2);
            if (d < 1 || d > 31 || m < 1 || m > 12 || y < 0) {
                *error = where(file_name, line) + "the HFDTE record holds no date DDMMYY";
                return false;
            }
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
        previous_clock = clock;
        if (!valid) {
            ++invalid_fixes;
            continue;
        }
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
    return true;
}

bool check_track(Track* track, const std::string& file_name, std::string* error) {
    std::vector<TrackPoint>& p = track->points;
    for (const TrackPoint& q : p) {
        if (!std::isfinite(q.time_s) || !std::isfinite(q.latitude_deg) || !std::isfinite(q.longitude_deg) ||
            !std::isfinite(q.altitude_ft) || std::fabs(q.latitude_deg) > 90 || std::fabs(q.longitude_deg) > 180) {
            *error = where(file_name, q.line) + "a point outside the earth (latitude -90..90, longitude -180..180)";
            return false;
        }
    }
    size_t kept = 0, repeated = 0;
    for (size_t i = 0; i < p.size(); ++i) {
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
    if (p.size() < 2) {
        *error = file_name + ": the track has " + std::to_string(p.size()) +
                 " point" + (p.size() == 1 ? "" : "s") + " with distinct times; at least two are needed";
        return false;
    }
    return true;
}

long long derive_flight(const Track& track, const ImportOptions& o, const std::string& file_name, std::ostream& out) {
    const std::vector<TrackPoint>& p = track.points;
    const size_t n = p.size();
    std::vector<double> times(n), lat(n), lon(n), alt(n);
    double lowest_ft = p[0].altitude_ft;
    for (size_t i = 0; i < n; ++i) {
        times[i] = p[i].time_s - p[0].time_s;
        lat[i] = p[i].latitude_deg;
        // Longitude unwrapped across the date line, so that it changes smoothly.
        lon[i] = i == 0 ? p[0].longitude_deg : lon[i - 1] + wrap180(p[i].longitude_deg - p[i - 1].longitude_deg);
        alt[i] = p[i].altitude_ft;
        lowest_ft = std::min(lowest_ft, alt[i]);
    }
    const double elevation_ft = o.has_elevation ? o.elevation_ft : lowest_ft;
    const double way_lat = o.has_waypoint ? o.waypoint_latitude_deg : p[n - 1].latitude_deg;
    const double way_lon = o.has_waypoint ? o.waypoint_longitude_deg : p[n - 1].longitude_deg;
    // A sparse track smooths over at least its typical spacing.
    std::vector<double> gaps(n - 1);
    for (size_t i = 1; i < n; ++i) gaps[i - 1] = times[i] - times[i - 1];
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    const double sigma = std::max(o.smoothing_s, gaps[gaps.size() / 2]);
    const double wind_fps = o.has_wind ? o.wind_speed_kt * kFpsPerKnot : 0.0;
    // Where the air moves to: opposite to where the wind comes from.
    const double wind_east = -wind_fps * std::sin(radians(o.wind_from_deg));
    const double wind_north = -wind_fps * std::cos(radians(o.wind_from_deg));

    char wind_text[128] = "none given: heading is the ground track, airspeed from the ground speed";
    if (o.has_wind)
        std::snprintf(wind_text, sizeof wind_text, "from %.0f degrees at %.1f kt", o.wind_from_deg, o.wind_speed_kt);
    char line[512];
    auto comment = [&](const std::string& s) { out << "# " << s << "\n"; };
    comment("Flight imported from " + printable(file_name) + " (" + track.source + ", " + std::to_string(n) +
            " points, altitudes: " + track.altitude + ") by panel import");
    std::snprintf(line, sizeof line,
                  "frame rate: %d frames per second from the track's first time to its last; smoothing: "
                  "Gaussian-weighted local quadratic fit, sigma %.2f s",
                  o.fps, sigma);
    comment(line);
    comment(std::string("wind: ") + wind_text);
    std::snprintf(line, sizeof line, "waypoint: %.6f, %.6f%s; ground elevation %.0f ft%s", way_lat, way_lon,
                  o.has_waypoint ? "" : " (the track's last point)", elevation_ft,
                  o.has_elevation ? "" : " (the track's lowest point)");
    comment(line);
    comment("altitude (ft): the smoothed track altitude; vertical_speed (ft/s): its slope");
    comment("ground_track (radians), ground_speed (ft/s): direction and length of the smoothed ground velocity");
    comment("heading, reference_heading (degrees true), airspeed (kt): the air velocity, ground velocity less the");
    comment("  wind, as a true heading and as indicated airspeed in the standard atmosphere at the altitude");
    comment("bank (degrees, positive left wing down): coordinated turn, tan(bank) = true airspeed * turn rate / g");
    std::snprintf(line, sizeof line,
                  "pitch (degrees, positive nose down): flight-path angle plus an angle of attack of %.1f degrees",
                  o.angle_of_attack_deg);
    comment(line);
    comment("mach_raw: true airspeed over the standard atmosphere's speed of sound, times 2048");
    comment("gps_distance (m), gps_bearing (radians), waypoint_bearing (degrees): along the geodesic to the");
    comment("  waypoint (WGS 84); gps_flags 0 (the waypoint is active)");
    comment("radio_height (m): altitude above the ground elevation, never below 0; ground_flag 0");
    out << "pitch,bank,heading,reference_heading,airspeed,ground_speed,vertical_speed,altitude,radio_height,"
           "ground_track,mach_raw,gps_distance,gps_bearing,waypoint_bearing,gps_flags,ground_flag,wind_speed,"
           "wind_direction\n";

    const double duration = times[n - 1];
    const long long frames = static_cast<long long>(std::floor(duration * o.fps + 1e-9)) + 1;
    const std::vector<const std::vector<double>*> series = {&lat, &lon, &alt};
    std::vector<Fit> fit;
    size_t begin = 0, end = 0;
    for (long long f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / o.fps;
        // The points within three sigmas, and at least three of them.
        while (begin < n && times[begin] < t - 3 * sigma) ++begin;
        while (end < n && times[end] <= t + 3 * sigma) ++end;
        size_t b = begin, e = end;
        while (e - b < 3) {
            const bool grow_left = b > 0 && (e >= n || t - times[b - 1] < times[e] - t);
            if (grow_left) --b;
            else ++e;
        }
        if (!fit_at(times, series, b, e, t, sigma, &fit)) fit = {{lat[b], 0, 0}, {lon[b], 0, 0}, {alt[b], 0, 0}};
        const double la = fit[0].value, lo = fit[1].value, altitude = fit[2].value;
        double m_north, m_east;
        metres_per_degree(la, &m_north, &m_east);
        const double to_ft = kFeetPerMetre;
        const double vn = fit[0].rate * m_north * to_ft, ve = fit[1].rate * m_east * to_ft;
        const double an = fit[0].acceleration * m_north * to_ft, ae = fit[1].acceleration * m_east * to_ft;
        const double vs = fit[2].rate;
        const double ground_speed = std::hypot(ve, vn);
        const double track_deg = wrap360(degrees(std::atan2(ve, vn)));
        const double air_e = ve - wind_east, air_n = vn - wind_north;
        const double tas_fps = std::hypot(air_e, air_n);
        const double heading = tas_fps > 1e-6 ? wrap360(degrees(std::atan2(air_e, air_n))) : track_deg;
        // The wind is steady, so the air velocity turns as the ground velocity changes.
        const double turn_rate = tas_fps > 1e-6 ? (air_n * ae - air_e * an) / (tas_fps * tas_fps) : 0.0;
        const double bank_right = degrees(std::atan(tas_fps * turn_rate / kGravityFps2));
        const double path_deg = degrees(std::atan2(vs, std::max(tas_fps, 1e-6)));
        const double tas_kt = tas_fps / kFpsPerKnot;
        const double ias_kt = tas_kt / true_over_indicated(altitude);
        const double mach = tas_kt / speed_of_sound_kt(altitude);
        double distance, bearing;
        geodesic(la, wrap180(lo), way_lat, way_lon, &distance, &bearing);
        const double radio = std::max(0.0, (altitude - elevation_ft) / kFeetPerMetre);
        const double shown_wind_from = o.has_wind ? wrap360(o.wind_from_deg) : 0.0;
        std::snprintf(line, sizeof line,
                      "%.3f,%.3f,%.3f,%.3f,%.2f,%.2f,%.2f,%.1f,%.1f,%.6f,%.1f,%.1f,%.6f,%.3f,0,0,%.2f,%.1f\n",
                      -(path_deg + o.angle_of_attack_deg), -bank_right, heading, heading, ias_kt, ground_speed, vs,
                      altitude, radio, radians(track_deg), mach * kMachUnit, distance, radians(bearing), bearing,
                      o.has_wind ? o.wind_speed_kt : 0.0, shown_wind_from);
        out << line;
    }
    return frames;
}

bool parse_wind(const std::string& text, double* from_deg, double* speed_kt) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    char* end = nullptr;
    const std::string dir = text.substr(0, slash), kt = text.substr(slash + 1);
    *from_deg = std::strtod(dir.c_str(), &end);
    if (dir.empty() || *end || !(*from_deg >= 0 && *from_deg <= 360)) return false;
    *speed_kt = std::strtod(kt.c_str(), &end);
    return !kt.empty() && !*end && *speed_kt >= 0 && *speed_kt < 500;
}

bool parse_position(const std::string& text, double* latitude_deg, double* longitude_deg) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    char* end = nullptr;
    const std::string la = text.substr(0, comma), lo = text.substr(comma + 1);
    *latitude_deg = std::strtod(la.c_str(), &end);
    if (la.empty() || *end || !(std::fabs(*latitude_deg) <= 90)) return false;
    *longitude_deg = std::strtod(lo.c_str(), &end);
    return !lo.empty() && !*end && std::fabs(*longitude_deg) <= 180;
}
