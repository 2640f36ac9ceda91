// Lessons and recordings in the page: ?lesson= plays a lesson of the site with its captions under
// the screen, waits at a pause for Space, keeps the program's keys from it while it plays and gives
// them back after Esc; only the site's own lessons folder is read; the Record button offers a WebM
// file of the canvas. Run by run.mjs, on its own browser and server.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { findChromium, openSuite, serveSite, sleep, startBrowser } from './browser.mjs';

let server, browser;
before(async () => {
  server = await serveSite();
  browser = await startBrowser(findChromium());
});
after(async () => {
  await browser?.close();
  server?.close();
});

const caption = (page) => page.evaluate(() => chaoslabLesson.caption());
async function captionIs(page, text, timeout = 15000) {
  await page.waitForFunction((t) => chaoslabLesson.caption() === t, { timeout }, text)
    .catch(async () => assert.fail(`the caption reads "${await caption(page)}", not "${text}"`));
}

test('a lesson of the site plays with its captions, waits for Space and gives the keyboard back', async () => {
  const page = await openSuite(browser.browser, server.url, '?lesson=lessons/chaos-game.script');
  try {
    await captionIs(page, 'The CHAOS Lab: C starts the chaos game');
    await captionIs(page, 'The chaos game: three corners, a start point, and one rule (Space goes on)');
    assert.equal(await page.title(), 'cornerhop - chaoslab');
    await page.keyboard.press('q');  // the chaos game's Quit, kept from it while the lesson plays
    await sleep(500);
    assert.equal(await page.title(), 'cornerhop - chaoslab');
    assert.equal(await caption(page), 'The chaos game: three corners, a start point, and one rule (Space goes on)');
    await page.keyboard.press(' ');
    await captionIs(page, 'The rule: go half way to the corner the die picks, and mark the spot (Space goes on)');
    await page.keyboard.press('Escape');
    await captionIs(page, 'the lesson stopped: the keyboard is yours');
    assert.equal(await page.evaluate(() => chaoslabLesson.playing()), false);
    // The keys are the program's again: Esc leaves the tracking, Q the chaos game.
    await page.keyboard.press('Escape');
    await sleep(300);
    await page.keyboard.press('q');
    await page.waitForFunction(() => document.title === 'menu - chaoslab', { timeout: 10000 });
    assert.deepEqual(page.problems, [], 'the page reported errors');
  } finally {
    await page.close();
  }
});

test('the page plays lessons of its own lessons folder only', async () => {
  for (const address of ['../index.html', 'https://example.org/lessons/x.script', 'lessons/../x.script']) {
    const page = await openSuite(browser.browser, server.url, '?lesson=' + encodeURIComponent(address));
    try {
      await page.waitForFunction(() => chaoslabLesson.caption() !== '', { timeout: 10000 });
      assert.match(await caption(page), /^No lesson ".*": the page plays lessons\/NAME\.script/);
    } finally {
      await page.close();
    }
  }
  const page = await openSuite(browser.browser, server.url, '?lesson=lessons/no-such.script');
  try {
    await page.waitForFunction(() => chaoslabLesson.caption() !== '', { timeout: 10000 });
    assert.match(await caption(page), /cannot be read \(404\)/);
  } finally {
    await page.close();
  }
});

test('the Record button records the canvas and offers a WebM file', async () => {
  const page = await openSuite(browser.browser, server.url);
  try {
    await page.click('#record');
    assert.equal(await page.$eval('#record', (b) => b.textContent), 'Stop recording');
    await page.keyboard.press('c');  // something to see: the chaos game's menu
    await sleep(1500);
    await page.click('#record');
    await page.waitForFunction(() => window.chaoslabRecording, { timeout: 10000 });
    const made = await page.evaluate(() => window.chaoslabRecording);
    assert.match(made.name, /^(menu|cornerhop)-\d{8}-\d{6}\.webm$/);
    assert.ok(made.size > 1000, `the recording has only ${made.size} bytes`);
    assert.equal(await page.$eval('#record', (b) => b.textContent), 'Record');
  } finally {
    await page.close();
  }
});
