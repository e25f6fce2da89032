// Figures of the browser build beside the desktop window, in one run:
// the size of the wasm (and gzipped), of the script and of the content pack;
// the time from opening the page to the menu's first picture; and the main
// thread's share of a core on a still menu and on a level at rest, in
// headless Chromium and in the desktop player's window under a virtual X
// server.
//
//   bench/web_figures.sh [seconds]      (builds what is missing first)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { Game, launch, seconds, servePage } from '../tests/web/page.mjs';

const measure = Number(process.argv[2] ?? 10);
const root = process.env.PB_WEB_ROOT;
const mib = (n) => `${(n / (1024 * 1024)).toFixed(2)} MiB`;
const size = (f) => fs.statSync(path.join(root, f)).size;

const wasm = fs.readFileSync(path.join(root, 'picturebook.wasm'));
console.log(`wasm: ${mib(wasm.length)}, gzipped ${mib(zlib.gzipSync(wasm, { level: 9 }).length)}`);
console.log(`script: ${mib(size('picturebook.js'))}, content pack: ${mib(size('picturebook.data'))}`);

// The main thread's busy time over `measure` seconds, as a share of a core.
async function pageCpu(game) {
  const cdp = await game.cdp();
  await cdp.send('Performance.enable');
  const busy = async () => (await cdp.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
  const before = await busy();
  await seconds(measure);
  return (100 * (await busy() - before)) / measure;
}

const site = await servePage();
const browser = await launch();
try {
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
  console.log(`page load to the menu's first picture: ${loads[1].toFixed(0)} ms (median of 3)`);

  for (const [what, query] of [['still menu', ''], ['Farm at rest', '&scene=Farm']]) {
    const game = await Game.open(browser, `${site.origin}/?trace${query}`);
    await game.waitFor(/^trace \d+ first-frame /, 60);
    await seconds(3);
    console.log(`browser, ${what}: ${(await pageCpu(game)).toFixed(2)} % of one core (main thread)`);
    await game.page.close();
  }
} finally {
  await browser.close();
  site.close();
}

// The desktop window, the same scenes, the same screen size.
for (const [what, args] of [['still menu', []], ['Farm at rest', ['--scene', 'Farm']]]) {
  const script = `
    "$0" --size 1280x800 "$@" & pid=$!
    sleep 4
    read -r -a a < /proc/$pid/stat; before=$(( a[13] + a[14] ))
    sleep ${measure}
    read -r -a a < /proc/$pid/stat; after=$(( a[13] + a[14] ))
    kill -TERM $pid; wait $pid || true
    echo $(( after - before )) $(getconf CLK_TCK)`;
  const out = execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1280x800x24', 'bash', '-c', script,
                                        process.env.PB_PLAYER, ...args],
                           { encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
  const [ticks, hz] = out.trim().split(/\s+/).map(Number);
  console.log(`desktop window, ${what}: ${((100 * ticks) / hz / measure).toFixed(2)} % of one core`);
}
