// Keeps the site's files, so that a computer that has opened the page once starts the suite again
// without a network: every file is fetched from the server first (so a new build shows at once)
// and kept; when the server cannot be reached, the kept copy answers. Every answer it gives
// isolates the page (cross-origin isolation, which lets the page run the suite's worker build), as
// the server's own headers would, unless the server said otherwise: so the page runs at its full
// pace from the second load on even from a static host that sends no such headers.
'use strict';

const CACHE = 'chaoslab';
// The site's files, as the build writes them in (web/CMakeLists.txt, page_files).
const FILES = ['./', 'chaoslab.js', 'chaoslab.wasm', 'chaoslab-threads.js', 'chaoslab-threads.wasm',
               'chaoslab-threads.worker.js', @SITE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

// Only the site's own files come through here, and they load nothing from elsewhere, so isolating
// them takes nothing away.
const ISOLATION = { 'Cross-Origin-Opener-Policy': 'same-origin',
                    'Cross-Origin-Embedder-Policy': 'require-corp' };

function isolated(response) {
  if (response.type === 'opaque' || response.type === 'opaqueredirect') return response;
  const names = Object.keys(ISOLATION);
  if (names.every((name) => response.headers.has(name))) return response;
  const headers = new Headers(response.headers);
  for (const name of names) if (!headers.has(name)) headers.set(name, ISOLATION[name]);
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // Kept without the query: index.html?program=NAME is index.html.
  url.search = '';
  event.respondWith((async () => {
    try {
      const response = await fetch(request);
      if (response.ok) {
        const copy = response.clone();
        event.waitUntil(caches.open(CACHE).then((cache) => cache.put(url.href, copy)));
      }
      return isolated(response);
    } catch (offline) {
      const kept = await caches.match(url.href);
      if (kept) return isolated(kept);
      throw offline;
    }
  })());
});
