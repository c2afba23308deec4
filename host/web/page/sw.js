// The page's service worker: after the first visit the page starts and plays
// without the network. Every file of one build goes into one cache named by
// the build's version (a digest of the files, written in by the build); a
// new build is a new worker, which fills its own cache, takes over and
// drops the old caches. The worker asks the server whether each file it
// keeps is still the one the browser holds (no-cache): on a first visit the
// page has just fetched them all, and the answers come without the files.
'use strict';

const version = '@PELKARONDE_WEB_VERSION@';
const cacheName = 'pelkaronde-' + version;
const files = [@PELKARONDE_WEB_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName)
                      .then((cache) => cache.addAll(files.map((f) => new Request(f, {cache: 'no-cache'}))))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter((n) => n.startsWith('pelkaronde-') && n !== cacheName)
                                                       .map((n) => caches.delete(n))))
                      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // The page itself under any of its addresses in this folder.
  const scope = new URL(self.registration.scope);
  const path = url.pathname === scope.pathname ? 'index.html' : url.pathname.slice(scope.pathname.length);
  if (url.pathname.startsWith(scope.pathname) && files.includes(path)) {
    event.respondWith(caches.open(cacheName)
                          .then((cache) => cache.match(path))
                          .then((kept) => kept || fetch(request)));
  }
});
