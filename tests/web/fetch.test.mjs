// The browser's web transfers against servers on loopback that this test
// starts: what a well-behaved server gives, and how each of the client's
// limits ends a transfer that goes wrong (the overall deadline, the byte
// cap from the transfer's progress, the low-speed limit on its own timer),
// in Debian's headless Chromium. The probe page (tests/web/fetch_probe.*)
// makes one request and writes its outcome to the console once the
// transport has woken it.
import assert from 'node:assert/strict';
import { once } from 'node:events';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { Game, launch, root } from './page.mjs';

const BIG = 8 * 1024 * 1024;
const CHUNK = 64 * 1024;

// What the servers saw of each streamed answer: bytes written before the
// browser let go of it.
const streamed = new Map();

function stream(req, res, { declared, every, size }) {
  const name = new URL(req.url, 'http://x').pathname;
  const headers = { 'Content-Type': 'application/octet-stream', 'Cache-Control': 'no-store' };
  if (declared) headers['Content-Length'] = String(BIG);
  res.writeHead(200, headers);
  let sent = 0;
  const record = { sent: 0, closedEarly: false };
  streamed.set(name, record);
  const timer = setInterval(() => {
    if (sent >= BIG) {
      clearInterval(timer);
      res.end();
      return;
    }
    const n = Math.min(size, BIG - sent);
    res.write(Buffer.alloc(n, 120));
    sent += n;
    record.sent = sent;
  }, every);
  res.on('close', () => {
    clearInterval(timer);
    record.closedEarly = sent < BIG;
  });
}

const routes = {
  '/small': (req, res) => res.writeHead(200, { 'Content-Type': 'text/plain' }).end('hello'),
  '/missing': (req, res) => res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not here'),
  // More than the cap, said in the headers or only found out on the way.
  '/big-declared': (req, res) => stream(req, res, { declared: true, every: 5, size: CHUNK }),
  '/big-undeclared': (req, res) => stream(req, res, { declared: false, every: 5, size: CHUNK }),
  // A byte every quarter second: 4 bytes a second.
  '/trickle': (req, res) => stream(req, res, { declared: false, every: 250, size: 1 }),
  // 1000 bytes a second: fast enough, but never done within a short deadline.
  '/steady': (req, res) => stream(req, res, { declared: false, every: 100, size: 100 }),
  // Takes the request and never answers.
  '/silent': () => {},
};

let server;
let origin;
let browser;
const sockets = new Set();

before(async () => {
  const files = { '/fetch_probe.html': 'text/html; charset=utf-8', '/fetch_probe.js': 'text/javascript',
                  '/fetch_probe.wasm': 'application/wasm' };
  server = http.createServer((req, res) => {
    const name = new URL(req.url, 'http://x').pathname;
    if (files[name]) {
      res.writeHead(200, { 'Content-Type': files[name], 'Cache-Control': 'no-store' });
      fs.createReadStream(path.join(root, name.slice(1))).pipe(res);
    } else if (routes[name]) {
      routes[name](req, res);
    } else {
      res.writeHead(404).end();
    }
  });
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await launch();
});

after(async () => {
  await browser?.close();
  for (const s of sockets) s.destroy();
  server?.close();
});

// One request in a fresh page; the outcome line as { status, bytes, tooLarge, seconds, wakes, error }.
async function probe(route, { deadline = 20, max = 65536, lowBytes = 64, lowSeconds = 8 } = {}) {
  const query = new URLSearchParams({ url: `${origin}${route}`, deadline, max, lowBytes, lowSeconds });
  const game = await Game.open(browser, `${origin}/fetch_probe.html?${query}`);
  try {
    const line = await game.waitFor(/^fetch-(done|refused) /, 30);
    const m = line.match(/^fetch-done status=(\d+) bytes=(\d+) too-large=(\d) seconds=([\d.]+) wakes=(\d+) error=(.*)$/);
    assert.ok(m, line);
    return { status: Number(m[1]), bytes: Number(m[2]), tooLarge: m[3] === '1', seconds: Number(m[4]),
             wakes: Number(m[5]), error: m[6] };
  } finally {
    await game.page.close();
  }
}

test('each limit ends the transfer it is for, and every end wakes the page once', async () => {
  const cases = [
    { what: 'a small answer', route: '/small',
      want: { status: 200, bytes: 5, tooLarge: false, error: '' } },
    { what: 'an error status, named by the client', route: '/missing',
      want: { status: 404, bytes: 8, tooLarge: false, error: '' } },
    { what: 'a body over the cap that says its length', route: '/big-declared',
      want: { tooLarge: true, bytes: 0, error: '' }, within: [0, 3], cut: true },
    { what: 'a body over the cap that does not say its length', route: '/big-undeclared',
      want: { tooLarge: true, bytes: 0, error: '' }, within: [0, 3], cut: true },
    { what: 'a trickle under the low-speed limit', route: '/trickle',
      limits: { lowBytes: 64, lowSeconds: 2, deadline: 30 },
      want: { tooLarge: false, bytes: 0, error: 'too slow: under 64 bytes a second for 2 s' },
      within: [1.9, 5], cut: true },
    { what: 'a server that never answers, within the low-speed limit', route: '/silent',
      limits: { lowBytes: 1, lowSeconds: 2, deadline: 30 },
      want: { status: 0, bytes: 0, error: 'too slow: under 1 bytes a second for 2 s' }, within: [1.9, 5] },
    { what: 'a server that never answers, at the deadline', route: '/silent',
      limits: { lowSeconds: 0, deadline: 2 },
      want: { status: 0, bytes: 0, error: 'timed out' }, within: [1.9, 5] },
    { what: 'a body still coming at the deadline is no answer', route: '/steady',
      limits: { lowBytes: 64, lowSeconds: 1, deadline: 2, max: BIG },
      want: { bytes: 0, tooLarge: false, error: 'timed out' }, within: [1.9, 5], cut: true },
  ];
  for (const c of cases) {
    streamed.delete(c.route);
    const got = await probe(c.route, c.limits);
    for (const [key, value] of Object.entries(c.want)) assert.equal(got[key], value, `${c.what}: ${key}`);
    assert.equal(got.wakes, 1, `${c.what}: woken once`);
    if (c.within) {
      assert.ok(got.seconds >= c.within[0] && got.seconds < c.within[1],
                `${c.what}: ended after ${got.seconds} s`);
    }
    if (c.cut) {
      // The browser let go of the connection long before the server was done.
      const started = Date.now();
      while (!streamed.get(c.route)?.closedEarly) {
        assert.ok(Date.now() - started < 5000, `${c.what}: the server went on sending ` +
                  `(${streamed.get(c.route)?.sent} bytes)`);
        await new Promise((r) => setTimeout(r, 50));
      }
      assert.ok(streamed.get(c.route).sent < BIG / 2, `${c.what}: ${streamed.get(c.route).sent} bytes sent`);
    }
  }
});
