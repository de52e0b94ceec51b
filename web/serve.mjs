// Serves the page's dist/ folder (web/make_dist.mjs writes it) as a phone should get it.
//
//   node web/serve.mjs DIST_DIR [--port N] [--host ADDRESS]
//
// Only the files in DIST_DIR are served, and only by GET or HEAD; anything else is 404 (or 405).
// Each goes out with its type, precompressed as the browser accepts it (brotli, then gzip,
// from the .br and .gz files beside it), a long-lived Cache-Control for content-hashed names
// and no-cache with an ETag for the page, the manifest and the service worker. HTTP/1.1 keeps
// connections alive, and every answer carries a Date header, which the game's trusted time
// reads. It listens on 127.0.0.1 unless told another address.
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const dir = path.resolve(args[0] && !args[0].startsWith('--') ? args[0] : 'build/web/dist');
const port = Number(option('--port', '8000'));
const host = option('--host', '127.0.0.1');
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error('serve: --port wants a number from 0 to 65535');
  process.exit(2);
}
if (!fs.existsSync(path.join(dir, 'index.html'))) {
  console.error(`serve: ${dir} holds no index.html (scripts/build web writes it)`);
  process.exit(2);
}

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};
const hashed = /\.[0-9a-f]{10}\.[a-z]+$/;

// Every servable file, read once: name -> {type, cache, etag, bodies by encoding}.
const files = new Map();
function scan(folder, prefix) {
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const name = prefix + entry.name;
    if (entry.isDirectory()) {
      scan(path.join(folder, entry.name), name + '/');
      continue;
    }
    const ext = path.extname(name);
    if (ext === '.br' || ext === '.gz' || !types[ext]) continue;
    const full = path.join(folder, entry.name);
    const bodies = { identity: fs.readFileSync(full) };
    if (fs.existsSync(full + '.br')) bodies.br = fs.readFileSync(full + '.br');
    if (fs.existsSync(full + '.gz')) bodies.gzip = fs.readFileSync(full + '.gz');
    files.set(name, {
      type: types[ext],
      cache: hashed.test(name) ? 'public, max-age=31536000, immutable' : 'no-cache',
      etag: '"' + crypto.createHash('sha256').update(bodies.identity).digest('hex').slice(0, 16) + '"',
      bodies,
    });
  }
}
scan(dir, '');

// The encodings the request accepts, by the q-values it gives (absent means 1).
function accepted(header) {
  const out = new Map();
  for (const part of (header || '').split(',')) {
    const [coding, ...params] = part.trim().toLowerCase().split(';');
    if (!coding) continue;
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    out.set(coding, q ? Number(q.slice(2)) : 1);
  }
  return out;
}

const server = http.createServer((req, res) => {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  let name;
  try {
    name = decodeURIComponent(new URL(req.url, 'http://x').pathname).slice(1);
  } catch {
    res.writeHead(400).end();
    return;
  }
  if (name === '') name = 'index.html';
  const file = files.get(name);
  if (!file) {
    res.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found\n');
    return;
  }
  const headers = { 'Content-Type': file.type, 'Cache-Control': file.cache, ETag: file.etag,
                    Vary: 'Accept-Encoding' };
  if (req.headers['if-none-match'] === file.etag) {
    res.writeHead(304, headers).end();
    return;
  }
  const ok = accepted(req.headers['accept-encoding']);
  const coding = ['br', 'gzip'].find((c) => file.bodies[c] && (ok.get(c) ?? 0) > 0) || 'identity';
  if (coding !== 'identity') headers['Content-Encoding'] = coding;
  const body = file.bodies[coding];
  headers['Content-Length'] = body.length;
  res.writeHead(200, headers);
  res.end(req.method === 'HEAD' ? undefined : body);
});
server.keepAliveTimeout = 10000;
server.listen(port, host, () => {
  const shown = host.includes(':') ? `[${host}]` : host;
  console.log(`Skyloop: open http://${shown}:${server.address().port}/ (Ctrl-C stops the server)`);
});
