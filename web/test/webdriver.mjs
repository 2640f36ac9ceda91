// W3C WebDriver over HTTP, as much of it as the browser tests need, for Debian's WebKitWebDriver
// (webkit2gtk-driver), which drives WebKit's MiniBrowser. The driver listens on 127.0.0.1 only,
// at a free port; the browser it starts needs an X display, so an Xvfb of its own is started
// (where there is no Xvfb, the desktop's display).

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The key values WebDriver gives the keys that are not characters, by KeyboardEvent.key name.
const KEY_CODES = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Control: '\uE009',
  Alt: '\uE00A', Escape: '\uE00C', PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010',
  Home: '\uE011', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014',
  ArrowDown: '\uE015', Insert: '\uE016', Delete: '\uE017', Meta: '\uE03D',
};
for (let i = 1; i <= 12; i++) KEY_CODES['F' + i] = String.fromCharCode(0xe031 + i - 1);
export const keyValue = (name) => KEY_CODES[name] ?? name;

async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

// A private X server on a free display number, for the engines that need one, so that no window
// opens on the desktop of whoever runs the tests; null (the desktop's DISPLAY then) where there is
// no Xvfb but a display.
async function startXvfb() {
  const xvfb = process.env.PATH.split(':').some((dir) => fs.existsSync(path.join(dir, 'Xvfb')));
  if (!xvfb && process.env.DISPLAY) return null;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'chaoslab-xvfb-'));
  const said = path.join(dir, 'display');
  const fd = fs.openSync(said, 'w');
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1400x1100x24', '-nolisten', 'tcp'],
                       { stdio: ['ignore', 'ignore', 'ignore', fd] });
  fs.closeSync(fd);
  for (let i = 0; i < 100; i++) {
    const text = fs.readFileSync(said, 'utf8').trim();
    if (text) {
      fs.rmSync(dir, { recursive: true, force: true });
      return { display: ':' + text, process: server };
    }
    if (server.exitCode !== null) break;
    await sleep(50);
  }
  server.kill();
  fs.rmSync(dir, { recursive: true, force: true });
  throw new Error('Xvfb did not start (tools/setup.sh installs xvfb)');
}

// A WebDriver session: WebKitWebDriver started on a free port, one MiniBrowser window.
export class WebDriverSession {
  static async start({ driver = 'WebKitWebDriver', capabilities, environment = {} }) {
    const xvfb = await startXvfb();
    const port = await freePort();
    const env = { ...process.env, ...environment };
    if (xvfb) env.DISPLAY = xvfb.display;
    const child = spawn(driver, [`--port=${port}`, '--host=127.0.0.1'], { env, stdio: 'ignore' });
    const session = new WebDriverSession(`http://127.0.0.1:${port}`, child, xvfb);
    for (let i = 0; ; i++) {
      try {
        await session.call('GET', '/status');
        break;
      } catch (e) {
        if (i >= 100 || child.exitCode !== null) {
          await session.quit();
          throw new Error(`${driver} did not start: ${e.message}`);
        }
        await sleep(50);
      }
    }
    const created = await session.call('POST', '/session', { capabilities: { alwaysMatch: capabilities } });
    session.id = created.sessionId;
    return session;
  }

  constructor(base, child, xvfb) {
    this.base = base;
    this.child = child;
    this.xvfb = xvfb;
    this.id = null;
  }

  // The driver's process, whose descendants are the browser's.
  process() {
    return this.child;
  }

  async call(method, where, body) {
    const response = await fetch(this.base + where, {
      method, headers: { 'Content-Type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) {
      const v = answer.value || {};
      throw new Error(`WebDriver ${method} ${where}: ${v.error}: ${v.message}`);
    }
    return answer.value;
  }

  command(method, what, body) {
    return this.call(method, `/session/${this.id}${what}`, body);
  }

  // Runs fn(...args) in the page, awaiting what it returns; a throw in the page throws here.
  async evaluate(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      const args = Array.prototype.slice.call(arguments, 0, -1);
      Promise.resolve().then(() => (${fn}).apply(null, args))
        .then((value) => done({ value: value === undefined ? null : value }),
              (e) => done({ error: String((e && e.message) || e) }));`;
    const out = await this.command('POST', '/execute/async', { script, args });
    if (out && out.error !== undefined) throw new Error('in the page: ' + out.error);
    return out ? out.value : undefined;
  }

  async keys(actions) {
    await this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
    await this.command('DELETE', '/actions');
  }

  async pointer(type, x, y) {
    const actions = [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport', duration: 0 },
                     { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }];
    await this.command('POST', '/actions', {
      actions: [{ type: 'pointer', id: type, parameters: { pointerType: type }, actions }],
    });
    await this.command('DELETE', '/actions');
  }

  // A button pressed at (x, y) and held: the driver keeps it down until pointerUp.
  async pointerDown(type, x, y, button = 0) {
    const actions = [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport', duration: 0 },
                     { type: 'pointerDown', button }];
    await this.command('POST', '/actions', {
      actions: [{ type: 'pointer', id: type, parameters: { pointerType: type }, actions }],
    });
  }

  async pointerUp(type, button = 0) {
    await this.command('POST', '/actions', {
      actions: [{ type: 'pointer', id: type, parameters: { pointerType: type }, actions: [{ type: 'pointerUp', button }] }],
    });
    await this.command('DELETE', '/actions');
  }

  async wheel(x, y, deltaY) {
    const actions = [{ type: 'scroll', x: Math.round(x), y: Math.round(y), deltaX: 0, deltaY, origin: 'viewport',
                       duration: 0 }];
    await this.command('POST', '/actions', { actions: [{ type: 'wheel', id: 'wheel', actions }] });
    await this.command('DELETE', '/actions');
  }

  async quit() {
    if (this.id) await this.call('DELETE', `/session/${this.id}`).catch(() => {});
    this.id = null;
    this.child.kill();
    this.xvfb?.process.kill();
  }
}
