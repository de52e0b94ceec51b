// Measures the page as a phone gets it and prints the figures as a table. Run by hand:
//
//   node web/tests/measure.mjs [DIST_DIR]     serves DIST_DIR (default build/web/dist) itself
//   node web/tests/measure.mjs --url URL      measures a page served elsewhere
//
// Every load is cold (a new browser context, the cache off, no service worker) and each figure
// is the median of five. "4G" is 1.6 Mbps down, 750 kbps up and 150 ms of round trip; "CPU 4x"
// slows the page's own thread four times. The match's frame rate is taken on a 393x851 screen
// at a device pixel ratio of 2.75 with touch, over five seconds of the tutorial after a roll.
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import url from 'node:url';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const here = path.dirname(url.fileURLToPath(import.meta.url));
const at = process.argv.indexOf('--url');
let base = at > 0 ? process.argv[at + 1] : null;
let server = null;
if (!base) {
  const dist = path.resolve(process.argv[2] || 'build/web/dist');
  const port = await new Promise((resolve) => {
    const s = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
  server = spawn('node', [path.join(here, '..', 'serve.mjs'), dist, '--port', String(port)],
                 { stdio: 'ignore' });
  base = `http://127.0.0.1:${port}/`;
  for (let i = 0; i < 100; ++i) {
    try { await fetch(base, { method: 'HEAD' }); break; } catch { await sleep(100); }
  }
}

const chromiumPath = (process.env.PATH || '').split(':').map((d) => path.join(d, 'chromium'))
                         .find((p) => fs.existsSync(p));
const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--no-first-run', '--disable-quic', '--enable-unsafe-swiftshader'],
  chromiumSandbox: process.getuid && process.getuid() !== 0,
});

const fourG = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8,
                uploadThroughput: 750e3 / 8 };
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// One cold load: the first frame from navigation in ms, and the bytes over the wire.
async function coldLoad({ network, cpu }) {
  const context = await browser.newContext({ viewport: { width: 393, height: 851 },
                                             deviceScaleFactor: 2.75, hasTouch: true,
                                             isMobile: true, serviceWorkers: 'block' });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  if (network) await cdp.send('Network.emulateNetworkConditions', network);
  if (cpu) await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpu });
  let bytes = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  await page.goto(base);
  await page.waitForFunction(() => window.Module && Module.skyFirstFrame, null,
                             { timeout: 120000, polling: 20 });
  const ms = await page.evaluate(() => Module.skyFirstFrame);
  await context.close();
  return { ms, bytes };
}

async function five(settings) {
  const loads = [];
  for (let i = 0; i < 5; ++i) loads.push(await coldLoad(settings));
  return { ms: median(loads.map((l) => l.ms)), bytes: median(loads.map((l) => l.bytes)) };
}

const probe = (page, q) =>
  page.evaluate((q) => (window.Module && Module.skyloop ? Module.skyloop.probe(q) : ''), q);

async function matchFps() {
  const context = await browser.newContext({ viewport: { width: 393, height: 851 },
                                             deviceScaleFactor: 2.75, hasTouch: true,
                                             isMobile: true });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await page.goto(base + '?scene=lessons');
  await page.waitForFunction(() => window.Module && Module.skyFirstFrame, null, { timeout: 60000 });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  const rect = (await probe(page, 'button start')).split(' ').map(Number);
  if (rect.length === 4) await page.touchscreen.tap(rect[0] + rect[2] / 2, rect[1] + rect[3] / 2);
  await sleep(2000);
  const f0 = Number(await probe(page, 'frames'));
  const t0 = Date.now();
  await sleep(5000);
  const fps = (Number(await probe(page, 'frames')) - f0) / ((Date.now() - t0) / 1000);
  const render = await probe(page, 'render');
  await context.close();
  return { fps, render };
}

async function offlineReload() {
  const context = await browser.newContext({ viewport: { width: 393, height: 851 } });
  const page = await context.newPage();
  await page.goto(base);
  await page.waitForFunction(() => window.Module && Module.skyFirstFrame, null, { timeout: 60000 });
  const worker = await page.evaluate(() => 'serviceWorker' in navigator && navigator.serviceWorker
      .ready.then(() => true), null).catch(() => false);
  if (worker) await sleep(1000);
  await context.setOffline(true);
  let result = 'the browser\'s error page';
  try {
    await page.reload({ timeout: 15000 });
    await page.waitForFunction(() => window.Module && Module.skyFirstFrame, null, { timeout: 15000 });
    result = 'the game';
  } catch {}
  await context.close();
  return result;
}

try {
  const fast = await five({});
  const slow = await five({ network: fourG });
  const slowCpu = await five({ network: fourG, cpu: 4 });
  const match = await matchFps();
  const offline = await offlineReload();
  const rows = [
    ['bytes over the wire', `${(fast.bytes / 1024).toFixed(0)} KB`],
    ['first frame, fast link', `${fast.ms.toFixed(0)} ms`],
    ['first frame, 4G', `${(slow.ms / 1000).toFixed(2)} s`],
    ['first frame, 4G + CPU 4x', `${(slowCpu.ms / 1000).toFixed(2)} s`],
    ['match fps, DPR 2.75, CPU 4x', `${match.fps.toFixed(1)} (pixel ratio and world scale ${match.render})`],
    ['offline reload', offline],
  ];
  console.log(`| What | ${base} |\n|---|---|`);
  for (const [what, value] of rows) console.log(`| ${what} | ${value} |`);
} finally {
  await browser.close();
  if (server) server.kill();
}
