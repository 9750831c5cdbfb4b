// page.js - the page around the gauges' WebAssembly program (gauges.js):
// the player, the flight controls, clicks, the inspector and the texts.
//
// The program runs the modules through the panel's gauge driver and
// composes each frame without its texts; this script puts the pixels on the
// canvas and draws every text over them with the canvas text functions, in
// the record's font, weight, colour and format, as GDI draws them for the
// panel. Frames run in order from a fresh load: going back restores the
// program's memory as it was right after the flight was read, then runs
// every frame again with the same clicks. Another flight opens the page
// afresh (?flight=takeoff.csv).
'use strict';

const FRAMES_PER_SECOND = 18;
// In the program's order: gauge 0 the HUD, gauge 1 the GPS dial.
const GAUGES = [{ module: 'qelmora', canvas: 'hud', outside: true }, { module: 'tovik', canvas: 'gps', outside: false }];
const FLIGHTS = ['approach.csv', 'takeoff.csv', 'gps-leg.csv'];
const CURSOR_HAND = 5;

// The flight controls: the variable, its range, its unit and what its sign means.
const CONTROLS = [
  { name: 'pitch', token: 0x4E, min: -30, max: 30, step: 0.1, unit: '°', note: '+ nose down' },
  { name: 'bank', token: 0x50, min: -60, max: 60, step: 0.1, unit: '°', note: '+ left wing down' },
  { name: 'heading', token: 0x51, min: 0, max: 360, step: 0.5, unit: '°', note: 'true' },
  { name: 'airspeed', token: 0x3D, min: 0, max: 400, step: 1, unit: 'kt', note: 'indicated' },
  { name: 'altitude', token: 0x4A, min: 0, max: 20000, step: 10, unit: 'ft', note: 'above sea level' },
  { name: 'vertical_speed', token: 0x22C, min: -50, max: 50, step: 0.5, unit: 'ft/s', note: '+ climbing' },
  { name: 'nav_lateral_deviation', token: 0x28, min: -127, max: 127, step: 1, unit: '', note: '±127 full scale, + left of the course' },
  { name: 'nav_vertical_deviation', token: 0x29, min: -127, max: 127, step: 1, unit: '', note: '±127 full scale, + above the glide path' },
  { name: 'gps_distance', token: 0x343, min: 0, max: 40000, step: 10, unit: 'm', note: 'to the waypoint' },
  { name: 'gps_bearing', token: 0x344, min: 0, max: 6.2832, step: 0.001, unit: 'rad', note: 'to the waypoint, true' },
  { name: 'ils_nav_flag', token: 0x35A, flag: true, note: '1: a localizer tuned' },
  { name: 'vor_nav_flag', token: 0x31, flag: true, note: '1: a VOR tuned' },
  { name: 'glideslope_flag', token: 0x354, flag: true, note: '1: a glideslope received' },
  { name: 'gps_nav_flag', token: 0x350, flag: true, note: '1: the GPS drives the course' },
];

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
  }

  // Reads a flight (its name, and its text or a promise of it).
  async loadFlight(name, text = fetched('flights/' + name).then((r) => r.text())) {
    text = await text;
    this.rows = this.check(this.api.setFlight(text, name), 'reading ' + name);
    this.fresh = this.memory();   // the flight read, no frame run
    this.flightName = name;
    this.clicks = [];
    $('seek').max = String(this.rows - 1);
    this.restart();
  }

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
    });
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
    const area = this.api.click(gauge, x, y, right ? 1 : 0);
    const where = `(${x}, ${y})`;
    if (area < 0) {
      this.status(`no mouse area takes a ${right ? 'right' : 'left'} click at ${where}`);
      return area;
    }
    this.clicks.push({ frame: this.api.frame() + 1, gauge, x, y, right });
    this.status(`${right ? 'right' : 'left'} click at ${where}: area ${area}; as a command line: ` +
      `--click ${this.api.clicks(gauge).split(' ').join(' --click ')}`);
    if (!this.playing) this.goTo(this.api.frame() + 1);
    return area;
  }

  setValue(control, value) {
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
    $('frame-text').textContent = `frame ${frame} of ${this.rows - 1} (${(frame / FRAMES_PER_SECOND).toFixed(1)} s)`;
    for (const c of CONTROLS) c.show(this.api.value(c.token), this.overrides.has(c.token));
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

function buildControls(page) {
  const box = $('controls');
  for (const c of CONTROLS) {
    const div = document.createElement('div');
    div.className = 'control';
    const label = document.createElement('label');
    const value = document.createElement('span');
    const note = document.createElement('span');
    note.className = 'note';
    note.textContent = c.note;
    let input;
    if (c.flag) {
      input = document.createElement('input');
      input.type = 'checkbox';
      label.append(input, ' ' + c.name);
      input.addEventListener('change', () => page.setValue(c, input.checked ? 1 : 0));
      c.show = (v, set) => { input.checked = v !== 0; value.textContent = String(v); div.classList.toggle('set', set); };
      div.append(label, value, note);
    } else {
      input = document.createElement('input');
      Object.assign(input, { type: 'range', min: c.min, max: c.max, step: c.step });
      label.textContent = c.name;
      input.addEventListener('input', () => page.setValue(c, Number(input.value)));
      c.show = (v, set) => {
        if (document.activeElement !== input) input.value = String(v);
        const sign = v > 0 && c.min < 0 ? '+' : '';
        value.textContent = `${sign}${Number(v.toFixed(3))} ${c.unit}`;
        div.classList.toggle('set', set);
      };
      div.append(label, value, input, note);
    }
    input.title = c.name;
    input.addEventListener('dblclick', () => page.setValue(c, null));
    box.append(div);
  }
  $('follow').addEventListener('click', () => {
    for (const c of CONTROLS) page.setValue(c, null);
  });
}

function gaugePoint(event, canvas) {
  const r = canvas.getBoundingClientRect();
  return {
    x: Math.floor((event.clientX - r.left) * canvas.width / r.width),
    y: Math.floor((event.clientY - r.top) * canvas.height / r.height),
  };
}

function wireCanvases(page) {
  GAUGES.forEach((g, i) => {
    const canvas = $(g.canvas);
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    canvas.addEventListener('mousedown', (e) => {
      if (e.button !== 0 && e.button !== 2) return;
      const p = gaugePoint(e, canvas);
      page.click(i, p.x, p.y, e.button === 2);
    });
    canvas.addEventListener('mousemove', (e) => {
      const p = gaugePoint(e, canvas);
      canvas.style.cursor = page.api.cursorAt(i, p.x, p.y) === CURSOR_HAND ? 'pointer' : 'default';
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

function wirePlayer(page) {
  for (const name of FLIGHTS) {
    const o = document.createElement('option');
    o.value = o.textContent = name;
    $('flight').append(o);
  }
  // Another flight opens the page afresh (?flight=NAME), so that it starts from a fresh load of the modules.
  $('flight').addEventListener('change', () => {
    location.search = '?flight=' + encodeURIComponent($('flight').value);
  });
  $('play').addEventListener('click', () => setPlaying(page, !page.playing));
  $('seek').addEventListener('input', () => page.goTo(Number($('seek').value)));
  $('speed').addEventListener('change', () => { page.speed = Number($('speed').value); setPlaying(page, page.playing); });
  $('mode').addEventListener('change', () => {
    page.mode = Number($('mode').value);
    page.goTo(page.api.frame());
  });
  $('outside').addEventListener('change', () => page.draw());
  $('inspect-gauge').addEventListener('change', () => selectInspected(page, Number($('inspect-gauge').value), 0));
  $('element').addEventListener('change', () => {
    $('follow-mouse').checked = false;
    selectInspected(page, page.inspected.gauge, Number($('element').value));
  });
}

function setPlaying(page, playing) {
  page.playing = playing;
  $('play').textContent = playing ? 'Pause' : 'Play';
  page.playFrom = { frame: page.api.frame(), time: performance.now() };
}

function tick(page) {
  if (page.playing) {
    const elapsed = (performance.now() - page.playFrom.time) / 1000;
    const target = Math.floor(page.playFrom.frame + elapsed * FRAMES_PER_SECOND * page.speed);
    if (target >= page.rows - 1) setPlaying(page, false);
    if (target > page.api.frame()) page.goTo(target);
    page.status(`frame cost ${page.medianFrameMs().toFixed(1)} ms (median of the last ${page.frameCosts.length})`);
  }
  requestAnimationFrame(() => tick(page));
}

// For tests and the console: the page and its program.
window.gaugePage = (async () => {
  const marks = { script: performance.now() };
  // The pictures and the flight download while the program compiles.
  const packs = fetchPictures();
  const asked = new URLSearchParams(location.search).get('flight');
  const flight = FLIGHTS.includes(asked) ? asked : FLIGHTS[0];
  const flightText = fetched('flights/' + flight).then((r) => r.text());
  const program = await createGauges();
  marks.program = performance.now();
  const page = new GaugePage(program);
  await page.open(packs);
  marks.open = performance.now();
  buildControls(page);
  wireCanvases(page);
  wirePlayer(page);
  await page.loadFlight(flight, flightText);
  $('flight').value = page.flightName;
  marks.flight = performance.now();
  page.marks = marks;
  selectInspected(page, 0, 22);
  page.goTo(0);
  page.status(`first frame ${Math.round(page.firstFrameMs)} ms after the page was opened`);
  requestAnimationFrame(() => tick(page));
  return page;
})().catch((e) => {
  $('status').textContent = 'The page could not start: ' + e.message;
  console.error(e);
  throw e;
});
