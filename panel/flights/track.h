// track.h - recorded tracks (GPS logs, flight recorder files) turned into
// flights.
//
// A track is a list of time-stamped positions. Before it is flown,
// clean_track drops position glitches (a point off its neighbours at a speed
// the track never flies) and splits it at the gaps the user asks to split
// at. `derive_flight` then bridges the remaining gaps on a straight line,
// smooths the track, resamples it at the frame rate and derives every
// variable a gauge reads:
//
//   position, velocity and acceleration at each frame time: a local
//     quadratic fit, Gaussian-weighted in time (sigma `smoothing_s`), of
//     east, north and altitude about that time
//   ground_track, ground_speed: direction and length of the ground velocity
//   vertical_speed: the slope of the smoothed altitude
//   heading, airspeed: the air velocity, ground velocity less the wind
//     (`wind`), as true heading and as indicated airspeed in the standard
//     atmosphere; without a wind, heading is the track
//   bank: the coordinated-turn bank for the heading's rate of turn,
//     tan(bank) = true airspeed * turn rate / g
//   pitch: the flight-path angle plus `angle_of_attack_deg`
//   standing still (ground speed below kStandingBelowFps): heading and
//     ground track hold, bank, vertical speed and flight-path angle are 0
//   mach_raw: true airspeed over the speed of sound, times 2048
//   gps_distance, gps_bearing, waypoint_bearing: distance and initial
//     bearing along the geodesic of the WGS 84 ellipsoid to `waypoint`
//     (default: the track's last point)
//   radio_height: the altitude above `elevation_ft` (default: the lowest
//     point of the track), never below 0
//   dme_distance -1 (no DME); ap_heading, ap_altitude, ap_airspeed: the
//     opening heading, altitude and airspeed within the ranges the HUD
//     takes, held, so that no selected value lights up falsely
//
// Units and signs are the flight file's (see var_names.h). Nothing here
// depends on the platform: the panel and the web page derive alike.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TrackPoint {
    double time_s;  // seconds, on any fixed origin
    double latitude_deg;
    double longitude_deg;
    double altitude_ft;
    int line;  // in the track file, for messages
};

struct Track {
    std::vector<TrackPoint> points;
    std::string source;    // "GPX 1.1", "IGC", ...
    std::string altitude;  // what the altitudes are ("GPS elevation", "pressure altitude", ...)
    std::vector<std::string> notes;  // what the reader skipped or assumed, for the user
};

struct ImportOptions {
    int fps = 18;
    double smoothing_s = 2.0;
    double angle_of_attack_deg = 3.0;
    bool has_wind = false;
    double wind_from_deg = 0.0;
    double wind_speed_kt = 0.0;
    bool has_waypoint = false;
    double waypoint_latitude_deg = 0.0;
    double waypoint_longitude_deg = 0.0;
    bool has_elevation = false;
    double elevation_ft = 0.0;
    bool has_split_gaps = false;  // split at gaps longer than split_gaps_s rather than bridge them
    double split_gaps_s = 0.0;
};

// Below this ground speed (2 kt, a slow walk) a track stands still.
constexpr double kStandingBelowFps = 2 * 1852.0 / 3600 / 0.3048;
// The most frames a flight derived from a track holds: 24 hours at 18
// frames a second (a longer flight is split at its gaps or flown at a
// lower frame rate).
constexpr long long kMaxTrackFrames = 24LL * 3600 * 18;

// A stretch of a track, in seconds from its first point.
struct TrackSpan {
    double from_s, to_s;
};

// What the import did to a track: for the summary line and the flights'
// comment headers.
struct ImportSummary {
    double plausible_speed_fps = 0;  // the fastest a point may be off its neighbours
    std::vector<int> glitch_lines;   // the points dropped, by line
    int lonely_points = 0;           // points alone between two split gaps, dropped
    std::vector<TrackSpan> bridged;  // gaps bridged on a straight line
    std::vector<TrackSpan> split;    // gaps the track was split at
    std::vector<TrackSpan> standing; // standing still
    int flights = 0;                 // flights written
};

// "import: 3 position glitches dropped, 2 gaps bridged (longest 14:52),
// standing still 0:00-2:41".
std::string summary_line(const ImportSummary& summary);
// "14:52", "1:02:03": a duration or a time from the track's start.
std::string clock_text(double seconds);


// Reads the B records of an IGC flight recorder file: fix time, latitude,
// longitude, pressure and GPS altitude; the date from the HFDTE record.
// Pressure altitude is used where the recorder logged one, else GPS
// altitude. false with "FILE:LINE: what" in *error.
bool parse_igc(std::string_view text, const std::string& file_name, Track* out, std::string* error);

// Checks that the track can be flown: points on the earth at altitudes
// from -1,000 to 100,000 m, at least two of them, times that never go
// backwards (a point repeating the time before it is dropped). false with
// "FILE:LINE: what".
bool check_track(Track* track, const std::string& file_name, std::string* error);

// Drops the position glitches of a checked track and splits it at the gaps
// longer than options.split_gaps_s (when has_split_gaps): the tracks to fly,
// in order, each of at least two points. Notes what it did in *summary.
std::vector<Track> clean_track(const Track& track, const ImportOptions& options, ImportSummary* summary);

// Derives the flight of a cleaned track (one of clean_track's parts) as a
// flight file: CSV with a comment header saying how each column was
// derived and what was done to the track, one row a frame from its first
// time to its last. `origin_s` is the first time of the whole track, from
// which the summary's spans count. Returns the number of rows, or -1 with
// *error ("FILE: what") when the flight would hold more than
// kMaxTrackFrames frames. `progress`, when given, is told of the work done
// now and then: a count out of twice the frames.
long long derive_flight(const Track& track, const ImportOptions& options, const std::string& file_name,
                        double origin_s, std::string* csv, ImportSummary* summary, std::string* error,
                        const std::function<void(long long done, long long total)>& progress = {});

// Parses "DIR/KT" (e.g. "270/15") and "LAT,LON" (decimal degrees).
bool parse_wind(const std::string& text, double* from_deg, double* speed_kt);
bool parse_position(const std::string& text, double* latitude_deg, double* longitude_deg);
// Parses an ISO 8601 date and time as GPX writes it ("2024-05-01T10:20:30Z",
// fractions and "+02:00" offsets too) into seconds since 1970-01-01 UTC.
bool parse_iso_time(std::string_view text, double* seconds);
