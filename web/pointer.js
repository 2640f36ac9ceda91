// The page's mouse: clicks, double clicks, wheel steps and taps on the screen, sent to the suite
// as the machine's mouse events on the screen pixel under the pointer (platform/keys.h). Only a
// program that reads the mouse gets them; the module drops them for every other.
'use strict';

(function () {
  const WIDTH = 640, HEIGHT = 350;
  const CLICK = 1, DOUBLE_CLICK = 2, WHEEL = 3;
  const canvas = document.getElementById('screen');
  const Module = (window.Module = window.Module || {});

  // The screen pixel under the pointer, or null off the canvas.
  function pixelOf(e) {
    const r = canvas.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return null;
    const x = Math.floor(((e.clientX - r.left) * WIDTH) / r.width);
    const y = Math.floor(((e.clientY - r.top) * HEIGHT) / r.height);
    if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT) return null;
    return { x, y };
  }

  function send(kind, at, button, steps) {
    if (!Module._chaoslab_mouse || !at) return;
    Module._chaoslab_mouse(kind, at.x, at.y, button, steps);
  }

  // A click, and the second click of a double click as a double click (as the window counts
  // them); a tap on a touch screen is a click too.
  canvas.addEventListener('click', (e) => {
    send(e.detail === 2 ? DOUBLE_CLICK : CLICK, pixelOf(e), e.button + 1, 0);
  });
  canvas.addEventListener('wheel', (e) => {
    if (e.deltaY === 0) return;
    e.preventDefault();  // the wheel sizes things on the screen, not the page's scroll
    send(WHEEL, pixelOf(e), 0, e.deltaY < 0 ? 1 : -1);
  }, { passive: false });
})();
