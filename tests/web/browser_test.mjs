// Browser tests of the web build: the real game (build-web/) in the system's Chromium,
// driven by puppeteer-core (which downloads nothing), served from loopback by a small static
// server of our own. Each case is a row: a name and what a player would do and see.
// Prints "N passed, N failed" and exits non-zero when any case fails.
//
//   node tests/web/browser_test.mjs [build-web folder]      (make web-test runs it)
//   FLIPDRIVE_CHROMIUM=/path/to/chromium picks another browser.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(process.argv[2] || path.join(here, '..', '..', 'build-web'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function findChromium() {
  if (process.env.FLIPDRIVE_CHROMIUM) return process.env.FLIPDRIVE_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch { /* not this one */ }
  }
  throw new Error('no Chromium on PATH (set FLIPDRIVE_CHROMIUM)');
}

// A static server on loopback for the build folder; nothing outside it is served.
function serve() {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.data': 'application/octet-stream', '.json': 'application/json', '.png': 'image/png' };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const file = path.join(root, path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, ''));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'flipdrive-browser-'));
const chromium = findChromium();
async function launch() {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox',
    '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-quic', '--window-size=1280,720', '--autoplay-policy=no-user-gesture-required'];
  // Chromium refuses to start as root with its sandbox; players never run it as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args });
}

let browser;
let base;
const pageErrors = [];

async function open(query = '') {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  page.on('pageerror', (e) => pageErrors.push(e.message));
  page.on('console', (m) => { if (process.env.FLIPDRIVE_WEB_VERBOSE) console.log('  page:', m.text()); });
  const started = Date.now();
  await page.goto(`${base}/index.html${query}`);
  await page.waitForFunction(() => window.flipdrive && window.flipdrive.ready, { timeout: 60000 });
  await waitFor(page, 'time.frameCount', (n) => n >= 20, 60000);
  page.loadSeconds = (Date.now() - started) / 1000;
  return page;
}

const probe = (page, p) => page.evaluate((q) => window.flipdrive.probe(q), p);

async function waitFor(page, p, ok, ms = 20000) {
  const end = Date.now() + ms;
  let v;
  while (Date.now() < end) {
    v = await probe(page, p);
    if (ok(v)) return v;
    await sleep(100);
  }
  throw new Error(`${p} stayed ${JSON.stringify(v)}`);
}

// A UI element's centre in page pixels: probes give pixels from the bottom left of the
// drawable, which is the canvas at the device's pixel ratio.
async function screenPoint(page, objectPath) {
  const p = await probe(page, `${objectPath}.position`);
  if (!Array.isArray(p)) throw new Error(`no element ${objectPath}: ${JSON.stringify(p)}`);
  return page.evaluate(([x, y]) => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { x: r.left + x * r.width / c.width, y: r.top + r.height - y * r.height / c.height };
  }, p);
}

// Fingers on the screen, through the browser's own touch input (one session per page, so a
// touch that starts in one call ends in the next).
async function touch(page, type, points) {
  if (!page.touchSession) page.touchSession = await page.createCDPSession();
  await page.touchSession.send('Input.dispatchTouchEvent',
    { type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: i })) });
}

async function tap(page, objectPath) {
  const at = await screenPoint(page, objectPath);
  await touch(page, 'touchStart', [at]);
  await sleep(120);
  await touch(page, 'touchEnd', []);
}

// Distinct colours in a screenshot (sampled on a grid): a drawn scene has many, a blank page one.
async function screenshotColours(page) {
  const b64 = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let y = 0; y < c.height; y += 8)
      for (let x = 0; x < c.width; x += 8) {
        const i = (y * c.width + x) * 4;
        seen.add((px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | (px[i + 2] >> 3));
      }
    return seen.size;
  }, b64);
}

const figures = {};
const cases = [
  ['the page starts with WebGL2 and no page errors', async () => {
    const page = await open();
    const gl = await page.evaluate(() => typeof GLctx !== 'undefined' && GLctx instanceof WebGL2RenderingContext);
    figures.loadSeconds = page.loadSeconds;
    await page.close();
    if (!gl) throw new Error('no WebGL2 context');
    if (pageErrors.length) throw new Error(pageErrors.join('; '));
  }],
  ['the main menu shows', async () => {
    const page = await open();
    const scene = await probe(page, 'scene.name');
    await sleep(1500);
    const colours = await screenshotColours(page);
    await page.screenshot({ path: path.join(os.tmpdir(), 'flipdrive-web-menu.png') });
    await page.close();
    if (scene !== 'MainMenu') throw new Error(`scene ${scene}`);
    if (colours < 40) throw new Error(`only ${colours} colours on screen`);
  }],
  ['a tap on a level button lands in the level', async () => {
    const page = await open();
    await sleep(1000);  // the buttons' entrance
    await tap(page, 'Canvas/Safe/Main/Left/Menu/Levels');
    await waitFor(page, 'Canvas/Safe/Levels.active', (v) => v === true);
    await sleep(800);
    await tap(page, 'Canvas/Safe/Levels/Grid/Level 1');
    await waitFor(page, 'scene.name', (s) => s === 'World1', 30000);
    const kph = await waitFor(page, '@CarSystem.kph', (v) => typeof v === 'number', 30000);
    await page.close();
    if (typeof kph !== 'number') throw new Error('no car in the level');
  }],
  ['the touch pedals drive the car', async () => {
    const page = await open('?scene=TestTrack');
    await sleep(500);
    const gas = await screenPoint(page, 'Canvas/Gas');
    await touch(page, 'touchStart', [gas]);
    const kph = await waitFor(page, 'Player/CarSystem.kph', (v) => v > 15, 20000);
    await touch(page, 'touchEnd', []);
    figures.pedalKph = kph;
    // Frames a second at 1280x720 "Medium" while the car drives.
    const f0 = await probe(page, 'time.frameCount');
    const t0 = Date.now();
    await sleep(3000);
    figures.fps = ((await probe(page, 'time.frameCount')) - f0) / ((Date.now() - t0) / 1000);
    await page.close();
  }],
  ['tilting the phone steers', async () => {
    const page = await open('?scene=TestTrack');
    const tilt = (x) => page.evaluate((gx) => window.dispatchEvent(new DeviceMotionEvent('devicemotion',
      { accelerationIncludingGravity: { x: gx, y: 0, z: 9.5 }, interval: 16 })), x);
    const steer = async (x, sign) => {
      const end = Date.now() + 4000;
      let h = 0;
      while (Date.now() < end) {
        await tilt(x);
        h = await probe(page, 'Player/CarSystem.Horizontal');
        if (h * sign > 0.3) break;
        await sleep(50);
      }
      return h;
    };
    // The device tipped to its right (gravity's reaction on -x) steers right, and back.
    const right = await steer(-6, 1);
    const left = await steer(6, -1);
    await page.close();
    if (!(right > 0.3 && left < -0.3)) throw new Error(`steering ${right} then ${left}`);
  }],
  ['a setting survives a reload and a browser restart', async () => {
    // The player picks the steering-wheel layout on the settings screen.
    let page = await open();
    await sleep(1000);
    await tap(page, 'Canvas/Safe/Main/Left/Menu/Settings');
    await waitFor(page, 'Canvas/Safe/Settings.active', (v) => v === true);
    await sleep(800);
    await tap(page, 'Canvas/Safe/Settings/Card/Rows/Layout/Control/Choices/Layout 5');
    await waitFor(page, 'save:TouchLayout', (v) => v === 5);
    await page.waitForFunction(() => !window.flipdrive.syncing && window.flipdrive.synced > 0);
    await page.reload();
    await page.waitForFunction(() => window.flipdrive && window.flipdrive.ready, { timeout: 60000 });
    await waitFor(page, 'save:TouchLayout', (v) => v === 5);
    await page.close();
    await browser.close();
    browser = await launch();
    page = await open();
    await waitFor(page, 'save:TouchLayout', (v) => v === 5);
    await page.close();
  }],
];

let passed = 0;
let failed = 0;
const server = await serve();
base = `http://127.0.0.1:${server.address().port}`;
try {
  browser = await launch();
  for (const [name, run] of cases) {
    const t0 = Date.now();
    try {
      await run();
      passed++;
      console.log(`ok   ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
    } catch (e) {
      failed++;
      console.log(`FAIL ${name}: ${e.message}`);
    }
  }
} finally {
  if (browser) await browser.close().catch(() => {});
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(`figures: ${JSON.stringify(figures)}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
