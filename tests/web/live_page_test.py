#!/usr/bin/env python3
"""The web page flown live (?live=1) in headless Chromium on a tablet's
screen, fed by the recorded FlightGear approach through the page's server.

    tests/web/live_page_test.py --page out/web --fixture tests/live/fixtures/bikf-approach.rows \\
        [--screenshot docs/live-tablet.png]

web/serve.py --live relays the rows sent to a UDP port of its own (by
flightgear/live_rows.py, at twice real time) to the page, --send takes the
page's requests to another. Checks, on an 800 x 1280 screen and turned to
1280 x 800: the HUD fits the width and the flight controls fold away; the
page waits for data, then shows the rows (the program's values are the last
row's); the outer marker is lit in the annunciator while the replay passes
it; the HUD's request for 110 kt comes back to the UDP port; a bad row is
counted, named and not drawn; a stream that stops says "no data for N s".
"""
import argparse
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parent.parent.parent / "flightgear"))
import live_rows  # noqa: E402
from page_test import SERVE, Browser, BrowserError  # noqa: E402

TABLET = (800, 1280)
failures = []


def check(ok, what):
    print(f"{'ok  ' if ok else 'FAIL'} {what}", flush=True)
    if not ok:
        failures.append(what)


def free_udp():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    return s


def screen(page, width, height):
    page.send("Emulation.setDeviceMetricsOverride",
              {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": True})


STATE_IN_PAGE = """async () => {
  const p = await window.gaugePage;
  const hud = document.getElementById('hud').getBoundingClientRect();
  const texts = JSON.parse(p.api.texts(0)).map((t) => t.text);
  return { status: document.getElementById('status').textContent, pitch: p.api.value(0x4E),
           bank: p.api.value(0x50), frame: p.api.frame(), texts,
           hudLeft: hud.left, hudRight: hud.right, width: window.innerWidth,
           player: document.getElementById('player').offsetParent !== null,
           controls: document.getElementById('controls').offsetParent !== null,
           latency: p.live ? p.live.medianLatencyMs() : null };
}"""


def wait_state(page, test, seconds):
    deadline = time.monotonic() + seconds
    state = page.evaluate(STATE_IN_PAGE)
    while not test(state) and time.monotonic() < deadline:
        time.sleep(0.2)
        state = page.evaluate(STATE_IN_PAGE)
    return state


def fits(state):
    return state["hudLeft"] >= 0 and state["hudRight"] <= state["width"] and state["hudRight"] > 0.8 * state["width"]


def run_checks(page, url, rows_port, events, fixture, screenshot):
    screen(page, *TABLET)
    page.goto(url + "?live=1")
    # Rows sent before the page's stream is open reach no page: wait until the
    # server has named its source to the page.
    state = wait_state(page, lambda s: "waiting for data" in s["status"] and "live from udp:" in s["status"], 30)
    check("waiting for data" in state["status"] and "live from udp:" in state["status"],
          f"before the first row the page, listening, waits for data ({state['status']!r})")
    check(fits(state), f"on a {TABLET[0]} x {TABLET[1]} screen the HUD fits the width "
          f"({state['hudLeft']:.0f} to {state['hudRight']:.0f} of {state['width']})")
    check(not state["player"] and not state["controls"], "the player and the flight controls fold away")

    rows = live_rows.read_recording(fixture, 62, 100)
    sender = threading.Thread(target=live_rows.replay, args=(rows, "127.0.0.1", rows_port, 2.0))
    sender.start()
    # The outer marker is keyed some 2 s into the replay, and flashes.
    state = wait_state(page, lambda s: "OM" in s["texts"], 20)
    check("OM" in state["texts"], "the outer marker is lit in the HUD's annunciator")
    if screenshot:
        page.screenshot(screenshot)
    sender.join()
    last = live_rows.cells(rows[-1][1].decode())
    # The last rows reach the page within a few frames (the machine may be busy).
    state = wait_state(page, lambda s: f"rows {len(rows)}" in s["status"], 5)
    shown = re.search(r"rows (\d+)", state["status"])
    check(shown and int(shown.group(1)) == len(rows), f"the page took every row ({state['status']!r}, sent {len(rows)})")
    check(abs(state["pitch"] - float(last["pitch"])) < 1e-9 and abs(state["bank"] - float(last["bank"])) < 1e-9,
          f"the program's pitch and bank are the last row's ({state['pitch']}, {state['bank']})")
    try:
        request = events.recv(1024)
    except socket.timeout:
        request = b""
    check(request == b"ap_airspeed=110\n", f"the HUD's request for 110 kt goes back to the simulator ({request!r})")

    socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(b"pitch=25,bunk=2\n", ("127.0.0.1", rows_port))
    state = wait_state(page, lambda s: "1 bad" in s["status"], 5)
    check("1 bad" in state["status"] and "no variable 'bunk'" in state["status"],
          f"a bad row is counted and named ({state['status']!r})")
    check(abs(state["pitch"] - float(last["pitch"])) < 1e-9, "and nothing of it is drawn")
    state = wait_state(page, lambda s: "no data for" in s["status"], 8)
    check(re.search(r"no data for [3-9] s", state["status"]) is not None,
          f"a stream that stops says so ({state['status']!r})")
    frame = state["frame"]
    time.sleep(0.5)
    check(page.evaluate(STATE_IN_PAGE)["frame"] > frame, "and the frames go on, holding the last row")

    screen(page, TABLET[1], TABLET[0])
    time.sleep(0.5)
    state = page.evaluate(STATE_IN_PAGE)
    check(fits(state) or state["hudRight"] <= state["width"],
          f"turned to {TABLET[1]} x {TABLET[0]} the HUD still fits ({state['hudRight']:.0f} of {state['width']})")
    print(f"     from a row's arrival to its frame drawn: median {state['latency']:.1f} ms")
    problems = page.problems()
    check(not problems, "no console error, page error or failed request" + (": " + "; ".join(problems) if problems else ""))


def main():
    parser = argparse.ArgumentParser(description="The web page flown live in headless Chromium.")
    parser.add_argument("--page", required=True, help="the built page's folder (out/web)")
    parser.add_argument("--fixture", required=True, help="a recording of live rows")
    parser.add_argument("--screenshot", type=Path, help="where to keep the tablet's screen during the approach")
    args = parser.parse_args()
    rows_socket, events = free_udp(), free_udp()
    rows_port = rows_socket.getsockname()[1]
    rows_socket.close()
    events.settimeout(5)
    server = subprocess.Popen([sys.executable, str(SERVE), "--live", f"udp:{rows_port}", "--send",
                               f"udp:{events.getsockname()[1]}", args.page], stdout=subprocess.PIPE, text=True)
    temp = Path(tempfile.mkdtemp(prefix="live-page-test-"))
    try:
        url = None
        for _ in range(3):
            found = re.search(r"(http://127\.0\.0\.1:\d+/)", server.stdout.readline())
            if found:
                url = found.group(1)
                break
        if not url:
            print("live page test: web/serve.py gave no address", file=sys.stderr)
            return 1
        with (temp / "chromium.log").open("wb") as log:
            page = Browser(temp / "profile", log)
        try:
            page.open_page()
            run_checks(page, url, rows_port, events, args.fixture, args.screenshot)
        finally:
            page.close()
    except (BrowserError, OSError) as e:
        print(f"live page test: {e}", file=sys.stderr)
        return 1
    finally:
        server.kill()
        server.wait()
        shutil.rmtree(temp, ignore_errors=True)
    if failures:
        print(f"live page test: {len(failures)} check(s) failed", file=sys.stderr)
        return 1
    print("live page test: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
