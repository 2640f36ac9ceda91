// Figures of the browser edition (a measurement, not a test), in one run on this machine: the
// site's transfer size, and in each engine of CHAOSLAB_BROWSERS (default all three) and each of
// the page's builds (the main build, served without isolation, and the worker build, served
// cross-origin isolated) the load time to the menu, the hexagon game's points per second beside
// the native build's (its real clock, build/bench/bin/cornerhop_bench) measured at the same time,
// ROUNDS times, so that a machine busy with other work slows both alike, where the page's thread
// spends its time meanwhile, and the page's CPU while the menu waits for a key.
//
// The whole run, the browsers and the native game with it, is pinned to the cores CHAOSLAB_CORES
// names (default 0-2, a classroom laptop's three; "all" for no pinning) through taskset.
//
// node measure.mjs [SECONDS] [ROUNDS]; needs the bench preset built (cmake --build --preset bench).

import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {
  ENGINES, openSuite, play, rendererPercent, rendererTicks, root, serveSite, site, sleep, startEngine,
  waitFor,
} from './browser.mjs';

const cores = process.env.CHAOSLAB_CORES || '0-2';
if (cores !== 'all' && process.env.CHAOSLAB_MEASURE_PINNED !== cores) {
  // Again under taskset: every process the run starts keeps its cores.
  const run = spawnSync('taskset', ['-c', cores, process.execPath, ...process.argv.slice(1)],
                        { stdio: 'inherit', env: { ...process.env, CHAOSLAB_MEASURE_PINNED: cores } });
  if (run.error) throw new Error(`taskset (util-linux) could not pin the run: ${run.error.message}`);
  process.exit(run.status ?? 1);
}

const seconds = Number(process.argv[2] || 10);
const rounds = Number(process.argv[3] || 3);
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

// Times the page's own steps on its thread from now on: the display's frames (each animation
// frame's callbacks: the look at the screen, the colour lookup of the frame, its upload and
// scaling), and in the main build the program's turns handed to the browser (the clock's waits
// and yields, each an unwinding and rewinding of its stack).
async function probeSteps(tab) {
  await tab.evaluate(() => {
    const probe = (window.measureProbe = { frameMs: 0, frames: 0, yields: 0, since: performance.now() });
    const request = window.requestAnimationFrame.bind(window);
    let lastFrame = -1;
    window.requestAnimationFrame = (callback) => request((time) => {
      const start = performance.now();
      try {
        callback(time);
      } finally {
        probe.frameMs += performance.now() - start;
        if (time !== lastFrame) probe.frames++;
        lastFrame = time;
      }
    });
    const look = Module.onChaoslabWait;
    if (look) Module.onChaoslabWait = () => {
      probe.yields++;
      look();
    };
  });
}

async function readSteps(tab) {
  return tab.evaluate(() => {
    const p = window.measureProbe, now = performance.now(), s = (now - p.since) / 1000;
    const out = { frames: p.frames / s, frameShare: p.frameMs / (now - p.since), yields: p.yields / s };
    Object.assign(p, { frameMs: 0, frames: 0, yields: 0, since: now });
    return out;
  });
}

// Chromium's sampling profile of the page's thread while the game runs: the share of each kind of
// work (the module's code, the page's scripts, emscripten's glue, the browser's own work, idle).
async function chromiumProfile(engine, tab) {
  if (engine.name !== 'chromium') return null;
  const cdp = await tab.page.createCDPSession();
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.start');
  await sleep(3000);
  const { profile } = await cdp.send('Profiler.stop');
  await cdp.detach();
  const kinds = new Map();
  const total = profile.samples.length;
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  for (const id of profile.samples) {
    const { url, functionName } = byId.get(id).callFrame;
    const kind = url.endsWith('.wasm') || functionName.startsWith('wasm-function') ? 'the module'
      : /chaoslab(-threads)?\.js$/.test(url) ? 'emscripten glue'
      : url ? 'page scripts'
      : functionName === '(idle)' ? 'idle'
      : functionName === '(garbage collector)' ? 'garbage collection' : 'the browser';
    kinds.set(kind, (kinds.get(kind) || 0) + 1);
  }
  return [...kinds].sort((a, b) => b[1] - a[1])
    .map(([kind, n]) => `${kind} ${((100 * n) / total).toFixed(0)}%`).join(', ');
}

// The page's hexagon game in points per second, and the native build's measured meanwhile, with
// where the page's thread spent its time.
async function hexagonRates(engine, url, build) {
  const tab = await openSuite(engine, url, '', build);
  await play(tab, ['idle', 'type c', 'idle', 'type h', 'idle']);
  await probeSteps(tab);
  await play(tab, ['type {enter}']);
  await sleep(2000);  // into the game's loop, and past the engine's first compilations of it
  const native = nativeRate(seconds);
  await readSteps(tab);
  const p0 = await tab.evaluate(() => chaoslab.polls());
  const t0 = Date.now();
  await sleep(seconds * 1000);
  const p1 = await tab.evaluate(() => chaoslab.polls());
  const rate = ((p1 - p0) * 1000) / (Date.now() - t0);
  const steps = await readSteps(tab);
  const profile = await chromiumProfile(engine, tab);
  await tab.close();
  return { rate, native: await native, steps, profile };
}

async function idleCpu(engine, url, build) {
  const tab = await openSuite(engine, url, '', build);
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
console.log(`pinned to cores ${cores}, ${seconds} s a round, ${rounds} rounds`);
const pct = (x) => `${(100 * x).toFixed(0)}%`;
for (const name of engines) {
  if (!ENGINES[name]?.find()) {
    console.log(`${name}: not here`);
    continue;
  }
  for (const build of ['main', 'threads']) {
    const server = await serveSite(site, { isolation: build === 'threads' });
    const label = `${name}, ${build === 'threads' ? 'worker' : 'main'} build`;
    // Each round in a browser of its own: WebKit's worker build keeps a page's thread running
    // after the page is left, which would slow the rounds after it.
    const fresh = async (measure) => {
      const engine = await startEngine(name);
      try {
        return await measure(engine);
      } finally {
        await engine.close();
      }
    };
    try {
      const load = await fresh(async (engine) => {
        await loadMs(engine, server.url);  // a first load, which compiles the module once
        return loadMs(engine, server.url);
      });
      const shares = [];
      for (let round = 1; round <= rounds; round++) {
        const { rate, native, steps, profile } = await fresh((engine) => hexagonRates(engine, server.url, build));
        shares.push(rate / native);
        console.log(`${label}, round ${round}: hexagon ${(rate / 1e6).toFixed(2)} M points/s beside ` +
                    `${(native / 1e6).toFixed(2)} M natively (${pct(rate / native)}); the page's thread: ` +
                    `${steps.frames.toFixed(0)} frames/s taking ${pct(steps.frameShare)} of it` +
                    (build === 'main' ? `, ${steps.yields.toFixed(0)} turns of the program a second` : '') +
                    (profile ? `; profile: ${profile}` : ''));
      }
      const cpu = await fresh((engine) => idleCpu(engine, server.url, build));
      console.log(`${label}: ` +
                  `load ${load} ms, page against native ${shares.map(pct).join(' ')}, idle ${cpu.toFixed(2)}% of a core`);
    } finally {
      server.close();
    }
  }
}
