// Figures of the browser edition in Debian's headless chromium (a measurement, not a test):
// points per second of cornerhop's classic game at speed 3 and of its hexagon game, which has no
// pause, counted as the games' keyboard polls (one a point); and the renderer's CPU while the
// suite's menu, and a prompt with its blinking cursor, wait for a key.
//
// node measure.mjs [SECONDS]; compare with build/bench/bin/cornerhop_bench and bench/idle_cpu.

import {
  findChromium, openSuite, play, rendererPercent, rendererTicks, serveSite, sleep, startBrowser,
} from './browser.mjs';

const seconds = Number(process.argv[2] || 10);
const chromium = findChromium();
if (!chromium) {
  console.error('no chromium (tools/setup.sh installs it)');
  process.exit(2);
}
const server = await serveSite();
const { browser, close } = await startBrowser(chromium);

async function pointsPerSecond(script) {
  const page = await openSuite(browser, server.url);
  await play(page, script);
  await sleep(1000);  // into the game's loop
  const p0 = await page.evaluate(() => chaoslab.polls());
  const t0 = Date.now();
  await sleep(seconds * 1000);
  const p1 = await page.evaluate(() => chaoslab.polls());
  const rate = ((p1 - p0) * 1000) / (Date.now() - t0);
  await page.close();
  return rate;
}

async function idleCpu(script) {
  const page = await openSuite(browser, server.url);
  await play(page, script);
  await sleep(3000);  // the renderers of pages closed before have ended by now
  const before = rendererTicks(browser.process());
  await sleep(seconds * 1000);
  const percent = rendererPercent(before, rendererTicks(browser.process()), seconds);
  await page.close();
  return percent;
}

const classic = await pointsPerSecond(['idle', 'type c', 'idle', 'type p', 'idle', 'type {enter}']);
console.log(`classic game at speed 3: ${classic.toFixed(1)} points/s in the page`);
const hexagon = await pointsPerSecond(['idle', 'type c', 'idle', 'type h', 'idle', 'type {enter}']);
console.log(`hexagon game: ${(hexagon / 1e6).toFixed(2)} M points/s in the page`);
// Three stretches each: a busy machine makes single figures vary.
const thrice = async (script) => {
  const figures = [];
  for (let i = 0; i < 3; i++) figures.push((await idleCpu(script)).toFixed(2) + '%');
  return figures.join(', ');
};
console.log(`renderer CPU over ${seconds} s, the menu waiting: ${await thrice(['idle'])} of a core`);
console.log(`renderer CPU over ${seconds} s, pixeltrack's prompt with its blinking cursor: ` +
            `${await thrice(['idle', 'type n', 'idle', 'type {enter}', 'idle'])} of a core`);

await close();
server.close();
