// The browser edition in a real browser: Debian's chromium, headless, driven through the DevTools
// protocol. The page loads and shows the suite's menu; screens reached by key scripts show the
// same pixels as the native headless runner's after the same keys; a program starts from the
// menu and Q brings the menu back; keys the browser would take reach the program; an idle page
// costs next to nothing.
//
// node run.mjs; exits 77 (skipped) when there is no chromium or no built site. CHAOSLAB_SITE,
// CHAOSLAB_RUNNER, CHAOSLAB_CHROMIUM and CHAOSLAB_WEB_TEST_OUTPUT name what it uses; the pictures
// it takes go to the output folder (build/web/test-output), for a person to look at.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  differences, findChromium, idle, nativeScreen, openSuite, output, pageScreen, play,
  rendererPercent, rendererTicks, runner, serveSite, site, sleep, startBrowser, writeRgbPng,
} from './browser.mjs';

const chromium = findChromium();
if (!chromium || !fs.existsSync(path.join(site, 'chaoslab.wasm'))) {
  console.log(`browser tests skipped: ${chromium ? 'no site in ' + site + ' (cmake --preset web)'
                                                 : 'no chromium (tools/setup.sh installs it)'}`);
  process.exit(77);
}
if (!fs.existsSync(runner)) {
  console.log(`browser tests skipped: no native runner ${runner} (cmake --preset test)`);
  process.exit(77);
}

let server, browser;
before(async () => {
  fs.rmSync(output, { recursive: true, force: true });
  fs.mkdirSync(output, { recursive: true });
  server = await serveSite();
  try {
    browser = await startBrowser(chromium);
  } catch (e) {
    // One message for the whole run, not the same failure for every test.
    console.error(`browser tests: ${e.message}`);
    process.exit(1);
  }
});
after(async () => {
  await browser?.close();
  server?.close();
});

// Opens the suite, plays the script, and runs the test body on the page; closes it after.
async function withSuite(query, body) {
  const page = await openSuite(browser.browser, server.url, query);
  try {
    await body(page);
    assert.deepEqual(page.problems, [], 'the page reported errors');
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
    assert.equal(await page.title(), 'menu - chaoslab');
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
    assert.equal(await page.title(), 'cornerhop - chaoslab');
    await play(page, ['type q', 'idle']);
    assert.equal(await page.title(), 'menu - chaoslab');
    await expectNativeScreen(page, 'menu again', ['idle']);
  });
});

test('keys the browser would take reach the program', async (t) => {
  await t.test('Backspace and Tab at a typed answer', async () => {
    const script = ['idle', 'type n', 'idle', 'type {enter}', 'idle',
                    'type -1.5{backspace}{backspace}2{tab}{enter}', 'idle'];
    await withSuite('', async (page) => {
      await play(page, script);
      await expectNativeScreen(page, 'backspace at a typed answer', script);
    });
  });
  await t.test('F1, F5 and the arrows go into the key ring, and the page stays', async () => {
    await withSuite('', async (page) => {
      await idle(page);
      await page.evaluate(() => (window.stillThisPage = true));
      const before = await page.evaluate(() => chaoslab.keys());
      for (const key of ['F1', 'F5', 'ArrowDown', 'ArrowUp', 'Tab', 'Backspace']) await page.keyboard.press(key);
      await idle(page);
      assert.equal(await page.evaluate(() => window.stillThisPage), true, 'the page was reloaded');
      const now = await page.evaluate(() => chaoslab.keys());
      // Four extended keys of two bytes each, and two of one: all taken by the menu.
      assert.equal(now.typed - before.typed, 10);
      assert.equal(now.typed, now.read);
      assert.equal(await page.title(), 'menu - chaoslab');
    });
  });
});

test('the end of the suite is said, and a key starts the menu again', async () => {
  await withSuite('', async (page) => {
    await play(page, ['idle', 'type q']);
    await page.waitForFunction(() => !chaoslab.running(), { timeout: 10000 });
    assert.match(await page.evaluate(() => chaoslab.status()), /The suite has ended/);
    await play(page, ['type x', 'idle']);
    assert.equal(await page.evaluate(() => chaoslab.running()), true);
    await expectNativeScreen(page, 'menu after the end', ['idle']);
  });
});

test('a program named in the address starts in place of the menu', async () => {
  await withSuite('?program=cornerhop', async (page) => {
    await idle(page);
    assert.equal(await page.title(), 'cornerhop - chaoslab');
    await expectNativeScreen(page, 'cornerhop from the address', ['idle', 'type c', 'idle']);
  });
});

test('the address hands a program its arguments, and the mouse reaches a program that reads it',
     async () => {
  const place = ['-0.75', '0.1', '0.05', '300'];
  await withSuite('?program=mm&args=' + place.join(','), async (page) => {
    await idle(page);
    // A click on screen pixel (100, 50), then a wheel step away: the box there, a size smaller.
    const r = await page.$eval('#screen', (c) => {
      const b = c.getBoundingClientRect();
      return { x: b.left, y: b.top, w: b.width, h: b.height };
    });
    await page.mouse.click(r.x + (100.5 * r.w) / 640, r.y + (50.5 * r.h) / 350);
    await page.mouse.wheel({ deltaY: -100 });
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

// Installs a probe that notes the longest stretch in which the page got no turn of its event loop,
// and counts the frames the presenter draws.
async function probeTurns(page) {
  await page.evaluate(() => {
    const probe = (window.probe = { worst: 0, frames: 0 });
    const context = document.getElementById('screen').getContext('2d');
    const put = context.putImageData.bind(context);
    context.putImageData = (...args) => {
      probe.frames++;
      return put(...args);
    };
    const channel = new MessageChannel();
    let last = performance.now();
    channel.port1.onmessage = () => {
      const now = performance.now();
      probe.worst = Math.max(probe.worst, now - last);
      last = now;
      setTimeout(() => channel.port2.postMessage(0), 0);
    };
    channel.port2.postMessage(0);
  });
}

test('a long drawing gives the page its turn and shows as it grows', async (t) => {
  // The hexagon game polls the keyboard after each point, without end, and never waits: the clock
  // yields once a frame. The bifurcation diagram, seconds long, pauses between its columns.
  const drawings = [
    { name: 'the hexagon game', start: ['idle', 'type c', 'idle', 'type h', 'idle'], go: 'type {enter}',
      frames: 20 },
    { name: 'the bifurcation diagram', start: ['idle', 'type b', 'idle'], go: 'type {enter}', frames: 20 },
  ];
  for (const { name, start, go, frames } of drawings) {
    await t.test(name, async () => {
      await withSuite('', async (page) => {
        await play(page, start);
        await probeTurns(page);
        await play(page, [go, 'wait 1500']);
        const probe = await page.evaluate(() => window.probe);
        assert.ok(probe.worst < 50, `${name}: the page had no turn for ${probe.worst.toFixed(0)} ms`);
        assert.ok(probe.frames >= frames, `${name}: only ${probe.frames} frames in 1.5 s`);
        await page.keyboard.press('Escape');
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
    const before = rendererTicks(browser.browser.process());
    await sleep(seconds * 1000);
    const percent = rendererPercent(before, rendererTicks(browser.browser.process()), seconds);
    console.log(`# the renderer used ${percent.toFixed(2)}% of a core over ${seconds} s at the menu`);
    // The target is under 2%; a busy loop would take a whole core.
    assert.ok(percent < 20, `the waiting page used ${percent.toFixed(1)}% of a core`);
  });
});

test('the pace keys and the speed control set the rate that every program keeps', async () => {
  await withSuite('', async (page) => {
    await idle(page);
    const rate = () => page.evaluate(() => chaoslabPace.rate());
    const shown = () => page.$eval('#pace', (s) => s.value);
    const ctrl = async (key) => {
      await page.keyboard.down('Control');
      await page.keyboard.press(key);
      await page.keyboard.up('Control');
    };
    const before = await page.evaluate(() => chaoslab.keys());
    await ctrl('Minus');
    await ctrl('Minus');
    assert.equal(await rate(), 30000);
    assert.equal(await shown(), '30000');
    await ctrl('Equal');
    assert.equal(await rate(), 100000);
    await ctrl('Digit0');
    assert.equal(await rate(), 0);
    assert.equal(await shown(), '0');
    const after = await page.evaluate(() => chaoslab.keys());
    assert.equal(after.typed, before.typed, 'the pace keys are the page\'s, not the program\'s');
    await page.select('#pace', '100');
    assert.equal(await rate(), 100);
    // At 100 operations a second the chaos game's menu is still being drawn a tenth of a second
    // after C; at full speed it would be waiting already.
    await page.keyboard.press('c');
    await sleep(100);
    assert.equal(await page.evaluate(() => chaoslab.waiting()), false);
    await page.select('#pace', '0');
    await idle(page);
    assert.equal(await page.title(), 'cornerhop - chaoslab');
  });
});

import './lesson.mjs';
