// The site's service worker: it keeps the page's files, so that a second
// visit plays without the network. web/make_site.py fills in the list of
// files and a cache name that changes with their contents; a new site
// takes over once no page of the old one is open, so a page never mixes
// the files of two builds.
'use strict';
const kCache = 'beatflash-@VERSION@';
const kFiles = @FILES@;

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((n) => n.startsWith('beatflash-') && n !== kCache).map((n) => caches.delete(n)))));
});

// The settings in the address (?t=50) do not change the files.
self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  e.respondWith(caches.open(kCache)
    .then((cache) => cache.match(e.request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(e.request)));
});
