// Lessons and recordings in the page: ?lesson= plays a lesson of the site with its captions under
// the screen, waits at a pause for Space, takes the teacher's keys only on the screen and leaves
// every other key as it is; only the site's own lessons folder is read; the Record button offers a
// 4:3 WebM file of the screen with its duration written, or says why it cannot. Run by run.mjs, in its engine (CHAOSLAB_BROWSER), on a browser and server of
// its own.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, test } from 'node:test';

import { idle, nativeNumbers, openSuite, play, serveSite, sleep, startEngine, waitFor } from './browser.mjs';

// A lesson of the tests' own, served beside the site's lessons.
const NUMBERS_LESSON = new URL('numbers-lesson.script', import.meta.url).pathname;

const engineName = process.env.CHAOSLAB_BROWSER || 'chromium';
let server, engine;
before(async () => {
  server = await serveSite(undefined, { extra: { 'lessons/numbers-test.script': NUMBERS_LESSON } });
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
    // The tab's title follows at the page's next look at the screen (a frame in the worker build).
    await waitFor(page, () => document.title === 'cornerhop - chaoslab', 2000, 'the title of cornerhop');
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

test('a lesson\'s numbers command downloads the file the runner writes, by the lesson\'s name', async () => {
  const script = fs.readFileSync(NUMBERS_LESSON, 'utf8').split('\n')
    .filter((line) => line && !line.startsWith('#') && !line.startsWith('numbers'));
  const native = nativeNumbers(script, 'menu');
  const page = await openSuite(engine, server.url, '?lesson=lessons/numbers-test.script');
  try {
    await waitFor(page, () => window.chaoslabNumbers, 60000, 'the numbers')
      .catch(async (e) => assert.fail(`${e.message}; the page says "${await page.evaluate(() => chaoslab.status())}"`));
    const made = await page.evaluate(async () => ({
      name: window.chaoslabNumbers.name, text: await window.chaoslabNumbers.blob.text(),
    }));
    assert.equal(made.name, 'growth.csv');
    assert.equal(made.text, native);
    assert.deepEqual(await page.problems(), [], 'the page reported errors');
  } finally {
    await page.close();
  }
});

test('during a lesson, the teacher\'s keys are the lesson\'s only on the screen', async () => {
  const page = await openSuite(engine, server.url, '?lesson=lessons/chaos-game.script');
  try {
    const paused = 'The chaos game: three corners, a start point, and one rule (Space goes on)';
    await captionIs(page, paused);
    // A key that is not the teacher's reaches the program, as without a lesson.
    const before = await page.evaluate(() => chaoslab.keys());
    await page.press('x');
    await waitFor(page, (n) => chaoslab.keys().typed > n, 2000, 'the key in the program\'s ring', before.typed);
    // F10 leaves the screen, Tab and Shift+Tab go through the bar, and Space on a button is the
    // button's: the lesson still waits at its pause.
    await page.press('F10');
    await waitFor(page, () => document.activeElement.id === 'full-screen', 2000, 'F10 to leave the screen');
    await page.press('Tab', ['Shift']);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'pace');
    for (let i = 0; i < 3; i++) await page.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'record');
    await page.press(' ');
    await sleep(500);
    assert.equal(await caption(page), paused, 'Space on a button moved the lesson on');
    if (await page.evaluate(() => document.getElementById('record').textContent) === 'Stop recording')
      await page.evaluate(() => document.getElementById('record').click());
    // On the screen again, Space is the teacher's.
    await page.evaluate(() => document.getElementById('screen').focus());
    await page.press(' ');
    await captionIs(page, 'The rule: go half way to the corner the die picks, and mark the spot (Space goes on)');
    assert.deepEqual(await page.problems(), [], 'the page reported errors');
  } finally {
    await page.close();
  }
});

// What a WebM file says of itself: the picture's size (Tracks, the video track) and the
// duration in milliseconds (Segment Info, its timecode units), null where it says nothing.
function webmFacts(b) {
  const vint = (at, isId) => {
    let length = 1;
    while (length <= 8 && (b[at] & (0x80 >> (length - 1))) === 0) length++;
    let value = isId ? b[at] : b[at] & (0xff >> length), unknown = value === 0xff >> length;
    for (let i = 1; i < length; i++) {
      value = value * 256 + b[at + i];
      if (b[at + i] !== 0xff) unknown = false;
    }
    return { value, length, unknown: !isId && unknown };
  };
  const uint = (at, end) => [...b.subarray(at, end)].reduce((v, x) => v * 256 + x, 0);
  const facts = { width: null, height: null, duration: null, scale: 1e6 };
  const MASTERS = new Set([0x18538067, 0x1549a966, 0x1654ae6b, 0xae, 0xe0]);  // Segment, Info, Tracks, TrackEntry, Video
  const walk = (at, end) => {
    while (at < end) {
      const id = vint(at, true), size = vint(at + id.length, false);
      const data = at + id.length + size.length, stop = size.unknown ? end : data + size.value;
      if (id.value === 0x1f43b675) return;  // the first Cluster: the header is read
      if (MASTERS.has(id.value)) walk(data, stop);
      else if (id.value === 0xb0) facts.width = uint(data, stop);
      else if (id.value === 0xba) facts.height = uint(data, stop);
      else if (id.value === 0x2ad7b1) facts.scale = uint(data, stop);
      else if (id.value === 0x4489)
        facts.duration = new DataView(b.buffer, b.byteOffset + data, stop - data)[stop - data === 8 ? 'getFloat64' : 'getFloat32'](0);
      at = stop;
    }
  };
  const head = vint(4, false);
  walk(4 + head.length + head.value, b.length);
  if (facts.duration !== null) facts.duration *= facts.scale / 1e6;
  return facts;
}

// A still screen (the menu) and a moving one (the hexagon game growing), each recorded for about
// two seconds, and a short one stopped a little after its first second, at a window whose shape
// is not 4:3.
const RECORDINGS = [
  { name: 'a still screen', script: [], ms: 2000 },
  { name: 'a drawing that grows', script: ['type c', 'idle', 'type h', 'idle', 'type {enter}'], ms: 2000 },
  { name: 'a short one', script: [], ms: 1100 },
];

test('the Record button records the screen at 4:3, with its duration, or says why it cannot', async (t) => {
  for (const { name, script, ms } of RECORDINGS) {
    await t.test(name, async () => {
      const page = await openSuite(engine, server.url);
      try {
        await idle(page);
        await play(page, script);
        // A real click: the button takes the focus, and gives it back to the screen.
        const record = async () => {
          const [x, y] = await page.evaluate(() => {
            const r = document.getElementById('record').getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2];
          });
          await page.click(x, y);
        };
        const label = () => page.evaluate(() => document.getElementById('record').textContent);
        const recorder = await page.evaluate(() => typeof MediaRecorder !== 'undefined' &&
          ['video/webm;codecs=vp9', 'video/webm;codecs=vp8', 'video/webm'].some((t) => MediaRecorder.isTypeSupported(t)));
        if (!recorder) {
          // An engine without a WebM recorder: the page says so, and the words stay to be read.
          await record();
          await sleep(500);
          assert.match(await page.evaluate(() => chaoslab.status()), /cannot record the screen/);
          assert.equal(await label(), 'Record');
          return;
        }
        await record();
        assert.equal(await label(), 'Stop recording');
        const started = Date.now();
        await sleep(ms);
        // Stopped only once the recorder has started and taken frames besides the first: a
        // recorder slowed by a busy machine is still given its pictures.
        await waitFor(page, () => chaoslabLesson.recording()?.started && chaoslabLesson.recording().frames >= 2,
                      15000, 'the recorder to take frames')
          .catch(async (e) => assert.fail(`${e.message}: ${JSON.stringify(await page.evaluate(() => chaoslabLesson.recording()))}`));
        await record();
        const seconds = (Date.now() - started) / 1000;
        await waitFor(page, () => window.chaoslabRecording, 10000, 'the recording')
          .catch(async (e) => assert.fail(`${e.message}; the page says "${await page.evaluate(() => chaoslab.status())}"`));
        const made = await page.evaluate(async () => {
          const bytes = new Uint8Array(await window.chaoslabRecording.blob.arrayBuffer());
          let text = '';
          for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
          return { name: window.chaoslabRecording.name, base64: btoa(text) };
        });
        assert.match(made.name, /^(menu|cornerhop)-\d{8}-\d{6}\.webm$/);
        const bytes = Buffer.from(made.base64, 'base64');
        assert.ok(bytes.length > 1000, `the recording has only ${bytes.length} bytes`);
        const facts = webmFacts(bytes);
        assert.ok(facts.width > 0 && facts.width * 3 === facts.height * 4, `the recording is ${facts.width} x ${facts.height}, not 4:3`);
        assert.ok(facts.duration !== null, 'the recording says no duration');
        assert.ok(facts.duration > ms - 500 && facts.duration < seconds * 1000 + 500,
                  `the recording says it lasts ${facts.duration} ms, recorded for ${seconds} s`);
        assert.equal(await label(), 'Record');
      } finally {
        await page.close();
      }
    });
  }
});
