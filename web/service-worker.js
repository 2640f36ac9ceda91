// Keeps the site's files, so that a computer that has opened the page once starts the suite again
// without a network: every file is fetched from the server first (so a new build shows at once)
// and kept; when the server cannot be reached, the kept copy answers.
'use strict';

const CACHE = 'chaoslab';
// The site's files, as the build writes them in (web/CMakeLists.txt, page_files).
const FILES = ['./', 'chaoslab.js', 'chaoslab.wasm', @SITE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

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
      return response;
    } catch (offline) {
      const kept = await caches.match(url.href);
      if (kept) return kept;
      throw offline;
    }
  })());
});
