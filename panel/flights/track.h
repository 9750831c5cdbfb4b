// track.h - recorded tracks (GPS logs, flight recorder files) turned into
// flights.
//
// A track is a list of time-stamped positions. `derive_flight` smooths it,
// resamples it at the frame rate and derives every variable a gauge reads:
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
//   mach_raw: true airspeed over the speed of sound, times 2048
//   gps_distance, gps_bearing, waypoint_bearing: distance and initial
//     bearing along the geodesic of the WGS 84 ellipsoid to `waypoint`
//     (default: the track's last point)
//   radio_height: the altitude above `elevation_ft` (default: the lowest
//     point of the track), never below 0
//
// Units and signs are the flight file's (see var_names.h).
#pragma once

#include <ostream>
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
};

// Reads the B records of an IGC flight recorder file: fix time, latitude,
// longitude, pressure and GPS altitude; the date from the HFDTE record.
// Pressure altitude is used where the recorder logged one, else GPS
// altitude. false with "FILE:LINE: what" in *error.
bool parse_igc(std::string_view text, const std::string& file_name, Track* out, std::string* error);

// Checks that the track can be flown: at least two points, times that
// never go backwards (a point repeating the time before it is dropped).
// false with "FILE:LINE: what".
bool check_track(Track* track, const std::string& file_name, std::string* error);

// Writes the derived flight to `out` as a flight file: CSV with a comment
// header saying how each column was derived, one row a frame from the
// track's first time to its last. Returns the number of rows.
long long derive_flight(const Track& track, const ImportOptions& options, const std::string& file_name,
                        std::ostream& out);

// Parses "DIR/KT" (e.g. "270/15") and "LAT,LON" (decimal degrees).
bool parse_wind(const std::string& text, double* from_deg, double* speed_kt);
bool parse_position(const std::string& text, double* latitude_deg, double* longitude_deg);
// Parses an ISO 8601 date and time as GPX writes it ("2024-05-01T10:20:30Z",
// fractions and "+02:00" offsets too) into seconds since 1970-01-01 UTC.
bool parse_iso_time(std::string_view text, double* seconds);
