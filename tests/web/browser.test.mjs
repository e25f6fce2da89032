// The game in a real browser: Debian's Chromium, headless, the page served
// on loopback, real touches through the DevTools protocol. Points are the
// page's CSS pixels of a 1280 x 800 tablet screen.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { colours, decodePng, desktopPicture, difference, Game, launch, root, seconds, servePage,
         startPromoServer } from './page.mjs';

const FARM_PICTURE = [370, 425];  // the strip's first picture
const GEAR = [1225, 53];           // the parents' button: the gate
const COW = [420, 610];            // in Farm
const PIG = [920, 680];
const DOG = [690, 680];
// The gate's question and the digits in words.
const GATE_WORDS = [330, 80, 620, 170];

let site;
let promo;
let browser;

before(async () => {
  site = await servePage();
  promo = await startPromoServer();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  promo?.stop();
  site?.close();
});

test('the menu draws, a drag slides the strip, a touch opens a level and the back key returns',
     async () => {
  const game = await Game.open(browser, `${site.origin}/?trace`);
  await game.waitFor(/^trace \d+ first-frame /);
  const menu = await game.restingPicture();
  assert.ok(colours(menu, [0, 0, 1280, 800]) > 1000, 'the menu is drawn');

  await game.drag(900, 420, 500, 420);
  const slid = await game.restingPicture();
  assert.ok(difference(menu, slid, [0, 250, 1280, 350]) > 10, 'the strip slid');

  game.mark();
  await game.tap(640, 425);
  await game.waitFor(/^trace \d+ scene-load Loading$/);
  const level = await game.waitFor(/^trace \d+ scene-load (?!Loading$|MainMenu$)\S+$/);
  await seconds(0.5);
  game.mark();
  await game.page.keyboard.press('Escape');
  await game.waitFor(/^trace \d+ scene-load MainMenu$/);
  assert.match(level, /scene-load \S+/);
  await game.page.close();
});

test('figures answer a touch, two fingers at once, and the browser\'s back returns to the menu',
     async () => {
  const game = await Game.open(browser, `${site.origin}/?trace`);
  await game.waitFor(/^trace \d+ first-frame /);
  await game.restingPicture();
  await game.tap(...FARM_PICTURE);
  await game.waitFor(/^trace \d+ scene-load Farm$/);
  await game.tapUntil(...COW, /^trace \d+ sound Cow /);

  game.mark();
  await game.touch('touchStart', [PIG, DOG]);
  await seconds(0.08);
  await game.touch('touchEnd', []);
  await game.waitFor(/^trace \d+ anim Pig /);
  await game.waitFor(/^trace \d+ anim Dog /);

  game.mark();
  await game.page.evaluate(() => history.back());
  await game.waitFor(/^trace \d+ scene-load MainMenu$/);
  await game.page.close();
});

// The gate's words, in the page and in the desktop player, with one seed.
async function gateInPage(b, query) {
  const game = await Game.open(b, `${site.origin}/?trace&seed=3${query}`);
  await game.waitFor(/^trace \d+ first-frame /);
  await game.restingPicture();
  await game.tap(...GEAR);
  const shown = await game.restingPicture();
  await game.page.close();
  return shown;
}

test('the parental gate opens in English and in German, as on the desktop', async () => {
  const english = await gateInPage(browser, '');
  const german = await gateInPage(browser, '&language=German');
  const tap = ['5 tap', ...GEAR].join(' ');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pb-gate-'));
  const input = path.join(dir, 'input.txt');
  fs.writeFileSync(input, `${tap}\n`);
  const reference = (language) =>
    desktopPicture(['--seed', '3', '--language', language, '--input', input], 90);
  // A picture of the page is much nearer the desktop's in its own language
  // than in the other (the two renderers may place a glyph a pixel apart).
  const desktop = { English: reference('English'), German: reference('German') };
  const shows = (picture, language) => {
    const other = language === 'English' ? 'German' : 'English';
    const near = difference(picture, desktop[language], GATE_WORDS);
    const far = difference(picture, desktop[other], GATE_WORDS);
    assert.ok(near < far / 2, `${language}: ${near.toFixed(1)} from it, ${far.toFixed(1)} from ${other}`);
  };
  shows(english, 'English');
  shows(german, 'German');

  // The system language is the browser's.
  const germanBrowser = await launch(['--lang=de-DE', '--accept-lang=de-DE']);
  try {
    const fromBrowser = await gateInPage(germanBrowser, '');
    shows(fromBrowser, 'German');
  } finally {
    await germanBrowser.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the banner comes from the promo server on loopback, and what it saved outlives a reload',
     async () => {
  const fresh = await launch();
  try {
    const game = await Game.open(fresh, `${site.origin}/?trace`);
    await game.waitFor(/^trace \d+ http-done http:\/\/127\.0\.0\.1:\d+\/brackenfold\.html 200$/);
    await game.waitFor(/^trace \d+ http-done http:\/\/127\.0\.0\.1:\d+\/brackenfold\.png 200$/);
    assert.ok(promo.lines.some((l) => l === 'GET /brackenfold.html 200'), promo.lines.join('\n'));
    // Saved, and in IndexedDB.
    const started = Date.now();
    while (!(await game.page.evaluate(() => Module.pbPrefsSynced > 0 && !Module.pbPrefsSyncing))) {
      assert.ok(Date.now() - started < 20000, 'the preferences were not kept in IndexedDB');
      await seconds(0.05);
    }

    // The picture was decoded and kept: nothing of the banner failed.
    await seconds(0.5);
    assert.ok(!game.lines.some((l) => /switched off|dropped|cannot/.test(l)), game.lines.join('\n'));

    // Within the update interval a second start fetches nothing: it read
    // the banner's date back from the store.
    game.lines.length = 0;
    game.mark();
    await game.page.reload();
    await game.waitFor(/^trace \d+ first-frame /);
    await game.restingPicture();
    assert.ok(!game.trace().some((l) => / http GET /.test(l)), game.trace().join('\n'));
    await game.page.close();
  } finally {
    await fresh.close();
  }
});

test('the canvas has the screen\'s device pixels and touches land on them', async () => {
  const game = await Game.open(browser, `${site.origin}/?trace`,
                               { width: 1280, height: 800, deviceScaleFactor: 2 });
  await game.waitFor(/^trace \d+ first-frame /);
  const size = await game.page.evaluate(() => [canvas.width, canvas.height]);
  assert.deepEqual(size, [2560, 1600]);
  await game.restingPicture();
  game.mark();
  await game.tap(...FARM_PICTURE);
  await game.waitFor(/^trace \d+ scene-load Farm$/);
  await game.page.close();
});

// Pictures of the page on a phone and on a tablet, kept beside the build
// (build-web/screenshots/) to be looked at.
test('a phone and a tablet get the whole game at their device pixels', async () => {
  const shots = path.join(root, 'screenshots');
  fs.mkdirSync(shots, { recursive: true });
  const screens = [
    { name: 'phone-2340x1080', viewport: { width: 780, height: 360, deviceScaleFactor: 3 } },
    { name: 'tablet-1280x800-dpr2', viewport: { width: 1280, height: 800, deviceScaleFactor: 2 } },
  ];
  for (const { name, viewport } of screens) {
    const pixels = [viewport.width * viewport.deviceScaleFactor, viewport.height * viewport.deviceScaleFactor];
    for (const [scene, query] of [['menu', ''], ['farm', '&scene=Farm']]) {
      const game = await Game.open(browser, `${site.origin}/?trace${query}`, viewport);
      await game.waitFor(/^trace \d+ first-frame /);
      assert.deepEqual(await game.page.evaluate(() => [canvas.width, canvas.height]), pixels, name);
      await seconds(1.5);
      const picture = await game.picture();
      fs.writeFileSync(path.join(shots, `${name}-${scene}.png`), Buffer.from(picture, 'base64'));
      const shown = decodePng(picture);
      assert.deepEqual([shown.width, shown.height], pixels, `${name} ${scene}: the picture's size`);
      assert.ok(colours(picture, [0, 0, pixels[0], pixels[1]]) > 1000, `${name} ${scene}: drawn`);
      // The canvas covers the whole page.
      const box = await game.page.evaluate(() => {
        const r = canvas.getBoundingClientRect();
        return [r.left, r.top, r.width, r.height];
      });
      assert.deepEqual(box, [0, 0, viewport.width, viewport.height], `${name} ${scene}: the canvas's place`);
      await game.page.close();
    }
  }
});

test('the mouse is a finger', async () => {
  const game = await Game.open(browser, `${site.origin}/?trace`);
  await game.waitFor(/^trace \d+ first-frame /);
  await game.restingPicture();
  game.mark();
  await game.page.mouse.click(...FARM_PICTURE, { delay: 80 });
  await game.waitFor(/^trace \d+ scene-load Farm$/);
  await game.page.close();
});

test('a browser without WebAssembly or WebGL gets a message instead of the game', async () => {
  // No WebAssembly: the page as a browser without it would run it.
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => { delete globalThis.WebAssembly; });
  await page.goto(`${site.origin}/`);
  assert.match(await page.$eval('#message', (m) => m.textContent), /no WebAssembly/);
  await page.close();
  // No WebGL: Chromium with it switched off.
  const b = await launch(['--disable-3d-apis']);
  try {
    const noGl = await b.newPage();
    await noGl.goto(`${site.origin}/`);
    assert.match(await noGl.$eval('#message', (m) => m.textContent), /WebGL is switched off/);
  } finally {
    await b.close();
  }
});
