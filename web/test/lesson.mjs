// Lessons and recordings in the page: ?lesson= plays a lesson of the site with its captions under
// the screen, waits at a pause for Space, keeps the program's keys from it while it plays and gives
// them back after Esc; only the site's own lessons folder is read; the Record button offers a WebM
// file of the canvas. Run by run.mjs, in its engine (CHAOSLAB_BROWSER), on a browser and server of
// its own.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { openSuite, play, serveSite, sleep, startEngine, waitFor } from './browser.mjs';

const engineName = process.env.CHAOSLAB_BROWSER || 'chromium';
let server, engine;
before(async () => {
  server = await serveSite();
  engine = await startEngine(engineName);
});
after(async () => {
  await engine?.close();
  server?.close();
});

const caption = (page) => page.evaluate(() => chaoslabLesson.caption());
async function captionIs(page, text, timeout = 15000) {
  await waitFor(page, (t) => chaoslabLesson.caption() === t, timeout, 'the caption', text)
    .catch(async () => assert.fail(`the caption reads "${await caption(page)}", not "${text}"`));
}

test('a lesson of the site plays with its captions, waits for Space and gives the keyboard back', async () => {
  const page = await openSuite(engine, server.url, '?lesson=lessons/chaos-game.script');
  try {
    await captionIs(page, 'The CHAOS Lab: C starts the chaos game');
    await captionIs(page, 'The chaos game: three corners, a start point, and one rule (Space goes on)');
    assert.equal(await page.title(), 'cornerhop - chaoslab');
    await page.press('q');  // the chaos game's Quit, kept from it while the lesson plays
    await sleep(500);
    assert.equal(await page.title(), 'cornerhop - chaoslab');
    assert.equal(await caption(page), 'The chaos game: three corners, a start point, and one rule (Space goes on)');
    await page.press(' ');
    await captionIs(page, 'The rule: go half way to the corner the die picks, and mark the spot (Space goes on)');
    await page.press('Escape');
    await captionIs(page, 'the lesson stopped: the keyboard is yours');
    assert.equal(await page.evaluate(() => chaoslabLesson.playing()), false);
    // The keys are the program's again: Esc leaves the tracking, Q the chaos game.
    await page.press('Escape');
    await sleep(300);
    await page.press('q');
    await waitFor(page, () => document.title === 'menu - chaoslab', 10000, 'the menu');
    assert.deepEqual(await page.problems(), [], 'the page reported errors');
  } finally {
    await page.close();
  }
});

test('the page plays lessons of its own lessons folder only', async () => {
  for (const address of ['../index.html', 'https://example.org/lessons/x.script', 'lessons/../x.script']) {
    const page = await openSuite(engine, server.url, '?lesson=' + encodeURIComponent(address));
    try {
      await waitFor(page, () => chaoslabLesson.caption() !== '', 10000, 'a caption');
      assert.match(await caption(page), /^No lesson ".*": the page plays lessons\/NAME\.script/);
    } finally {
      await page.close();
    }
  }
  const page = await openSuite(engine, server.url, '?lesson=lessons/no-such.script');
  try {
    await waitFor(page, () => chaoslabLesson.caption() !== '', 10000, 'a caption');
    assert.match(await caption(page), /cannot be read \(404\)/);
  } finally {
    await page.close();
  }
});

test('the Record button records the canvas and offers a WebM file', async () => {
  const page = await openSuite(engine, server.url);
  try {
    const record = () => page.evaluate(() => document.getElementById('record').click());
    const label = () => page.evaluate(() => document.getElementById('record').textContent);
    const recorder = await page.evaluate(() => typeof MediaRecorder !== 'undefined' &&
      ['video/webm;codecs=vp9', 'video/webm;codecs=vp8', 'video/webm'].some((t) => MediaRecorder.isTypeSupported(t)));
    if (!recorder) {
      // An engine without a WebM recorder: the page says so.
      await record();
      assert.match(await page.evaluate(() => chaoslab.status()), /cannot record the screen/);
      assert.equal(await label(), 'Record');
      return;
    }
    await record();
    assert.equal(await label(), 'Stop recording');
    // Something that moves, so that every engine's recorder gets frames (Firefox's takes a frame
    // only when the canvas changes): the hexagon game growing.
    await play(page, ['type c', 'idle', 'type h', 'idle', 'type {enter}', 'wait 1500']);
    await record();
    await waitFor(page, () => window.chaoslabRecording, 10000, 'the recording');
    const made = await page.evaluate(() => window.chaoslabRecording);
    assert.match(made.name, /^(menu|cornerhop)-\d{8}-\d{6}\.webm$/);
    assert.ok(made.size > 1000, `the recording has only ${made.size} bytes`);
    assert.equal(await label(), 'Record');
  } finally {
    await page.close();
  }
});
