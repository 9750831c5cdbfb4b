#!/usr/bin/env python3
"""The gauges' web page in headless Chromium, against the frames panel.exe
renders from the same flight row and clicks.

    tests/web/page_test.py --wine-run build/win32/wine-run --panel dist/panel.exe \\
        --hud dist/qelmora.gau --page out/web

Serves the page (web/serve.py), opens it with no console error, plays frame
2400 of the approach in mode 1 and compares the HUD canvas with panel
render's frame: equal outside the text boxes, within a stated tolerance
inside them (the canvas and GDI rasterize texts differently). A real mouse
click on the mode area gives frame 2401 as panel render gives it with the
same click; going back gives frame 2400 again; the hand cursor shows over
that area; the inspector shows the speed tape's callback. The controls
speak a pilot's units and keys step them; the mouse areas are outlined and
hovering one says what a click does. Files given to the page's file input
render as panel render renders them: a flight in a pilot's units, and a
GPX and an IGC track as panel import makes them flights; a flight with an
error shows the panel's message and leaves the flight shown. At 390x844,
820x1180 and 1400x1000 the page does not scroll sideways, the HUD is whole
and a tap on its scaled mode area is a click there. An unknown ?flight=
says so. Prints the first-frame time, the median frame cost and the
download size.

Python's standard library only: the test drives Chromium through its
DevTools protocol over --remote-debugging-pipe (commands in on file
descriptor 3, replies and events out on 4, each a JSON text ended by a NUL
byte), so it needs no browser driver and no websocket.
"""
import argparse
import base64
import fcntl
import json
import math
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

# Inside text boxes: the mean difference over the box pixels, in 0..255
# per channel, and the share of box pixels that differ by more than half.
TEXT_MEAN_TOLERANCE = 11
TEXT_FAR_SHARE_TOLERANCE = 0.025
FLIGHT = "flights/approach.csv"
FRAME = 2400
MODE_AREA = (124, 75)  # the middle of the HUD's mode area (110, 51, 28 x 49)
PLAIN_POINT = (20, 700)  # on the combiner, in no mouse area
VIEWPORT = (1500, 1200)
CHROMIUM = "/usr/bin/chromium"
REPO = Path(__file__).resolve().parent.parent.parent
SERVE = REPO / "web" / "serve.py"
# Tablet and desktop sizes the page must fit without scrolling sideways.
LAYOUTS = [(390, 844), (820, 1180), (1400, 1000)]
# The longest a browser command may take: going back replays 2401 frames,
# slow on a loaded machine.
COMMAND_TIMEOUT_S = 180
CHROMIUM_FLAGS = [
    "--headless", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-gpu",
    f"--window-size={VIEWPORT[0]},{VIEWPORT[1]}",
    # No default browser work in the way, the pixels as drawn, and a small /dev/shm is no matter.
    "--no-default-browser-check", "--disable-extensions", "--disable-default-apps",
    "--disable-breakpad", "--disable-dev-shm-usage", "--force-color-profile=srgb",
    "--hide-scrollbars", "--mute-audio", "--password-store=basic", "--use-mock-keychain",
    "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows",
]

failures = []


def check(ok, what):
    print(f"{'ok  ' if ok else 'FAIL'} {what}", flush=True)
    if not ok:
        failures.append(what)


class BrowserError(Exception):
    pass


class Browser:
    """Chromium under --remote-debugging-pipe, and one page in it."""

    def __init__(self, profile, log):
        # The pipe ends the browser gets, first moved above 4 so that placing
        # them at 3 and 4 in the child overwrites neither.
        commands_read, self.commands = os.pipe()
        self.replies, replies_write = os.pipe()
        child_in = fcntl.fcntl(commands_read, fcntl.F_DUPFD_CLOEXEC, 10)
        child_out = fcntl.fcntl(replies_write, fcntl.F_DUPFD_CLOEXEC, 10)
        os.close(commands_read)
        os.close(replies_write)

        def place_pipe():
            os.dup2(child_in, 3)  # dup2 makes both inheritable: only they and stdio reach Chromium
            os.dup2(child_out, 4)

        flags = CHROMIUM_FLAGS + [f"--user-data-dir={profile}", "--remote-debugging-pipe"]
        if os.getuid() == 0:
            flags.append("--no-sandbox")  # root cannot use the sandbox
        self.process = subprocess.Popen([CHROMIUM, *flags, "about:blank"], stdin=subprocess.DEVNULL,
                                        stdout=log, stderr=log, close_fds=False, preexec_fn=place_pipe)
        os.close(child_in)
        os.close(child_out)
        self.next_id = 0
        self.received = b""
        self.events = []  # (method, params) of the page's events, in order
        self.session = None

    def _read(self, deadline):
        """The next message from the browser, read within the deadline."""
        while b"\0" not in self.received:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.replies], [], [], left)[0]:
                raise BrowserError("Chromium did not answer in time")
            chunk = os.read(self.replies, 1 << 20)
            if not chunk:
                raise BrowserError(f"Chromium ended (exit {self.process.wait()})")
            self.received += chunk
        text, self.received = self.received.split(b"\0", 1)
        return json.loads(text)

    def _write(self, data, deadline):
        # Replies are read on while a long command goes out, so that neither side waits on the other.
        while data:
            left = deadline - time.monotonic()
            readable, writable, _ = select.select([self.replies], [self.commands], [], max(left, 0))
            if not readable and not writable:
                raise BrowserError("Chromium took no command in time")
            if readable:
                chunk = os.read(self.replies, 1 << 20)
                if not chunk:
                    raise BrowserError(f"Chromium ended (exit {self.process.wait()})")
                self.received += chunk
            if writable:
                data = data[os.write(self.commands, data[:1 << 16]):]

    def _keep(self, message):
        if "method" in message and message.get("sessionId") == self.session:
            self.events.append((message["method"], message.get("params", {})))

    def send(self, method, params=None, browser_level=False):
        """Sends a command (to the page unless browser_level) and returns its result."""
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if not browser_level:
            message["sessionId"] = self.session
        deadline = time.monotonic() + COMMAND_TIMEOUT_S
        self._write(json.dumps(message).encode() + b"\0", deadline)
        while True:
            reply = self._read(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise BrowserError(f"{method}: {reply['error'].get('message')}")
                return reply.get("result", {})
            self._keep(reply)

    def wait_for(self, method, since, timeout_s=COMMAND_TIMEOUT_S):
        """Waits for the page's event `method`, counting the events from index `since` on."""
        deadline = time.monotonic() + timeout_s
        while not any(m == method for m, _ in self.events[since:]):
            self._keep(self._read(deadline))

    def open_page(self):
        target = self.send("Target.createTarget", {"url": "about:blank"}, browser_level=True)
        self.session = self.send("Target.attachToTarget", {"targetId": target["targetId"], "flatten": True},
                                 browser_level=True)["sessionId"]
        for domain in ("Page", "Runtime", "Network", "Log"):
            self.send(f"{domain}.enable")
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": VIEWPORT[0], "height": VIEWPORT[1], "deviceScaleFactor": 1, "mobile": False})

    def goto(self, url):
        since = len(self.events)
        result = self.send("Page.navigate", {"url": url})
        if result.get("errorText"):
            raise BrowserError(f"cannot open {url}: {result['errorText']}")
        self.wait_for("Page.loadEventFired", since)

    def evaluate(self, function, *args):
        """Runs the JavaScript function with the arguments in the page and returns its (awaited) value."""
        call = f"({function})({', '.join(json.dumps(a) for a in args)})"
        result = self.send("Runtime.evaluate", {"expression": call, "awaitPromise": True, "returnByValue": True})
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise BrowserError("in the page: " + details.get("exception", {}).get("description", details["text"]))
        return result["result"].get("value")

    def mouse(self, kind, x, y, button="none", buttons=0):
        self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": button,
                                               "buttons": buttons, "clickCount": 0 if button == "none" else 1})

    def move(self, x, y):
        self.mouse("mouseMoved", x, y)

    def click(self, x, y):
        self.move(x, y)
        self.mouse("mousePressed", x, y, "left", 1)
        self.mouse("mouseReleased", x, y, "left", 0)

    def screenshot(self, path):
        path.write_bytes(base64.b64decode(self.send("Page.captureScreenshot", {"format": "png"})["data"]))

    def problems(self):
        """The page's console errors, uncaught errors and failed requests, as the events told them."""
        urls, found = {}, []
        for method, p in self.events:
            if method == "Network.requestWillBeSent":
                urls[p["requestId"]] = p["request"]["url"]
            elif method == "Network.loadingFailed":
                found.append("request failed: " + urls.get(p["requestId"], p["requestId"]))
            elif method == "Runtime.consoleAPICalled" and p["type"] == "error":
                found.append("console: " + " ".join(str(a.get("value", a.get("description", ""))) for a in p["args"]))
            elif method == "Log.entryAdded" and p["entry"]["level"] == "error":
                found.append("console: " + p["entry"]["text"])
            elif method == "Runtime.exceptionThrown":
                d = p["exceptionDetails"]
                found.append("page error: " + d.get("exception", {}).get("description", d["text"]))
        return found

    def close(self):
        try:
            self.send("Browser.close", browser_level=True)
            self.process.wait(timeout=10)
        except (BrowserError, OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        os.close(self.commands)
        os.close(self.replies)


# In the page: the HUD canvas against a reference PNG, outside and inside the text boxes.
COMPARE_IN_PAGE = """async (b64) => {
  const p = await window.gaugePage;
  const image = new Image();
  image.src = 'data:image/png;base64,' + b64;
  await image.decode();
  const canvas = document.getElementById('hud');
  const ref = new OffscreenCanvas(canvas.width, canvas.height).getContext('2d');
  ref.drawImage(image, 0, 0);
  const want = ref.getImageData(0, 0, canvas.width, canvas.height).data;
  const got = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const inText = new Uint8Array(canvas.width * canvas.height);
  for (const t of p.textBoxes(0))
    for (let y = Math.max(t.y, 0); y < Math.min(t.y + t.h, canvas.height); ++y)
      for (let x = Math.max(t.x, 0); x < Math.min(t.x + t.w, canvas.width); ++x) inText[y * canvas.width + x] = 1;
  let outsideDiffer = 0, firstOutside = null, textPixels = 0, textSum = 0, textFar = 0;
  for (let i = 0; i < inText.length; ++i) {
    const d = Math.max(Math.abs(got[4 * i] - want[4 * i]), Math.abs(got[4 * i + 1] - want[4 * i + 1]),
      Math.abs(got[4 * i + 2] - want[4 * i + 2]));
    if (inText[i]) {
      ++textPixels;
      textSum += d;
      if (d > 127) ++textFar;
    } else if (d > 0) {
      ++outsideDiffer;
      if (!firstOutside) firstOutside = { x: i % canvas.width, y: Math.floor(i / canvas.width), d };
    }
  }
  return { outsideDiffer, firstOutside, textPixels, textMean: textSum / textPixels, textFar: textFar / textPixels };
}"""

# Frames 1 to 300 one at a time, as the player at 1x, for the frame cost; then frame `frame` through the seek bar's path.
PLAY_IN_PAGE = """async (frame) => {
  const p = await window.gaugePage;
  p.frameCosts = [];
  for (let f = 1; f <= 300; ++f) p.goTo(f);
  const median = p.medianFrameMs();
  p.goTo(frame);
  return { median, shown: p.api.frame(), mode: p.mode };
}"""

# Back to an earlier frame: a restart from a fresh load, the clicks kept.
GO_BACK_IN_PAGE = """async (frame) => {
  const p = await window.gaugePage;
  const started = performance.now();
  p.goTo(frame);
  return { shown: p.api.frame(), ms: performance.now() - started };
}"""

# The inspector on the HUD's speed tape, chosen through its selects as a user would.
INSPECT_TAPE_IN_PAGE = """async () => {
  const p = await window.gaugePage;
  const choose = (id, value) => {
    const select = document.getElementById(id);
    select.value = value;
    select.dispatchEvent(new Event('input', { bubbles: true }));
    select.dispatchEvent(new Event('change', { bubbles: true }));
  };
  choose('inspect-gauge', '0');
  const index = JSON.parse(p.api.elements(0)).find((e) => e.picture === 'speed_tape').element;
  choose('element', String(index));
  const shown = [...document.querySelectorAll('#callbacks tr')].map((r) => [...r.cells].map((c) => c.textContent));
  return { index, shown, inspected: JSON.parse(p.api.inspect(0, index)), airspeed: p.api.value(0x3D) };
}"""

DOWNLOADED_IN_PAGE = """() => [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')]
  .reduce((sum, e) => sum + e.encodedBodySize, 0)"""


# The flight controls in a pilot's units: a value typed into a number box
# and a key reach the host in its own units and signs.
UNITS_IN_PAGE = """async () => {
  const p = await window.gaugePage;
  const type = (name, value) => {
    const box = document.getElementById('control-' + name);
    box.value = String(value);
    box.dispatchEvent(new Event('change', { bubbles: true }));
  };
  type('vertical_speed', 500);
  type('pitch', 5);
  type('gps_distance', 2.5);
  const typed = { vs: p.api.value(0x22C), pitch: p.api.value(0x4E), gps: p.api.value(0x343) };
  document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'w', bubbles: true }));
  const keyed = p.api.value(0x4E);
  document.getElementById('follow').click();
  return { typed, keyed, followed: p.overrides.size };
}"""

# The mouse areas outlined, and what hovering the mode area says.
AREAS_IN_PAGE = """async () => {
  const p = await window.gaugePage;
  const canvas = document.getElementById('hud');
  const pixels = () => canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const plain = pixels();
  document.getElementById('areas').click();
  const outlined = pixels();
  document.getElementById('areas').click();
  let differ = 0;
  for (let i = 0; i < plain.length; i += 4) if (plain[i] !== outlined[i] || plain[i + 1] !== outlined[i + 1]) ++differ;
  return { names: JSON.parse(p.api.areas(0)).map((a) => a.name), differ, again: pixels().every((v, i) => v === plain[i]) };
}"""

# Waits until the page has read the file given to its file input (or refused it).
OPENED_IN_PAGE = """async (name) => {
  const p = await window.gaugePage;
  for (let i = 0; i < 1200; ++i) {
    const s = document.getElementById('status').textContent;
    if (s.startsWith(name + ': ') || s === name + ' was not opened') break;
    await new Promise((r) => setTimeout(r, 50));
  }
  const notice = document.getElementById('notice');
  return { rows: p.rows, flight: p.flightName, status: document.getElementById('status').textContent,
           notice: notice.hidden ? '' : notice.textContent, error: notice.className !== 'note' };
}"""

LAYOUT_IN_PAGE = """() => {
  const r = document.getElementById('hud').getBoundingClientRect();
  return { scroll: document.documentElement.scrollWidth, width: innerWidth, height: innerHeight,
           hud: { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height } };
}"""


def js_round(x):
    return math.floor(x + 0.5)


def render_reference(args, temp):
    """panel render's frames 2400 and 2401 (after a click on the mode area), as base64 PNGs."""
    out = temp / "frames"
    subprocess.run([args.wine_run, args.panel, "render", args.hud, "--flight", FLIGHT, "--out", str(out),
                    "--frames", f"{FRAME}-{FRAME + 1}", "--mode", "1", "--scene",
                    "--click", f"{FRAME + 1}:{MODE_AREA[0]},{MODE_AREA[1]}"],
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)

    def frame(n):
        return base64.b64encode((out / f"frame-{n:05d}.png").read_bytes()).decode()
    return frame(FRAME), frame(FRAME + 1)


def readme_turn_flight():
    """The README's example flight (a right turn written in a pilot's units), as a user copies it."""
    text = (REPO / "README.md").read_text()
    block = text.split("<!-- example flight turn.csv: a test flies it -->", 1)[1].split("\nThen", 1)[0]
    return "".join(line[4:] + "\n" for line in block.splitlines() if line.startswith("    "))


def track_fixtures(temp):
    """A GPX and an IGC track of the same two minutes: a climbing turn logged once a second."""
    lat0, lon0, points = 47.25, 8.5, []
    for t in range(121):
        heading = math.radians(60 + 1.5 * t)
        north, east = 60 * t * math.cos(heading) / 3, 60 * t * math.sin(heading) / 3
        points.append((t, lat0 + north / 111_200, lon0 + east / (111_200 * math.cos(math.radians(lat0))), 500 + 2 * t))
    gpx = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<gpx version="1.1" creator="page test" xmlns="http://www.topografix.com/GPX/1/1">', "<trk><trkseg>"]
    for t, lat, lon, ele in points:
        gpx.append(f'<trkpt lat="{lat:.7f}" lon="{lon:.7f}"><ele>{ele}</ele>'
                   f"<time>2024-05-01T10:{20 + t // 60:02d}:{t % 60:02d}Z</time></trkpt>")
    gpx += ["</trkseg></trk>", "</gpx>"]
    (temp / "climb.gpx").write_text("\n".join(gpx) + "\n")

    def igc_angle(value, width):
        degrees = int(abs(value))
        return f"{degrees:0{width}d}{round((abs(value) - degrees) * 60000):05d}"
    igc = ["AXXX001 page test", "HFDTE010524"]
    for t, lat, lon, ele in points:
        igc.append(f"B10{20 + t // 60:02d}{t % 60:02d}{igc_angle(lat, 2)}N{igc_angle(lon, 3)}EA"
                   f"{ele:05d}{ele:05d}")
    (temp / "climb.igc").write_text("\r\n".join(igc) + "\r\n")
    # The same track with a point that lacks its time: refused, as panel import refuses it.
    (temp / "untimed.gpx").write_text("\n".join(gpx).replace("<time>2024-05-01T10:20:30Z</time>", "", 1) + "\n")


def panel(args, temp, *arguments):
    """panel.exe run in the test's folder; its exit code and its standard error."""
    r = subprocess.run([args.wine_run, args.panel, *arguments], cwd=temp, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return r.returncode, r.stderr


def rendered_frame(args, temp, flight, frame, out):
    """panel render's frame `frame` of a flight in the test's folder (mode 1, the outside view), as base64."""
    code, err = panel(args, temp, "render", args.hud, "--flight", flight, "--out", out, "--frames", f"{frame}-{frame}",
                      "--mode", "1", "--scene")
    if code != 0:
        raise BrowserError(f"panel render of {flight} failed: {err.strip()}")
    return base64.b64encode((temp / out / f"frame-{frame:05d}.png").read_bytes()).decode()


def give_file(page, path):
    """The file given to the page's file input, as a user picks it; what the page made of it."""
    document = page.send("DOM.getDocument")["root"]["nodeId"]
    node = page.send("DOM.querySelector", {"nodeId": document, "selector": "#flight-file"})["nodeId"]
    page.send("DOM.setFileInputFiles", {"nodeId": node, "files": [str(path)]})
    return page.evaluate(OPENED_IN_PAGE, path.name)


def check_units_and_keys(page):
    u = page.evaluate(UNITS_IN_PAGE)
    t = u["typed"]
    check(abs(t["vs"] - 500 / 60) < 1e-9 and t["pitch"] == -5 and abs(t["gps"] - 2.5 * 1852) < 1e-6,
          "the controls speak a pilot's units: 500 ft/min, 5 degrees nose up and 2.5 NM reach the host as "
          f"{t['vs']:.4f} ft/s, pitch {t['pitch']:g} (nose down positive) and {t['gps']:.1f} m")
    check(u["keyed"] == -4, f"the W key pushes the nose down a degree (pitch {u['keyed']:g})")
    check(u["followed"] == 0, "Follow the flight clears every value set")


def check_areas(page):
    a = page.evaluate(AREAS_IN_PAGE)
    check(a["names"] == ["display mode", "stow", "guidance cue"] and a["differ"] > 1000 and a["again"],
          f"the mouse areas toggle outlines {', '.join(a['names'])} ({a['differ']} pixels) and off again")
    box = page.evaluate("() => { const r = document.getElementById('hud').getBoundingClientRect(); "
                        "return { x: r.x, y: r.y }; }")
    page.move(box["x"] + MODE_AREA[0] + 0.5, box["y"] + MODE_AREA[1] + 0.5)
    hint = page.evaluate("() => document.getElementById('hud').title")
    check(hint.startswith("display mode: a left click goes to "), f"hovering the mode area says '{hint}'")


def check_files(page, args, temp):
    (temp / "turn.csv").write_text(readme_turn_flight())
    track_fixtures(temp)
    cases = [("turn.csv", "turn.csv", 270), ("climb.gpx", None, 900), ("climb.igc", None, 900)]
    for name, flight, frame in cases:
        if flight is None:  # a track: the flight panel import makes of it
            flight = name + ".csv"
            code, err = panel(args, temp, "import", name, "--out", flight)
            if code != 0:
                raise BrowserError(f"panel import {name} failed: {err.strip()}")
        want = rendered_frame(args, temp, flight, frame, name + "-frames")
        opened = give_file(page, temp / name)
        check(opened["flight"] == name and not opened["error"],
              f"{name} given to the file input is shown: {opened['status']}" +
              (f" ({opened['notice']})" if opened["notice"] else ""))
        shown = page.evaluate("async (f) => (await window.gaugePage).goTo(f)", frame)
        check(shown == frame, f"{name}: the page shows frame {shown}")
        report_frame(f"{name} frame {frame} against panel render of {flight}", page.evaluate(COMPARE_IN_PAGE, want))

    # Refused files: the panel's message, and the flight shown before stays.
    (temp / "bad.csv").write_text("time,pitch[up],bnak\n0,1,2\n")
    refused = [("bad.csv", ["render", args.hud, "--flight", "bad.csv", "--out", "bad"]),
               ("untimed.gpx", ["import", "untimed.gpx", "--out", "untimed.csv"])]
    for name, command in refused:
        code, err = panel(args, temp, *command)
        said = next((line.split("panel: error: ", 1)[1] for line in err.splitlines() if "panel: error: " in line), "")
        opened = give_file(page, temp / name)
        check(code == 1 and said and opened["error"] and opened["notice"] == said,
              f"{name} shows the panel's message: '{opened['notice']}' (the panel: '{said}')")
        check(opened["flight"] == cases[-1][0], f"and {opened['flight']} stays shown")


def check_layouts(page, temp):
    page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
    for width, height in LAYOUTS:
        page.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        page.evaluate("() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))")
        lay = page.evaluate(LAYOUT_IN_PAGE)
        hud = lay["hud"]
        check(lay["scroll"] <= lay["width"], f"at {width}x{height} the page does not scroll sideways "
              f"({lay['scroll']} px wide)")
        check(hud["left"] >= 0 and hud["top"] >= 0 and hud["right"] <= lay["width"] and hud["bottom"] <= lay["height"]
              and abs(hud["width"] / hud["height"] - 4 / 3) < 0.01,
              f"at {width}x{height} the HUD is whole, {hud['width']:.0f} x {hud['height']:.0f} at "
              f"({hud['left']:.0f}, {hud['top']:.0f})")
        # A tap on the mode area where the scaled HUD shows it: a left click there, the mode one on.
        before = page.evaluate("async () => { const p = await window.gaugePage; return [p.api.frame(), p.api.modeTitle()]; }")
        scale = hud["width"] / 1024
        x, y = hud["left"] + (MODE_AREA[0] + 0.5) * scale, hud["top"] + (MODE_AREA[1] + 0.5) * scale
        page.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        page.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        after = page.evaluate("async () => { const p = await window.gaugePage; return [p.api.frame(), p.api.modeTitle()]; }")
        check(after[0] == before[0] + 1 and after[1] != before[1],
              f"at {width}x{height} a tap on the mode area is a click there ({before[1]} -> {after[1]})")
        page.screenshot(temp / f"page-{width}x{height}.png")
        print(f"     screenshot: {temp / f'page-{width}x{height}.png'}")
    page.send("Emulation.setTouchEmulationEnabled", {"enabled": False})
    page.send("Emulation.setDeviceMetricsOverride",
              {"width": VIEWPORT[0], "height": VIEWPORT[1], "deviceScaleFactor": 1, "mobile": False})


def check_unknown_flight(page, url):
    page.goto(url + "?flight=no-such.csv")
    shown = page.evaluate("async () => { const p = await window.gaugePage; const n = document.getElementById('notice'); "
                          "return { rows: p.rows, notice: n.hidden ? '' : n.textContent }; }")
    check(shown["rows"] == 0 and 'There is no sample flight named "no-such.csv"' in shown["notice"],
          f"an unknown ?flight= says so and shows no other flight: '{shown['notice']}'")


def serve(folder):
    """web/serve.py on the page's folder, and the address it prints."""
    server = subprocess.Popen([sys.executable, str(SERVE), folder], stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    found = re.search(r"http://127\.0\.0\.1:\d+/", line)
    if not found:
        server.kill()
        raise BrowserError(f"web/serve.py gave no address (exit {server.wait()}): {line.strip()}")
    return server, found[0]


def report_frame(what, c):
    check(c["outsideDiffer"] == 0, f"{what}: the canvas equals panel render's frame outside the text boxes" +
          (f" ({c['outsideDiffer']} pixels differ, first {json.dumps(c['firstOutside'])})"
           if c["outsideDiffer"] else ""))
    check(c["textMean"] <= TEXT_MEAN_TOLERANCE and c["textFar"] <= TEXT_FAR_SHARE_TOLERANCE,
          f"{what}: inside the {c['textPixels']} text box pixels the mean difference is {c['textMean']:.2f} "
          f"(at most {TEXT_MEAN_TOLERANCE}) and {100 * c['textFar']:.1f}% differ by more than half "
          f"(at most {100 * TEXT_FAR_SHARE_TOLERANCE:g}%)")


def run_checks(page, url, before, after, temp, args):
    page.goto(url)
    first_frame_ms = page.evaluate("async () => (await window.gaugePage).firstFrameMs")
    check(isinstance(first_frame_ms, (int, float)),
          f"the page shows its first frame {js_round(first_frame_ms) if first_frame_ms is not None else '(none)'} "
          "ms after it was opened")

    cost = page.evaluate(PLAY_IN_PAGE, FRAME)
    check(cost["shown"] == FRAME and cost["mode"] == 1, f"the page shows frame {cost['shown']} in mode {cost['mode']}")
    print(f"     a frame costs {cost['median']:.2f} ms (median of 300, module frame, compositing and texts)")
    report_frame(f"frame {FRAME}", page.evaluate(COMPARE_IN_PAGE, before))

    # The hand cursor over the mode area, none over the plain combiner.
    box = page.evaluate("() => { const r = document.getElementById('hud').getBoundingClientRect(); "
                        "return { x: r.x, y: r.y }; }")
    cursor = "() => document.getElementById('hud').style.cursor"
    page.move(box["x"] + MODE_AREA[0] + 0.5, box["y"] + MODE_AREA[1] + 0.5)
    hand_cursor = page.evaluate(cursor)
    page.move(box["x"] + PLAIN_POINT[0] + 0.5, box["y"] + PLAIN_POINT[1] + 0.5)
    plain_cursor = page.evaluate(cursor)
    check(hand_cursor == "pointer" and plain_cursor == "default",
          f"the cursor is the hand over the mode area ({hand_cursor}) and not elsewhere ({plain_cursor})")

    # A real click on the mode area: the paused page shows the next frame, as panel render shows it with that click.
    page.click(box["x"] + MODE_AREA[0] + 0.5, box["y"] + MODE_AREA[1] + 0.5)
    after_click = page.evaluate("async () => (await window.gaugePage).api.frame()")
    check(after_click == FRAME + 1, f"after the click the page shows frame {after_click}")
    report_frame(f"frame {FRAME + 1} after the click", page.evaluate(COMPARE_IN_PAGE, after))
    unchanged = page.evaluate(COMPARE_IN_PAGE, before)
    check(unchanged["outsideDiffer"] > 1000,
          f"the click changed the frame ({unchanged['outsideDiffer']} pixels differ from frame {FRAME})")

    # Back to frame 2400 (a restart from a fresh load, the click kept for frame 2401): the same frame again.
    back = page.evaluate(GO_BACK_IN_PAGE, FRAME)
    check(back["shown"] == FRAME,
          f"back to frame {back['shown']} (a fresh load and {FRAME + 1} frames in {back['ms']:.0f} ms)")
    report_frame(f"frame {FRAME} again", page.evaluate(COMPARE_IN_PAGE, before))

    # The inspector on the speed tape: its picture, its variable, its callback's value this frame.
    tape = page.evaluate(INSPECT_TAPE_IN_PAGE)
    y = next((c for c in tape["inspected"]["callbacks"] if c["callback"] == "y"), None)
    row = next((r for r in tape["shown"] if r and r[0] == "y"), None)
    try:
        shown_value = float(row[1]) if row and len(row) > 1 else math.nan
    except ValueError:
        shown_value = math.nan
    check(y is not None and abs(shown_value - y["result"]) < 1e-3 and y["result"] > 0,
          f"the inspector shows the speed tape's (element {tape['index']}) y callback: "
          f"{row[1] if row and len(row) > 1 else None} at an airspeed of {tape['airspeed']:.1f} kt")

    downloaded = page.evaluate(DOWNLOADED_IN_PAGE)
    print(f"     the page downloaded {downloaded / 1e6:.2f} MB (page, script, program, pictures, first flight)")
    page.screenshot(temp / "page.png")
    print(f"     screenshot: {temp / 'page.png'}")

    check_units_and_keys(page)
    check_areas(page)
    check_files(page, args, temp)
    check_layouts(page, temp)
    check_unknown_flight(page, url)
    problems = page.problems()
    check(not problems, "no console error, page error or failed request" +
          (": " + "; ".join(problems) if problems else ""))


def main():
    parser = argparse.ArgumentParser(description="Checks the gauges' web page in headless Chromium against "
                                     "the frames panel.exe renders.")
    parser.add_argument("--wine-run", required=True, help="the build's wine-run script")
    parser.add_argument("--panel", required=True, help="panel.exe")
    parser.add_argument("--hud", required=True, help="qelmora.gau")
    parser.add_argument("--page", required=True, help="the built page's folder (out/web)")
    args = parser.parse_args()
    for name in ("wine_run", "panel", "hud"):  # panel runs in the test's folder too
        setattr(args, name, str(Path(getattr(args, name)).resolve()))
    if not os.access(CHROMIUM, os.X_OK):
        sys.exit(f"page test: no {CHROMIUM} (./run setup installs Debian's chromium)")
    if not (Path(args.page) / "index.html").is_file():
        sys.exit(f"page test: no page in {args.page} (./run web builds it into out/web)")

    temp = Path(tempfile.mkdtemp(prefix="page-test-"))
    browser_log = temp / "chromium.log"
    try:
        before, after = render_reference(args, temp)
        server, url = serve(args.page)
        try:
            profile = temp / "profile"
            with browser_log.open("wb") as log:
                page = Browser(profile, log)
            try:
                page.open_page()
                run_checks(page, url, before, after, temp, args)
            finally:
                page.close()
                shutil.rmtree(profile, ignore_errors=True)
        finally:
            server.kill()
            server.wait()
    except subprocess.CalledProcessError as e:
        print(f"page test: panel render of the reference frames failed (exit {e.returncode})", file=sys.stderr)
        return 1
    except (BrowserError, OSError) as e:
        print(f"page test: {e}", file=sys.stderr)
        if browser_log.exists():
            print(f"page test: Chromium's output is in {browser_log}", file=sys.stderr)
        return 1
    if failures:
        print(f"page test: {len(failures)} check(s) failed", file=sys.stderr)
        return 1
    print("page test: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
