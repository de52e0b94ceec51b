// Writes the page's dist/ folder from the web build folder: only what the page needs.
//
//   node web/make_dist.mjs BUILD_DIR OUT_DIR
//
// The script, the wasm, the data package, the icons and the screenshots get names made from
// their content, so a browser may keep them for good; the page, the manifest and the service
// worker keep their names and are asked for anew. Every compressible file gets a .br and a
// .gz beside it for the server to send as they are. The page learns the hashed names and the
// sizes before compression (its loading bar counts against those), the service worker the
// version and the list of files. A file that holds a folder of the machine that built it is
// refused: the page must carry no absolute paths.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import url from 'node:url';
import zlib from 'node:zlib';

const [build, out] = process.argv.slice(2).map((p) => path.resolve(p));
if (!build || !out) {
  console.error('usage: node web/make_dist.mjs BUILD_DIR OUT_DIR');
  process.exit(2);
}
const web = path.dirname(url.fileURLToPath(import.meta.url));
const source = path.dirname(web);

fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(path.join(out, 'screenshots'), { recursive: true });

const compressible = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest', '.svg', '.json']);
const served = [];  // every file the page may ask for, as the service worker lists them

function put(name, bytes) {
  for (const folder of [build, source]) {
    if (bytes.includes(Buffer.from(folder + '/'))) {
      console.error(`make_dist: ${name} holds the path ${folder}`);
      process.exit(1);
    }
  }
  const file = path.join(out, name);
  fs.writeFileSync(file, bytes);
  if (compressible.has(path.extname(name))) {
    fs.writeFileSync(file + '.br', zlib.brotliCompressSync(bytes, {
      params: {
        [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
        [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    }));
    fs.writeFileSync(file + '.gz', zlib.gzipSync(bytes, { level: 9 }));
  }
  served.push(name);
}

// Content-named files: "skyloop.js" becomes "skyloop.0123456789.js".
const names = {};
const sizes = {};
function putHashed(logical, file) {
  const bytes = fs.readFileSync(file);
  const hash = crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 10);
  const ext = path.extname(logical);
  const name = `${logical.slice(0, -ext.length)}.${hash}${ext}`;
  put(name, bytes);
  names[logical] = name;
  sizes[ext.slice(1)] = bytes.length;
}
for (const ext of ['js', 'wasm', 'data']) putHashed(`skyloop.${ext}`, path.join(build, `skyloop.${ext}`));
for (const size of [180, 192, 512]) putHashed(`icon-${size}.png`, path.join(build, 'icons', `icon-${size}.png`));
putHashed('icon.svg', path.join(web, 'icon.svg'));
for (const shot of fs.readdirSync(path.join(web, 'screenshots')).sort())
  putHashed(`screenshots/${shot}`, path.join(web, 'screenshots', shot));

// {{name}} in a template becomes the served name; {{sizes}}, {{files}}, {{version}} as given.
function fill(template, extra) {
  return template.replace(/\{\{([^}]+)\}\}/g, (all, key) => {
    if (key in extra) return extra[key];
    if (key in names) return names[key];
    console.error(`make_dist: nothing to put for ${all}`);
    process.exit(1);
  });
}
const read = (name) => fs.readFileSync(path.join(web, name), 'utf8');
const page = { sizes: JSON.stringify({ wasm: sizes.wasm, data: sizes.data }) };
put('manifest.webmanifest', Buffer.from(fill(read('manifest.webmanifest'), page)));
put('index.html', Buffer.from(fill(read('index.html'), page)));

// The version names every file's content: any change gives a new worker and a new cache.
const version = crypto.createHash('sha256')
                    .update(served.map((n) => n + ':' + fs.readFileSync(path.join(out, n)).length).join('\n'))
                    .update(fs.readFileSync(path.join(out, 'index.html')))
                    .digest('hex').slice(0, 12);
const listed = [...served];
put('sw.js', Buffer.from(fill(read('sw.js'), { version, files: JSON.stringify(listed) })));
console.log(`dist: ${served.length} files, version ${version}`);
