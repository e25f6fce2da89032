// What the browser tests share: the game's page served on loopback, the
// promo server beside it, Chromium started through puppeteer-core, touches
// through the DevTools protocol, the trace from the console and pictures
// from the page.
//
// Environment (scripts/web-test sets it):
//   PB_WEB_ROOT       the folder with index.html and picturebook.{js,wasm,data}
//   PB_PROMO_SERVER   the desktop build's promo-server
//   PB_PROMO_PORT     the port the page's build asks for the banner
//   PB_PLAYER         the desktop build's player, for reference pictures
//   PB_CHROMIUM       the browser (default: chromium on PATH)
//   PB_PUPPETEER      the folder puppeteer-core was installed into
import { spawn, execFileSync } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';

const require = createRequire(path.join(process.env.PB_PUPPETEER, 'package.json'));
const puppeteer = require('puppeteer-core');

export const root = process.env.PB_WEB_ROOT;
export const seconds = (s) => new Promise((resolve) => setTimeout(resolve, s * 1000));

// The page's files (of the build in `from`) on 127.0.0.1, on a free port;
// nothing else is served.
export async function servePage(from = root) {
  const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
                  '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
  const files = ['index.html', 'picturebook.js', 'picturebook.wasm', 'picturebook.data'];
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, 'http://x').pathname.slice(1) || 'index.html';
    if (!files.includes(name)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(name)], 'Cache-Control': 'no-store' });
    fs.createReadStream(path.join(from, name)).pipe(res);
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  return { origin: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}

// tools/promo-server on the port the page's build asks, with a log of the
// requests it answered.
export async function startPromoServer() {
  const child = spawn(process.env.PB_PROMO_SERVER, ['--port', process.env.PB_PROMO_PORT],
                      { stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = [];
  let text = '';
  child.stdout.on('data', (d) => {
    text += d;
    const parts = text.split('\n');
    text = parts.pop();
    lines.push(...parts);
  });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  process.on('exit', () => child.kill('SIGTERM'));
  const started = Date.now();
  while (lines.length === 0) {
    if (child.exitCode !== null || Date.now() - started > 10000)
      throw new Error(`the promo server did not start on port ${process.env.PB_PROMO_PORT}: ${stderr}`);
    await seconds(0.05);
  }
  return { lines, stop: () => child.kill('SIGTERM') };
}

function chromium() {
  if (process.env.PB_CHROMIUM) return process.env.PB_CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

// A fresh headless Chromium with a profile of its own (removed at close).
export async function launch(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pb-chromium-'));
  const args = ['--headless', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--mute-audio',
                '--autoplay-policy=no-user-gesture-required', `--user-data-dir=${profile}`,
                ...extraArgs];
  // Chromium's sandbox cannot start for root (as CI runs).
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium(), headless: true, args,
                                           ignoreDefaultArgs: ['--enable-automation'],
                                           protocolTimeout: 60000 });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// The game in a tab: its console lines, its trace, touches and pictures.
export class Game {
  static async open(browser, url, viewport = { width: 1280, height: 800 }) {
    const page = await browser.newPage();
    await page.setViewport({ deviceScaleFactor: 1, ...viewport, hasTouch: true, isLandscape: true });
    const game = new Game(page);
    await page.goto(url);
    return game;
  }

  constructor(page) {
    this.page = page;
    this.lines = [];
    page.on('console', (m) => this.lines.push(m.text()));
    page.on('pageerror', (e) => this.lines.push(`pageerror ${e.message}`));
  }

  trace() { return this.lines.filter((l) => l.startsWith('trace ')); }
  // Forgets the lines so far: a later wait sees only what comes after.
  mark() { this.seen = this.lines.length; }

  // Waits (at most `limit` seconds) for a console line that matches `pattern`
  // after the last mark; returns it.
  async waitFor(pattern, limit = 30) {
    const from = this.seen ?? 0;
    const started = Date.now();
    for (;;) {
      const hit = this.lines.slice(from).find((l) => pattern.test(l));
      if (hit) return hit;
      if (Date.now() - started > limit * 1000)
        throw new Error(`no console line like ${pattern} in ${limit} s; the page said:\n` +
                        this.lines.slice(-40).join('\n'));
      await seconds(0.05);
    }
  }

  async cdp() {
    this.session ??= await this.page.createCDPSession();
    return this.session;
  }

  async touch(type, points) {
    const session = await this.cdp();
    await session.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(([x, y], i) => ({ x, y, id: i, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }

  async tap(x, y) {
    await this.touch('touchStart', [[x, y]]);
    await seconds(0.08);
    await this.touch('touchEnd', []);
  }

  // Taps until a console line like `pattern` follows (a level's figures
  // answer only once the level shows); at most `tries` taps, 3 s apart.
  async tapUntil(x, y, pattern, tries = 5) {
    for (let i = 1; ; ++i) {
      this.mark();
      await this.tap(x, y);
      try {
        return await this.waitFor(pattern, 3);
      } catch (e) {
        if (i === tries) throw e;
      }
    }
  }

  // One finger from (x0, y0) to (x1, y1) in `steps` moves a display frame apart.
  async drag(x0, y0, x1, y1, steps = 12) {
    await this.touch('touchStart', [[x0, y0]]);
    for (let i = 1; i <= steps; ++i) {
      await seconds(1 / 60);
      await this.touch('touchMove', [[x0 + ((x1 - x0) * i) / steps, y0 + ((y1 - y0) * i) / steps]]);
    }
    await seconds(1 / 60);
    await this.touch('touchEnd', []);
  }

  async picture() { return this.page.screenshot({ encoding: 'base64' }); }

  // Waits until two pictures a third of a second apart are the same (the
  // game is at rest); returns the picture.
  async restingPicture(limit = 20) {
    const started = Date.now();
    let last = await this.picture();
    for (;;) {
      await seconds(0.33);
      const now = await this.picture();
      if (now === last) return now;
      if (Date.now() - started > limit * 1000) throw new Error(`the picture did not come to rest in ${limit} s`);
      last = now;
    }
  }
}

// A PNG picture (base64, 8-bit RGB or RGBA, not interlaced, as Chromium
// and the player write them) as { width, height, rgb(x, y) }.
export function decodePng(b64) {
  const png = Buffer.from(b64, 'base64');
  let width = 0, height = 0, channels = 0;
  const idat = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0 || (data[9] !== 2 && data[9] !== 6))
        throw new Error('a PNG of a kind this test does not read');
      channels = data[9] === 6 ? 4 : 3;
    }
    if (type === 'IDAT') idat.push(data);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = v & 255;
    }
  }
  const rgb = (x, y) => {
    const i = y * stride + x * channels;
    return [pixels[i], pixels[i + 1], pixels[i + 2]];
  };
  return { width, height, rgb };
}

// The mean difference of two pictures per channel, 0 to 255, inside the
// rectangle [x, y, w, h].
export function difference(a, b, rect) {
  const [pa, pb] = [decodePng(a), decodePng(b)];
  let sum = 0;
  for (let y = rect[1]; y < rect[1] + rect[3]; ++y)
    for (let x = rect[0]; x < rect[0] + rect[2]; ++x) {
      const [ca, cb] = [pa.rgb(x, y), pb.rgb(x, y)];
      for (let k = 0; k < 3; ++k) sum += Math.abs(ca[k] - cb[k]);
    }
  return sum / (rect[2] * rect[3] * 3);
}

// How many colours a picture has inside a rectangle (a blank canvas has one).
export function colours(picture, rect) {
  const p = decodePng(picture);
  const seen = new Set();
  for (let y = rect[1]; y < rect[1] + rect[3]; ++y)
    for (let x = rect[0]; x < rect[0] + rect[2]; ++x) {
      const [r, g, b] = p.rgb(x, y);
      seen.add((r << 16) | (g << 8) | b);
    }
  return seen.size;
}

// The desktop player's picture of the same moment, headless, as base64 PNG.
export function desktopPicture(args, frame) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pb-desktop-'));
  try {
    const file = path.join(dir, 'shot.png');
    execFileSync(process.env.PB_PLAYER, ['--headless', '--size', '1280x800', '--prefs', path.join(dir, 'prefs'),
                                         ...args, '--screenshot', `${file}@${frame}`],
                 { stdio: ['ignore', 'ignore', 'inherit'] });
    return fs.readFileSync(file).toString('base64');
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}
