// page_test.mjs - the gauges' web page in headless Chromium, against the
// frames panel.exe renders from the same flight row and clicks.
//
//   node tests/web/page_test.mjs --wine-run build/win32/wine-run --panel dist/panel.exe \
//       --hud dist/qelmora.gau --page out/web [--frames N]
//
// Serves the page (web/serve.py), opens it with no console error, plays
// frame 2400 of the approach in mode 1 and compares the HUD canvas with
// panel render's frame: equal outside the text boxes, within a stated
// tolerance inside them (the canvas and GDI rasterize texts differently).
// A real mouse click on the mode area gives frame 2401 as panel render
// gives it with the same click; going back gives frame 2400 again; the hand
// cursor shows over that area; the inspector shows the speed tape's callback. Prints the first-frame time,
// the median frame cost and the download size.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

// Inside text boxes: the mean difference over the box pixels, in 0..255
// per channel, and the share of box pixels that differ by more than half.
const TEXT_MEAN_TOLERANCE = 16;
const TEXT_FAR_SHARE_TOLERANCE = 0.12;
const FLIGHT = 'flights/approach.csv';
const FRAME = 2400;
const MODE_AREA = { x: 124, y: 75 };  // the middle of the HUD's mode area (110, 51, 28 x 49)

const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, a, i, all) =>
  (a.startsWith('--') ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []));
for (const need of ['wine-run', 'panel', 'hud', 'page']) {
  if (!args[need]) {
    console.error(`usage: page_test.mjs --wine-run W --panel P --hud H --page DIR (missing --${need})`);
    process.exit(2);
  }
}
const temp = fs.mkdtempSync(path.join(os.tmpdir(), 'page-test-'));
const failures = [];
const check = (ok, what) => {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
};

function renderReference() {
  const out = path.join(temp, 'frames');
  execFileSync(args['wine-run'], [args.panel, 'render', args.hud, '--flight', FLIGHT, '--out', out,
    '--frames', `${FRAME}-${FRAME + 1}`, '--mode', '1', '--scene',
    '--click', `${FRAME + 1}:${MODE_AREA.x},${MODE_AREA.y}`], { stdio: ['ignore', 'ignore', 'inherit'] });
  const frame = (n) => fs.readFileSync(path.join(out, `frame-${String(n).padStart(5, '0')}.png`)).toString('base64');
  return { before: frame(FRAME), after: frame(FRAME + 1) };
}

function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(import.meta.dirname, '../../web/serve.py'), folder],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`web/serve.py ended (exit ${code})`)));
    server.stdout.on('data', (d) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(d));
      if (m) resolve({ server, url: m[0] });
    });
  });
}

// In the page: the HUD canvas against a reference PNG, outside and inside the text boxes.
async function compareInPage(page, referenceBase64) {
  return page.evaluate(async (b64) => {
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
  }, referenceBase64);
}

function reportFrame(what, c) {
  check(c.outsideDiffer === 0, `${what}: the canvas equals panel render's frame outside the text boxes` +
    (c.outsideDiffer ? ` (${c.outsideDiffer} pixels differ, first ${JSON.stringify(c.firstOutside)})` : ''));
  check(c.textMean <= TEXT_MEAN_TOLERANCE && c.textFar <= TEXT_FAR_SHARE_TOLERANCE,
    `${what}: inside the ${c.textPixels} text box pixels the mean difference is ${c.textMean.toFixed(2)} ` +
    `(at most ${TEXT_MEAN_TOLERANCE}) and ${(100 * c.textFar).toFixed(1)}% differ by more than half ` +
    `(at most ${100 * TEXT_FAR_SHARE_TOLERANCE}%)`);
}

async function main() {
  const reference = renderReference();
  const { server, url } = await serve(args.page);
  const browserArgs = ['--headless', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-gpu', '--window-size=1500,1200'];
  if (process.getuid && process.getuid() === 0) browserArgs.push('--no-sandbox');  // root cannot use the sandbox
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, args: browserArgs,
    userDataDir: fs.mkdtempSync(path.join(temp, 'profile-')), defaultViewport: { width: 1500, height: 1200 },
  });
  try {
    const page = await browser.newPage();
    const problems = [];
    page.on('console', (m) => { if (m.type() === 'error') problems.push('console: ' + m.text()); });
    page.on('pageerror', (e) => problems.push('page error: ' + e.message));
    page.on('requestfailed', (r) => problems.push('request failed: ' + r.url()));

    await page.goto(url, { waitUntil: 'load' });
    const firstFrameMs = await page.evaluate(async () => (await window.gaugePage).firstFrameMs);
    check(typeof firstFrameMs === 'number', `the page shows its first frame ${Math.round(firstFrameMs)} ms after it was opened`);

    // Play frames 0 to 2400 in mode 1 (the page's start mode), then show 2400 through the seek bar's path.
    const cost = await page.evaluate(async (frame) => {
      const p = await window.gaugePage;
      p.frameCosts = [];
      for (let f = 1; f <= 300; ++f) p.goTo(f);  // one frame at a time, as the player at 1x
      const median = p.medianFrameMs();
      p.goTo(frame);
      return { median, shown: p.api.frame(), mode: p.mode };
    }, FRAME);
    check(cost.shown === FRAME && cost.mode === 1, `the page shows frame ${cost.shown} in mode ${cost.mode}`);
    console.log(`     a frame costs ${cost.median.toFixed(2)} ms (median of 300, module frame, compositing and texts)`);
    reportFrame(`frame ${FRAME}`, await compareInPage(page, reference.before));

    // The hand cursor over the mode area, none over the plain combiner.
    const box = await (await page.$('#hud')).boundingBox();
    await page.mouse.move(box.x + MODE_AREA.x + 0.5, box.y + MODE_AREA.y + 0.5);
    const handCursor = await page.$eval('#hud', (c) => c.style.cursor);
    await page.mouse.move(box.x + 20.5, box.y + 700.5);
    const plainCursor = await page.$eval('#hud', (c) => c.style.cursor);
    check(handCursor === 'pointer' && plainCursor === 'default',
      `the cursor is the hand over the mode area (${handCursor}) and not elsewhere (${plainCursor})`);

    // A real click on the mode area: the paused page shows the next frame, as panel render shows it with that click.
    await page.mouse.click(box.x + MODE_AREA.x + 0.5, box.y + MODE_AREA.y + 0.5);
    const afterClick = await page.evaluate(async () => (await window.gaugePage).api.frame());
    check(afterClick === FRAME + 1, `after the click the page shows frame ${afterClick}`);
    const clicked = await compareInPage(page, reference.after);
    reportFrame(`frame ${FRAME + 1} after the click`, clicked);
    const unchanged = await compareInPage(page, reference.before);
    check(unchanged.outsideDiffer > 1000, `the click changed the frame (${unchanged.outsideDiffer} pixels differ from frame ${FRAME})`);

    // Back to frame 2400 (a restart from a fresh load, the click kept for frame 2401): the same frame again.
    const back = await page.evaluate(async (frame) => {
      const p = await window.gaugePage;
      const started = performance.now();
      p.goTo(frame);
      return { shown: p.api.frame(), ms: performance.now() - started };
    }, FRAME);
    check(back.shown === FRAME, `back to frame ${back.shown} (a fresh load and ${FRAME + 1} frames in ${back.ms.toFixed(0)} ms)`);
    reportFrame(`frame ${FRAME} again`, await compareInPage(page, reference.before));

    // The inspector on the speed tape: its picture, its variable, its callback's value this frame.
    await page.select('#inspect-gauge', '0');
    const tape = await page.evaluate(async () => {
      const p = await window.gaugePage;
      const index = JSON.parse(p.api.elements(0)).find((e) => e.picture === 'speed_tape').element;
      const select = document.getElementById('element');
      select.value = String(index);
      select.dispatchEvent(new Event('change'));
      const shown = [...document.querySelectorAll('#callbacks tr')].map((r) => [...r.cells].map((c) => c.textContent));
      return { index, shown, inspected: JSON.parse(p.api.inspect(0, index)), airspeed: p.api.value(0x3D) };
    });
    const y = tape.inspected.callbacks.find((c) => c.callback === 'y');
    const row = tape.shown.find((r) => r[0] === 'y');
    check(y !== undefined && row !== undefined && Math.abs(Number(row[1]) - y.result) < 1e-3 && y.result > 0,
      `the inspector shows the speed tape's (element ${tape.index}) y callback: ${row && row[1]} ` +
      `at an airspeed of ${tape.airspeed.toFixed(1)} kt`);

    check(problems.length === 0, 'no console error, page error or failed request' +
      (problems.length ? ': ' + problems.join('; ') : ''));
    const downloaded = await page.evaluate(() => [...performance.getEntriesByType('navigation'),
      ...performance.getEntriesByType('resource')].reduce((sum, e) => sum + e.encodedBodySize, 0));
    console.log(`     the page downloaded ${(downloaded / 1e6).toFixed(2)} MB (page, script, program, pictures, first flight)`);
    await page.screenshot({ path: path.join(temp, 'page.png') });
    console.log(`     screenshot: ${path.join(temp, 'page.png')}`);
  } finally {
    await browser.close();
    server.removeAllListeners('exit');
    server.kill();
  }
}

main().then(() => {
  if (failures.length) {
    console.error(`page test: ${failures.length} check(s) failed`);
    process.exit(1);
  }
  console.log('page test: all checks passed');
}, (e) => {
  console.error('page test: ' + (e.stack || e));
  process.exit(1);
});
