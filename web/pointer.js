// The page's mouse: presses, holds, double clicks, wheel steps and touches on the screen, sent to
// the suite as the machine's mouse events on the screen pixel under the pointer (platform/keys.h):
// a button going down is a click, moves while it is held follow, and its coming up is the
// release, so a plain click is a click and a release. A finger is the left button; a second
// finger on the screen makes the hold the right button's, at the middle of the two. Only a
// program that reads the mouse gets them; the module drops them for every other.
'use strict';

(function () {
  const WIDTH = 640, HEIGHT = 350;
  const CLICK = 1, DOUBLE_CLICK = 2, WHEEL = 3, MOVE = 4, RELEASE = 5;
  const LEFT = 1, RIGHT = 3;
  // A second press this soon and this near the first is a double click (a third is a click).
  const DOUBLE_CLICK_MS = 500, DOUBLE_CLICK_PIXELS = 4;
  const canvas = document.getElementById('screen');
  const lettersBox = document.getElementById('letters-box');
  const Module = (window.Module = window.Module || {});

  // The screen pixel under the pointer, or null off the canvas; with `nearest`, the nearest pixel
  // of the screen wherever the pointer is (a held button's moves and release go on off it).
  function pixelOf(e, nearest) {
    const r = canvas.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return null;
    let x = Math.floor(((e.clientX - r.left) * WIDTH) / r.width);
    let y = Math.floor(((e.clientY - r.top) * HEIGHT) / r.height);
    if (nearest) {
      x = Math.min(Math.max(x, 0), WIDTH - 1);
      y = Math.min(Math.max(y, 0), HEIGHT - 1);
    }
    if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT) return null;
    return { x, y };
  }

  function send(kind, at, button, steps) {
    if (!Module._chaoslab_mouse || !at) return;
    Module._chaoslab_mouse(kind, at.x, at.y, button, steps);
  }

  // The hold under way: its button, the pointers (fingers) on the screen, where it is, and
  // whether its release was sent (the fingers still down then send nothing more).
  let held = null;
  let lastPress = null;  // the time and pixel of the last click, for a double click

  function middle(pointers) {
    const at = [...pointers.values()];
    const x = at.reduce((sum, p) => sum + p.x, 0) / at.length;
    const y = at.reduce((sum, p) => sum + p.y, 0) / at.length;
    return { x: Math.floor(x), y: Math.floor(y) };
  }

  canvas.addEventListener('pointerdown', (e) => {
    if (held) {
      // A second finger: the hold zooms the other way, from the middle of the two.
      if (held.done || e.pointerType !== 'touch' || held.pointers.size !== 1) return;
      const at = pixelOf(e, true);
      send(RELEASE, held.at, held.button, 0);
      held.pointers.set(e.pointerId, at);
      held.button = RIGHT;
      held.at = middle(held.pointers);
      send(CLICK, held.at, held.button, 0);
      canvas.setPointerCapture(e.pointerId);
      return;
    }
    // A press that only brings the focus back to the screen is nobody's click, nor is one while
    // a lesson plays.
    const active = document.activeElement;
    if ((active !== canvas && active !== lettersBox) || !document.hasFocus()) return;
    if (window.chaoslabLessonPlaying && window.chaoslabLessonPlaying()) return;
    const at = pixelOf(e, false);
    if (!at) return;
    const button = e.button === 2 ? RIGHT : e.button === 1 ? 2 : LEFT;
    const now = performance.now();
    const twice = lastPress && button === LEFT && now - lastPress.time < DOUBLE_CLICK_MS &&
                  Math.abs(at.x - lastPress.x) <= DOUBLE_CLICK_PIXELS &&
                  Math.abs(at.y - lastPress.y) <= DOUBLE_CLICK_PIXELS;
    lastPress = twice ? null : { time: now, x: at.x, y: at.y };
    held = { button, at, pointers: new Map([[e.pointerId, at]]), done: false };
    send(twice ? DOUBLE_CLICK : CLICK, at, button, 0);
    canvas.setPointerCapture(e.pointerId);
  });

  canvas.addEventListener('pointermove', (e) => {
    if (!held || held.done || !held.pointers.has(e.pointerId)) return;
    held.pointers.set(e.pointerId, pixelOf(e, true));
    const at = middle(held.pointers);
    if (at.x === held.at.x && at.y === held.at.y) return;
    held.at = at;
    send(MOVE, at, held.button, 0);
  });

  function lift(e) {
    if (!held || !held.pointers.has(e.pointerId)) return;
    if (!held.done) send(RELEASE, held.at, held.button, 0);
    held.done = true;
    held.pointers.delete(e.pointerId);
    if (held.pointers.size === 0) held = null;
  }
  canvas.addEventListener('pointerup', lift);
  canvas.addEventListener('pointercancel', lift);
  canvas.addEventListener('lostpointercapture', lift);

  // The right button is the program's, and so is a long press of a finger.
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  canvas.addEventListener('wheel', (e) => {
    if (e.deltaY === 0) return;
    e.preventDefault();  // the wheel sizes things on the screen, not the page's scroll
    send(WHEEL, pixelOf(e, false), 0, e.deltaY < 0 ? 1 : -1);
  }, { passive: false });
})();
