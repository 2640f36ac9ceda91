// Figures of the browser edition (a measurement, not a test), in one run on this machine: the
// site's transfer size, and in each engine of CHAOSLAB_BROWSERS (default all three) the load time
// to the menu, the hexagon game's points per second beside the native build's (its real clock,
// build/bench/bin/cornerhop_bench) measured at the same time, so that a machine busy with other
// work slows both alike, and the page's CPU while the menu waits for a key.
//
// node measure.mjs [SECONDS]; needs the bench preset built (cmake --build --preset bench).

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {
  ENGINES, openSuite, play, rendererPercent, rendererTicks, root, serveSite, site, sleep, startEngine,
  waitFor,
} from './browser.mjs';

const seconds = Number(process.argv[2] || 10);
const engines = (process.env.CHAOSLAB_BROWSERS || 'chromium,firefox,webkit').split(',');
const bench = path.join(root, 'build', 'bench', 'bin', 'cornerhop_bench');

// The native build's hexagon game on its real clock, in points per second, over about `time`
// seconds, as it goes on beside whatever else runs.
function nativeRate(time) {
  return new Promise((resolve, reject) => {
    const run = spawn(bench, ['--benchmark_filter=hexagon_game_real_clock', '--benchmark_format=json',
                              `--benchmark_min_time=${time}`], { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '', err = '';
    run.stdout.on('data', (d) => (out += d));
    run.stderr.on('data', (d) => (err += d));
    run.on('error', reject);
    run.on('close', (code) => {
      if (code !== 0) reject(new Error(`${bench} failed (cmake --build --preset bench): ${err}`));
      else resolve(JSON.parse(out).benchmarks[0].items_per_second);
    });
  });
}

// Every file of the site, its folders (lessons/) walked too.
function transferSize(dir = site) {
  let raw = 0, gzipped = 0;
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const name = path.join(dir, entry.name);
    if (entry.isDirectory()) {
      const inner = transferSize(name);
      raw += inner.raw;
      gzipped += inner.gzipped;
    } else if (entry.isFile()) {
      const data = fs.readFileSync(name);
      raw += data.length;
      gzipped += zlib.gzipSync(data, { level: 9 }).length;
    }
  }
  return { raw, gzipped };
}

async function loadMs(engine, url) {
  const tab = await engine.newTab();
  const start = Date.now();
  await tab.goto(url);
  await waitFor(tab, () => window.chaoslab && chaoslab.ready() && chaoslab.waiting(), 30000, 'the menu');
  const ms = Date.now() - start;
  await tab.close();
  return ms;
}

// The page's hexagon game in points per second, and the native build's measured meanwhile.
async function hexagonRates(engine, url) {
  const tab = await openSuite(engine, url);
  await play(tab, ['idle', 'type c', 'idle', 'type h', 'idle', 'type {enter}']);
  await sleep(2000);  // into the game's loop, and past the engine's first compilations of it
  const native = nativeRate(seconds);
  const p0 = await tab.evaluate(() => chaoslab.polls());
  const t0 = Date.now();
  await sleep(seconds * 1000);
  const p1 = await tab.evaluate(() => chaoslab.polls());
  const rate = ((p1 - p0) * 1000) / (Date.now() - t0);
  await tab.close();
  return { rate, native: await native };
}

async function idleCpu(engine, url) {
  const tab = await openSuite(engine, url);
  await play(tab, ['idle']);
  await sleep(3000);  // past the menu's first second of polls; closed pages' processes gone
  const before = rendererTicks(engine);
  await sleep(seconds * 1000);
  const percent = rendererPercent(before, rendererTicks(engine), seconds);
  await tab.close();
  return percent;
}

const size = transferSize();
console.log(`the site: ${(size.raw / 1024).toFixed(0)} KB, ${(size.gzipped / 1024).toFixed(0)} KB gzipped`);
const server = await serveSite();
for (const name of engines) {
  if (!ENGINES[name]?.find()) {
    console.log(`${name}: not here`);
    continue;
  }
  const engine = await startEngine(name);
  try {
    await loadMs(engine, server.url);  // a first load, which compiles the module once
    const load = await loadMs(engine, server.url);
    const { rate, native } = await hexagonRates(engine, server.url);
    const cpu = await idleCpu(engine, server.url);
    console.log(`${name}: load ${load} ms, hexagon ${(rate / 1e6).toFixed(2)} M points/s beside ` +
                `${(native / 1e6).toFixed(2)} M natively (${((100 * rate) / native).toFixed(0)}%), ` +
                `idle ${cpu.toFixed(2)}% of a core`);
  } finally {
    await engine.close();
  }
}
server.close();
