// Opens an OFD package in a third-party reader (the npm package ofd.js) in
// headless Chromium and measures each rendered page against its source
// picture. Prints one JSON object: the page count and, per page, the
// rendered size in pixels and the mean difference to the picture.
//
//   node ofd_reader_check.mjs <node_modules folder> <package.ofd> <picture>...
//
// The pages are served on loopback only; the browser runs with a fresh
// profile and home folder of its own, which go at the end. KOZU_CHROMIUM
// names another browser program; KOZU_OFD_SHOT_DIR keeps the screenshots.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const [modules, packagePath, ...pictures] = process.argv.slice(2);
if (!modules || !packagePath) {
  console.error('usage: ofd_reader_check.mjs <node_modules> <package.ofd> <picture>...');
  process.exit(2);
}
const require = createRequire(path.join(modules, 'noop.js'));
const { chromium } = require('playwright-core');

const kBrowser = process.env.KOZU_CHROMIUM || '/usr/bin/chromium';
// Zoom of the rendered pages: CSS pixels a millimetre.
const kPixelsPerMm = 3.8;
// Side of the grid both pictures are reduced to before they are compared.
const kGrid = 24;
const kWaitMs = 60000;

const files = {
  '/ofd.js': [path.join(modules, 'ofd.js/lib/ofd.umd.min.js'), 'text/javascript'],
  '/doc.ofd': [packagePath, 'application/octet-stream'],
};
pictures.forEach((p, i) => { files[`/picture/${i}`] = [p, 'image/jpeg']; });
const index = `<!doctype html><html><head><meta charset="utf-8">
<style>body{margin:0;background:#808080}</style>
<script src="/ofd.js"></script></head><body></body></html>`;

const server = http.createServer((req, res) => {
  const url = req.url.split('?')[0];
  if (url === '/') {
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end(index);
    return;
  }
  const entry = files[url];
  if (!entry) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { 'Content-Type': entry[1] });
  res.end(fs.readFileSync(entry[0]));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kozu-ofd-reader-'));
let context;
let exitCode = 0;
try {
  context = await chromium.launchPersistentContext(profile, {
    executablePath: kBrowser,
    headless: true,
    timeout: kWaitMs,
    env: { ...process.env, HOME: profile, XDG_CONFIG_HOME: profile, XDG_CACHE_HOME: profile },
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    viewport: { width: 1400, height: 1400 },
  });
  const page = context.pages()[0] || await context.newPage();
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  page.on('requestfailed', (r) => logs.push('failed ' + r.url()));
  page.on('response', (r) => { if (r.status() >= 400) logs.push(r.status() + ' ' + r.url()); });
  page.on('pageerror', (e) => logs.push(String(e)));
  await page.goto(origin + '/', { timeout: kWaitMs });
  const count = await page.evaluate(async (pixelsPerMm) => {
    const docs = await new Promise((resolve, reject) => ofd.parseOfdDocument({
      ofd: '/doc.ofd', success: resolve, fail: (e) => reject(new Error('parse: ' + e)) }));
    const doc = docs[0];
    // The reader draws pictures at 96 dpi whatever its zoom and takes its
    // zoom, rounded to a tenth, from the width it is given: each page is
    // rendered on its own at the zoom where a millimetre is 3.8 pixels.
    const pages = doc.pages.map((p) => {
      const key = Object.keys(p)[0];
      const area = p[key].json['ofd:Area'];
      const box = (area ? area['ofd:PhysicalBox']
                        : doc.document['ofd:CommonData']['ofd:PageArea']['ofd:PhysicalBox']);
      const width = parseFloat(String(box).split(' ')[2]);
      const [div] = ofd.renderOfd(Math.round(width * pixelsPerMm) + 10, { ...doc, pages: [p] });
      return div;
    });
    pages.forEach((div, i) => { div.id = 'ofd-page-' + i; document.body.appendChild(div); });
    const images = [...document.querySelectorAll('image')];
    await Promise.all(images.map((img) => new Promise((resolve) => {
      const probe = new Image();
      probe.onload = probe.onerror = resolve;
      probe.src = img.href.baseVal;
    })));
    return pages.length;
  }, kPixelsPerMm);
  const result = { pages: count, results: [] };
  for (let i = 0; i < count; ++i) {
    const element = page.locator('#ofd-page-' + i);
    const box = await element.boundingBox();
    const shotBytes = await element.screenshot({ timeout: kWaitMs });
    if (process.env.KOZU_OFD_SHOT_DIR) fs.writeFileSync(path.join(process.env.KOZU_OFD_SHOT_DIR, 'page-' + i + '.png'), shotBytes);
    const shot = shotBytes.toString('base64');
    const diff = i < pictures.length ? await page.evaluate(async ({ shot, picture, grid }) => {
      const reduce = async (src) => {
        const img = new Image();
        img.src = src;
        await img.decode();
        const canvas = document.createElement('canvas');
        canvas.width = grid;
        canvas.height = grid;
        const g = canvas.getContext('2d');
        g.drawImage(img, 0, 0, grid, grid);
        return g.getImageData(0, 0, grid, grid).data;
      };
      const a = await reduce('data:image/png;base64,' + shot);
      const b = await reduce(picture);
      let sum = 0;
      let worst = 0;
      for (let p = 0; p < a.length; p += 4) {
        for (let c = 0; c < 3; ++c) {
          const d = Math.abs(a[p + c] - b[p + c]);
          sum += d;
          worst = Math.max(worst, d);
        }
      }
      return { mean: sum / (grid * grid * 3), worst };
    }, { shot, picture: `/picture/${i}`, grid: kGrid }) : null;
    result.results.push({ width: box.width, height: box.height, diff });
  }
  result.log = logs.slice(0, 20);
  console.log(JSON.stringify(result));
} catch (error) {
  console.error(String(error && error.stack || error));
  exitCode = 1;
} finally {
  if (context) await context.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
process.exit(exitCode);
