#!/usr/bin/env python3
"""Writes the folder a site serves: the page and nothing else.

usage: make_site.py SITE_DIR PAGE_DIR WEB_SOURCE_DIR ICON_PNG PREVIEW_PNG [SITE_URL]

PAGE_DIR holds emscripten's index.html, index.js and index.wasm. The folder
gets those, embed.html (the same page for a frame in another site: the show
and its controls only), the manifest, the service worker, the icon and the
link-preview picture, each with a .gz and a .br copy beside it for hosts
that serve precompressed files. SITE_URL, when given (https://host/path/),
makes the preview picture's address absolute, as link previews want it.
Prints the page's compressed weight.
"""
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

# What a visit loads, and so what the service worker keeps ('./' is the
# folder's own address, which serves index.html).
PAGE_FILES = ['index.html', 'index.js', 'index.wasm', 'beatflash.png', 'manifest.webmanifest']
KEPT = ['./', 'embed.html'] + PAGE_FILES


def embed_page(html):
    marked = html.replace('<body>', '<body class="embed">', 1)
    if marked == html:
        raise SystemExit('make_site.py: index.html has no <body> to mark')
    return marked


def write_compressed(path):
    with open(path, 'rb') as f:
        data = f.read()
    with open(path + '.gz', 'wb') as f:
        f.write(gzip.compress(data, compresslevel=9, mtime=0))
    subprocess.run(['brotli', '--best', '--force', '--output=' + path + '.br', path], check=True)


def main():
    if len(sys.argv) not in (6, 7):
        raise SystemExit(__doc__)
    site, page, source, icon, preview = sys.argv[1:6]
    site_url = sys.argv[6] if len(sys.argv) == 7 else ''
    if site_url and not site_url.endswith('/'):
        site_url += '/'
    # Nothing of an earlier build stays behind.
    shutil.rmtree(site, ignore_errors=True)
    os.makedirs(site)

    with open(os.path.join(page, 'index.html'), encoding='utf-8') as f:
        html = f.read()
    if site_url:
        html = html.replace('content="preview.png"', f'content="{site_url}preview.png"')
    files = {
        'index.html': html.encode(),
        'embed.html': embed_page(html).encode(),
    }
    for name, path in [('index.js', os.path.join(page, 'index.js')), ('index.wasm', os.path.join(page, 'index.wasm')),
                       ('manifest.webmanifest', os.path.join(source, 'manifest.webmanifest')),
                       ('beatflash.png', icon), ('preview.png', preview)]:
        with open(path, 'rb') as f:
            files[name] = f.read()
    json.loads(files['manifest.webmanifest'])  # a broken manifest stops the build

    version = hashlib.sha256(b''.join(files[n] for n in sorted(files))).hexdigest()[:16]
    with open(os.path.join(source, 'sw.js'), encoding='utf-8') as f:
        worker = f.read()
    files['sw.js'] = worker.replace('@VERSION@', version).replace('@FILES@', json.dumps(KEPT)).encode()

    for name, data in files.items():
        path = os.path.join(site, name)
        with open(path, 'wb') as f:
            f.write(data)
        write_compressed(path)

    def weight(suffix):
        return sum(os.path.getsize(os.path.join(site, n + suffix)) for n in PAGE_FILES + ['sw.js'])
    print(f'make_site.py: {site}: the page weighs {weight(".br") / 1024:.0f} KB with brotli, '
          f'{weight(".gz") / 1024:.0f} KB with gzip, {weight("") / 1024:.0f} KB uncompressed')


if __name__ == '__main__':
    main()
