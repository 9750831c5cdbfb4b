// live.js - the page flown by a simulator (?live=1): the live rows its server
// relays from UDP (web/serve.py --live, as server-sent events on /live),
// taken once a frame at 18 frames a second as panel fly --live takes them,
// and the HUD's requests posted back (/event), which the server sends to
// the simulator. The rows are read by the program with the panel's own
// parser (page_live_row); a row that does not parse is counted and named,
// never drawn. A frame without a new row holds the last one, and a stream
// that stops says "no data for N s".
'use strict';

const LIVE_FRAMES_PER_SECOND = 18;
const LIVE_SILENCE_S = 3;
// Frames the page can run before it reads its live flight afresh: two hours.
const LIVE_ROWS = LIVE_FRAMES_PER_SECOND * 7200;
const AP_AIRSPEED = 0x74;

class LiveRows {
  // Whether the page was opened to fly live.
  static asked() { return new URLSearchParams(location.search).has('live'); }

  // The flight the page runs while live: rows that give nothing, so that
  // every value comes from the live rows.
  static flightText() { return 'pitch,bank\n' + ',\n'.repeat(LIVE_ROWS); }

  constructor(page) {
    this.page = page;
    this.rowLive = page.m.cwrap('page_live_row', 'number', ['string']);
    this.overrideValue = page.m.cwrap('page_override_value', 'number', ['number']);
    this.queued = [];
    this.rows = 0;
    this.bad = 0;
    this.problem = '';
    this.source = 'the page\'s server';
    this.lastArrival = null;
    this.sent = { value: null, at: 0 };
    this.latencies = [];   // ms from a row's arrival to its frame drawn
  }

  start() {
    document.body.classList.add('live');
    this.page.playing = true;   // a click takes its place before the next live frame
    const events = new EventSource('live');
    events.addEventListener('source', (e) => { this.source = e.data; });
    events.addEventListener('row', (e) => {
      this.queued.push(e.data);
      this.lastArrival = performance.now();
    });
    events.addEventListener('error', () => { this.problem = 'the page\'s server does not answer'; });
    this.nextFrame = performance.now();
    requestAnimationFrame(() => this.tick());
  }

  tick() {
    const now = performance.now();
    if (now >= this.nextFrame) {
      this.nextFrame = Math.max(this.nextFrame + 1000 / LIVE_FRAMES_PER_SECOND, now - 1000);
      this.frame(now);
    }
    requestAnimationFrame(() => this.tick());
  }

  frame(now) {
    const arrival = this.queued.length ? this.lastArrival : null;
    for (const row of this.queued.splice(0)) {
      if (this.rowLive(row) < 0) {
        this.bad += 1;
        this.problem = `bad row ${this.rows + this.bad}: ${this.page.api.error()} (dropped)`;
      } else {
        this.rows += 1;
      }
    }
    const page = this.page;
    if (page.api.frame() + 1 >= page.rows) page.restart();
    page.goTo(page.api.frame() + 1);
    if (arrival !== null) this.latencies.push(performance.now() - arrival);
    this.sendRequests();
    page.status(this.status(now));
  }

  // The HUD's selected-airspeed event: the value the frame left differs from the one the rows give.
  sendRequests() {
    const wanted = this.page.api.value(AP_AIRSPEED);
    if (wanted === this.given(AP_AIRSPEED)) return;
    const now = performance.now();
    if (wanted === this.sent.value && now - this.sent.at < 1000) return;
    this.sent = { value: wanted, at: now };
    fetch('event', { method: 'POST', body: `ap_airspeed=${wanted}` }).then((r) => r.arrayBuffer()).catch(() => {
      this.problem = 'the page\'s server did not take the request for ' + wanted + ' kt';
    });
  }

  // The value the live rows last gave a variable (NaN: none has).
  given(token) { return this.overrideValue(token); }

  status(now) {
    let s = `live from ${this.source} | rows ${this.rows}`;
    if (this.bad) s += ` | ${this.bad} bad, the last: ${this.problem}`;
    if (this.lastArrival === null) s += ' | waiting for data';
    else if (now - this.lastArrival >= LIVE_SILENCE_S * 1000) {
      s += ` | no data for ${Math.floor((now - this.lastArrival) / 1000)} s`;
    }
    return s;
  }

  medianLatencyMs() {
    const s = [...this.latencies].sort((a, b) => a - b);
    return s.length ? s[Math.floor(s.length / 2)] : 0;
  }
}

window.LiveRows = LiveRows;
