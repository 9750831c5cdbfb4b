// gpx_reader.h - GPX tracks (versions 1.0 and 1.1) read with XmlLite, the
// XML parser that Windows carries.
#pragma once

#include <string>

#include "panel/flights/track.h"

// Reads every trkpt of every trk and trkseg in document order: lat and lon,
// its ele (metres) and time; extensions and other elements are ignored.
// false with "FILE:LINE: what" in *error.
bool read_gpx(const std::string& bytes, const std::string& file_name, Track* out, std::string* error);
