// The web build in Debian's Chromium, served from its dist/ folder by web/serve.mjs, the way
// scripts/play --web serves it.
//
//   node web/tests/browser.mjs [DIST_DIR]      (default build/web/dist)
//   SKYLOOP_BROWSER_ONLY=REGEX node web/tests/browser.mjs    (only the checks whose names match)
//
// Every check runs in a fresh browser context, with its own cache and storage, so each starts
// as a first visit. The page answers questions through Module.skyloop.probe (src/app/web/main.cpp).
// Besides the checks it prints figures: the first frame of five cold loads, the frame rate of a
// match at 640x480 and the bytes the page downloaded; they are measured, never asserted.
// Screenshots land in browser-test/ beside DIST_DIR. Ends with "N passed, N failed".
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import url from 'node:url';
import zlib from 'node:zlib';

const dist = path.resolve(process.argv[2] || 'build/web/dist');
const shots = path.join(path.dirname(dist), 'browser-test');
const serveScript = path.join(path.dirname(url.fileURLToPath(import.meta.url)), '..', 'serve.mjs');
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

async function serve(dir, port) {
  port = port || await freePort();
  const server = spawn('node', [serveScript, dir, '--port', String(port)], { stdio: 'ignore' });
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

// Stops a page server and waits for it to be gone: a server started on its port before then
// fails to listen, while the old one still answers the new one's first request.
async function stop(server) {
  if (server.exitCode !== null || server.signalCode !== null) return;
  const gone = new Promise((resolve) => server.once('exit', resolve));
  server.kill();
  await gone;
}

// One request straight to the server, as a browser of our choosing would send it.
function request(pathname, { method = 'GET', encoding = 'br, gzip' } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request(server.url + pathname.replace(/^\//, ''),
                             { method, headers: { 'Accept-Encoding': encoding } }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers,
                                    body: Buffer.concat(chunks), version: res.httpVersion }));
    });
    req.on('error', reject);
    req.end();
  });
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
  const [cx, cy, w, h] = rect.split(' ').map(Number);
  // The probe answers in the canvas's CSS pixels; the canvas may stand off the page's corner.
  const [left, top] = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.left, r.top];
  });
  const x = cx + left, y = cy + top;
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
  ['the server sends each file compressed, typed and cached as it should', async () => {
     const page = await request('/', { encoding: 'identity' });
     const names = [...page.body.toString('latin1').matchAll(/skyloop\.[0-9a-f]{10}\.(js|wasm|data)/g)]
                       .map((m) => m[0]);
     if (names.length < 3) throw new Error(`the page names ${names.length} of its files`);
     const want = { js: 'text/javascript; charset=utf-8', wasm: 'application/wasm',
                    data: 'application/octet-stream' };
     for (const name of new Set(names)) {
       const r = await request('/' + name);
       expect(`${name} status`, r.status, 200);
       expect(`${name} encoding`, r.headers['content-encoding'], 'br');
       expect(`${name} type`, r.headers['content-type'], want[name.split('.').pop()]);
       expect(`${name} caching`, r.headers['cache-control'], 'public, max-age=31536000, immutable');
       const gz = await request('/' + name, { encoding: 'gzip' });
       expect(`${name} for a gzip-only browser`, gz.headers['content-encoding'], 'gzip');
       const plain = await request('/' + name, { encoding: 'identity' });
       expect(`${name} uncompressed`, plain.headers['content-encoding'], undefined);
       if (!zlib.brotliDecompressSync(r.body).equals(plain.body)) throw new Error(`${name}: br differs`);
     }
     for (const name of ['/', '/sw.js', '/manifest.webmanifest']) {
       const r = await request(name);
       expect(`${name} caching`, r.headers['cache-control'], 'no-cache');
       if (!r.headers.etag) throw new Error(`${name} has no ETag`);
     }
     expect('HTTP version', page.version, '1.1');
     expect('connection', page.headers.connection, 'keep-alive');
     if (!page.headers.date) throw new Error('no Date header');
   }],
  ['only the page\'s own files are served', async () => {
     for (const name of ['/CMakeCache.txt', '/compile_commands.json', '/libskyloop_game.a',
                         '/skyloop.js', '/skyloop.wasm', '/../CMakeCache.txt', '/%2e%2e/CMakeCache.txt',
                         '/icons/icon-512.png', '/index.html.br/'])
       expect(`${name}`, (await request(name)).status, 404);
     expect('POST', (await request('/', { method: 'POST' })).status, 405);
   }],
  ['a phone: the canvas keeps to the safe area at most twice the CSS pixels, the console stays ' +
   'clean, the save is asked to persist, and sound waits for the first tap', async (browser) => {
     const context = await browser.newContext({ viewport: { width: 393, height: 851 },
                                                deviceScaleFactor: 2.75, hasTouch: true,
                                                isMobile: true });
     const page = await context.newPage();
     // A notch at the top and a home bar at the bottom, as a phone in full screen has them.
     const cdp = await context.newCDPSession(page);
     await cdp.send('Emulation.setSafeAreaInsetsOverride',
                    { insets: { top: 47, bottom: 34, left: 0, right: 0 } });
     const noise = [];
     page.on('console', (m) => { if (m.type() !== 'log') noise.push(`${m.type()}: ${m.text()}`); });
     page.on('pageerror', (e) => noise.push(`page error: ${e.message}`));
     await page.goto(server.url);
     await firstFrame(page);
     const [ratio, world, edges] = (await probe(page, 'render')).split(' ');
     if (!(Number(ratio) <= 2.0001 && Number(ratio) > 1.9)) throw new Error(`pixel ratio ${ratio}`);
     expect('world scale at the start', Number(world), 1);
     expect('anti-aliasing on a software rasteriser', edges, 'aliased');
     const box = await page.evaluate(() => {
       const r = document.getElementById('canvas').getBoundingClientRect();
       return `${r.top} ${r.bottom}`;
     });
     expect('the canvas between the notch and the home bar', box, `47 ${851 - 34}`);
     expect('sound before any tap', await probe(page, 'sound'), 'off');
     await press(page, 'english', 'touch');
     await until(page, 'sound', (v) => v === 'on');
     await until(page, 'scene', (v) => v === 'lessons');
     await saved(page);
     const persist = await page.waitForFunction(() => Module.skyPersist, null, { timeout: 10000 });
     console.log(`  persistence: ${await persist.jsonValue()}`);
     await sleep(1000);
     if (noise.length) throw new Error(`the console says:\n    ${noise.join('\n    ')}`);
     await context.close();
   }],
  ['asked for, the world is anti-aliased: the multisampled world resolves into the canvas',
   async (browser) => {
     const context = await browser.newContext(mouse);
     const page = await context.newPage();
     const noise = [];
     page.on('console', (m) => { if (m.type() !== 'log') noise.push(`${m.type()}: ${m.text()}`); });
     page.on('pageerror', (e) => noise.push(`page error: ${e.message}`));
     await page.goto(server.url + '?antialias=1&scene=lessons');
     await firstFrame(page);
     await until(page, 'scene', (v) => v === 'lessons');
     await sleep(500);
     expect('render', (await probe(page, 'render')).split(' ')[2], 'antialiased');
     const png = await page.screenshot({ path: path.join(shots, 'antialiased.png') });
     const colours = colourCount(png);
     if (colours < 100) throw new Error(`the screenshot holds only ${colours} colours`);
     if (noise.length) throw new Error(`the console says:\n    ${noise.join('\n    ')}`);
     await context.close();
   }],
  ['the manifest leaves Chromium no installability error', async () => {
     // A profile on disk: Chromium installs nothing from the incognito kind of a new context.
     const profile = fs.mkdtempSync(path.join(shots, 'profile-'));
     const context = await chromium.launchPersistentContext(profile, {
       executablePath: chromiumOnPath(), args, viewport: mouse.viewport,
       chromiumSandbox: process.getuid && process.getuid() !== 0,
     });
     const page = await open(context);
     await page.evaluate(() => navigator.serviceWorker.ready);
     const cdp = await context.newCDPSession(page);
     const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
     const errors = installabilityErrors.map((e) => e.errorId);
     if (errors.length) throw new Error(`installability errors: ${errors.join(', ')}`);
     const manifest = JSON.parse((await request('/manifest.webmanifest', { encoding: 'identity' })).body);
     for (const icon of [...manifest.icons, ...manifest.screenshots])
       expect(`${icon.src}`, (await request('/' + icon.src)).status, 200);
     if (!manifest.id) throw new Error('the manifest has no id');
     await context.close();
     fs.rmSync(profile, { recursive: true, force: true });
   }],
  ['after one visit the game starts with no network, and claims no trusted time', async (browser) => {
     const context = await browser.newContext(mouse);
     const page = await open(context);
     await page.evaluate(() => navigator.serviceWorker.ready);
     await page.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 30000 });
     await context.setOffline(true);
     await page.reload();
     await firstFrame(page);
     expect('time offline', await until(page, 'time', (v) => v !== ''), 'failed');
     // A start from the home screen: a new page with nothing of the old one loaded.
     const again = await open(context, '?scene=lessons');
     expect('scene offline', await probe(again, 'scene'), 'lessons');
     await context.close();
   }],
  ['a new version is fetched in the background and used at the next start', async (browser) => {
     // The same page with a new version: a mark in the page and a new worker.
     const next = fs.mkdtempSync(path.join(shots, 'next-'));
     fs.cpSync(dist, next, { recursive: true });
     const page = fs.readFileSync(path.join(next, 'index.html'), 'utf8');
     fs.writeFileSync(path.join(next, 'index.html'),
                      page.replace('<script>', '<script>window.skyloopNext = true;'));
     const sw = fs.readFileSync(path.join(next, 'sw.js'), 'utf8');
     fs.writeFileSync(path.join(next, 'sw.js'), sw.replace(/const version = '([^']+)'/,
                                                            "const version = '$1-next'"));
     for (const f of ['index.html', 'sw.js']) {
       fs.rmSync(path.join(next, f + '.br'));
       fs.rmSync(path.join(next, f + '.gz'));
     }
     const context = await browser.newContext(mouse);
     const first = await open(context);
     await first.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 30000 });
     const port = new URL(server.url).port;
     await stop(server.server);
     const updated = await serve(next, Number(port));
     try {
       await first.reload();
       await firstFrame(first);
       expect('the version while the old one runs', await first.evaluate(() => !!window.skyloopNext), false);
       const waiting = () => first.evaluate(() => navigator.serviceWorker.getRegistration()
                                                   .then((r) => !!(r && r.waiting)));
       // Fetching and keeping the new version's files takes over 30 s on a loaded machine.
       for (let i = 0; i < 1200 && !(await waiting()); ++i) await sleep(100);
       if (!(await waiting())) {
         const check = await first.evaluate(() => String(Module.skyUpdate));
         throw new Error(`the new version was not fetched (the page's update check: ${check})`);
       }
       // With its last page closed the old worker lets the new one take over; a page opened
       // too soon would keep the old one on, so each try waits first.
       await first.close();
       let later = null;
       for (let i = 0; i < 60 && !later; ++i) {
         await sleep(500);
         const p = await open(context);
         if (await p.evaluate(() => !!window.skyloopNext)) later = p;
         else await p.close();
       }
       if (!later) throw new Error('the next start still runs the old version');
     } finally {
       await context.close();
       await stop(updated.server);
       server.server = (await serve(dist, Number(port))).server;
       fs.rmSync(next, { recursive: true, force: true });
     }
   }],
  ['a match in progress outlives a reload: the menu offers Continue and resumes it', async (browser) => {
     const context = await browser.newContext(mouse);
     const page = await open(context);
     await press(page, 'english', 'mouse');
     await until(page, 'scene', (v) => v === 'lessons');
     await sleep(500);
     // The phone hides the page: the game saves the match, then the browser may end it.
     const before = await page.evaluate(() => Module.skySaves || 0);
     await page.evaluate(() => {
       Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
       document.dispatchEvent(new Event('visibilitychange'));
     });
     await page.waitForFunction((n) => Module.skySaves > n && !Module.skySave.busy, before,
                                { timeout: 30000 });
     await page.reload();
     await firstFrame(page);
     expect('scene after the reload', await probe(page, 'scene'), 'menu');
     await press(page, 'continue', 'mouse');
     await until(page, 'scene', (v) => v === 'lessons');
     await context.close();
   }],
  ['the back gesture closes the topmost dialog, as Escape does', async (browser) => {
     const context = await browser.newContext(phone);
     const page = await open(context, '?scene=lessons');
     await press(page, 'pause', 'touch');
     await until(page, 'button resume', (v) => v !== '');
     await page.evaluate(() => history.back());
     await until(page, 'button resume', (v) => v === '');
     expect('scene', await probe(page, 'scene'), 'lessons');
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

// Five cold loads: the first frame from navigation, and the bytes that came over the wire.
async function measureLoads(browser) {
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const context = await browser.newContext(mouse);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    let bytes = 0, files = 0;
    cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; ++files; });
    await page.goto(server.url);
    times.push(await firstFrame(page));
    if (i === 0) {
      await sleep(500);
      figures.push(`over the wire: ${(bytes / 1024).toFixed(0)} KB in ${files} files`);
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
const server = await serve(dist);
const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
              '--no-first-run', '--disable-quic', '--enable-unsafe-swiftshader'];
const browser = await chromium.launch({
  executablePath: chromiumOnPath(),
  args,
  chromiumSandbox: process.getuid && process.getuid() !== 0,  // root has no sandbox to use
});
let passed = 0, failed = 0;
try {
  // SKYLOOP_BROWSER_ONLY=regex runs only the checks whose names match, without the figures.
  const only = process.env.SKYLOOP_BROWSER_ONLY && new RegExp(process.env.SKYLOOP_BROWSER_ONLY);
  for (const [name, check] of checks.filter(([n]) => !only || only.test(n))) {
    try {
      await check(browser);
      console.log(`ok - ${name}`);
      ++passed;
    } catch (e) {
      console.log(`FAIL - ${name}: ${e.message}`);
      ++failed;
    }
  }
  if (!only) await measureLoads(browser);
  for (const f of figures) console.log(`figure: ${f}`);
} finally {
  await browser.close();
  server.server.kill();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
