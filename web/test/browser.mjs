// What the browser tests stand on: the site served on a loopback port, Debian's chromium
// started headless through puppeteer-core, the page driven by key scripts in the headless
// runner's language, and the native headless runner for the screens to compare with.

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

import { keyValue, WebDriverSession } from './webdriver.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '..', '..');
export const site = process.env.CHAOSLAB_SITE || path.join(root, 'build', 'web', 'site');
export const runner = process.env.CHAOSLAB_RUNNER || path.join(root, 'build', 'test', 'bin', 'chaoslab');
export const output = process.env.CHAOSLAB_WEB_TEST_OUTPUT || path.join(root, 'build', 'web', 'test-output');
export const WIDTH = 640, HEIGHT = 350;

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A program to run: the one the variable names, else the first of the names on PATH; null when
// there is none.
function findProgram(variable, names) {
  const named = process.env[variable];
  if (named) return fs.existsSync(named) ? named : null;
  for (const name of names)
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
      const candidate = path.join(dir || '.', name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  return null;
}

// The chromium to drive: CHAOSLAB_CHROMIUM, else chromium on PATH; null when there is none.
export const findChromium = () => findProgram('CHAOSLAB_CHROMIUM', ['chromium']);

// ------------------------------------------------------------------------ the site

// The page's build under test, CHAOSLAB_PAGE_BUILD: 'threads' serves the site cross-origin
// isolated, so the page loads the worker build; 'main' (the default) serves it saying the
// opposite, so that the page runs its main build even where its service worker would isolate it.
export const pageBuild = process.env.CHAOSLAB_PAGE_BUILD === 'threads' ? 'threads' : 'main';
export const ISOLATED = { 'Cross-Origin-Opener-Policy': 'same-origin',
                          'Cross-Origin-Embedder-Policy': 'require-corp' };
const NOT_ISOLATED = { 'Cross-Origin-Opener-Policy': 'unsafe-none',
                       'Cross-Origin-Embedder-Policy': 'unsafe-none' };

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Serves the site's files, and nothing outside it, on 127.0.0.1 only, at a free port; headers
// are sent with every file (after those of `isolation`: the build's by default, none for null),
// the files of `missing` are not there, and `extra` adds files of the tests' own by the name they
// are served as ({ 'axe.min.js': PATH }).
export async function serveSite(dir = site, { headers = {}, missing = [], extra = {},
                                              isolation = pageBuild === 'threads' } = {}) {
  headers = { ...(isolation === null ? {} : isolation ? ISOLATED : NOT_ISOLATED), ...headers };
  const top = fs.realpathSync(dir);
  const server = http.createServer((request, response) => {
    const fail = (code) => {
      response.writeHead(code, { 'Content-Type': 'text/plain' });
      response.end(String(code));
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') return fail(405);
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      return fail(400);
    }
    const own = Object.hasOwn(extra, name.slice(1)) ? extra[name.slice(1)] : null;
    const file = own ?? path.resolve(top, '.' + (name.endsWith('/') ? name + 'index.html' : name));
    if (!own && !file.startsWith(top + path.sep)) return fail(404);
    if (missing.includes(path.basename(file))) return fail(404);
    fs.readFile(file, (error, data) => {
      if (error) return fail(404);
      response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                                'Cache-Control': 'no-store', ...headers });
      response.end(request.method === 'HEAD' ? undefined : data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  // close() ends open connections too: the site is then gone, as when the network is off.
  return { url: `http://127.0.0.1:${server.address().port}/`,
           close: () => {
             server.close();
             server.closeAllConnections();
           } };
}

// ------------------------------------------------------------------------ the browser

// Debian's chromium, headless, with a new empty profile, talking DevTools over a pipe (no port).
// Chromium's sandbox cannot start as root, so root goes without it. Everyone else keeps it where
// it can start (unprivileged user namespaces, or Debian's setuid helper from chromium-sandbox);
// where it cannot, as in many containers, the tests say so once and go on without it.
export async function startBrowser(executablePath) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                // Timers and frames of a page in the background run as in the foreground.
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                '--disable-backgrounding-occluded-windows'];
  const launch = async (extra) => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'chaoslab-chromium-'));
    try {
      const browser = await puppeteer.launch({
        executablePath, headless: true, pipe: true, userDataDir: profile, args: [...args, ...extra],
        defaultViewport: { width: 1300, height: 1000 },
      });
      return { browser, profile };
    } catch (e) {
      fs.rmSync(profile, { recursive: true, force: true });
      throw e;
    }
  };
  let started;
  if (process.getuid?.() === 0) {
    started = await launch(['--no-sandbox']).catch((e) => cannotStart(executablePath, e));
  } else {
    try {
      started = await launch([]);
    } catch (sandboxed) {
      started = await launch(['--no-sandbox']).catch((e) => cannotStart(executablePath, e));
      console.log(`chromium's sandbox cannot start here (${ownWords(executablePath, [], sandboxed)}): neither ` +
                  'unprivileged user namespaces nor the setuid helper of chromium-sandbox are ' +
                  'available, so the browser tests run chromium without its sandbox');
    }
  }
  const { browser, profile } = started;
  // The first tab's renderer would count in the measures of renderer CPU.
  for (const page of await browser.pages()) await page.close();
  const close = async () => {
    await browser.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// Why chromium would not start, in its own words: DevTools only says the target closed, so it is
// started once more on its own and the first line of its error output that says something is
// taken.
function ownWords(executablePath, extra, error) {
  const run = spawnSync(executablePath, ['--headless', '--disable-gpu', ...extra, '--dump-dom',
                                         'about:blank'], { encoding: 'utf8', timeout: 30000 });
  const lines = `${run.error?.message ?? ''}\n${run.stderr ?? ''}`.split('\n').map((l) => l.trim());
  const said = lines.find((l) => /fatal|error|cannot|denied|no usable/i.test(l)) ??
               lines.find((l) => l);
  return said || String(error?.message ?? error).split('\n')[0];
}

// Chromium did not start even without its sandbox: one message that says why, not a test failure
// per case.
function cannotStart(executablePath, error) {
  const reason = ownWords(executablePath, ['--no-sandbox'], error);
  throw new Error(`chromium (${executablePath}) cannot start, even without its sandbox: ${reason}` +
                  ' (CHAOSLAB_CHROMIUM names another chromium)');
}

// ------------------------------------------------------------------------ the engines

// The three engines the page is tested in, by the names CHAOSLAB_BROWSERS uses: each finds its
// browser (null when it is missing) and starts it with a new empty profile.
export const ENGINES = {
  chromium: { find: findChromium, start: startChromium, content: '--type=renderer' },
  firefox: { find: () => findProgram('CHAOSLAB_FIREFOX', ['firefox-esr', 'firefox']),
             start: startFirefox, content: '-contentproc' },
  webkit: { find: () => findProgram('CHAOSLAB_WEBKIT_DRIVER', ['WebKitWebDriver']),
            start: startWebKit, content: 'WebKitWebProcess' },
};

// Starts the engine of that name: { name, newTab(), process(), close() }.
export async function startEngine(name) {
  const engine = ENGINES[name];
  const executable = engine.find();
  const started = await engine.start(executable);
  return { name, content: engine.content, ...started };
}

async function startChromium(executablePath) {
  const { browser, close } = await startBrowser(executablePath);
  return { newTab: async () => new PuppeteerTab(await browser.newPage()), process: () => browser.process(), close };
}

// Firefox ESR through puppeteer-core over WebDriver BiDi.
async function startFirefox(executablePath) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'chaoslab-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath, headless: true, userDataDir: profile,
    defaultViewport: { width: 1300, height: 1000 },
    // Timers of a page in the background run as in the foreground.
    extraPrefsFirefox: { 'dom.min_background_timeout_value': 0, 'dom.timeout.enable_budget_timer_throttling': false },
  });
  const close = async () => {
    await browser.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { newTab: async () => new PuppeteerTab(await browser.newPage()), process: () => browser.process(), close };
}

// WebKit's MiniBrowser through Debian's WebKitWebDriver over W3C WebDriver: one window, into
// which each tab loads in turn.
async function startWebKit(driver) {
  const binary = ['/usr/lib/x86_64-linux-gnu', '/usr/lib/aarch64-linux-gnu', '/usr/lib']
    .map((dir) => path.join(dir, 'webkit2gtk-4.1', 'MiniBrowser')).find((f) => fs.existsSync(f));
  const capabilities = { 'webkitgtk:browserOptions': { args: ['--automation'], ...(binary ? { binary } : {}) } };
  // WebKitGTK makes a cross-origin isolated page's SharedArrayBuffer an option of its script
  // engine, off unless set; Safari has it on, so the tests run WebKit as Safari does.
  const environment = { JSC_useSharedArrayBuffer: 'true' };
  const session = await WebDriverSession.start({ driver, capabilities, environment });
  const tab = new WebDriverTab(session);
  await tab.setViewport(1300, 1000);
  return { newTab: async () => tab, process: () => session.process(), close: () => session.quit() };
}

// What the tests do with a page, the same in every engine: load an address, run a function in
// the page, press keys, click, hold a button, turn the wheel, size the view, close. `problems` are the errors the page reported.

class PuppeteerTab {
  constructor(page) {
    this.page = page;
    this.errors = [];
    page.on('pageerror', (e) => this.errors.push(e.message));
    page.on('console', (m) => {
      if (m.type() === 'error') this.errors.push(m.text());
    });
  }
  goto(url) { return this.page.goto(url); }
  reload() { return this.page.reload(); }
  evaluate(fn, ...args) { return this.page.evaluate(fn, ...args); }
  title() { return this.page.title(); }
  async press(key, modifiers = []) {
    for (const m of modifiers) await this.page.keyboard.down(m);
    await this.page.keyboard.press(key);
    for (const m of [...modifiers].reverse()) await this.page.keyboard.up(m);
  }
  click(x, y) { return this.page.mouse.click(x, y); }
  // The left button (0) or the right (2) pressed at (x, y) and held, until up().
  async down(x, y, button = 0) {
    await this.page.mouse.move(x, y);
    await this.page.mouse.down({ button: button === 2 ? 'right' : 'left' });
  }
  up(button = 0) { return this.page.mouse.up({ button: button === 2 ? 'right' : 'left' }); }
  // A finger on the screen at (x, y), until its handle's end().
  touch(x, y) { return this.page.touchscreen.touchStart(x, y); }
  async wheel(x, y, deltaY) {
    await this.page.mouse.move(x, y);
    await this.page.mouse.wheel({ deltaY });
  }
  async setViewport(width, height) {
    await this.page.setViewport({ width, height });
    await waitFor(this, (w, h) => innerWidth === w && innerHeight === h, 10000, `a view of ${width} x ${height}`,
                  width, height);
    await this.evaluate(LAID_OUT);
  }
  async problems() { return this.errors; }
  close() { return this.page.close(); }
}

// Resolves once the page has been through two rendering updates: the resize event of a new view
// and the resize observers have run by then, so what the page lays out at a new size is laid out.
const LAID_OUT = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))));

// The window's errors are collected by the page's own listeners, installed once it has loaded.
const COLLECT_PROBLEMS = () => {
  if (window.testProblems) return;
  window.testProblems = [];
  window.addEventListener('error', (e) => window.testProblems.push(e.message));
  window.addEventListener('unhandledrejection', (e) => window.testProblems.push(String(e.reason)));
  const error = console.error.bind(console);
  console.error = (...args) => {
    window.testProblems.push(args.join(' '));
    error(...args);
  };
};

// What a window's rect has around its view; a reading that gives no such frame is refused rather
// than sized by (a rect of another moment than the view, or nonsense).
function frameOf(state) {
  const frame = [state.rect.width - state.inner[0], state.rect.height - state.inner[1]];
  if (!(frame.every((f) => f >= 0 && f < 1000) && state.inner.every((v) => v > 0)))
    throw new Error(`the window (${state.rect.width} x ${state.rect.height}) and its view ` +
                    `(${state.inner[0]} x ${state.inner[1]}) give no frame to size it by`);
  return frame;
}

class WebDriverTab {
  constructor(session) { this.session = session; }
  async goto(url) {
    await this.session.command('POST', '/url', { url });
    await this.session.evaluate(COLLECT_PROBLEMS);
  }
  async reload() {
    await this.session.command('POST', '/refresh', {});
    await this.session.evaluate(COLLECT_PROBLEMS);
  }
  evaluate(fn, ...args) { return this.session.evaluate(fn, ...args); }
  title() { return this.session.command('GET', '/title'); }
  async press(key, modifiers = []) {
    const actions = [...modifiers.map((m) => ({ type: 'keyDown', value: keyValue(m) })),
                     { type: 'keyDown', value: keyValue(key) }, { type: 'keyUp', value: keyValue(key) },
                     ...[...modifiers].reverse().map((m) => ({ type: 'keyUp', value: keyValue(m) }))];
    await this.session.keys(actions);
  }
  click(x, y) { return this.session.pointer('mouse', x, y); }
  down(x, y, button = 0) { return this.session.pointerDown('mouse', x, y, button); }
  up(button = 0) { return this.session.pointerUp('mouse', button); }
  wheel(x, y, deltaY) { return this.session.wheel(x, y, deltaY); }
  // The window's size is the view's and the window's frame: sized once, then by what is missing.
  // The window takes a new size a while after the driver says it did, and the page sees it later
  // still: each correction is reckoned from a window and a view that have both taken the size
  // asked for (or one the window chose), never from a new window around the old view. A window
  // that will not take the size (MiniBrowser is at least 447 wide) keeps the one it took: the view
  // it has is handed back.
  async setViewport(width, height) {
    let state = await this.windowState(null);
    let asked = null;
    for (let i = 0; i < 3 && !(state.inner[0] === width && state.inner[1] === height); i++) {
      const frame = frameOf(state);
      const ask = { width: width + frame[0], height: height + frame[1] };
      if (asked && ask.width === asked.width && ask.height === asked.height) break;
      await this.session.command('POST', '/window/rect', ask);
      asked = ask;
      state = await this.windowState({ rect: ask, inner: [width, height] }, state);
    }
    await this.evaluate(LAID_OUT);
    return state.inner;
  }
  // The window's rect and the page's view: once they are what was asked for; else once the window
  // has moved from where it was before and the view has followed it (the same frame around it as
  // before, two readings alike), or the view is new and both have stood still for ten readings in
  // a row (a frame of another size); with nothing asked, two readings alike.
  async windowState(asked, before = null, limitMs = 10000) {
    const read = async () => ({ rect: await this.session.command('GET', '/window/rect'),
                                inner: await this.evaluate(() => [window.innerWidth, window.innerHeight]) });
    const same = (a, b) => a.rect.width === b.rect.width && a.rect.height === b.rect.height &&
                           a.inner[0] === b.inner[0] && a.inner[1] === b.inner[1];
    const start = Date.now();
    const seen = [];
    for (;;) {
      const now = await read();
      if (asked && now.rect.width === asked.rect.width && now.rect.height === asked.rect.height &&
          now.inner[0] === asked.inner[0] && now.inner[1] === asked.inner[1])
        return now;
      seen.unshift(now);
      const alike = (n) => seen.length >= n && seen.slice(1, n).every((s) => same(s, now));
      if (!before && alike(2)) return now;
      // (A reading of a new window around the old view has another frame, even a negative one.)
      const sameFrame = now.rect.width - now.inner[0] === before?.rect.width - before?.inner[0] &&
                        now.rect.height - now.inner[1] === before?.rect.height - before?.inner[1];
      if (before && !same(now, before) && alike(2) && sameFrame) return now;
      if (before && alike(10) && (now.inner[0] !== before.inner[0] || now.inner[1] !== before.inner[1])) return now;
      if (Date.now() - start > limitMs)
        throw new Error(`the window did not settle within ${limitMs} ms: ${JSON.stringify(now)}`);
      await sleep(50);
    }
  }
  async problems() { return (await this.evaluate(() => window.testProblems)) || []; }
  async close() { await this.session.command('POST', '/url', { url: 'about:blank' }); }
}

// A page of the suite, its screen focused; query is the address's query ("?program=cornerhop").
export async function openSuite(engine, url, query = '', build = pageBuild) {
  const tab = await engine.newTab();
  await tab.goto(url + query);
  await waitFor(tab, () => window.chaoslab && window.chaoslab.ready(), 20000, 'the suite to load');
  await expectBuild(tab, build);
  await tab.evaluate(() => document.getElementById('screen').focus());
  return tab;
}

// The page runs the build under test: the worker build where the site is served isolated, the
// main build where it is not.
export async function expectBuild(tab, build = pageBuild) {
  const threaded = await tab.evaluate(() => chaoslab.threaded());
  if (threaded !== (build === 'threads'))
    throw new Error(`the page runs its ${threaded ? 'worker' : 'main'} build, not the ${build} build (` +
                    `isolated: ${await tab.evaluate(() => window.crossOriginIsolated)}, shared memory: ` +
                    `${await tab.evaluate(() => typeof SharedArrayBuffer)})`);
}

// Waits until fn(...args), run in the page, is true; says what it waited for when it is not.
export async function waitFor(tab, fn, limitMs, what, ...args) {
  const start = Date.now();
  for (;;) {
    if (await tab.evaluate(fn, ...args)) return;
    if (Date.now() - start > limitMs) throw new Error(`waited ${limitMs} ms for ${what}`);
    await sleep(25);
  }
}

// The tab's title, once the page has shown it: the worker build's page names the program at its
// next look at the screen, which a busy machine can put off for a frame or more.
export async function expectTitle(tab, title, what = `the title "${title}"`) {
  const start = Date.now();
  for (;;) {
    const shown = await tab.title();
    if (shown === title) return;
    if (Date.now() - start > 10000) throw new Error(`waited 10000 ms for ${what}; the title is "${shown}"`);
    await sleep(25);
  }
}

// Waits until the program waits for a key with none left to read, and its screen has stood still
// for a while: the page's "idle" of a script, on the real clock.
export async function idle(page, { limitMs = 30000, stillMs = 150 } = {}) {
  const start = Date.now();
  let since = -1, changes = -1;
  while (Date.now() - start < limitMs) {
    const s = await page.evaluate(() => ({ waiting: chaoslab.waiting(), changes: chaoslab.changes(),
                                           running: chaoslab.running() }));
    if ((s.waiting || !s.running) && s.changes === changes) {
      if (since < 0) since = Date.now();
      if (Date.now() - since >= stillMs) return;
    } else {
      since = -1;
    }
    changes = s.changes;
    await sleep(20);
  }
  throw new Error(`the program did not come to wait for a key within ${limitMs} ms`);
}

// The runner's names of keys, as the browser names them.
const KEY_NAMES = {
  enter: 'Enter', esc: 'Escape', space: ' ', backspace: 'Backspace', tab: 'Tab', up: 'ArrowUp',
  down: 'ArrowDown', left: 'ArrowLeft', right: 'ArrowRight', home: 'Home', end: 'End',
  pgup: 'PageUp', pgdn: 'PageDown', ins: 'Insert', del: 'Delete',
};
for (let i = 1; i <= 10; i++) KEY_NAMES['f' + i] = 'F' + i;

// The presses that a script's "type TEXT" stands for: characters, {name}s and {{.
export function presses(text) {
  const out = [];
  for (let i = 0; i < text.length; i++) {
    if (text[i] !== '{') {
      out.push(text[i]);
    } else if (text[i + 1] === '{') {
      out.push('{');
      i++;
    } else {
      const end = text.indexOf('}', i);
      const name = text.slice(i + 1, end);
      if (end < 0 || !(name in KEY_NAMES)) throw new Error(`no key {${name}}`);
      out.push(KEY_NAMES[name]);
      i = end;
    }
  }
  return out;
}

// Plays a script of the headless runner's commands (type, idle, wait) on the page, with real
// key presses.
export async function play(page, script) {
  for (const line of script) {
    if (line === 'idle') {
      await idle(page);
    } else if (line.startsWith('wait ')) {
      await sleep(Number(line.slice(5)));
    } else if (line.startsWith('type ')) {
      for (const key of presses(line.slice(5))) await page.press(key);
    } else {
      throw new Error('not a command of a page script: ' + line);
    }
  }
}

// ------------------------------------------------------------------------ screens

// The screen as the page shows it: its colour indexes, and each pixel through its palette as
// RGB (the cursor left out, as the runner's PNGs leave it out).
export async function pageScreen(page) {
  const s = await page.evaluate(() => {
    const b64 = (bytes) => {
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000)
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(text);
    };
    return { indexes: b64(chaoslab.indexes()), rgba: b64(chaoslab.rgba()), title: chaoslab.title() };
  });
  const rgba = Buffer.from(s.rgba, 'base64');
  const rgb = Buffer.alloc(WIDTH * HEIGHT * 3);
  for (let i = 0; i < WIDTH * HEIGHT; i++) rgba.copy(rgb, i * 3, i * 4, i * 4 + 3);
  return { indexes: Buffer.from(s.indexes, 'base64'), rgb, title: s.title };
}

// Runs the native headless runner on the script, ended by `last` (a command that writes `file`),
// and hands back what it wrote.
function runNative(script, last, file, program, args = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'chaoslab-native-'));
  try {
    fs.writeFileSync(path.join(dir, 'play.script'), [...script, `${last} ${file}`, ''].join('\n'));
    const run = spawnSync(runner, ['--headless', '--script', 'play.script', program, ...args],
                          { cwd: dir, encoding: 'utf8', timeout: 120000 });
    if (run.status !== 0) throw new Error(`the native runner ended with ${run.status}: ${run.stderr}`);
    return fs.readFileSync(path.join(dir, file));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The native headless runner's screen after the same script: its PNG's pixels as RGB.
export function nativeScreen(script, program = 'menu', args = []) {
  const png = PNG.sync.read(runNative(script, 'png', 'screen.png', program, args));
  if (png.width !== WIDTH || png.height !== HEIGHT) throw new Error('the runner wrote no 640 x 350 screen');
  const rgb = Buffer.alloc(WIDTH * HEIGHT * 3);
  for (let i = 0; i < WIDTH * HEIGHT; i++) png.data.copy(rgb, i * 3, i * 4, i * 4 + 3);
  return { rgb };
}

// The native headless runner's text dump of the screen after the same script.
export function nativeText(script, program = 'menu') {
  return runNative(script, 'text', 'screen.txt', program).toString('utf8');
}

// The native headless runner's numbers (CSV) after the same script.
export function nativeNumbers(script, program, args = []) {
  return runNative(script, 'numbers', 'numbers.csv', program, args).toString('utf8');
}

// Writes RGB pixels as a PNG, for a person to look at.
export function writeRgbPng(file, rgb, width = WIDTH, height = HEIGHT) {
  const png = new PNG({ width, height });
  for (let i = 0; i < width * height; i++) {
    rgb.copy(png.data, i * 4, i * 3, i * 3 + 3);
    png.data[i * 4 + 3] = 255;
  }
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, PNG.sync.write(png));
}

// Where two screens differ: the count of pixels, and the first few with their colours.
export function differences(a, b) {
  let count = 0;
  const first = [];
  for (let i = 0; i < WIDTH * HEIGHT; i++) {
    if (a[3 * i] === b[3 * i] && a[3 * i + 1] === b[3 * i + 1] && a[3 * i + 2] === b[3 * i + 2]) continue;
    if (++count <= 5) first.push(`(${i % WIDTH}, ${Math.floor(i / WIDTH)})`);
  }
  return { count, first };
}

// The CPU ticks (user + system) of each process of an engine that runs pages (chromium's
// renderers, Firefox's content processes, WebKit's web processes), by process id, from /proc.
export function rendererTicks(engine) {
  const tree = (pid) => {
    let all = [pid];
    for (const task of safeList(`/proc/${pid}/task`))
      for (const child of safeRead(`/proc/${pid}/task/${task}/children`).split(/\s+/).filter(Boolean))
        all = all.concat(tree(Number(child)));
    return all;
  };
  const ticks = new Map();
  for (const pid of tree(engine.process().pid)) {
    if (!safeRead(`/proc/${pid}/cmdline`).includes(engine.content)) continue;
    const stat = safeRead(`/proc/${pid}/stat`);
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    ticks.set(pid, Number(fields[11]) + Number(fields[12]));
  }
  return ticks;
}

// The share of a core that the page's renderer used between two readings of rendererTicks: the
// busiest renderer (a spare one that chromium keeps at hand does nothing).
export function rendererPercent(before, after, seconds) {
  let most = 0;
  for (const [pid, ticks] of after) most = Math.max(most, ticks - (before.get(pid) ?? ticks));
  return (100 * most) / ticksPerSecond / seconds;
}

function safeRead(file) {
  try {
    return fs.readFileSync(file, 'utf8');
  } catch {
    return '';
  }
}
function safeList(dir) {
  try {
    return fs.readdirSync(dir);
  } catch {
    return [];
  }
}

const ticksPerSecond = Number(spawnSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).stdout) || 100;
