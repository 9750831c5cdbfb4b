# approach.nas - flies the c172p's coupled ILS approach for the panel's
# live rows: once the scenery has loaded (FlightGear's values mean nothing
# before), the rows channel starts (/sim/panel-live/rows-channel, the
# generic protocol panel-rows), the GPS goes direct to the threshold of
# runway 10 and the autopilot (the KAP140) engages with the heading bug on
# the course and arms APR, which captures the localizer and the glideslope.
# flightgear/flightgear.sh loads it through the property /nasal/panel_live/file.
var threshold = {lat: 63.98504094, lon: -22.65499831, course: 90};

var couple = func {
    if (!getprop("/sim/sceneryloaded")) { settimer(couple, 1); return; }
    foreach (var channel; props.globals.getNode("/sim/panel-live").getChildren("rows-channel")) {
        fgcommand("add-io-channel", props.Node.new({config: channel.getValue(), name: "panel-rows-" ~ channel.getIndex()}));
        print("panel-live: sending rows: ", channel.getValue());
    }
    print("panel-live: scenery loaded; GPS direct to the threshold, autopilot on");
    setprop("/instrumentation/gps/scratch/latitude-deg", threshold.lat);
    setprop("/instrumentation/gps/scratch/longitude-deg", threshold.lon);
    setprop("/instrumentation/gps/scratch/ident", "RW10");
    setprop("/instrumentation/gps/command", "direct");
    setprop("/autopilot/settings/heading-bug-deg", threshold.course);
    setprop("/instrumentation/nav[0]/radials/selected-deg", threshold.course);
    kap140.apButton();
    settimer(func {
        kap140.hdgButton();
        settimer(func { kap140.aprButton(); print("panel-live: APR armed"); }, 1);
    }, 1);
};
settimer(couple, 1);
