// Figures of the browser build beside the desktop window, in one run:
// the size of the wasm (and gzipped), of the script and of the content pack;
// the time from opening the page to the menu's first picture; and, on a
// still menu, on the menu while its banner request goes unanswered and on a
// level (whose figures never all rest: the farm's rooster bobs on and on),
// the main thread's share of a core and the frames it ran, in headless
// Chromium and in the desktop player's window under a virtual X server.
//
//   bench/web_figures.sh [seconds]      (builds what is missing first)
//
// PB_WEB_BEFORE=<folder of another build's page> measures that build's page
// beside this one's, in the same run.
import { execFileSync } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { Game, launch, seconds, servePage } from '../tests/web/page.mjs';

const measure = Number(process.argv[2] ?? 10);
const builds = [['this build', process.env.PB_WEB_ROOT]];
if (process.env.PB_WEB_BEFORE) builds.unshift(['before', process.env.PB_WEB_BEFORE]);
const mib = (n) => `${(n / (1024 * 1024)).toFixed(2)} MiB`;

for (const [name, root] of builds) {
  const size = (f) => fs.statSync(path.join(root, f)).size;
  const wasm = fs.readFileSync(path.join(root, 'picturebook.wasm'));
  console.log(`${name}: wasm ${mib(wasm.length)}, gzipped ${mib(zlib.gzipSync(wasm, { level: 9 }).length)}; ` +
              `script ${mib(size('picturebook.js'))}, content pack ${mib(size('picturebook.data'))}`);
}

// A server that takes every connection and never answers: the banner's
// request stays pending until its deadline. On the port the page's build
// asks (PB_WEB_PROMO_PORT, default 8766); for the desktop, a port of its own.
async function silentServer(port) {
  const sockets = new Set();
  const server = net.createServer((s) => {
    sockets.add(s);
    s.on('error', () => {});
    s.on('close', () => sockets.delete(s));
  });
  server.listen(port, '127.0.0.1');
  try {
    await once(server, 'listening');
  } catch (e) {
    return null;
  }
  return { port: server.address().port,
           close: () => { for (const s of sockets) s.destroy(); server.close(); } };
}

// A loopback port nothing listens on.
async function closedPort() {
  const s = net.createServer().listen(0, '127.0.0.1');
  await once(s, 'listening');
  const port = s.address().port;
  s.close();
  return port;
}

// The main thread's busy time over `measure` seconds as a share of a core,
// and the page's frames a second.
async function pageFigures(game) {
  const cdp = await game.cdp();
  await cdp.send('Performance.enable');
  const busy = async () => (await cdp.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
  const frames = () => game.page.evaluate(() => window.pbFrames);
  const [b0, f0] = [await busy(), await frames()];
  await seconds(measure);
  const [b1, f1] = [await busy(), await frames()];
  return `${((100 * (b1 - b0)) / measure).toFixed(2)} % of one core (main thread), ` +
         `${((f1 - f0) / measure).toFixed(1)} frames a second`;
}

const cases = [['still menu', ''], ['menu, banner request unanswered', '', 'silent'],
               ['Farm, the rooster bobbing', '&scene=Farm']];

const browser = await launch();
try {
  for (const [name, root] of builds) {
    const site = await servePage(root);
    const loads = [];
    for (let i = 0; i < 3; ++i) {
      const page = await browser.newPage();
      await page.setViewport({ width: 1280, height: 800 });
      const game = new Game(page);
      const started = performance.now();
      await page.goto(`${site.origin}/?trace`);
      await game.waitFor(/^trace \d+ first-frame /, 60);
      loads.push(performance.now() - started);
      await page.close();
    }
    loads.sort((a, b) => a - b);
    console.log(`${name}: page load to the menu's first picture: ${loads[1].toFixed(0)} ms (median of 3)`);

    for (const [what, query, promo] of cases) {
      const silent = promo ? await silentServer(Number(process.env.PB_WEB_PROMO_PORT ?? 8766)) : null;
      if (promo && !silent) {
        console.log(`${name}, browser, ${what}: not measured (the promo port is taken)`);
        continue;
      }
      // A first launch every time: a store of its own, so the banner is asked for.
      const context = await browser.createBrowserContext();
      try {
        const page = await context.newPage();
        await page.setViewport({ width: 1280, height: 800 });
        // The page's frames: the browser's main loop asks each one of requestAnimationFrame.
        await page.evaluateOnNewDocument(() => {
          window.pbFrames = 0;
          const ask = window.requestAnimationFrame.bind(window);
          window.requestAnimationFrame = (f) => { window.pbFrames++; return ask(f); };
        });
        const game = new Game(page);
        await page.goto(`${site.origin}/?trace${query}`);
        await game.waitFor(/^trace \d+ first-frame /, 60);
        await seconds(3);
        console.log(`${name}, browser, ${what}: ${await pageFigures(game)}`);
        await page.close();
      } finally {
        await context.close();
        silent?.close();
      }
    }
    site.close();
  }
} finally {
  await browser.close();
}

// The desktop window, the same scenes, the same screen size, preferences of
// its own.
for (const [what, query, promo] of cases) {
  const silent = promo ? await silentServer(0) : null;
  const endpoint = `http://127.0.0.1:${silent ? silent.port : await closedPort()}`;
  const prefs = fs.mkdtempSync(path.join(os.tmpdir(), 'pb-bench-prefs-'));
  const args = ['--prefs', prefs, '--promo-endpoint', endpoint, ...(query ? ['--scene', 'Farm'] : [])];
  const script = `
    "$0" --size 1280x800 "$@" & pid=$!
    sleep 4
    read -r -a a < /proc/$pid/stat; before=$(( a[13] + a[14] ))
    sleep ${measure}
    read -r -a a < /proc/$pid/stat; after=$(( a[13] + a[14] ))
    kill -TERM $pid; wait $pid || true
    echo $(( after - before )) $(getconf CLK_TCK)`;
  try {
    const out = execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1280x800x24', 'bash', '-c', script,
                                          process.env.PB_PLAYER, ...args],
                             { encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
    const [ticks, hz] = out.trim().split(/\s+/).map(Number);
    console.log(`desktop window, ${what}: ${((100 * ticks) / hz / measure).toFixed(2)} % of one core`);
  } finally {
    silent?.close();
    fs.rmSync(prefs, { recursive: true, force: true });
  }
}
