// page.js - the page around the gauges' WebAssembly program (gauges.js):
// the player, flights of the user's own (CSV, IGC, GPX), the flight
// controls in a pilot's units, clicks and taps, the mouse areas, the
// inspector and the texts.
//
// The program runs the modules through the panel's gauge driver and
// composes each frame without its texts; this script puts the pixels on the
// canvas and draws every text over them with the canvas text functions, in
// the record's font, weight, colour and format, as GDI draws them for the
// panel. Frames run in order from a fresh load: going back restores the
// program's memory as it was right after the flight was read, then runs
// every frame again with the same clicks. Another sample flight opens the
// page afresh (?flight=takeoff.csv); a file of the user's starts afresh in
// place, from the program's memory as it was before any flight was read.
//
// For other clients of the page (live.js): window.gaugePage resolves to the
// GaugePage; loadFlight(name, text) shows another flight, setValue(control,
// value) and override(name, value) set values, goTo(frame) runs frames and
// status(text) says something on the status line.
'use strict';

const FRAMES_PER_SECOND = 18;
// In the program's order: gauge 0 the HUD, gauge 1 the GPS dial.
const GAUGES = [{ module: 'qelmora', canvas: 'hud', outside: true }, { module: 'tovik', canvas: 'gps', outside: false }];
const FLIGHTS = ['approach.csv', 'takeoff.csv', 'gps-leg.csv'];
const CURSOR_HAND = 5;
// A touch held this long is a right click; shorter, a left click.
const LONG_PRESS_MS = 500;

// The flight controls, in a pilot's units: the variable, the unit of the
// flight files it speaks (`unit`, whose factor to the host's the program
// gives: panel/flights/var_names), how the page writes it, its range and step
// in that unit and what its sign means; `keys` are the keys that step it
// down and up by `by`. Without a unit a control speaks the host's.
const CONTROLS = [
  { name: 'pitch', unit: 'up', shown: '°', min: -30, max: 30, step: 0.1, note: '+ nose up', keys: ['s', 'w'], by: -1 },
  { name: 'bank', unit: 'right', shown: '°', min: -60, max: 60, step: 0.1, note: '+ right wing down', keys: ['a', 'd'], by: 1 },
  { name: 'heading', unit: 'deg', shown: '°', min: 0, max: 360, step: 0.5, note: 'true', keys: ['q', 'e'], by: 1, turn: 360 },
  { name: 'airspeed', unit: 'kt', shown: 'kt', min: 0, max: 450, step: 1, note: 'indicated', keys: ['f', 'r'], by: 5 },
  { name: 'ground_speed', unit: 'kt', shown: 'kt', min: 0, max: 500, step: 1, note: 'over the ground' },
  { name: 'altitude', unit: 'ft', shown: 'ft', min: -1000, max: 45000, step: 10, note: 'above sea level', keys: ['g', 't'], by: 100 },
  { name: 'vertical_speed', unit: 'fpm', shown: 'ft/min', min: -6000, max: 6000, step: 10, note: '+ climbing', keys: ['h', 'y'], by: 100 },
  { name: 'radio_height', unit: 'ft', shown: 'ft', min: 0, max: 2500, step: 1, note: 'above the ground' },
  { name: 'ground_track', unit: 'deg', shown: '°', min: 0, max: 360, step: 0.5, note: 'true, over the ground' },
  { name: 'wind_direction', unit: 'deg', shown: '°', min: 0, max: 360, step: 1, note: 'where it comes from, true' },
  { name: 'wind_speed', unit: 'kt', shown: 'kt', min: 0, max: 100, step: 1, note: 'below 1 no wind arrow' },
  { name: 'ap_heading', unit: 'deg', shown: '°', min: 0, max: 360, step: 1, note: 'selected heading' },
  { name: 'ap_airspeed', unit: 'kt', shown: 'kt', min: 0, max: 400, step: 1, note: 'selected speed' },
  { name: 'ap_altitude', unit: 'ft', shown: 'ft', min: 0, max: 45000, step: 100, note: 'selected altitude' },
  { name: 'nav_course', unit: 'deg', shown: '°', min: 0, max: 360, step: 1, note: 'selected course' },
  { name: 'nav_lateral_deviation', shown: '', min: -127, max: 127, step: 1, note: '±127 full scale, + left of the course' },
  { name: 'nav_vertical_deviation', shown: '', min: -127, max: 127, step: 1, note: '±127 full scale, + above the glide path' },
  { name: 'gps_distance', unit: 'nm', shown: 'NM', min: 0, max: 100, step: 0.01, note: 'to the waypoint' },
  { name: 'gps_bearing', unit: 'deg', shown: '°', min: 0, max: 360, step: 0.5, note: 'to the waypoint, true' },
  { name: 'ils_nav_flag', flag: true, note: '1: a localizer tuned' },
  { name: 'vor_nav_flag', flag: true, note: '1: a VOR tuned' },
  { name: 'glideslope_flag', flag: true, note: '1: a glideslope received' },
  { name: 'gps_nav_flag', flag: true, note: '1: the GPS drives the course' },
];

// A flight or track the page cannot show, with the panel's message.
class FlightError extends Error {}

// Windows text-drawing flags the records use.
const DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8;
// Font cell heights in pixels: a text gets at least the readable one where
// its digits fit, and no font is made smaller than the smallest.
const SMALLEST_READABLE = 12, SMALLEST_HEIGHT = 4;

const $ = (id) => document.getElementById(id);

class GaugePage {
  constructor(program) {
    this.m = program;
    const c = (name, ret, args) => program.cwrap(name, ret, args);
    this.api = {
      gaugeCount: c('page_gauge_count', 'number', []),
      buffer: c('page_buffer', 'number', ['number']),
      addPicture: c('page_add_picture', 'number', ['number', 'number', 'string']),
      pictureMemory: c('page_picture_memory', 'string', []),
      start: c('page_start', 'number', []),
      error: c('page_error', 'string', []),
      memoryUsed: c('page_memory_used', 'number', []),
      setFlight: c('page_set_flight', 'number', ['string', 'string']),
      checkFlight: c('page_check_flight', 'number', ['string', 'string']),
      flightNotes: c('page_flight_notes', 'string', []),
      deriveTrack: c('page_derive_track', 'string', ['string', 'string', 'string']),
      trackNotes: c('page_track_notes', 'string', []),
      variables: c('page_variables', 'string', []),
      modeTitle: c('page_mode_title', 'string', []),
      areas: c('page_areas', 'string', ['number']),
      areaHint: c('page_area_hint', 'string', ['number', 'number', 'number']),
      setMode: c('page_set_mode', 'number', ['number']),
      runTo: c('page_run_to', 'number', ['number']),
      frame: c('page_frame', 'number', []),
      compose: c('page_compose', 'number', ['number', 'number']),
      width: c('page_width', 'number', ['number']),
      height: c('page_height', 'number', ['number']),
      click: c('page_click', 'number', ['number', 'number', 'number', 'number']),
      addClick: c('page_add_click', null, ['number', 'number', 'number', 'number', 'number']),
      cursorAt: c('page_cursor_at', 'number', ['number', 'number', 'number']),
      clicks: c('page_clicks', 'string', ['number']),
      override: c('page_override', null, ['number', 'number']),
      clearOverride: c('page_clear_override', null, ['number']),
      value: c('page_value', 'number', ['number']),
      texts: c('page_texts', 'string', ['number']),
      elements: c('page_elements', 'string', ['number']),
      elementAt: c('page_element_at', 'number', ['number', 'number', 'number']),
      inspect: c('page_inspect', 'string', ['number', 'number']),
      log: c('page_log', 'string', []),
    };
    this.rows = 0;
    this.mode = 1;
    this.clicks = [];       // {frame, gauge, x, y, right}, replayed after a restart
    this.overrides = new Map();
    this.playing = false;
    this.speed = 1;
    this.frameCosts = [];   // ms per shown frame: running, composing and drawing
    this.fonts = new Map();
    this.inspected = { gauge: 0, element: 22 };
    this.contexts = GAUGES.map((g) => $(g.canvas).getContext('2d'));
    // Each variable's token and the units it takes, by name.
    this.variables = new Map(JSON.parse(this.api.variables()).map((v) => [v.name, v]));
  }

  // The host token of a variable, by name.
  token(name) {
    const v = this.variables.get(name);
    if (!v) throw new Error(`no variable ${name}`);
    return v.token;
  }

  // The factor from a control's unit to the host's (1 for the host's own).
  toHost(control) {
    if (!control.unit) return 1;
    const u = this.variables.get(control.name).units.find((x) => x.name === control.unit);
    if (!u) throw new Error(`${control.name} takes no unit ${control.unit}`);
    return u.to_host;
  }

  check(result, what) {
    if (result < 0) throw new Error(what + ': ' + this.api.error());
    return result;
  }

  // The program's memory but the pictures' pixels, which never change after the load.
  memory() {
    const used = this.api.memoryUsed(), parts = [];
    let from = 0;
    for (const [at, bytes] of this.pictureMemory) {
      if (at > from) parts.push({ at: from, bytes: this.m.HEAPU8.slice(from, at) });
      from = Math.max(from, at + bytes);
    }
    if (used > from) parts.push({ at: from, bytes: this.m.HEAPU8.slice(from, used) });
    return parts;
  }

  restore(snapshot) {
    for (const part of snapshot) this.m.HEAPU8.set(part.bytes, part.at);
  }

  // Hands both modules' picture packs (fetched with fetchPictures) to the program, then loads the gauges.
  async open(packs) {
    (await packs).forEach((pack, gauge) => {
      for (const p of picturesOfPack(pack, GAUGES[gauge].module)) {
        this.m.HEAPU8.set(p.bitmap, this.api.buffer(p.bitmap.length));
        this.check(this.api.addPicture(gauge, p.id, p.name), `the pictures of ${GAUGES[gauge].module}`);
      }
    });
    this.check(this.api.start(), 'loading the gauges');
    this.pictureMemory = JSON.parse(this.api.pictureMemory()).sort((a, b) => a[0] - b[0]);
    this.empty = this.memory();   // the gauges loaded, no flight read
  }

  // Shows a flight (its name, and its CSV text or a promise of it) from a
  // fresh load of the modules. A flight the panel would refuse throws a
  // FlightError with the panel's message, and the flight shown before stays.
  async loadFlight(name, text = fetched('flights/' + name).then((r) => r.text())) {
    text = await text;
    if (this.api.checkFlight(text, name) < 0) throw new FlightError(this.api.error());
    if (this.rows) this.restore(this.empty);
    this.ran = false;
    this.rows = this.check(this.api.setFlight(text, name), 'reading ' + name);
    this.fresh = this.memory();   // the flight read, no frame run
    this.flightName = name;
    this.clicks = [];
    $('seek').max = String(this.rows - 1);
    this.restart();
    return this.api.flightNotes().split('\n').filter(Boolean);
  }

  // Shows a file of the user's: a flight (CSV) as panel render reads it, or
  // a recorded track (IGC, GPX) made a flight as panel import makes it.
  // Returns what reading it noted; throws a FlightError when it cannot.
  async openFile(file) {
    const text = await file.text();
    const format = fileFormat(file.name, text);
    if (format === 'csv') return this.loadFlight(file.name, text);
    const points = format === 'gpx' ? gpxPoints(text, file.name) : text;
    const flight = this.api.deriveTrack(format === 'gpx' ? 'points' : 'igc', points, file.name);
    if (flight === null) throw new FlightError(this.api.error());
    const notes = this.api.trackNotes().split('\n').filter(Boolean).map((n) => `${file.name}: ${n}`);
    return [...notes, ...await this.loadFlight(file.name, flight)];
  }

  // A value in place of the flight's, by variable name and in the host's unit.
  override(name, value) { this.setValue({ token: this.token(name) }, value); }

  // Back to a fresh load of the modules: the flight read, the HUD brought to
  // its start mode, the clicks and the values set here to be made again.
  restart() {
    if (this.ran) this.restore(this.fresh);
    this.ran = true;
    this.check(this.api.setMode(this.mode), 'bringing the HUD to mode ' + this.mode);
    for (const c of this.clicks) this.api.addClick(c.frame, c.gauge, c.x, c.y, c.right ? 1 : 0);
    for (const [token, value] of this.overrides) this.api.override(token, value);
  }

  // Shows frame `frame`, running the frames before it that have not run.
  goTo(frame) {
    if (!this.rows) return -1;
    frame = Math.max(0, Math.min(this.rows - 1, Math.round(frame)));
    const started = performance.now();
    if (frame <= this.api.frame()) this.restart();
    this.check(this.api.runTo(frame), 'frame ' + frame);
    this.draw();
    this.frameCosts.push(performance.now() - started);
    if (this.frameCosts.length > 200) this.frameCosts.shift();
    if (this.firstFrameMs === undefined) this.firstFrameMs = performance.now();
    this.showFrame();
    return frame;
  }

  draw() {
    GAUGES.forEach((g, i) => {
      const w = this.api.width(i), h = this.api.height(i);
      const outside = g.outside && $('outside').checked;
      const pixels = this.api.compose(i, outside ? 1 : 0);
      const image = new ImageData(new Uint8ClampedArray(this.m.HEAPU8.buffer, pixels, w * h * 4), w, h);
      const ctx = this.contexts[i];
      ctx.putImageData(image, 0, 0);
      for (const t of JSON.parse(this.api.texts(i))) this.drawText(ctx, t);
      if ($('areas').checked) this.drawAreas(ctx, i);
    });
  }

  // Every mouse area of gauge `i` outlined, with its name and buttons.
  drawAreas(ctx, i) {
    ctx.save();
    ctx.font = 'bold 13px "Liberation Sans", Arial, sans-serif';
    ctx.textBaseline = 'top';
    for (const a of JSON.parse(this.api.areas(i))) {
      ctx.strokeStyle = '#ffd23c';
      ctx.lineWidth = 2;
      ctx.setLineDash([6, 3]);
      ctx.strokeRect(a.x + 1, a.y + 1, a.w - 2, a.h - 2);
      const label = `${a.name} (${[a.left && 'left', a.right && 'right'].filter(Boolean).join(' or ')} click)`;
      const w = ctx.measureText(label).width + 6;
      const x = Math.max(0, Math.min(a.x, ctx.canvas.width - w)), y = a.y + a.h + 18 <= ctx.canvas.height ? a.y + a.h + 2 : Math.max(0, a.y - 18);
      ctx.fillStyle = 'rgba(0, 0, 0, 0.75)';
      ctx.fillRect(x, y, w, 16);
      ctx.fillStyle = '#ffd23c';
      ctx.fillText(label, x + 3, y + 2);
    }
    ctx.restore();
  }

  // The font of a text element, as the panel picks it with GDI: the tallest
  // cell height, from the box height (but at least SMALLEST_READABLE) down,
  // at which the element's full capacity of digits fits the box width.
  fontFor(ctx, t) {
    const key = [t.font, t.weight, t.w, t.h, t.capacity].join('|');
    let f = this.fonts.get(key);
    if (f) return f;
    // Where the browser lacks the font (Tahoma on Linux), its sans-serif, as GDI under Wine; not its serif default.
    const face = (size) => `${t.weight} ${size}px "${t.font}", sans-serif`;
    ctx.font = face(100);
    const m = ctx.measureText('0');
    const perCell = 100 / (m.fontBoundingBoxAscent + m.fontBoundingBoxDescent);  // em per cell height
    const widest = '0'.repeat(Math.max(t.capacity, 1));
    let height = Math.max(t.h, SMALLEST_READABLE);
    for (; height > SMALLEST_HEIGHT; --height) {
      ctx.font = face(height * perCell);
      if (ctx.measureText(widest).width <= t.w) break;
    }
    ctx.font = face(height * perCell);
    const sized = ctx.measureText('0');
    f = { css: ctx.font, cell: height, ascent: sized.fontBoundingBoxAscent };
    this.fonts.set(key, f);
    return f;
  }

  // Where a text is drawn: its box, or a taller one centred on it when the
  // font is taller than the box (the text then overflows it evenly).
  textBox(ctx, t) {
    const f = this.fontFor(ctx, t);
    const h = Math.max(t.h, f.cell);
    return { x: t.x, y: t.y - Math.trunc((h - t.h) / 2), w: t.w, h, font: f };
  }

  // Every text box of gauge `i`'s last frame, as drawn.
  textBoxes(i) {
    return JSON.parse(this.api.texts(i)).filter((t) => t.text && t.w > 0 && t.h > 0)
      .map((t) => this.textBox(this.contexts[i], t));
  }

  drawText(ctx, t) {
    if (!t.text || t.w <= 0 || t.h <= 0) return;
    const box = this.textBox(ctx, t), f = box.font;
    ctx.save();
    ctx.beginPath();
    ctx.rect(box.x, box.y, box.w, box.h);
    ctx.clip();
    ctx.font = f.css;
    ctx.fillStyle = t.colour;
    ctx.textBaseline = 'alphabetic';
    const width = Math.round(ctx.measureText(t.text).width);
    let x = box.x;
    if (t.format & DT_CENTER) x += Math.trunc((box.w - width) / 2);
    else if (t.format & DT_RIGHT) x += box.w - width;
    let top = box.y;
    if (t.format & DT_VCENTER) top += Math.trunc((box.h - f.cell) / 2);
    else if (t.format & DT_BOTTOM) top += box.h - f.cell;
    ctx.fillText(t.text, x, top + Math.round(f.ascent));
    ctx.restore();
  }

  // A click at gauge point (x, y), through the gauge's mouse-area lists,
  // before the next frame; a paused player shows that next frame.
  click(gauge, x, y, right) {
    const does = this.api.areaHint(gauge, x, y);  // what it does, said before it is done
    const area = this.api.click(gauge, x, y, right ? 1 : 0);
    const where = `(${x}, ${y})`;
    if (area < 0) {
      this.status(`no mouse area takes a ${right ? 'right' : 'left'} click at ${where}`);
      return area;
    }
    this.clicks.push({ frame: this.api.frame() + 1, gauge, x, y, right });
    this.status(`${right ? 'right' : 'left'} click at ${where}: ${does.split(':')[0] || 'area ' + area}; as a command line: ` +
      `--click ${this.api.clicks(gauge).split(' ').join(' --click ')}`);
    if (!this.playing) this.goTo(this.api.frame() + 1);
    return area;
  }

  setValue(control, value) {
    if (!this.rows) return;
    if (value === null) {
      this.overrides.delete(control.token);
      this.api.clearOverride(control.token);
    } else {
      this.overrides.set(control.token, value);
      this.api.override(control.token, value);
    }
    if (!this.playing) this.goTo(this.api.frame() + 1);
  }

  medianFrameMs() {
    const s = [...this.frameCosts].sort((a, b) => a - b);
    return s.length ? s[Math.floor(s.length / 2)] : 0;
  }

  showFrame() {
    const frame = this.api.frame();
    $('seek').value = String(frame);
    const title = this.api.modeTitle();
    $('frame-text').textContent = `frame ${frame} of ${this.rows - 1} (${(frame / FRAMES_PER_SECOND).toFixed(1)} s)` +
      (title ? ` · ${title}` : '');
    for (const c of CONTROLS) c.show(this.api.value(c.token) / c.toHost, this.overrides.has(c.token));
    this.showInspector();
    $('log').textContent = this.api.log();
  }

  showInspector() {
    const { gauge, element } = this.inspected;
    const e = JSON.parse(this.api.inspect(gauge, element));
    if ($('element').value !== String(element)) $('element').value = String(element);
    if (!e) { $('inspector').textContent = ''; return; }
    const row = (cells, tag = 'td') => '<tr>' + cells.map((c) => `<${tag}>${escapeHtml(String(c))}</${tag}>`).join('') + '</tr>';
    const fmt = (v) => (v === null ? 'NaN' : Number.isInteger(v) ? String(v) : v.toFixed(4));
    let html = '<table>' +
      row(['element', `${e.element} ${e.kind} ${e.picture}`]) +
      row(['bitmap', e.bitmap]) + row(['position', e.position.join(', ')]) +
      row(['flags', `image ${e.image_flags}, special ${e.special_flags}${e.hidden ? ' (hidden)' : ''}`]) +
      (e.axes.length ? row(['axes', e.axes.map(fmt).join(', ')]) : '') +
      (e.text !== undefined ? row(['text', JSON.stringify(e.text)]) : '') + '</table>';
    if (e.variables.length) {
      html += '<table id="variables">' + row(['slot', 'variable', 'token', 'value'], 'th');
      for (const v of e.variables) html += row([v.slot + (v.axis ? ' ' + v.axis : ''), v.name, v.token, fmt(v.value)]);
      html += '</table>';
    }
    html += '<table id="callbacks">' + row(['callback', 'returned this frame'], 'th');
    for (const c of e.callbacks) html += row([c.callback, fmt(c.result)]);
    if (!e.callbacks.length) html += row(['none called', '']);
    $('inspector').innerHTML = html + '</table>';
  }

  status(text) { $('status').textContent = text; }
}

function fetchPictures() {
  return Promise.all(GAUGES.map(async (g) => {
    const response = await fetched(`pictures/${g.module}.pictures.gz`);
    return new Response(response.body.pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
  }));
}

// The bitmaps of a picture pack (web/wasm/picture_pack.h): {id, name, bitmap}.
function picturesOfPack(pack, module) {
  const MAGIC = 0x4B504750, NAME_BYTES = 40, HEAD = 8 + NAME_BYTES;
  const view = new DataView(pack), out = [];
  if (pack.byteLength < 4 || view.getUint32(0, true) !== MAGIC) throw new Error(`${module}: not a picture pack`);
  for (let at = 4; at < pack.byteLength;) {
    const size = at + HEAD <= pack.byteLength ? view.getUint32(at + 4, true) : -1;
    if (size < 0 || at + HEAD + size > pack.byteLength) throw new Error(`${module}: picture pack cut short at ${at}`);
    const name = new TextDecoder().decode(new Uint8Array(pack, at + 8, NAME_BYTES)).replace(/\0+$/, '');
    out.push({ id: view.getUint32(at, true), name, bitmap: new Uint8Array(pack, at + HEAD, size) });
    at += HEAD + size;
  }
  return out;
}

async function fetched(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  return response;
}

function escapeHtml(s) {
  return s.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' }[c]));
}

// The format of a file the user opened: a track by its extension or its
// first character (GPX is XML), else a flight (CSV).
function fileFormat(name, text) {
  const extension = name.toLowerCase().split('.').pop();
  if (extension === 'gpx' || extension === 'igc') return extension;
  const start = text.replace(/^\uFEFF/, '').trimStart();
  if (start.startsWith('<')) return 'gpx';
  if (/^A[A-Z0-9]{3}/.test(start) && /^B\d{6}/m.test(start)) return 'igc';
  return 'csv';
}

// The points of a GPX file's tracks, read with the browser's XML parser, a
// line each for the program ("LINE LATITUDE LONGITUDE ELEVATION_M|- TIME"),
// with the checks and messages of panel import's reader. The browser tells
// no line numbers: each point's is that of its start tag in the text.
function gpxPoints(text, fileName) {
  const doc = new DOMParser().parseFromString(text, 'application/xml');
  const broken = doc.getElementsByTagName('parsererror')[0];
  if (broken) {
    const why = broken.textContent.split('\n').map((l) => l.trim()).find((l) => /line \d+/i.test(l)) || 'the browser\'s parser refused it';
    throw new FlightError(`${fileName}: not well-formed XML (${why})`);
  }
  const root = doc.documentElement;
  if (root.localName !== 'gpx') throw new FlightError(`${fileName}:1: not a GPX file (the root element is <${root.localName}>)`);
  const starts = [];
  const tag = /<(?:[A-Za-z_][\w.-]*:)?trkpt[\s>/]/g;
  for (let m, line = 1, at = 0; (m = tag.exec(text));) {
    for (; at < m.index; ++at) if (text.charCodeAt(at) === 10) ++line;
    starts.push(line);
  }
  const lines = [];
  let index = 0, withoutTime = 0, firstWithoutTime = 0;
  for (const point of doc.getElementsByTagNameNS('*', 'trkpt')) {
    const line = starts[index++] || 0;
    if (!point.parentElement || point.parentElement.localName !== 'trkseg') continue;
    const where = `${fileName}:${line}: `;
    const at = {};
    for (const name of ['lat', 'lon']) {
      const value = (point.getAttribute(name) || '').trim();
      at[name] = Number(value);
      if (!value || !Number.isFinite(at[name])) throw new FlightError(`${where}a trkpt without a numeric ${name} attribute`);
    }
    const child = (name) => [...point.children].find((c) => c.localName === name);
    const time = child('time'), ele = child('ele');
    if (!time) {
      if (!withoutTime++) firstWithoutTime = line;
      continue;
    }
    let elevation = '-';
    if (ele) {
      elevation = ele.textContent.trim();
      if (!elevation || !Number.isFinite(Number(elevation))) throw new FlightError(`${where}<ele> is not a number: '${elevation}'`);
    }
    lines.push(`${line} ${at.lat} ${at.lon} ${elevation} ${time.textContent.trim() || '-'}`);
  }
  if (withoutTime && !lines.length) throw new FlightError(`${fileName}: the track's points have no <time>, so it cannot be flown in time`);
  if (withoutTime) throw new FlightError(`${fileName}:${firstWithoutTime}: a trkpt without <time> (${withoutTime} in all); every point needs one`);
  return lines.join('\n');
}

// A notice above the page: an error (the flight could not be shown) or a note.
function notice(text, kind = 'error') {
  $('notice').hidden = !text;
  $('notice').textContent = text || '';
  $('notice').className = kind === 'note' ? 'note' : '';
}

function buildControls(page) {
  const box = $('controls');
  for (const c of CONTROLS) {
    c.token = page.token(c.name);
    c.toHost = page.toHost(c);
    const div = document.createElement('div');
    div.className = 'control';
    const label = document.createElement('label');
    const note = document.createElement('span');
    note.className = 'note';
    note.textContent = c.note;
    let input;
    if (c.flag) {
      input = document.createElement('input');
      input.type = 'checkbox';
      const value = document.createElement('span');
      label.append(input, ' ' + c.name);
      input.addEventListener('change', () => page.setValue(c, input.checked ? 1 : 0));
      c.show = (v, set) => { input.checked = v !== 0; value.textContent = String(v); div.classList.toggle('set', set); };
      div.append(label, value, note);
    } else {
      input = document.createElement('input');
      Object.assign(input, { type: 'range', min: c.min, max: c.max, step: c.step });
      const number = document.createElement('input');
      Object.assign(number, { type: 'number', min: c.min, max: c.max, step: c.step, title: `${c.name} in ${c.shown || 'host units'}` });
      const unit = document.createElement('span');
      unit.textContent = c.shown;
      const numberBox = document.createElement('span');
      numberBox.append(number, ' ', unit);
      label.textContent = c.name;
      label.htmlFor = number.id = 'control-' + c.name;
      const set = (v) => { if (Number.isFinite(v)) page.setValue(c, v * c.toHost); };
      input.addEventListener('input', () => set(Number(input.value)));
      number.addEventListener('change', () => set(Number(number.value)));
      number.addEventListener('dblclick', () => page.setValue(c, null));
      c.show = (v, isSet) => {
        const shown = Number(v.toFixed(3));
        if (document.activeElement !== input) input.value = String(shown);
        if (document.activeElement !== number) number.value = String(shown);
        div.classList.toggle('set', isSet);
      };
      c.current = () => page.api.value(c.token) / c.toHost;
      div.append(label, numberBox, input, note);
    }
    input.title = c.name;
    input.addEventListener('dblclick', () => page.setValue(c, null));
    box.append(div);
  }
  $('follow').addEventListener('click', () => followFlight(page));
}

function followFlight(page) {
  for (const c of CONTROLS) page.setValue(c, null);
}

function gaugePoint(event, canvas) {
  const r = canvas.getBoundingClientRect();
  return {
    x: Math.floor((event.clientX - r.left) * canvas.width / r.width),
    y: Math.floor((event.clientY - r.top) * canvas.height / r.height),
  };
}

// Mouse clicks go through at once; a touch is a left click when it ends
// soon, a right click once it is held (the stow area takes right clicks).
function wireCanvases(page) {
  GAUGES.forEach((g, i) => {
    const canvas = $(g.canvas);
    let touch = null;
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    canvas.addEventListener('pointerdown', (e) => {
      const p = gaugePoint(e, canvas);
      if (e.pointerType === 'mouse') {
        if (e.button === 0 || e.button === 2) page.click(i, p.x, p.y, e.button === 2);
        return;
      }
      e.preventDefault();
      touch = { p, timer: setTimeout(() => { page.click(i, p.x, p.y, true); touch = null; }, LONG_PRESS_MS) };
    });
    const touchEnds = (tapped) => {
      if (!touch) return;
      clearTimeout(touch.timer);
      if (tapped) page.click(i, touch.p.x, touch.p.y, false);
      touch = null;
    };
    canvas.addEventListener('pointerup', (e) => { if (e.pointerType !== 'mouse') touchEnds(true); });
    canvas.addEventListener('pointercancel', () => touchEnds(false));
    canvas.addEventListener('pointermove', (e) => {
      if (!page.rows) return;
      const p = gaugePoint(e, canvas);
      canvas.style.cursor = page.api.cursorAt(i, p.x, p.y) === CURSOR_HAND ? 'pointer' : 'default';
      const hint = page.api.areaHint(i, p.x, p.y);
      canvas.title = hint;
      if (hint && hint !== page.hint) page.status(hint);
      page.hint = hint;
      if (!$('follow-mouse').checked) return;
      const element = page.api.elementAt(i, p.x, p.y);
      if (element >= 0 && (element !== page.inspected.element || i !== page.inspected.gauge)) {
        selectInspected(page, i, element);
      }
    });
  });
}

function selectInspected(page, gauge, element) {
  if (gauge !== page.inspected.gauge || !$('element').options.length) {
    $('inspect-gauge').value = String(gauge);
    $('element').innerHTML = '';
    for (const e of JSON.parse(page.api.elements(gauge))) {
      const o = document.createElement('option');
      o.value = String(e.element);
      o.textContent = `${e.element} ${e.kind} ${e.picture}`;
      $('element').append(o);
    }
  }
  page.inspected = { gauge, element };
  page.showInspector();
}

async function openFile(page, file) {
  if (!file) return;
  page.status(`reading ${file.name}…`);
  try {
    const wasPlaying = page.playing;
    setPlaying(page, false);
    const notes = await page.openFile(file);
    let option = [...$('flight').options].find((o) => o.value === 'file:' + file.name);
    if (!option) {
      option = document.createElement('option');
      option.value = 'file:' + file.name;
      $('flight').append(option);
    }
    option.textContent = `${file.name} (your file)`;
    $('flight').value = option.value;
    page.goTo(0);
    notice(notes.join('\n'), 'note');
    page.status(`${file.name}: ${page.rows} frames`);
    if (wasPlaying) setPlaying(page, true);
  } catch (e) {
    if (!(e instanceof FlightError)) throw e;
    notice(e.message);
    page.status(`${file.name} was not opened`);
  }
}

function wirePlayer(page) {
  for (const name of FLIGHTS) {
    const o = document.createElement('option');
    o.value = o.textContent = name;
    $('flight').append(o);
  }
  // Another sample opens the page afresh (?flight=NAME), from a fresh load of the modules.
  $('flight').addEventListener('change', () => {
    if (FLIGHTS.includes($('flight').value)) location.search = '?flight=' + encodeURIComponent($('flight').value);
  });
  $('flight-file').addEventListener('change', () => {
    openFile(page, $('flight-file').files[0]);
    $('flight-file').value = '';
  });
  // A file dropped anywhere on the page.
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', (e) => { if (!e.relatedTarget) document.body.classList.remove('dropping'); });
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dropping');
    openFile(page, e.dataTransfer.files[0]);
  });
  $('play').addEventListener('click', () => setPlaying(page, !page.playing));
  $('seek').addEventListener('input', () => page.goTo(Number($('seek').value)));
  $('speed').addEventListener('change', () => { page.speed = Number($('speed').value); setPlaying(page, page.playing); });
  $('mode').addEventListener('change', () => {
    page.mode = Number($('mode').value);
    page.goTo(page.api.frame());
  });
  $('outside').addEventListener('change', () => page.draw());
  $('areas').addEventListener('change', () => page.draw());
  $('inspect-gauge').addEventListener('change', () => selectInspected(page, Number($('inspect-gauge').value), 0));
  $('element').addEventListener('change', () => {
    $('follow-mouse').checked = false;
    selectInspected(page, page.inspected.gauge, Number($('element').value));
  });
  document.addEventListener('keydown', (e) => onKey(page, e));
}

// The page's keys, as the key line under the controls lists them; none while typing in a box.
function onKey(page, e) {
  if (e.ctrlKey || e.altKey || e.metaKey || !page.rows) return;
  const target = e.target;
  if (target instanceof HTMLInputElement && (target.type === 'number' || target.type === 'text')) return;
  if (target instanceof HTMLSelectElement) return;
  // Space on a focused button or box works that control, as it does everywhere.
  const pressable = target instanceof HTMLButtonElement || (target instanceof HTMLInputElement && target.type === 'checkbox');
  if (pressable && e.key === ' ') return;
  const frame = page.api.frame();
  const step = page.playing ? FRAMES_PER_SECOND : 1;
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  const actions = {
    ' ': () => setPlaying(page, !page.playing),
    ArrowLeft: () => { page.goTo(frame - step); page.playFrom = { frame: page.api.frame(), time: performance.now() }; },
    ArrowRight: () => { page.goTo(frame + step); page.playFrom = { frame: page.api.frame(), time: performance.now() }; },
    Home: () => { page.goTo(0); page.playFrom = { frame: 0, time: performance.now() }; },
    End: () => page.goTo(page.rows - 1),
    o: () => { $('areas').checked = !$('areas').checked; page.draw(); },
    Escape: () => followFlight(page),
  };
  for (const c of CONTROLS) {
    if (!c.keys) continue;
    c.keys.forEach((k, up) => {
      actions[k] = () => {
        let v = c.current() + (up ? c.by : -c.by);
        if (c.turn) v = ((v % c.turn) + c.turn) % c.turn;
        page.setValue(c, Math.max(c.min, Math.min(c.max, v)) * c.toHost);
        page.status(`${c.name} set to ${Number(page.api.value(c.token) / c.toHost).toFixed(1)} ${c.shown}`);
      };
    });
  }
  const action = actions[key];
  if (!action) return;
  e.preventDefault();
  if (target instanceof HTMLElement && target.type === 'range') target.blur();
  action();
}

function setPlaying(page, playing) {
  page.playing = playing && page.rows > 0;
  $('play').textContent = page.playing ? 'Pause' : 'Play';
  page.playFrom = { frame: page.api.frame(), time: performance.now() };
}

// The frame cost has a line of its own, so that what the status line says (a click, a hint) stays while playing.
function tick(page) {
  if (page.playing) {
    const elapsed = (performance.now() - page.playFrom.time) / 1000;
    const target = Math.floor(page.playFrom.frame + elapsed * FRAMES_PER_SECOND * page.speed);
    if (target >= page.rows - 1) setPlaying(page, false);
    if (target > page.api.frame()) page.goTo(target);
    $('frame-cost').textContent = `frame cost ${page.medianFrameMs().toFixed(1)} ms (median of the last ${page.frameCosts.length})`;
  }
  requestAnimationFrame(() => tick(page));
}

// For tests, the console and other clients (live.js): the page and its program.
window.gaugePage = (async () => {
  const marks = { script: performance.now() };
  // The pictures and the flight download while the program compiles.
  const packs = fetchPictures();
  const asked = new URLSearchParams(location.search).get('flight');
  const live = window.LiveRows && LiveRows.asked();  // flown by a simulator's rows (live.js)
  const unknown = !live && asked !== null && !FLIGHTS.includes(asked);
  const flight = live ? 'live' : asked === null ? FLIGHTS[0] : asked;
  const flightText = live ? LiveRows.flightText() : unknown ? null : fetched('flights/' + flight).then((r) => r.text());
  const program = await createGauges();
  marks.program = performance.now();
  const page = new GaugePage(program);
  await page.open(packs);
  marks.open = performance.now();
  buildControls(page);
  wireCanvases(page);
  wirePlayer(page);
  selectInspected(page, 0, 22);
  if (unknown) {
    // Said, and nothing shown in its place: the user asked for that flight.
    const none = document.createElement('option');
    none.value = '';
    none.textContent = 'choose a flight';
    $('flight').prepend(none);
    $('flight').value = '';
    notice(`There is no sample flight named "${asked}": the samples are ${FLIGHTS.join(', ')}. ` +
      'Choose one, or open a flight file or track of your own (the button, or drop it on the page).');
    page.status('no flight shown');
  } else {
    await page.loadFlight(flight, flightText);
    $('flight').value = page.flightName;
    marks.flight = performance.now();
    page.goTo(0);
    page.status(`first frame ${Math.round(page.firstFrameMs)} ms after the page was opened`);
  }
  page.marks = marks;
  if (live) {
    page.live = new LiveRows(page);
    page.live.start();
  } else {
    requestAnimationFrame(() => tick(page));
  }
  return page;
})().catch((e) => {
  $('status').textContent = 'The page could not start: ' + e.message;
  console.error(e);
  throw e;
});
