// The page in a class: what a screen reader hears of a running program, the Tab order, the
// accessibility checker's verdict, a click that only brings the focus back, an unknown program
// in the address, Shift+Tab, and refusals that stay to be read. Run by run.mjs, in its engine
// (CHAOSLAB_BROWSER), on a browser and server of its own.

import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { after, before, test } from 'node:test';

import {
  expectTitle, differences, idle, nativeScreen, nativeText, openSuite, pageScreen, play, serveSite, sleep, startEngine, waitFor,
} from './browser.mjs';

const engineName = process.env.CHAOSLAB_BROWSER || 'chromium';
// axe-core, served beside the site by the tests' server only: the site never ships it.
const axeSource = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
let server, engine;
before(async () => {
  server = await serveSite(undefined, { extra: { 'axe.min.js': axeSource } });
  engine = await startEngine(engineName);
});
after(async () => {
  await engine?.close();
  server?.close();
});

async function withSuite(query, body) {
  const page = await openSuite(engine, server.url, query);
  try {
    await body(page);
    assert.deepEqual(await page.problems(), [], 'the page reported errors');
  } finally {
    await page.close();
  }
}

async function pointOf(page, selector, fx = 0.5, fy = 0.5) {
  return page.evaluate((s, x, y) => {
    // A whole CSS pixel: an engine may drop a click's fraction, which at a scale that is not whole
    // can move it into the screen pixel before.
    const r = document.querySelector(s).getBoundingClientRect();
    return [Math.round(r.left + r.width * x), Math.round(r.top + r.height * y)];
  }, selector, fx, fy);
}

const activeId = (page) => page.evaluate(() => document.activeElement?.id ?? '');

test('the screen\'s text says what changed, a busy line at most once a second', async () => {
  await withSuite('', async (page) => {
    const title = ['idle', 'type l', 'idle'];
    await play(page, title);
    await waitFor(page, (text) => chaoslab.screenText() === text, 5000, 'the title screen\'s text', nativeText(title));
    // Every change to the live region: the row it is (-1 for anything that is no row) and the
    // characters a screen reader is handed.
    await page.evaluate(() => {
      const region = document.getElementById('screen-text');
      window.heard = [];
      new MutationObserver((records) => {
        const now = performance.now();
        for (const r of records) {
          const target = r.target.nodeType === Node.TEXT_NODE ? r.target.parentNode : r.target;
          if (target === region) {
            for (const n of r.addedNodes)
              window.heard.push({ at: now, row: -1, chars: n.textContent.length, whole: n.nodeType === Node.ELEMENT_NODE });
          } else {
            window.heard.push({ at: now, row: [...region.children].indexOf(target), chars: target.textContent.length });
          }
        }
      }).observe(region, { childList: true, subtree: true, characterData: true });
    });
    // Enter starts the picture: graphics mode, then the status line's numbers, again and again.
    // Heard until the region has said something four times after the new screen: at a row at
    // most once a second, that is three seconds of the picture at least.
    await play(page, ['type {enter}']);
    await waitFor(page, () => {
      const start = window.heard.findIndex((h) => h.row === -1);
      return start >= 0 && new Set(window.heard.slice(start + 1).map((h) => h.at)
                                     .filter((at) => at > window.heard[start].at)).size >= 4;
    }, 20000, 'four sayings after the new screen');
    const heard = await page.evaluate(() => window.heard);
    const start = heard.findIndex((h) => h.row === -1);
    assert.ok(start >= 0, 'the new screen was not said as a whole');
    const whole = heard.filter((h, i) => i >= start && h.at === heard[start].at && h.row === -1);
    assert.equal(whole.length, 25, 'the new screen is not said as its 25 rows');
    const later = heard.filter((h) => h.at > heard[start].at);
    const chars = later.reduce((sum, h) => sum + h.chars, 0);
    assert.ok(later.length > 0, 'the running picture\'s status line was never said');
    // Four sayings of a busy line, and room for a few other rows beside them.
    assert.ok(chars < 1000, `${chars} characters said in four sayings (the whole screen is about 2000)`);
    const lastAt = new Map();
    for (const h of later) {
      assert.notEqual(h.row, -1, 'the whole screen was said again while only a line changed');
      if (lastAt.has(h.row))
        assert.ok(h.at - lastAt.get(h.row) >= 950, `row ${h.row + 1} was said twice within ${(h.at - lastAt.get(h.row)).toFixed(0)} ms`);
      lastAt.set(h.row, h.at);
    }
  });
});

// The elements the Tab key stops at, in order, as the browser orders them: every focusable one
// with no negative tabindex, shown, in the order of the document (no tabindex above 0 is used).
const tabStops = (page) => page.evaluate(() => {
  const focusable = 'a[href], button, input, select, textarea, [tabindex]';
  if (document.querySelector('[tabindex]:not([tabindex="0"]):not([tabindex="-1"])')) return ['a tabindex above 0'];
  return [...document.querySelectorAll(focusable)]
    .filter((e) => e.tabIndex >= 0 && !e.disabled && e.getClientRects().length > 0)
    .map((e) => e.id || e.dataset.key || e.tagName);
});
const BAR = ['pace', 'full-screen', 'screenshot', 'record', 'numbers'];

test('the Tab order: the screen, then the bar; the letters box only beside the touch keys', async (t) => {
  await t.test('without the touch keys', async () => {
    await withSuite('', async (page) => {
      await idle(page);
      assert.deepEqual(await tabStops(page), ['screen', ...BAR]);
      await page.press('F10');
      await waitFor(page, () => document.activeElement.id === 'full-screen', 2000, 'the bar');
      await page.press('Tab', ['Shift']);
      assert.equal(await activeId(page), 'pace');
      await page.press('Tab', ['Shift']);
      assert.equal(await activeId(page), 'screen', 'Shift+Tab from the bar does not reach the screen');
    });
  });
  await t.test('with the touch keys', async () => {
    await withSuite('?keys=on', async (page) => {
      const keys = await page.evaluate(() => [...document.querySelectorAll('#touch-keys button')]
        .map((b) => b.dataset.key || b.id));
      assert.deepEqual(await tabStops(page), ['screen', 'letters-box', ...keys, ...BAR]);
    });
  });
});

test('Shift+Tab on the screen is the program\'s, as Tab is', async () => {
  await withSuite('', async (page) => {
    await idle(page);
    await page.evaluate(() => {
      window.cancelled = null;
      window.addEventListener('keydown', (e) => (window.cancelled = e.defaultPrevented));
    });
    const before = await page.evaluate(() => chaoslab.keys());
    await page.press('Tab', ['Shift']);
    await idle(page);
    assert.equal(await activeId(page), 'screen', 'Shift+Tab took the focus from the screen');
    assert.equal(await page.evaluate(() => window.cancelled), true);
    const now = await page.evaluate(() => chaoslab.keys());
    assert.equal(now.typed - before.typed, 1, 'Shift+Tab was not typed as Tab');
  });
});

// Runs axe-core in the page (served by the tests' server beside the site) and hands back its
// violations, each as its rule and the elements it found.
async function axeViolations(page) {
  await page.evaluate(() => new Promise((resolve, reject) => {
    if (window.axe) return resolve();
    const script = document.createElement('script');
    script.src = 'axe.min.js';
    script.onload = resolve;
    script.onerror = () => reject(new Error('axe.min.js did not load'));
    document.head.appendChild(script);
  }));
  return page.evaluate(async () => {
    const result = await axe.run(document);
    return result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

test('the accessibility checker finds nothing, with the touch keys and during a lesson', async (t) => {
  const cases = [
    { name: 'the menu', query: '' },
    { name: 'the touch keys', query: '?keys=on' },
    { name: 'a lesson', query: '?lesson=lessons/chaos-game.script',
      ready: (page) => waitFor(page, () => chaoslabLesson.caption().includes('Space goes on'), 15000, 'the lesson\'s pause') },
  ];
  for (const { name, query, ready } of cases) {
    await t.test(name, async () => {
      await withSuite(query, async (page) => {
        await (ready ? ready(page) : idle(page));
        assert.deepEqual(await axeViolations(page), []);
      });
    });
  }
});

test('a click that only brings the focus back reaches no program', async () => {
  const place = ['-0.75', '0.1', '0.05', '300'];
  await withSuite('?program=mm&args=' + place.join(','), async (page) => {
    await idle(page);
    await page.evaluate(() => document.getElementById('screen').blur());
    await waitFor(page, () => chaoslab.notice() !== '', 2000, 'the screen to say it has no focus');
    const [x, y] = await pointOf(page, '#screen', 100.5 / 640, 50.5 / 350);
    await page.click(x, y);
    await sleep(300);
    await idle(page);
    assert.equal(await activeId(page), 'screen');
    const d = differences((await pageScreen(page)).rgb, nativeScreen(['idle'], 'mm', place).rgb);
    assert.equal(d.count, 0, `the click moved the zoom box: ${d.count} pixels differ, first at ${d.first.join(' ')}`);
    // With the focus there, a click is the program's.
    await page.click(x, y);
    await idle(page);
    const moved = differences((await pageScreen(page)).rgb, nativeScreen(['idle', 'click 100 50', 'idle'], 'mm', place).rgb);
    assert.equal(moved.count, 0, 'a click on the focused screen did not move the zoom box');
  });
});

test('an unknown program in the address is said under the screen, with the programs, and the menu starts', async (t) => {
  for (const name of ['nosuch', 'MM']) {
    await t.test(name, async () => {
      await withSuite('?program=' + name, async (page) => {
        await idle(page);
        await expectTitle(page, 'menu - chaoslab');
        const said = await page.evaluate(() => chaoslab.status());
        assert.match(said, new RegExp(`no program "${name}"`));
        for (const program of ['menu', 'cornerhop', 'mm', 'lorenz', 'hilbert']) assert.match(said, new RegExp(`\\b${program}\\b`));
        await sleep(4500);  // longer than a passing message
        assert.equal(await page.evaluate(() => chaoslab.status()), said, 'the note went before a key or click');
      });
    });
  }
});

test('a refusal of full screen stays under the screen until the next key or click', async () => {
  await withSuite('', async (page) => {
    await idle(page);
    // An engine that says no (WebKit in some windows; any browser's settings may).
    await page.evaluate(() => {
      for (const name of ['requestFullscreen', 'webkitRequestFullscreen'])
        Element.prototype[name] = () => Promise.reject(new TypeError('not allowed'));
    });
    const [x, y] = await pointOf(page, '#full-screen');
    await page.click(x, y);
    await waitFor(page, () => /full screen/.test(chaoslab.status()), 2000, 'the refusal to be said');
    assert.equal(await activeId(page), 'screen');
    await sleep(4500);  // longer than a passing message
    assert.match(await page.evaluate(() => chaoslab.status()), /full screen/, 'the refusal went before a key or click');
    await page.press('x');
    await waitFor(page, () => !/full screen/.test(chaoslab.status()), 2000, 'a key to take the refusal away');
  });
});
