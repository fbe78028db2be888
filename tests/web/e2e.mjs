// e2e.mjs - the game in a phone's browser, played the way a player would.
//
//   node tests/web/e2e.mjs <page folder> <output folder>
//
// Serves the page folder (scripts/web's build) on 127.0.0.1, opens it in headless Chromium
// (SwiftShader draws WebGL 2) at a phone's size, and then: the first frame is not one colour;
// the terms are accepted by tapping where the toggles and the button are drawn; the HUD comes;
// taps on the coin button pay; a row is bought by tapping its buy button; a reload finds the
// same levels and at least the same coins, read back from IndexedDB; the game goes out and
// back in through the saves window and the browser's clipboard, which leaves a copy in
// IndexedDB that a reload lists, and that a damaged save falls back to; ten quiet seconds slow
// the page to the idle rate and a touch brings the full rate back. Where a control is drawn and what the wallet holds
// come from the game's page probes (apps/island/page_probe.h); every press is a touch on the
// page. Prints one JSON line of figures, writes hud.png, and exits 1 with the reason on a fault.
import { createServer } from 'node:http';
import { readFile, writeFile, mkdir } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import zlib from 'node:zlib';

const [pageDir, outDir] = process.argv.slice(2);
if (!pageDir || !outDir) {
  console.error('usage: node tests/web/e2e.mjs <page folder> <output folder>');
  process.exit(2);
}
const require = createRequire(path.join(path.resolve(outDir), 'node_modules', 'x.js'));
const { chromium } = require('playwright-core');

const kPhone = { width: 390, height: 844, scale: 3 };
const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };

function fail(why) {
  console.error(`web test: ${why}`);
  process.exit(1);
}

// ---- the page's server ----------------------------------------------------------------------

function serve(root) {
  const server = createServer(async (request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname).replace(/^\/+/, '');
    const file = path.resolve(root, name || 'island.html');
    if (!file.startsWith(path.resolve(root) + path.sep)) {  // nothing outside the folder
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' }).end(body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not here');  // a page of the site with no game
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- a PNG's colours (8-bit RGB or RGBA, not interlaced: what the browser writes) ----------

function countColours(png) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const chunk = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = chunk.readUInt32BE(0);
      height = chunk.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[chunk[9]];
      if (chunk[8] !== 8 || !channels || chunk[12] !== 0) fail('screenshot PNG in an unexpected form');
    } else if (type === 'IDAT') {
      data.push(chunk);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  let previous = Buffer.alloc(stride);
  const colours = new Set();
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? line[x - channels] : 0;
      const up = previous[x];
      const upLeft = x >= channels ? previous[x - channels] : 0;
      let add = 0;
      if (filter === 1) add = left;
      else if (filter === 2) add = up;
      else if (filter === 3) add = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      line[x] = (line[x] + add) & 255;
    }
    for (let x = 0; x < stride; x += channels * 4) colours.add((line[x] << 16) | (line[x + 1] << 8) | line[x + 2]);
    previous = line;
  }
  return colours.size;
}

// ---- the game through the page ------------------------------------------------------------

async function probe(page, name, argument = '') {
  const text = await page.evaluate(([n, a]) => (window.Module && window.Module.ccall ? window.Module.ccall('island_probe', 'string', ['string', 'string'], [n, a]) : '{}'), [name, argument]);
  return JSON.parse(text || '{}');
}

async function waitFor(what, seconds, check) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > until) fail(`waited ${seconds} s for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// The control if it is drawn and can be pressed now.
async function pressable(page, control) {
  const box = await probe(page, 'control', control);
  return box.found && box.visible && box.interactable && box.width > 0 ? box : null;
}

// A touch at the middle of where the control is drawn (drawing-buffer pixels to page pixels).
async function tap(page, box) {
  const scale = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const bounds = canvas.getBoundingClientRect();
    return { x: bounds.width / canvas.width, y: bounds.height / canvas.height, left: bounds.left, top: bounds.top };
  });
  await page.touchscreen.tap(scale.left + (box.x + box.width / 2) * scale.x, scale.top + (box.y + box.height / 2) * scale.y);
}

// A tap, then two frames drawn, so the game has seen the finger go down and up (the page
// runs a few frames a second under SwiftShader).
async function tapAndWait(page, box) {
  const frames = (await probe(page, 'state')).frames;
  await tap(page, box);
  await waitFor('two frames after a tap', 10, async () => (await probe(page, 'state')).frames >= frames + 2);
}

// While a house advertisement covers the screen: let it run out, then close it.
async function closeHouseAd(page) {
  const ad = await probe(page, 'control', 'HouseAd');
  if (!ad.found || !ad.visible) return false;
  const close = await pressable(page, 'HouseAd/CloseButton');
  if (close) await tap(page, close);
  return true;
}

async function waitForHud(page, seconds) {
  return waitFor('the HUD', seconds, async () => {
    await closeHouseAd(page);
    for (const cover of ['LoadingScreen', 'BlackScreen']) {  // still over the HUD
      const box = await probe(page, 'control', cover);
      if (box.found && box.visible) return null;
    }
    if (!/^location/.test((await probe(page, 'state')).scene || '')) return null;
    return pressable(page, 'clikerIcon');
  });
}

// The saves window, through the HUD's settings button and the settings window's saves button.
async function openSaves(page) {
  await waitFor('the settings window', 30, async () => {
    if (await pressable(page, 'SettingsSavesButton')) return true;
    const settings = await pressable(page, 'SettingsButton');
    if (settings) await tapAndWait(page, settings);
    return false;
  });
  await tapAndWait(page, await pressable(page, 'SettingsSavesButton'));
  await waitFor('the saves window', 30, async () => (await probe(page, 'control', 'ExportButton')).visible);
}

// "42", "1.12K", "3.5M": the short-scale amounts the rows show (Infinity when unreadable).
function parseAmount(text) {
  const match = /([\d.,]+)\s*([KMBT]?)/.exec(text || '');
  if (!match) return Infinity;
  return parseFloat(match[1].replace(',', '.')) * ({ '': 1, K: 1e3, M: 1e6, B: 1e9, T: 1e12 })[match[2]];
}

// The terms: every toggle on, then accept.
async function acceptTerms(page) {
  await waitFor('the terms', 30, async () => (await probe(page, 'control', 'AcceptButton')).visible);
  for (let i = 0; ; ++i) {
    const toggle = await pressable(page, `Toggle${i}`);
    if (!toggle) break;
    await tap(page, toggle);
  }
  await tap(page, await waitFor('the accept button to wake', 10, () => pressable(page, 'AcceptButton')));
}

function levelSum(state) {
  return Object.values(state.levels || {}).reduce((sum, level) => sum + level, 0);
}

// ---- the run --------------------------------------------------------------------------------

const server = await serve(pageDir);
const url = `http://127.0.0.1:${server.address().port}/island.html`;
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist'],
});
const figures = {};
try {
  const context = await browser.newContext({
    viewport: { width: kPhone.width, height: kPhone.height }, deviceScaleFactor: kPhone.scale, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => { if (/\[error\]/.test(message.text())) errors.push(message.text()); });
  const logs = [];  // the game's log lines, for what only the log tells
  page.on('console', (message) => logs.push(message.text()));

  await page.goto(url);
  await waitFor('the first frame', 60, () => page.evaluate(() => document.title.endsWith(' - running')));
  figures.firstFrameMs = await page.evaluate(() => window.islandFirstFrameMs);
  await page.waitForTimeout(300);
  figures.firstScreenColours = countColours(await page.screenshot());
  if (figures.firstScreenColours < 16) fail(`the first screen shows ${figures.firstScreenColours} colours: one flat fill`);

  await acceptTerms(page);
  const hudAt = Date.now();
  await waitForHud(page, 90);
  figures.termsToHudMs = Date.now() - hudAt;

  // Taps on the coin button pay.
  const before = await probe(page, 'state');
  for (let i = 0; i < 10; ++i) {
    await closeHouseAd(page);
    const coin = await pressable(page, 'clikerIcon');
    if (coin) await tapAndWait(page, coin);
  }
  const tapped = await probe(page, 'state');
  if (!(tapped.coins > before.coins)) fail(`ten taps on the coin button paid nothing (${before.coins} -> ${tapped.coins})`);
  figures.coinsForTenTaps = tapped.coins - before.coins;

  // The cheapest open row of the first tab (no lock on it), bought by its button once taps
  // have paid for it.
  let row = null, price = Infinity;
  for (let id = 0; id < 12; ++id) {
    const buy = await probe(page, 'control', `Row0_${id}/_buyButton`);
    const lock = await probe(page, 'control', `Row0_${id}/lockIcon`);
    if (buy.found && buy.visible && !(lock.found && lock.visible) && parseAmount(buy.text) < price) {
      row = `Row0_${id}/_buyButton`;
      price = parseAmount(buy.text);
    }
  }
  if (!row) fail('no open row on the first tab');
  figures.row = row;
  const levelsBefore = levelSum(tapped);
  await waitFor('coins for the first row', 180, async () => {
    await closeHouseAd(page);
    const coin = await pressable(page, 'clikerIcon');
    if (coin) await tapAndWait(page, coin);
    return (await probe(page, 'state')).coins >= price;
  });
  await waitFor('the row bought', 30, async () => {
    const buy = await pressable(page, row);
    if (buy) await tapAndWait(page, buy);
    return levelSum(await probe(page, 'state')) > levelsBefore;
  });
  await page.waitForTimeout(1500);  // the level-up settles; the frame's end commits the save
  const bought = await probe(page, 'state');
  figures.frameMs = await page.evaluate(() => window.islandFrameMs);
  figures.logicMs = bought.logicMs;  // the game's own split of a frame
  figures.drawMs = bought.drawMs;
  await writeFile(path.join(outDir, 'hud.png'), await page.screenshot());

  // A reload finds the same levels and at least the same coins, without the terms again.
  await page.reload();
  await waitFor('the first frame after the reload', 60, () => page.evaluate(() => document.title.endsWith(' - running')));
  await waitForHud(page, 90);
  const reloaded = await probe(page, 'state');
  // The save came back from IndexedDB, and nothing of it is left in local storage.
  const storage = await page.evaluate(() => ({
    database: !!(window.Module.islandStorage && window.Module.islandStorage.db),
    items: Object.keys((window.Module.islandStorage || {}).items || {}).length,
    local: window.localStorage.length,
  }));
  if (!storage.database || storage.items === 0) fail(`the save did not come from IndexedDB (${JSON.stringify(storage)})`);
  figures.storage = storage;
  for (const [key, level] of Object.entries(bought.levels)) {
    if ((reloaded.levels[key] ?? -1) !== level) fail(`after the reload "${key}" is at level ${reloaded.levels[key]}, was ${level}`);
  }
  if (reloaded.coins < bought.coins * 0.999) fail(`after the reload ${reloaded.coins} coins, were ${bought.coins}`);
  Object.assign(figures, { coins: reloaded.coins, levels: levelSum(reloaded), scene: reloaded.scene });

  // The saves window in the page: the game is copied out and pasted back through the browser's
  // clipboard, the replace keeps a copy of the game in IndexedDB, and a reload lists it.
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(url).origin });
  await openSaves(page);
  await tapAndWait(page, await waitFor('the copy button', 20, () => pressable(page, 'ExportButton')));
  await waitFor('the game on the page\'s clipboard', 20, () => page.evaluate(async () => /^ISLANDSAVE/.test(await navigator.clipboard.readText())));
  await tapAndWait(page, await pressable(page, 'ImportButton'));
  const replace = await waitFor('the confirmation of the paste', 30, () => pressable(page, 'SavesConfirmPopup/PopupCard/Card/MainButton'));
  await tapAndWait(page, replace);
  const copies = () => page.evaluate(() => Object.keys(window.Module.islandStorage.items).filter((key) => key.includes('.copy.')));
  await waitFor('a copy of the game in IndexedDB', 60, async () => (await copies()).length > 0);
  figures.copies = (await copies()).length;
  await waitForHud(page, 90);
  await page.reload();
  await waitFor('the first frame after the second reload', 60, () => page.evaluate(() => document.title.endsWith(' - running')));
  await waitForHud(page, 90);
  await openSaves(page);
  const listed = await waitFor('the copy listed after the reload', 30, async () => {
    const date = await probe(page, 'control', 'Backup0/Date');
    return date.found && date.visible && /^\d{4}-\d\d-\d\d \d\d:\d\d$/.test(date.text) ? date.text : null;
  });
  figures.copyListed = listed;

  // Battery: ten quiet seconds drop the page to the idle rate (20 a second by default); a
  // touch brings the full rate back at once. SwiftShader's own pace is near 20 frames a second
  // on a busy machine, so the full rate is read from the game's log, the frames are figures.
  const framesOver = async (seconds) => {
    const before = (await probe(page, 'state')).frames;
    await page.waitForTimeout(seconds * 1000);
    return ((await probe(page, 'state')).frames - before) / seconds;
  };
  const playing = await framesOver(2);
  await page.waitForTimeout(10500);
  const idle = await framesOver(4);
  const loggedIdle = logs.findLastIndex((line) => /Frame rate 20 a second \(idle\)/.test(line));
  if (loggedIdle < 0) fail(`ten quiet seconds did not bring the idle rate: ${JSON.stringify(logs.filter((line) => /Frame rate/.test(line)))}`);
  await page.touchscreen.tap(5, kPhone.height / 2);
  const woken = await framesOver(2);
  Object.assign(figures, { framesPlaying: playing, framesIdle: idle, framesAfterTouch: woken });
  if (!(idle <= 22)) fail(`idle, the page still ran ${idle} frames a second`);
  if (!logs.slice(loggedIdle).some((line) => /Frame rate \d+ a second \(playing\)/.test(line))) fail('a touch did not bring the full rate back');

  // A damaged save at start: the page goes on from the newest copy, not from an empty game.
  const levelsKept = levelSum(await probe(page, 'state'));
  await page.goto(`${new URL(url).origin}/no-game-here`);  // the same site, no game running
  await page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('island', 1);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const transaction = open.result.transaction('items', 'readwrite');
      transaction.objectStore('items').put('{"format": 1, "values": [["player_coins", 3, ', 'island/prefs');
      transaction.oncomplete = () => { open.result.close(); resolve(); };
      transaction.onerror = () => reject(transaction.error);
    };
  }));
  await page.goto(url);
  await waitFor('the first frame after the damage', 60, () => page.evaluate(() => document.title.endsWith(' - running')));
  await waitForHud(page, 90);  // no terms: they were accepted in the copy
  if (!logs.some((line) => /the game goes on from the copy prefs-/.test(line))) fail('the damaged save did not fall back to a copy');
  const restored = await probe(page, 'state');
  if (levelSum(restored) < levelsKept) fail(`after the fall-back ${levelSum(restored)} levels, were ${levelsKept}`);
  figures.restoredFromCopy = true;
  // The damage was logged as an error on purpose.
  for (let i = errors.length - 1; i >= 0; --i) if (/is damaged/.test(errors[i])) errors.splice(i, 1);

  // A page of an older build kept the save in local storage: the new page plays on from it
  // and moves it into IndexedDB.
  const older = await browser.newContext({
    viewport: { width: kPhone.width, height: kPhone.height }, deviceScaleFactor: kPhone.scale, isMobile: true, hasTouch: true,
  });
  await older.addInitScript(() => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.setItem('island/prefs', JSON.stringify({ format: 1, values: [['player_coins', 3, '123456']] }));
  });
  const second = await older.newPage();
  second.on('pageerror', (error) => errors.push(String(error)));
  await second.goto(url);
  await waitFor('the first frame of the older save', 60, () => second.evaluate(() => document.title.endsWith(' - running')));
  await acceptTerms(second);
  await waitForHud(second, 90);
  const kept = await probe(second, 'state');
  if (!(kept.coins >= 123456)) fail(`the save of local storage was not taken up: ${kept.coins} coins, not 123456`);
  await waitFor('the save moved out of local storage', 20, () => second.evaluate(() => window.localStorage.getItem('island/prefs') === null));
  figures.movedFromLocalStorage = true;
  if (errors.length) fail(`the page reported errors:\n${errors.slice(0, 5).join('\n')}`);
  console.log(JSON.stringify(figures));
} finally {
  await browser.close();
  server.close();
}
