// catalogue.cpp - the HUD gauge's 51 element records, one per drawn item,
// in chain (and so drawing) order.
//
// Every record is built in place at compile time by a small helper per
// element kind (on the shared builders of module_support/record_builders.h); fields a
// helper does not name stay zero, as the host expects of its own working
// areas. Each record names the element that follows it; the display modes
// rely on this order, element index by element index (hud/indices.h).
#include "hud/catalogue.h"

#include "module_support/record_builders.h"
#include "hud/callbacks.h"
#include "hud/hud_vars.h"

namespace {

// The one record that departs from the default flags: picture() is the sole helper that passes a
// caller's flags on to header(), and hud_background alone supplies them.
constexpr uint32_t kBackgroundFlags = 0x3;
constexpr uint32_t kElementFlags = 0x7;
constexpr uint32_t kSelectedHeadingSpecialFlags = 2;

// Read as 0x00BBGGRR this is blue 99, green 253, red 70; writing it in red-green-blue order would
// swap the outer two.
constexpr uint32_t kTextColour = 0x0063FD46;  // the HUD's symbol green, 0x00BBGGRR
// The limit sets how long a large change takes to show: a jump of 90 degrees needs 15 steps.
constexpr int32_t kNeedleRateLimit = 6;       // degrees per update step
constexpr uint32_t kIconSwitchMode = 3;

// The compass group turns about the rose's centre and shows through one
// window; the attitude group turns about the tip of the aircraft reference.
constexpr Point kCompassWindow = {437, 427};
// The six compass sprites share this point, so they stay concentric whatever angle each one takes.
constexpr Point kCompassPivot = {512, 512};
// Tied to the aircraft_reference picture, whose corner is at {471, 184}: the tip lies 41 pixels
// right of it and 12 below. Moving that picture means moving this point as well, or the ladders
// turn about the wrong spot.
constexpr Point kAttitudePivot = {512, 196};
constexpr Point kNormalWindow = {308, 96};
constexpr Point kApproachWindow = {236, 96};
constexpr Point kApproachCueWindow = {246, 96};

// One axis of a Slider or Sprite: its variable's token (0: empty), the
// scale the host applies to the axis value, and the callback giving it.
struct Axis {
    // The token also decides what the callback finds in the element's own slot, so it may name a
    // quantity other than the one the axis shows. It can be 0 while a callback is set, when the
    // callback takes its value from elsewhere.
    uint32_t token;
    // Must match the callback's unit: 23 or 19.6 where the value is in degrees, 1 or -1 where the
    // callback has already produced the final amount.
    double scale;
    // Null where the host applies the scale to the variable's own value, as for the bank angle of
    // the ladders.
    ValueCallback callback;
};
// With no variable, no callback and a scale of 0, the axis adds neither movement nor rotation.
constexpr Axis kNoAxis = {0, 0.0, nullptr};

struct Font {
    const char* name;
    // Windows font weight: 400 is normal, 700 is bold.
    int32_t weight;
};
constexpr Font kTahomaBold = {"TAHOMA", 700};
constexpr Font kTahoma = {"TAHOMA", 400};
constexpr Font kArial = {"ARIAL", 400};

// The variables of a String element, first and second slot.
struct TextVars {
    uint32_t first;
    // 0 leaves the slot empty; a second variable is named where the text depends on two inputs,
    // such as a distance and its flags.
    uint32_t second;
};

// Ties each record to this gauge's descriptor. The flags come last so that they can default, which
// is why `next` precedes them here but not in element_header.
constexpr Element header(ElementKind kind, uint32_t bitmap_id, Point position, Point offset,
                         Element** next, uint32_t image_flags = kElementFlags) {
    return element_header(&qelmor.common, kind, bitmap_id, position, offset, image_flags, next);
}

constexpr StaticImageElement picture(uint32_t bitmap_id, Point position, Element** next,
                                     uint32_t image_flags = kElementFlags) {
    StaticImageElement e{};
    e.header = header(StaticImage, bitmap_id, position, kNoOffset, next, image_flags);
    return e;
}

// `position` is a point on the gauge and `pivot` the point of the needle picture laid on it. The
// bank pointer, at {512, 170} with pivot {6, 55}, therefore has its unturned picture's corner at
// {506, 115}.
constexpr NeedleElement needle(uint32_t bitmap_id, Point position, Point pivot, uint32_t token,
                               ValueCallback callback, Element** next) {
    NeedleElement e{};
    e.header = header(Needle, bitmap_id, position, pivot, next);
    e.var = var(token);
    // The null table and the zero count belong together: without a table, the callback's value is
    // itself the angle in degrees.
    e.calibration = nullptr;
    e.calibration_count = 0;
    e.rate_limit = kNeedleRateLimit;
    e.callback = callback;
    return e;
}

// The capacity has to suit the text that the callback writes, so a change of format there needs a
// matching change in the record.
constexpr StringElement text(Point position, Box box, Font font, int32_t capacity, TextVars vars,
                             ValueCallback callback, Element** next) {
    StringElement e{};
    e.header = header(String, kNoBitmap, position, kNoOffset, next);
    e.vars[0] = var(vars.first);
    e.vars[1] = var(vars.second);
    e.box = box;
    e.fore_colour = kTextColour;
    set_font_name(e.font_name, font.name);
    e.font_weight = font.weight;
    e.font_charset = kDefaultCharset;
    e.text_format = kTextCentredLine;
    e.text_capacity = capacity;
    e.callback = callback;
    return e;
}

// Takes a finished record by value and returns the altered copy, so one special case needs no
// extra parameter on text() and still builds at compile time.
constexpr StringElement with_special_flags(StringElement e, uint32_t special_flags) {
    e.header.special_flags = special_flags;
    return e;
}

// Fills the vertical axis alone; the horizontal fields stay zero, so the picture moves straight up
// and down from `position`.
constexpr SliderElement slider(uint32_t bitmap_id, Point position, Axis y, Element** next) {
    SliderElement e{};
    e.header = header(Slider, bitmap_id, position, kNoOffset, next);
    e.y_var = var(y.token);
    e.y_scale = y.scale;
    e.y_callback = y.callback;
    return e;
}

constexpr IconElement icon(uint32_t bitmap_id, Point position, Element** next) {
    IconElement e{};
    e.header = header(Icon, bitmap_id, position, kNoOffset, next);
    e.switch_mode = kIconSwitchMode;
    // One picture leaves the icon nothing to switch between, so no variable is named for it.
    e.picture_count = 1;
    return e;
}

// A vertical strip seen through its mask window (bitmap_id + 1).
constexpr MovingImageElement strip(uint32_t bitmap_id, Point window, uint32_t token, Range y_range,
                                   ValueCallback callback, Element** next) {
    MovingImageElement e{};
    // The record stores just the first id. The mask is found from it, so the two bitmap resources
    // must keep consecutive ids.
    e.header = header(MovingImage, bitmap_id, window, kNoOffset, next);
    e.y_var = var(token);
    // The larger end stands first in every range given here. The digit drums use 10 to 0, so their
    // callbacks must return a place on one drum, not the whole speed or altitude.
    e.y_range = y_range;
    e.y_callback = callback;
    return e;
}

// A texture placed on `pivot` and seen through its mask window (bitmap_id + 1).
constexpr SpriteElement sprite(uint32_t bitmap_id, Point window, Point pivot, Axis x, Axis y, Axis angle,
                               Element** next) {
    SpriteElement e{};
    // Window and pivot are independent gauge points: shifting the window changes which part shows,
    // not the point about which the texture turns.
    e.header = header(Sprite, bitmap_id, window, pivot, next);
    e.x_var = var(x.token);
    e.x_scale = x.scale;
    e.x_callback = x.callback;
    e.y_var = var(y.token);
    e.y_scale = y.scale;
    e.y_callback = y.callback;
    e.angle_var = var(angle.token);
    e.angle_scale = angle.scale;
    e.angle_callback = angle.callback;
    // Has to be set explicitly: the zero left by the initialiser would be no usable scale, while 1
    // keeps the texture at its own size.
    e.texture_scale = {1.0f, 1.0f};
    return e;
}

}  // namespace

namespace catalogue {

// Head of the chain and the first item drawn, so everything later lies over it. `followed_by` can
// name a record defined further down because the records are already declared in the header.
StaticImageElement hud_background =
    picture(0x2000, {0, 0}, followed_by<bank_pointer>, kBackgroundFlags);
NeedleElement bank_pointer =
    needle(0x2004, {512, 170}, {6, 55}, token::bank, bank_pointer_value, followed_by<slip_indicator>);
// Shares the bank pointer's gauge point, and its callback adds slip / 3.1 to the bank, so it
// swings with the pointer and departs from it by the slip: bank 10 and slip 31 give 20 degrees.
NeedleElement slip_indicator =
    needle(0x2008, {512, 170}, {13, 45}, token::slip, slip_indicator_value, followed_by<bank_scale>);
StaticImageElement bank_scale = picture(0x2002, {471, 105}, followed_by<heading_readout>);
StringElement heading_readout = text({489, 132}, {50, 20}, kTahomaBold, 5, {token::heading, 0},
                                     heading_readout_text, followed_by<wind_arrow>);
NeedleElement wind_arrow = needle(0x2010, {663, 189}, {15, 15}, token::wind_direction, wind_arrow_value,
                                  followed_by<wind_speed_readout>);
StringElement wind_speed_readout = text({655, 200}, {30, 20}, kTahomaBold, 3, {token::wind_speed, 0},
                                        wind_speed_readout_text, followed_by<aircraft_reference>);
StaticImageElement aircraft_reference = picture(0x2006, {471, 184}, followed_by<mach_readout>);
StringElement mach_readout = text({243, 417}, {70, 30}, kArial, 4, {token::mach_raw, 0}, mach_readout_text,
                                  followed_by<ground_speed_label>);
// Both slots are empty, so the label's text cannot depend on a variable of its own.
StringElement ground_speed_label = text({328, 425}, {20, 8}, kTahomaBold, 2, {0, 0}, ground_speed_label_text,
                                        followed_by<ground_speed_readout>);
StringElement ground_speed_readout = text({319, 440}, {90, 8}, kTahomaBold, 9, {token::ground_speed, 0},
                                          ground_speed_readout_text, followed_by<selected_heading_readout>);
StringElement selected_heading_readout = with_special_flags(
    text({298, 451}, {60, 17}, kTahomaBold, 7, {token::ap_heading, 0}, selected_heading_readout_text,
         followed_by<course_readout>),
    kSelectedHeadingSpecialFlags);
StringElement course_readout = text({298, 467}, {60, 17}, kTahomaBold, 7, {token::nav_course, 0},
                                    course_readout_text, followed_by<gps_distance_readout>);
StringElement gps_distance_readout =
    text({643, 477}, {62, 17}, kTahomaBold, 8, {token::gps_distance, token::gps_flags},
         gps_distance_readout_text, followed_by<compass_rose>);

// Comes before the pointers so that they are drawn over it. It turns by the raw heading with a
// scale of +1, while the pointers use -1.
SpriteElement compass_rose = sprite(0x2012, kCompassWindow, kCompassPivot, kNoAxis, kNoAxis,
                                    {token::heading, 1.0, nullptr}, followed_by<track_pointer>);
SpriteElement track_pointer = sprite(0x2018, kCompassWindow, kCompassPivot, kNoAxis, kNoAxis,
                                     {token::ground_track, -1.0, track_pointer_angle}, followed_by<heading_bug>);
SpriteElement heading_bug = sprite(0x2015, kCompassWindow, kCompassPivot, kNoAxis, kNoAxis,
                                   {token::ap_heading, -1.0, heading_bug_angle}, followed_by<course_pointer>);
SpriteElement course_pointer = sprite(0x2021, kCompassWindow, kCompassPivot, kNoAxis, kNoAxis,
                                      {token::nav_course, -1.0, course_pointer_angle}, followed_by<bearing_pointer>);
// Unlike the neighbouring pointers it has no callback: the variable is already the angle to show,
// and 30 becomes -30 after scaling.
SpriteElement bearing_pointer = sprite(0x2027, kCompassWindow, kCompassPivot, kNoAxis, kNoAxis,
                                       {token::bearing_pointer_angle, -1.0, nullptr},
                                       followed_by<course_deviation_bar>);
// Repeats the course pointer's angle axis exactly, token, scale and callback, so bar and pointer
// turn together; the x axis then shifts the bar by the lateral deviation.
SpriteElement course_deviation_bar =
    sprite(0x2024, kCompassWindow, kCompassPivot, {token::nav_lateral_deviation, 1.0, course_deviation_bar_x},
           kNoAxis, {token::nav_course, -1.0, course_pointer_angle}, followed_by<dme_readout>);

StringElement dme_readout = text({379, 425}, {70, 30}, kArial, 4, {token::dme_distance, token::dme_aux},
                                 dme_readout_text, followed_by<vertical_speed_readout>);
StringElement vertical_speed_readout = text({551, 425}, {140, 30}, kArial, 8, {token::vertical_speed, 0},
                                            vertical_speed_readout_text, followed_by<speed_tape>);

MovingImageElement speed_tape =
    strip(0x2030, {236, 229}, token::airspeed, {405.0, 0.0}, speed_tape_y, followed_by<speed_drum_ones>);
MovingImageElement speed_drum_ones =
    strip(0x2033, {266, 305}, token::airspeed, {10.0, 0.0}, speed_drum_ones_y, followed_by<speed_drum_tens>);
MovingImageElement speed_drum_tens =
    strip(0x2036, {251, 314}, token::airspeed, {10.0, 0.0}, speed_drum_tens_y, followed_by<speed_drum_hundreds>);
// Bitmap 0x2040 also serves the altitude thousands and hundreds drums, so changing that strip or
// its mask alters all three.
MovingImageElement speed_drum_hundreds =
    strip(0x2040, {238, 314}, token::airspeed, {10.0, 0.0}, speed_drum_hundreds_y, followed_by<speed_bug>);
// A scale of 1 passes the callback's value through unchanged. The readout below uses the same
// variable, so bug and number follow one selected speed.
SliderElement speed_bug =
    slider(0x2043, {290, 321}, {token::ap_airspeed, 1.0, speed_bug_y}, followed_by<selected_speed_readout>);
StringElement selected_speed_readout = text({236, 199}, {60, 30}, kArial, 3, {token::ap_airspeed, 0},
                                            selected_speed_readout_text, followed_by<pitch_ladder>);

// Pitch 5 moves the ladder 5 x 23 = 115 pixels, and a bank of 20 turns it by -20, against the
// roll.
SpriteElement pitch_ladder = sprite(0x2045, kNormalWindow, kAttitudePivot, kNoAxis,
                                    {token::pitch, 23.0, ladder_pitch_y}, {token::bank, -1.0, nullptr},
                                    followed_by<horizon_heading_scale>);
// The y and angle axes equal the ladder's, which keeps the scale on its horizon line. For x,
// heading 350 becomes -10 in the callback and then -196 pixels.
SpriteElement horizon_heading_scale =
    sprite(0x2048, kNormalWindow, kAttitudePivot, {token::heading, 19.6, heading_scale_x},
           {token::pitch, 23.0, ladder_pitch_y}, {token::bank, -1.0, nullptr}, followed_by<flight_path_vector>);
// The y token is 0 because its callback adds the module's pitch and flight path angle. No angle
// axis is given, so the symbol stays upright in a bank. A track 5 degrees right of the heading
// gives 98, then -98 after scaling.
SpriteElement flight_path_vector =
    sprite(0x2060, kNormalWindow, kAttitudePivot, {token::ground_track, -1.0, flight_path_vector_x},
           {0, 23.0, flight_path_vector_y}, kNoAxis, followed_by<altitude_tape>);

MovingImageElement altitude_tape = strip(0x2066, {715, 229}, token::altitude, {51000.0, 0.0}, altitude_tape_y,
                                         followed_by<altitude_drum_ten_thousands>);
MovingImageElement altitude_drum_ten_thousands =
    strip(0x2070, {730, 314}, token::altitude, {10.0, 0.0}, altitude_drum_ten_thousands_y,
          followed_by<altitude_drum_thousands>);
MovingImageElement altitude_drum_thousands = strip(0x2040, {745, 314}, token::altitude, {10.0, 0.0},
                                                   altitude_drum_thousands_y, followed_by<altitude_drum_hundreds>);
MovingImageElement altitude_drum_hundreds = strip(0x2040, {760, 314}, token::altitude, {10.0, 0.0},
                                                  altitude_drum_hundreds_y, followed_by<altitude_drum_tens>);
MovingImageElement altitude_drum_tens = strip(0x2073, {775, 306}, token::altitude, {10.0, 0.0},
                                              altitude_drum_tens_y, followed_by<selected_altitude_readout>);
StringElement selected_altitude_readout = text({709, 206}, {90, 30}, kArial, 5, {token::ap_altitude, 0},
                                               selected_altitude_readout_text, followed_by<altitude_bug>);
SliderElement altitude_bug =
    slider(0x2076, {715, 322}, {token::ap_altitude, 1.0, altitude_bug_y}, followed_by<glideslope_scale>);

IconElement glideslope_scale = icon(0x2078, {703, 289}, followed_by<glideslope_pointer>);
// No callback: the raw deviation is scaled directly, so 72 units move the pointer about 20 pixels.
SliderElement glideslope_pointer = slider(0x2080, {690, 319}, {token::nav_vertical_deviation, 0.27843, nullptr},
                                          followed_by<primary_guidance_cue>);
// All three slots feed the callbacks: ground track for drift, radio height for the low-height
// rule, and the GPS bearing, which steering() reads from the angle slot. The angle scale of 0
// keeps that bearing from turning the cue.
SpriteElement primary_guidance_cue =
    sprite(0x2082, kNormalWindow, kAttitudePivot, {token::ground_track, -1.0, primary_guidance_cue_x},
           {token::radio_height, 23.0, primary_guidance_cue_y}, {token::gps_bearing, 0.0, nullptr},
           followed_by<nav_source_readout>);
StringElement nav_source_readout =
    text({360, 467}, {70, 30}, kTahoma, 4, {token::gps_distance, token::gps_flags}, nav_source_readout_text,
         followed_by<approach_pitch_ladder>);

// Same pivot and axes as pitch_ladder, but with its own texture and a window starting 72 pixels
// further left; a change to one ladder's scales belongs in both.
SpriteElement approach_pitch_ladder = sprite(0x2085, kApproachWindow, kAttitudePivot, kNoAxis,
                                             {token::pitch, 23.0, ladder_pitch_y}, {token::bank, -1.0, nullptr},
                                             followed_by<approach_horizon_heading_scale>);
SpriteElement approach_horizon_heading_scale =
    sprite(0x2088, kApproachWindow, kAttitudePivot, {token::heading, 19.6, heading_scale_x},
           {token::pitch, 23.0, ladder_pitch_y}, {token::bank, -1.0, nullptr}, followed_by<localizer_line>);
// Evaluating x also sets hud_state.loc_in_range, true for deviations within 16.764 either way. A
// deviation of 8 shifts the course by 2 degrees.
SpriteElement localizer_line =
    sprite(0x2091, kNormalWindow, kAttitudePivot, {token::ground_track, -1.0, localizer_line_x},
           {token::radio_height, 23.0, localizer_line_y}, kNoAxis, followed_by<glideslope_reference_line>);
// Evaluating y also sets hud_state.gs_in_range, true within 72 units. With pitch 2 and deviation
// 50 the value is -1.5 + 2 - 3 = -2.5 degrees, or -57.5 pixels.
SpriteElement glideslope_reference_line =
    sprite(0x2094, kNormalWindow, kAttitudePivot, {token::ground_track, -1.0, glideslope_reference_line_x},
           {token::radio_height, 23.0, glideslope_reference_line_y}, kNoAxis, followed_by<approach_guidance_cue>);
// Slots are used as in primary_guidance_cue. The y callback also keeps hud_state.flare_active: at
// a radio height of 8.5 the flare correction is 0, and it grows to half a degree, 11.5 pixels, at
// height 0.
SpriteElement approach_guidance_cue =
    sprite(0x2097, kApproachCueWindow, kAttitudePivot, {token::ground_track, -1.0, approach_guidance_cue_x},
           {token::radio_height, 23.0, approach_guidance_cue_y}, {token::gps_bearing, 0.0, nullptr},
           followed_by<altitude_readout>);

StringElement altitude_readout = text({551, 390}, {120, 25}, kTahoma, 6, {token::altitude, 0},
                                      altitude_readout_text, followed_by<radio_altitude_readout>);
StringElement radio_altitude_readout = text({470, 425}, {90, 25}, kTahoma, 4, {token::radio_height, 0},
                                            radio_altitude_readout_text, followed_by<airspeed_readout>);
StringElement airspeed_readout = text({410, 390}, {60, 20}, kTahoma, 3, {token::airspeed, 0},
                                      airspeed_readout_text, followed_by<approach_annunciator>);
// Ends the chain. An element added after it must take over kLastInChain, with this record pointing
// to the new one.
StringElement approach_annunciator = text({490, 154}, {50, 20}, kTahoma, 2, {token::marker_beacon, 0},
                                          approach_annunciator_text, kLastInChain);

}  // namespace catalogue

// The list holds just the first element and the closing null; the other records are reached
// through their links, so one that no predecessor names would not be found.
Element* gauge_element_list[2] = {&catalogue::hud_background.header, nullptr};
