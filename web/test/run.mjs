// The browser edition in a real browser: one engine a run, CHAOSLAB_BROWSER (chromium, firefox
// or webkit; tools/web_test.sh runs each of CHAOSLAB_BROWSERS). The page loads and shows the
// suite's menu; screens reached by key scripts show the same pixels as the native headless
// runner's after the same keys; a program starts from the menu and Q brings the menu back; keys
// the browser would take reach the program; an idle page costs next to nothing.
//
// node run.mjs; exits 77 (skipped) when the engine's browser or the built site is missing.
// CHAOSLAB_SITE, CHAOSLAB_RUNNER, CHAOSLAB_CHROMIUM, CHAOSLAB_FIREFOX, CHAOSLAB_WEBKIT_DRIVER and
// CHAOSLAB_WEB_TEST_OUTPUT name what it uses; the pictures it takes go to the output folder
// (build/web/test-output/ENGINE), for a person to look at.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  expectTitle, differences, ENGINES, idle, nativeNumbers, nativeScreen, nativeText, openSuite, output as outputs, pageBuild, pageScreen, play,
  rendererPercent, rendererTicks, runner, serveSite, site, sleep, startEngine, waitFor, writeRgbPng,
} from './browser.mjs';

const engineName = process.env.CHAOSLAB_BROWSER || 'chromium';
if (!(engineName in ENGINES)) {
  console.log(`no engine ${engineName}: one of ${Object.keys(ENGINES).join(', ')}`);
  process.exit(2);
}
const found = ENGINES[engineName].find();
if (!found || !fs.existsSync(path.join(site, 'chaoslab.wasm'))) {
  console.log(`${engineName}: browser tests skipped: ${found ? 'no site in ' + site + ' (cmake --preset web)'
                                                            : 'no ' + engineName + ' (tools/setup.sh installs it)'}`);
  process.exit(77);
}
if (!fs.existsSync(runner)) {
  console.log(`browser tests skipped: no native runner ${runner} (cmake --preset test)`);
  process.exit(77);
}
// The worker build's pictures beside the main build's: the two runs go side by side.
const output = path.join(outputs, pageBuild === 'threads' ? `${engineName}-threads` : engineName);

let server, engine;
before(async () => {
  fs.rmSync(output, { recursive: true, force: true });
  fs.mkdirSync(output, { recursive: true });
  server = await serveSite();
  engine = await startEngine(engineName);
});
after(async () => {
  await engine?.close();
  server?.close();
});

// Opens the suite, plays the script, and runs the test body on the page; closes it after.
async function withSuite(query, body) {
  const page = await openSuite(engine, server.url, query);
  try {
    await body(page);
    assert.deepEqual(await page.problems(), [], 'the page reported errors');
  } finally {
    await page.close();
  }
}

// The page's screen after the script is the native runner's, pixel for pixel; both are kept as
// pictures (the page's also as its 4:3 screenshot) in the output folder.
async function expectNativeScreen(page, name, script) {
  const shown = await pageScreen(page);
  const native = nativeScreen(script);
  const file = name.replace(/[^a-z0-9]+/gi, '-').toLowerCase();
  writeRgbPng(path.join(output, file + '.page.png'), shown.rgb);
  const shot = await page.evaluate(() => chaoslab.screenshot());
  fs.writeFileSync(path.join(output, file + '.page-4x3.png'), Buffer.from(shot.split(',')[1], 'base64'));
  const d = differences(shown.rgb, native.rgb);
  if (d.count > 0) writeRgbPng(path.join(output, file + '.native.png'), native.rgb);
  assert.equal(d.count, 0, `${name}: ${d.count} pixels differ from the native runner's, first at ` +
                           `${d.first.join(' ')} (see ${output})`);
}

test('the page loads and shows the suite menu', async () => {
  await withSuite('', async (page) => {
    await idle(page);
    await expectTitle(page, 'menu - chaoslab');
    await expectNativeScreen(page, 'menu', ['idle']);
  });
});

// Screens that are the same on every run, and the keys that reach them from the suite's menu.
const SCREENS = [
  { name: "cornerhop's menu", script: ['idle', 'type c', 'idle'] },
  { name: "growthlab's title screen", script: ['idle', 'type p', 'idle'] },
  { name: "cornerhop's first explanation page", script: ['idle', 'type c', 'idle', 'type e', 'idle'] },
  { name: "orbitride's title screen", script: ['idle', 'type o', 'idle'] },
  { name: 'a pixeltrack picture',
    script: ['idle', 'type n', 'idle', 'type {enter}', 'idle', 'type {enter}{enter}{enter}{enter}',
             'idle', 'type n', 'idle', 'type c', 'idle'] },
  { name: 'the first Koch level', script: ['idle', 'type k', 'idle', 'type {enter}', 'idle',
                                           'type {enter}', 'idle'] },
  { name: 'the first fern', script: ['idle', 'type f', 'idle', 'type {enter}', 'idle', 'type {enter}',
                                     'idle'] },
  { name: 'the whole Mandelbrot map', script: ['idle', 'type m', 'idle', 'type {enter}', 'idle'] },
  { name: 'the Hilbert curve of order 1', script: ['idle', 'type h', 'idle', 'type {enter}', 'idle'] },
  { name: "lorenz's title screen", script: ['idle', 'type l', 'idle'] },
  { name: 'the full bifurcation diagram', script: ['idle', 'type b', 'idle', 'type {enter}', 'idle'] },
];

test('screens reached by keys show what the native runner shows', async (t) => {
  for (const { name, script } of SCREENS) {
    await t.test(name, async () => {
      await withSuite('', async (page) => {
        await play(page, script);
        await expectNativeScreen(page, name, script);
      });
    });
  }
});

test('a program starts from the menu, and its Q brings the menu back', async () => {
  await withSuite('', async (page) => {
    await play(page, ['idle', 'type c', 'idle']);
    await expectTitle(page, 'cornerhop - chaoslab');
    await play(page, ['type q', 'idle']);
    await expectTitle(page, 'menu - chaoslab');
    await expectNativeScreen(page, 'menu again', ['idle']);
  });
});

// Notes, for each key pressed, what the browser would do with it after the page: nothing, when the
// page cancelled it (window.keysSeen, by key: whether it was cancelled).
function watchKeys(page) {
  return page.evaluate(() => {
    window.keysSeen = {};
    window.addEventListener('keydown', (e) => (window.keysSeen[e.key] = e.defaultPrevented));
  });
}

test('keys the browser would take reach the program', async (t) => {
  await t.test('Backspace and Tab at a typed answer', async () => {
    const script = ['idle', 'type n', 'idle', 'type {enter}', 'idle',
                    'type -1.5{backspace}{backspace}2{tab}{enter}', 'idle'];
    await withSuite('', async (page) => {
      await play(page, script);
      await expectNativeScreen(page, 'backspace at a typed answer', script);
    });
  });
  await t.test('F1, F5 and the arrows go into the key ring, and the page cancels them', async () => {
    await withSuite('', async (page) => {
      await idle(page);
      await watchKeys(page);
      const before = await page.evaluate(() => chaoslab.keys());
      for (const key of ['F1', 'F5', 'ArrowDown', 'ArrowUp', 'Tab', 'Backspace']) await page.press(key);
      await idle(page);
      assert.deepEqual(await page.evaluate(() => window.keysSeen),
                       { F1: true, F5: true, ArrowDown: true, ArrowUp: true, Tab: true, Backspace: true });
      const now = await page.evaluate(() => chaoslab.keys());
      // Four extended keys of two bytes each, and two of one: all taken by the menu.
      assert.equal(now.typed - before.typed, 10);
      assert.equal(now.typed, now.read);
      await expectTitle(page, 'menu - chaoslab');
    });
  });
  await t.test('F6 is the browser\'s; F10 lets the focus leave the screen', async () => {
    await withSuite('', async (page) => {
      await idle(page);
      await watchKeys(page);
      const before = await page.evaluate(() => chaoslab.keys());
      await page.press('F10');
      await sleep(100);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'full-screen');
      assert.equal(await page.evaluate(() => chaoslab.notice()), 'Click here to go on');
      await page.evaluate(() => document.getElementById('screen').focus());
      await page.press('F6');  // last: the browser may take the focus away to its address bar
      await sleep(100);
      assert.deepEqual(await page.evaluate(() => chaoslab.keys()), before, 'F6 or F10 was typed');
      assert.deepEqual(await page.evaluate(() => window.keysSeen), { F6: false, F10: true });
      assert.match(await page.evaluate(() => document.getElementById('help').textContent), /F10 leaves the screen/);
    });
  });
});

// Where a point of an element lies in the view: its centre, or (fx, fy) of its width and height.
async function pointOf(page, selector, fx = 0.5, fy = 0.5) {
  return page.evaluate((s, x, y) => {
    // A whole CSS pixel: an engine may drop a click's fraction, which at a scale that is not whole
    // can move it into the screen pixel before.
    const r = document.querySelector(s).getBoundingClientRect();
    return [Math.round(r.left + r.width * x), Math.round(r.top + r.height * y)];
  }, selector, fx, fy);
}

test('the focus comes back to the screen, and the screen says when it has none', async () => {
  await withSuite('', async (page) => {
    await idle(page);
    const state = () => page.evaluate(() => ({
      focused: document.activeElement === document.getElementById('screen'), notice: chaoslab.notice(),
    }));
    assert.deepEqual(await state(), { focused: true, notice: '' });
    assert.notEqual(await page.evaluate(() => getComputedStyle(document.getElementById('screen')).outlineStyle),
                    'none', 'the screen shows no focus ring');
    // The black margin beside the screen, the line of help and the notice itself each give the
    // focus back.
    const places = [() => pointOf(page, '#screen-area', 0.002, 0.5), () => pointOf(page, '#help', 0.9),
                    () => pointOf(page, '#notice')];
    for (const place of places) {
      await page.evaluate(() => document.getElementById('screen').blur());
      await sleep(50);
      assert.deepEqual(await state(), { focused: false, notice: 'Click here to go on' });
      const [x, y] = await place();
      await page.click(x, y);
      await sleep(50);
      assert.deepEqual(await state(), { focused: true, notice: '' });
    }
    await play(page, ['type c', 'idle']);
    await expectTitle(page, 'cornerhop - chaoslab', 'cornerhop in the title (keys after the click lost?)');
  });
});

test('the line under the screen says how to use the suite', async () => {
  await withSuite('', async (page) => {
    const help = await page.evaluate(() => document.getElementById('help').textContent);
    assert.match(help, /bright letter/);
    assert.match(help, /Esc goes back/);
  });
});

test('a tap on a menu entry\'s line types its key letter', async () => {
  await withSuite('', async (page) => {
    await idle(page);
    // "Population Growth": row 11, columns 12 to 28 of 80, tapped at its end.
    const [x, y] = await pointOf(page, '#screen', 26.5 / 80, 10.5 / 25);
    await page.click(x, y);
    await idle(page);
    await expectTitle(page, 'growthlab - chaoslab');
  });
});

// The touch keys, in the order a test types them, by their KeyboardEvent.key names.
const TOUCH_KEYS = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '.', '-', 'E', ' ', 'Escape',
                    'ArrowLeft', 'ArrowUp', 'ArrowDown', 'ArrowRight', 'Backspace', 'Enter'];

test('the touch key strip types what the keys type, and fits a phone held either way', async (t) => {
  await t.test('its keys at a typed answer', async () => {
    await withSuite('?keys=on', async (page) => {
      const keys = await page.evaluate(() => [...document.querySelectorAll('#touch-keys button[data-key]')]
        .map((b) => b.dataset.key));
      assert.deepEqual(keys, TOUCH_KEYS);
      const script = ['idle', 'type n', 'idle', 'type {enter}', 'idle'];
      await play(page, script);
      for (const key of ['-', '1', '.', '5', 'Backspace', 'Backspace', '2', 'E', 'Enter']) {
        const [x, y] = await pointOf(page, `#touch-keys button[data-key="${key}"]`);
        await page.click(x, y);
      }
      await idle(page);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
      await expectNativeScreen(page, 'touch keys at a typed answer',
                               [...script, 'type -1.5{backspace}{backspace}2E{enter}', 'idle']);
    });
  });
  await t.test('its letters key opens the keyboard, whose letters reach the program', async () => {
    await withSuite('?keys=on', async (page) => {
      await idle(page);
      const [x, y] = await pointOf(page, '#letters');
      await page.click(x, y);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'letters-box');
      assert.equal(await page.evaluate(() => chaoslab.notice()), '', 'the screen says it has no focus');
      // A device keyboard's letter arrives as text put into the box.
      await page.evaluate(() => {
        const box = document.getElementById('letters-box');
        box.value += 'c';
        box.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: 'c' }));
      });
      await idle(page);
      await expectTitle(page, 'cornerhop - chaoslab');
      await play(page, ['type q', 'idle']);  // a real key in the box types too
      await expectTitle(page, 'menu - chaoslab');
    });
  });
  for (const [width, height] of [[390, 844], [844, 390]]) {
    await t.test(`a phone of ${width} x ${height}`, async () => {
      await withSuite('?keys=on', async (page) => {
        await page.setViewport(width, height);
        const shape = await page.evaluate(() => {
          const box = (e) => e.getBoundingClientRect();
          const screen = box(document.getElementById('screen'));
          const keys = [...document.querySelectorAll('#touch-keys button')].map(box);
          return { screen: [screen.left, screen.top, screen.right, screen.bottom], view: [innerWidth, innerHeight],
                   keys: keys.map((k) => [k.left, k.top, k.right, k.bottom]) };
        });
        const [left, top, right, bottom] = shape.screen;
        assert.ok(Math.abs((right - left) / (bottom - top) - 4 / 3) < 0.02, `the screen is not 4:3: ${shape.screen}`);
        assert.ok(left >= 0 && top >= 0 && right <= shape.view[0], `the screen is outside the view: ${shape.screen}`);
        assert.equal(shape.keys.length, TOUCH_KEYS.length + 1);
        for (const k of shape.keys) {
          assert.ok(k[0] >= 0 && k[2] <= shape.view[0] && k[3] <= shape.view[1], `a key is outside the view: ${k}`);
          assert.ok(k[1] >= bottom, `a key is over the screen: ${k}`);
          assert.ok(k[2] - k[0] >= 30 && k[3] - k[1] >= 30, `a key is too small for a finger: ${k}`);
        }
      });
    });
  }
});

test('the screen\'s text stands in a live region, as the native runner reads it', async () => {
  for (const script of [['idle'], ['idle', 'type c', 'idle']]) {
    await withSuite('', async (page) => {
      await play(page, script);
      const expected = nativeText(script);
      await waitFor(page, (text) => chaoslab.screenText() === text, 3000, 'the screen text', expected)
        .catch(async () => assert.equal(await page.evaluate(() => chaoslab.screenText()), expected));
      assert.equal(await page.evaluate(() => document.getElementById('screen-text').getAttribute('aria-live')),
                   'polite');
    });
  }
});

test('the screen is sharp at a scale that is not whole', async () => {
  await withSuite('', async (page) => {
    await page.setViewport(1366, 768);
    await idle(page);
    const s = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const shown = canvas.getBoundingClientRect();
      const { x, y } = chaoslab.scale();
      // Each screen pixel is a block of x by y canvas pixels of its colour.
      const drawn = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const screen = chaoslab.rgba();
      let wrong = 0;
      for (let row = 0; row < canvas.height; row++)
        for (let column = 0; column < canvas.width; column++) {
          const from = (Math.floor(row / y) * 640 + Math.floor(column / x)) * 4, to = (row * canvas.width + column) * 4;
          if (drawn[to] !== screen[from] || drawn[to + 1] !== screen[from + 1] || drawn[to + 2] !== screen[from + 2])
            wrong++;
        }
      return { x, y, width: canvas.width, height: canvas.height, shown: [shown.width * devicePixelRatio, shown.height * devicePixelRatio],
               wrong, rendering: getComputedStyle(canvas).imageRendering };
    });
    assert.equal(s.width, 640 * s.x);
    assert.equal(s.height, 350 * s.y);
    assert.ok(s.x >= s.shown[0] / 640 && s.x - 1 < s.shown[0] / 640, `not the next whole multiple across: ${JSON.stringify(s)}`);
    assert.ok(s.y >= s.shown[1] / 350 && s.y - 1 < s.shown[1] / 350, `not the next whole multiple down: ${JSON.stringify(s)}`);
    assert.equal(s.wrong, 0, 'canvas pixels that are not their screen pixel');
    assert.equal(s.rendering, 'auto', 'the browser scales the canvas down with nearest pixels');
  });
});

// The module of the build under test.
const MODULE = pageBuild === 'threads' ? 'chaoslab-threads' : 'chaoslab';

// Each way the suite can fail to load is said in plain words, with what to do.
const FAILURES = [
  { name: 'opened as a file', open: () => 'file://' + path.join(site, 'index.html'),
    says: [/tools\/web\.sh/, /build\/web\/site\//, /web server/] },
  { name: 'the module missing on the server', serve: { missing: [`${MODULE}.wasm`] },
    says: [new RegExp(`${MODULE}\\.wasm`), /Copy all of build\/web\/site\//] },
  { name: 'a server policy that forbids WebAssembly',
    serve: { headers: { 'Content-Security-Policy': "default-src 'self'" } }, says: [/'wasm-unsafe-eval'/] },
];

test('a suite that cannot load says why, in plain words', async (t) => {
  for (const { name, open, serve, says } of FAILURES) {
    await t.test(name, async () => {
      const own = serve ? await serveSite(site, serve) : null;
      const tab = await engine.newTab();
      try {
        await tab.goto(open ? open() : own.url);
        await waitFor(tab, () => window.chaoslab && (chaoslab.ready() || chaoslab.notice() !== ''), 20000,
                      'the suite to load or to say why not');
        if (open && await tab.evaluate(() => chaoslab.ready())) return;  // this engine loads files
        const said = await tab.evaluate(() => [chaoslab.notice(), chaoslab.status()]);
        for (const text of said) for (const word of says) assert.match(text, word);
        assert.doesNotMatch(said[0], /ASSERTIONS|-s |abort\(/);
      } finally {
        await tab.close();
        own?.close();
      }
    });
  }
});

// Served with no word on isolation (a static host): the service worker's answers isolate the page
// from its second load on, which then runs the worker build.
test('a page opened once starts again without the network', async () => {
  const own = await serveSite(site, { isolation: null });
  const tab = await engine.newTab();
  try {
    await tab.goto(own.url);
    await waitFor(tab, () => window.chaoslab && chaoslab.ready(), 20000, 'the suite to load');
    const note = await tab.evaluate(() => chaoslab.offlineNote());
    if (note) {
      // This engine keeps no copy: the page says so.
      assert.match(await tab.evaluate(() => chaoslab.status()), /keeps no copy|would not keep/);
      console.log(`# ${engineName} keeps no copy: ${note}`);
      return;
    }
    // Active once it has kept every file of the site.
    await waitFor(tab, async () => (await navigator.serviceWorker.ready).active !== null &&
                  (await caches.match('chaoslab.wasm')) !== undefined, 20000, 'the site to be kept');
    own.close();  // the network is gone
    await tab.reload();
    await waitFor(tab, () => window.chaoslab && chaoslab.ready(), 20000, 'the suite to load without the network');
    await idle(tab);
    // The worker build's page names the program at its next look at the screen.
    await waitFor(tab, () => document.title === 'menu - chaoslab', 10000, 'the menu in the title');
    assert.equal(await tab.evaluate(() => chaoslab.threaded()), true, 'the kept page runs the worker build');
    await expectNativeScreen(tab, 'menu without the network', ['idle']);
  } finally {
    await tab.close();
    own.close();
  }
});

test('the main build says under the screen that it runs slower, and why; the worker build says nothing', async () => {
  await withSuite('', async (page) => {
    const said = await page.evaluate(() => chaoslab.status());
    if (pageBuild === 'threads') assert.doesNotMatch(said, /Slower/);
    else assert.match(said, /^Slower here: the web server sends no isolation headers \(web README\)\.$/);
  });
});

test('the end of the suite is said, and a key starts the menu again', async () => {
  await withSuite('', async (page) => {
    await play(page, ['idle', 'type q']);
    await waitFor(page, () => !chaoslab.running(), 10000, 'the suite to end');
    // Said at the page's next look at the screen: at once, or within a frame in the worker build.
    await waitFor(page, () => /The suite has ended/.test(chaoslab.status()), 2000, 'the end to be said');
    await play(page, ['type x', 'idle']);
    assert.equal(await page.evaluate(() => chaoslab.running()), true);
    await expectNativeScreen(page, 'menu after the end', ['idle']);
  });
});

test('a program named in the address starts in place of the menu', async () => {
  await withSuite('?program=cornerhop', async (page) => {
    await idle(page);
    await expectTitle(page, 'cornerhop - chaoslab');
    await expectNativeScreen(page, 'cornerhop from the address', ['idle', 'type c', 'idle']);
  });
});

test('the address hands a program its arguments, and the mouse reaches a program that reads it',
     async () => {
  const place = ['-0.75', '0.1', '0.05', '300'];
  await withSuite('?program=mm&args=' + place.join(','), async (page) => {
    await idle(page);
    // A click on screen pixel (100, 50), then a wheel step away: the box there, a size smaller.
    const [x, y] = await pointOf(page, '#screen', 100.5 / 640, 50.5 / 350);
    await page.click(x, y);
    await page.wheel(x, y, -100);
    await idle(page);
    const shown = await pageScreen(page);
    const native = nativeScreen(['idle', 'click 100 50', 'wheel 1', 'idle'], 'mm', place);
    const d = differences(shown.rgb, native.rgb);
    if (d.count > 0) {
      writeRgbPng(path.join(output, 'mm-mouse.page.png'), shown.rgb);
      writeRgbPng(path.join(output, 'mm-mouse.native.png'), native.rgb);
    }
    assert.equal(d.count, 0, `${d.count} pixels differ from the native runner's (see ${output})`);
  });
});

// The width the status line shows, as the screen's text has it.
const WIDTH_SHOWN = () => Number((/width=\s*([0-9.E+-]+)/.exec(chaoslab.screenText()) || [])[1]);
const WIDTH_AT_MOST = (w) => Number((/width=\s*([0-9.E+-]+)/.exec(chaoslab.screenText()) || [])[1]) <= w;
const WIDTH_AT_LEAST = (w) => Number((/width=\s*([0-9.E+-]+)/.exec(chaoslab.screenText()) || [])[1]) >= w;

test('mm plays a flight into the box, and zooms while a button is held', async (t) => {
  const place = ['-0.75', '0', '3.5', '256'];
  const compare = async (page, name, script) => {
    const shown = await pageScreen(page);
    const native = nativeScreen(script, 'mm', place);
    const d = differences(shown.rgb, native.rgb);
    if (d.count > 0) {
      writeRgbPng(path.join(output, name + '.page.png'), shown.rgb);
      writeRgbPng(path.join(output, name + '.native.png'), native.rgb);
    }
    assert.equal(d.count, 0, `${name}: ${d.count} pixels differ from the native runner's (see ${output})`);
  };
  await t.test('a flight into the box ends on its view', async () => {
    await withSuite('?program=mm&args=' + place.join(','), async (page) => {
      await idle(page);
      // The flight's length halved three times: a second into the box, a quarter as wide.
      await play(page, ['type [[[', 'idle', 'type z']);
      await waitFor(page, () => /width= \.875 /.test(chaoslab.screenText()), 30000, 'the flight\'s last frame');
      await idle(page);
      await compare(page, 'mm-flight', ['idle', 'type [[[', 'idle', 'type z', 'idle']);
    });
  });
  await t.test('a held button zooms toward the pointer until it is let go', async () => {
    await withSuite('?program=mm&args=' + place.join(','), async (page) => {
      await idle(page);
      const [x, y] = await pointOf(page, '#screen', 100.5 / 640, 50.5 / 350);
      await page.down(x, y);
      await waitFor(page, WIDTH_AT_MOST, 30000, 'the width halved', 1.75);
      await page.up();
      await idle(page);
      // Each frame a 25th of a second of holding, the width by the same factor: the frame it
      // stopped on is the runner's after as long a hold. The screen's text says a row at most once
      // a second, so it may name a frame before the last one for a while.
      const shown = await pageScreen(page);
      for (;;) {
        const width = await page.evaluate(WIDTH_SHOWN);
        const frames = Math.round(25 * Math.log2(3.5 / width));
        const native = nativeScreen(['idle', 'press 100 50', `wait ${300 + (frames - 1) * 40 + 20}`,
                                     'release', 'idle'], 'mm', place);
        const d = differences(shown.rgb, native.rgb);
        if (d.count === 0) break;
        const said = await waitFor(page, (w) => Number((/width=\s*([0-9.E+-]+)/.exec(chaoslab.screenText()) || [])[1]) !== w,
                                   5000, 'the text of another frame', width).then(() => true, () => false);
        if (said) continue;
        writeRgbPng(path.join(output, 'mm-hold.page.png'), shown.rgb);
        writeRgbPng(path.join(output, 'mm-hold.native.png'), native.rgb);
        assert.fail(`the hold stopped ${frames} frames in: ${d.count} pixels differ from the native runner's ` +
                    `after as long a hold (see ${output})`);
      }
    });
  });
});

// Fingers through the DevTools protocol, which only chromium's driver speaks here.
test('on mm\'s map a finger held zooms in and two fingers held zoom out',
     { skip: engineName !== 'chromium' && 'touches are driven in chromium only' }, async () => {
  await withSuite('?program=mm&args=-0.75,0,3.5,256', async (page) => {
    await idle(page);
    const [x, y] = await pointOf(page, '#screen', 100.5 / 640, 50.5 / 350);
    const finger = await page.touch(x, y);
    await waitFor(page, WIDTH_AT_MOST, 30000, 'the width halved under a finger', 1.75);
    await finger.end();
    await idle(page);
    const zoomedIn = await page.evaluate(WIDTH_SHOWN);
    assert.ok(zoomedIn <= 1.75, `a finger held and lifted left the view ${zoomedIn} wide`);
    const [x1, y1] = await pointOf(page, '#screen', 0.3, 0.3);
    const [x2, y2] = await pointOf(page, '#screen', 0.7, 0.7);
    const one = await page.touch(x1, y1);
    const two = await page.touch(x2, y2);
    await waitFor(page, WIDTH_AT_LEAST, 30000, 'the width doubled under two fingers', 2 * zoomedIn);
    await two.end();
    await one.end();
    await idle(page);
    assert.ok(await page.evaluate(WIDTH_SHOWN) >= 2 * zoomedIn, 'two fingers held zoomed out');
  });
});

test('mm keeps a place in the browser, and the list opens it again', async () => {
  await withSuite('?program=mm&args=-0.75,0.1,0.05,300', async (page) => {
    await page.evaluate(() => window.localStorage.clear());
    await idle(page);
    const first = await pageScreen(page);
    await play(page, ['type k', 'idle']);
    assert.equal(await page.evaluate(() => window.localStorage.getItem('chaoslab/places.txt')),
                 '-0.75 0.10000000000000001 0.050000000000000003 300\n');
    // Home, then the list: the kept place is the eleventh, after the ten built in.
    await play(page, ['type {home}', 'idle', 'type p', 'idle',
                      'type ' + '{down}'.repeat(10) + '{enter}', 'idle']);
    const back = await pageScreen(page);
    assert.equal(differences(first.rgb, back.rgb).count, 0, 'the kept place is the same view');
  });
});

test('the Numbers button and Ctrl+F7 download the program\'s numbers as the runner writes them', async () => {
  const script = ['idle', 'type {enter}', 'idle', 'type 3.5{enter}p', 'idle'];
  const native = nativeNumbers(script, 'growthlab');
  await withSuite('?program=growthlab', async (page) => {
    const taken = async (how) => {
      await page.evaluate(() => (window.chaoslabNumbers = null));
      await how();
      await waitFor(page, () => window.chaoslabNumbers, 15000, 'the numbers')
        .catch(async (e) => assert.fail(`${e.message}; the page says "${await page.evaluate(() => chaoslab.status())}"`));
      return page.evaluate(async () => ({
        name: window.chaoslabNumbers.name, rows: window.chaoslabNumbers.rows,
        text: await window.chaoslabNumbers.blob.text(), status: chaoslab.status(),
      }));
    };
    await idle(page);
    // At the title screen growthlab keeps no rows yet: the header alone.
    const empty = await taken(() => page.press('F7', ['Control']));
    assert.equal(empty.text, native.split('\r\n')[0] + '\r\n');
    await play(page, script.slice(1));
    // A real click: the button takes the focus, and gives it back to the screen.
    const [x, y] = await page.evaluate(() => {
      const r = document.getElementById('numbers').getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    });
    const clicked = await taken(() => page.click(x, y));
    assert.match(clicked.name, /^growthlab-\d{8}-\d{6}\.csv$/);
    assert.equal(clicked.status, 'numbers saved as ' + clicked.name);
    assert.equal(clicked.text, native);
    assert.equal(clicked.rows, native.split('\r\n').length - 2);
    const pressed = await taken(() => page.press('F7', ['Control']));
    assert.equal(pressed.text, native);
  });
  // A program that keeps no numbers says so, and nothing is downloaded.
  await withSuite('', async (page) => {
    await idle(page);
    await page.evaluate(() => (window.chaoslabNumbers = null));
    await page.press('F7', ['Control']);
    await waitFor(page, () => /numbers not saved/.test(chaoslab.status()), 15000, 'the refusal');
    assert.equal(await page.evaluate(() => chaoslab.status()), 'numbers not saved: menu keeps no numbers');
    assert.equal(await page.evaluate(() => window.chaoslabNumbers), null);
  });
});

// A table of several parts comes whole, as the runner writes it: mm's view (224,000 rows, four
// parts), then four views more, past the million rows a table keeps. The text is compared by its
// size, its ends and a checksum, not sent across whole.
test('a table of many parts downloads whole, and past a million rows the newest', async () => {
  const args = ['-0.75', '0.1', '0.05', '300'];
  const views = ['idle', 'type {enter}', 'idle', 'type {enter}', 'idle', 'type {enter}', 'idle',
                 'type {enter}', 'idle'];
  const fnv = (bytes) => {
    let h = 0x811c9dc5;
    for (let i = 0; i < bytes.length; i++) h = Math.imul(h ^ bytes[i], 0x01000193) >>> 0;
    return h;
  };
  const summary = (bytes) => {
    const text = Buffer.from(bytes.subarray(0, 200)).toString('latin1');
    const end = Buffer.from(bytes.subarray(bytes.length - 200)).toString('latin1');
    return { size: bytes.length, start: text, end, sum: fnv(bytes) };
  };
  await withSuite('?program=mm&args=' + args.join(','), async (page) => {
    const taken = async () => {
      await page.evaluate(() => (window.chaoslabNumbers = null));
      await page.evaluate(() => chaoslab.saveNumbers('mm.csv'));
      await waitFor(page, () => window.chaoslabNumbers, 60000, 'the numbers')
        .catch(async (e) => assert.fail(`${e.message}; the page says "${await page.evaluate(() => chaoslab.status())}"`));
      return page.evaluate(async () => {
        const bytes = new Uint8Array(await window.chaoslabNumbers.blob.arrayBuffer());
        let sum = 0x811c9dc5;  // FNV-1a, as fnv above
        for (let i = 0; i < bytes.length; i++) sum = Math.imul(sum ^ bytes[i], 0x01000193) >>> 0;
        const latin = (b) => String.fromCharCode(...b);
        return {
          rows: window.chaoslabNumbers.rows, dropped: window.chaoslabNumbers.dropped, status: chaoslab.status(),
          size: bytes.length, start: latin(bytes.subarray(0, 200)), end: latin(bytes.subarray(bytes.length - 200)),
          sum,
        };
      });
    };
    const check = (got, native, rows, dropped) => {
      const { status, rows: r, dropped: d, ...text } = got;
      assert.deepEqual(text, summary(native));
      assert.equal(r, rows);
      assert.equal(d, dropped);
      return status;
    };
    await idle(page);
    const one = nativeNumbers(['idle'], 'mm', args);
    assert.ok(one.length > 3 * 65536 * 100, 'the view spans several parts');
    check(await taken(), Buffer.from(one, 'utf8'), 224000, 0);
    await play(page, views.slice(1));
    const five = Buffer.from(nativeNumbers(views, 'mm', args), 'utf8');
    const status = check(await taken(), five, 1000000, 120000);
    assert.equal(status, 'numbers saved as mm.csv (the newest 1000000 rows; 120000 older ones dropped)');
  });
});

// Installs a probe that notes the longest stretch in which the page got no turn of its event loop,
// and counts the frames the page's display draws.
async function probeTurns(page) {
  await page.evaluate(() => {
    const probe = (window.probe = { worst: 0, frames: 0 });
    const context = document.getElementById('screen').getContext('2d');
    const draw = context.drawImage.bind(context);
    context.drawImage = (...args) => {
      probe.frames++;
      return draw(...args);
    };
    // A turn every 5 ms when the page gets its turns (a chain of messages would be a load of its
    // own that keeps some engines from drawing frames).
    let last = performance.now();
    const turn = () => {
      const now = performance.now();
      probe.worst = Math.max(probe.worst, now - last - 5);
      last = now;
      setTimeout(turn, 5);
    };
    setTimeout(turn, 5);
  });
}

test('a long drawing gives the page its turn and shows as it grows', async (t) => {
  // The hexagon game polls the keyboard after each point, without end, and never waits: the clock
  // yields once a frame. The bifurcation diagram, seconds long, pauses between its columns.
  const drawings = [
    { name: 'the hexagon game', start: ['idle', 'type c', 'idle', 'type h', 'idle'], go: 'type {enter}',
      frames: 24 },
    { name: 'the bifurcation diagram', start: ['idle', 'type b', 'idle'], go: 'type {enter}', frames: 24 },
  ];
  for (const { name, start, go, frames } of drawings) {
    await t.test(name, async () => {
      await withSuite('', async (page) => {
        await play(page, start);
        await probeTurns(page);
        await play(page, [go]);
        // The picture shows as it grows: frames while the program still draws (30 a second when
        // the machine is not busy; how many a second is measure.mjs's to tell, not a test's).
        await waitFor(page, (n) => window.probe.frames >= n, 20000, `${frames} frames`, frames)
          .catch(async (e) => assert.fail(`${name}: ${e.message}, ${await page.evaluate(() => window.probe.frames)} drawn`));
        assert.ok(await page.evaluate(() => chaoslab.running() && !chaoslab.waiting()), `${name} ended before it showed ${frames} frames`);
        const probe = await page.evaluate(() => window.probe);
        // A page that never got its turn would stand still for the whole drawing; the bound leaves
        // room for a two-core machine running three browsers side by side.
        assert.ok(probe.worst < 250, `${name}: the page had no turn for ${probe.worst.toFixed(0)} ms`);
        await page.press('Escape');
        await idle(page);
      });
    });
  }
});

test('a page waiting for a key costs its renderer next to nothing', async () => {
  await withSuite('', async (page) => {
    await idle(page);
    await sleep(3000);  // past the menu's first second of polls; earlier pages' renderers gone
    const seconds = 10;
    const before = rendererTicks(engine);
    await sleep(seconds * 1000);
    const percent = rendererPercent(before, rendererTicks(engine), seconds);
    console.log(`# the renderer used ${percent.toFixed(2)}% of a core over ${seconds} s at the menu`);
    // The target is under 2%; a busy loop would take a whole core.
    assert.ok(percent < 20, `the waiting page used ${percent.toFixed(1)}% of a core`);
  });
});

test('the pace keys and the speed control set the rate that every program keeps', async () => {
  await withSuite('', async (page) => {
    await idle(page);
    const rate = () => page.evaluate(() => chaoslabPace.rate());
    const shown = () => page.evaluate(() => document.getElementById('pace').value);
    const ctrl = (key) => page.press(key, ['Control']);
    // The control chosen from, as a click and a choice in its list would.
    const choose = (value) => page.evaluate((v) => {
      const control = document.getElementById('pace');
      control.value = v;
      control.dispatchEvent(new Event('change', { bubbles: true }));
    }, value);
    const before = await page.evaluate(() => chaoslab.keys());
    await ctrl('-');
    await ctrl('-');
    assert.equal(await rate(), 30000);
    assert.equal(await shown(), '30000');
    await ctrl('=');
    assert.equal(await rate(), 100000);
    await ctrl('0');
    assert.equal(await rate(), 0);
    assert.equal(await shown(), '0');
    const after = await page.evaluate(() => chaoslab.keys());
    assert.equal(after.typed, before.typed, 'the pace keys are the page\'s, not the program\'s');
    await choose('100');
    assert.equal(await rate(), 100);
    // At 100 operations a second the chaos game's menu is still being drawn a tenth of a second
    // after C; at full speed it would be waiting already.
    await page.press('c');
    await sleep(100);
    assert.equal(await page.evaluate(() => chaoslab.waiting()), false);
    await choose('0');
    await idle(page);
    await expectTitle(page, 'cornerhop - chaoslab');
  });
});

import './lesson.mjs';
import './classroom.mjs';
