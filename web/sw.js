// The page's service worker: it keeps this version's files, so after one visit the game starts
// without a network (a reload, the home screen, airplane mode). A new version's worker fetches
// its files in the background while the old one serves, and takes over at the next start.
// make_dist.mjs fills in the version and the files.
const version = '{{version}}';
const files = {{files}};
const cacheName = 'skyloop-' + version;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then(
      (cache) => cache.addAll(files.map((f) => new Request(f, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('skyloop-') &&
                                                                     k !== cacheName)
                                                      .map((k) => caches.delete(k))))
                      .then(() => self.clients.claim()));
});

// Only this version's own files come from the cache. Everything else goes to the network as it
// would without a worker: the trusted time's HEAD request must reach the server, so with no
// network there is no trusted time and no daily claim.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const name = request.mode === 'navigate' ? 'index.html' : url.pathname.slice(scope.pathname.length);
  if (!files.includes(name)) return;
  event.respondWith(caches.open(cacheName)
                        .then((cache) => cache.match(name))
                        .then((hit) => hit || fetch(request)));
});
