// The web build in Debian's Chromium, served over HTTP from its build folder the way
// scripts/play --web serves it.
//
//   node web/tests/browser.mjs [BUILD_DIR]      (default build/web)
//
// Every check runs in a fresh browser context, with its own cache and storage, so each starts
// as a first visit. The page answers questions through Module.skyloop.probe (src/app/web/main.cpp).
// Besides the checks it prints figures: the first frame of five cold loads, the frame rate of a
// match at 640x480 and the gzipped bytes the page downloaded; they are measured, never asserted.
// Screenshots land in BUILD_DIR/browser-test/. Ends with "N passed, N failed".
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import zlib from 'node:zlib';

const build = path.resolve(process.argv[2] || 'build/web');
const shots = path.join(build, 'browser-test');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

async function serve(dir) {
  const port = await freePort();
  const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1',
                                   '--directory', dir], { stdio: 'ignore' });
  const url = `http://127.0.0.1:${port}/`;
  for (let i = 0; i < 100; ++i) {
    try {
      await fetch(url, { method: 'HEAD' });
      return { server, url };
    } catch {
      await sleep(100);
    }
  }
  server.kill();
  throw new Error('the page server did not start');
}

function chromiumOnPath() {
  for (const dir of (process.env.PATH || '').split(':')) {
    const p = path.join(dir, 'chromium');
    if (fs.existsSync(p)) return p;
  }
  throw new Error('no chromium on PATH (scripts/setup installs it)');
}

// ---- Talking to the page -------------------------------------------------------------------

const probe = (page, q) =>
  page.evaluate((q) => (window.Module && Module.skyloop ? Module.skyloop.probe(q) : ''), q);

// Polls a probe until `ok` accepts its answer; throws with the last answer after `ms`.
async function until(page, q, ok, ms = 30000) {
  const end = Date.now() + ms;
  let v;
  for (;;) {
    v = await probe(page, q);
    if (ok(v)) return v;
    if (Date.now() > end) throw new Error(`"${q}" still answers "${v}" after ${ms} ms`);
    await sleep(50);
  }
}

async function firstFrame(page) {
  await page.waitForFunction(() => window.Module && Module.skyFirstFrame, null, { timeout: 30000 });
  return page.evaluate(() => Module.skyFirstFrame);
}

async function open(context, query = '') {
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log(`  page error: ${e.message}`));
  await page.goto(server.url + query);
  await firstFrame(page);
  return page;
}

// Presses a button where the game draws it, with the mouse or a finger.
async function press(page, name, how) {
  const rect = await until(page, `button ${name}`, (v) => v !== '');
  const [x, y, w, h] = rect.split(' ').map(Number);
  if (how === 'touch') await page.touchscreen.tap(x + w / 2, y + h / 2);
  else await page.mouse.click(x + w / 2, y + h / 2);
}

// Waits until IndexedDB holds every write made so far.
async function saved(page) {
  await page.waitForFunction(() => Module.skySaves > 0 && !Module.skySave.busy, null,
                             { timeout: 30000 });
}

// Distinct colours of an 8-bit RGB or RGBA PNG without interlacing, as screenshots are.
function colourCount(png) {
  const width = png.readUInt32BE(16), height = png.readUInt32BE(20), type = png[25];
  const channels = type === 6 ? 4 : 3;
  const idat = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at), kind = png.toString('ascii', at + 4, at + 8);
    if (kind === 'IDAT') idat.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  let prev = Buffer.alloc(stride);
  const seen = new Set();
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0, b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      row[i] = (row[i] + predictor) & 255;
    }
    for (let i = 0; i < stride; i += channels) seen.add((row[i] << 16) | (row[i + 1] << 8) | row[i + 2]);
    prev = row;
  }
  return seen.size;
}

function expect(what, got, want) {
  if (got !== want) throw new Error(`${what}: got "${got}", want "${want}"`);
}

// ---- The checks ----------------------------------------------------------------------------

const mouse = { viewport: { width: 640, height: 480 } };
const phone = { viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, hasTouch: true,
                isMobile: true };

// The mouse checks follow one player through a first visit, in one context.
const player = {};
const checks = [
  ['mouse: the first frame arrives', async (browser) => {
     player.context = await browser.newContext(mouse);
     player.page = await open(player.context);
     await player.page.screenshot({ path: path.join(shots, 'menu.png') });
   }],
  ['mouse: English leads to the tutorial after the clouds', async () => {
     const page = player.page;
     const pressed = Date.now();
     await press(page, 'english', 'mouse');
     await until(page, 'pref lunguage', (v) => v === 'usa');
     await until(page, 'scene', (v) => v === 'lessons');
     // The scene changes only once the clouds have closed over a second of game time, and game
     // time never runs ahead of the wall clock.
     const waited = Date.now() - pressed;
     if (waited < 900) throw new Error(`the tutorial came ${waited} ms after the press`);
     expect('presses', await probe(page, 'presses'), '1');
   }],
  ['mouse: the start button rolls the die, and the board is on screen', async () => {
     const page = player.page;
     expect('steps before the roll', await probe(page, 'field stats steps_all'), '0');
     await press(page, 'start', 'mouse');
     const steps = await until(page, 'field stats steps_all', (v) => v !== '0');
     console.log(`  rolled ${steps}`);
     const png = await page.screenshot({ path: path.join(shots, 'board.png') });
     // An empty sky is a colour or two; tiles, pawns and the HUD with its text are many.
     const colours = colourCount(png);
     if (colours < 100) throw new Error(`the screenshot holds only ${colours} colours`);
     // Frames the game drew over three seconds of the match.
     const f0 = Number(await probe(page, 'frames'));
     await sleep(3000);
     const f1 = Number(await probe(page, 'frames'));
     figures.push(`frame rate in a match at 640x480: ${((f1 - f0) / 3).toFixed(1)} fps`);
   }],
  ['mouse: a reload keeps the profile', async () => {
     const page = player.page;
     await saved(page);
     await page.reload();
     await firstFrame(page);
     expect('lunguage after the reload', await probe(page, 'pref lunguage'), 'usa');
     await player.context.close();
   }],
  ['touch: a tap on Russian counts once, and the language outlives a reload',
   async (browser) => {
     const context = await browser.newContext(phone);
     const page = await open(context);
     expect('lunguage of a first visit', await probe(page, 'pref lunguage'), 'usa');
     await press(page, 'russian', 'touch');
     await until(page, 'pref lunguage', (v) => v === 'rus');
     await sleep(200);  // any made-up mouse press would have arrived by now
     expect('presses', await probe(page, 'presses'), '1');
     await page.screenshot({ path: path.join(shots, 'phone.png') });
     await saved(page);
     await page.reload();
     await firstFrame(page);
     expect('lunguage after the reload', await probe(page, 'pref lunguage'), 'rus');
     await context.close();
   }],
  ['the trusted time comes from the page server\'s Date header', async (browser) => {
     const context = await browser.newContext(mouse);
     const page = await open(context);
     const answer = await until(page, 'time', (v) => v !== '');
     const [state, ms] = answer.split(' ');
     expect('time', state, 'ok');
     const off = Math.abs(Number(ms) - Date.now());
     if (off > 5000) throw new Error(`the time is ${off} ms off`);
     await context.close();
   }],
  ['without IndexedDB the page says so and the game still runs', async (browser) => {
     const context = await browser.newContext(mouse);
     await context.addInitScript(() => Object.defineProperty(window, 'indexedDB',
                                                             { value: undefined }));
     const page = await open(context);
     if (!(await page.isVisible('#storage-note'))) throw new Error('no message on the page');
     await press(page, 'english', 'mouse');
     await until(page, 'pref lunguage', (v) => v === 'usa');
     await until(page, 'scene', (v) => v === 'lessons');
     await context.close();
   }],
];

// Five cold loads: the first frame from navigation, and what the page downloaded.
async function measureLoads(browser) {
  const times = [];
  let bytes = 0;
  for (let i = 0; i < 5; ++i) {
    const context = await browser.newContext(mouse);
    const page = await context.newPage();
    const files = new Set();
    page.on('response', (r) => files.add(new URL(r.url()).pathname));
    await page.goto(server.url);
    times.push(await firstFrame(page));
    if (i === 0) {
      for (const f of files) {
        const local = path.join(build, f === '/' ? 'index.html' : f);
        if (fs.existsSync(local)) bytes += zlib.gzipSync(fs.readFileSync(local), { level: 9 }).length;
      }
      figures.push(`downloaded, gzipped: ${(bytes / 1024).toFixed(0)} KB in ${files.size} files`);
    }
    await context.close();
  }
  const sorted = [...times].sort((a, b) => a - b);
  figures.push(`first frame, five cold loads: ${times.map((t) => t.toFixed(0)).join(', ')} ms; ` +
               `median ${sorted[2].toFixed(0)} ms`);
}

// ---- Running them --------------------------------------------------------------------------

const figures = [];
fs.mkdirSync(shots, { recursive: true });
const server = await serve(build);
const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
              '--no-first-run', '--disable-quic', '--enable-unsafe-swiftshader'];
const browser = await chromium.launch({
  executablePath: chromiumOnPath(),
  args,
  chromiumSandbox: process.getuid && process.getuid() !== 0,  // root has no sandbox to use
});
let passed = 0, failed = 0;
try {
  for (const [name, check] of checks) {
    try {
      await check(browser);
      console.log(`ok - ${name}`);
      ++passed;
    } catch (e) {
      console.log(`FAIL - ${name}: ${e.message}`);
      ++failed;
    }
  }
  await measureLoads(browser);
  for (const f of figures) console.log(`figure: ${f}`);
} finally {
  await browser.close();
  server.server.kill();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
