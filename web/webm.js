// The WebM files of the Record button, made seekable. The browser's MediaRecorder writes a WebM as
// for a live stream: its Segment Info holds no Duration, so players show the length as "Infinity"
// and a slide cannot seek in it. withDuration reads the finished file's blocks for the end of the
// last one (or takes the time the recording ran, when that is longer: the last picture then stays
// to the end) and writes it as the Duration element of the Segment Info, where a muxer that knows
// the end writes it (Matroska's element 0x4489, a float in the Info's timecode units). Every offset
// that points past the Info (a Seek Head's, the Cues') moves with it. A file it cannot read whole,
// or whose fields cannot hold the change, is handed back as it was: it plays as before.
'use strict';

(function () {
  const EBML = 0x1a45dfa3, SEGMENT = 0x18538067, SEEK_HEAD = 0x114d9b74, INFO = 0x1549a966;
  const TRACKS = 0x1654ae6b, CLUSTER = 0x1f43b675, CUES = 0x1c53bb6b, DURATION = 0x4489;
  const TIMECODE_SCALE = 0x2ad7b1;
  const SEEK = 0x4dbb, SEEK_POSITION = 0x53ac, CUE_POINT = 0xbb, CUE_TRACK_POSITIONS = 0xb7;
  const CUE_CLUSTER_POSITION = 0xf1, TIMECODE = 0xe7, SIMPLE_BLOCK = 0xa3, BLOCK_GROUP = 0xa0;
  const BLOCK = 0xa1, BLOCK_DURATION = 0x9b;
  // The Segment's own children: where a Cluster of unknown size ends, the next of these begins.
  const SEGMENT_LEVEL = new Set([SEEK_HEAD, INFO, TRACKS, CLUSTER, CUES, 0x1941a469, 0x1043a770,
                                 0x1254c367, EBML, SEGMENT]);

  // A variable-length integer at `at`: an element's ID (its length marker kept) or a size (marker
  // dropped; all value bits set means "unknown"). Null where the bytes end first or it is no vint.
  function vint(b, at, end, isId) {
    if (at >= end) return null;
    let length = 1;
    while (length <= 8 && (b[at] & (0x80 >> (length - 1))) === 0) length++;
    if (length > (isId ? 4 : 8) || at + length > end) return null;
    let value = isId ? b[at] : b[at] & (0xff >> length);
    let allOnes = value === 0xff >> length;
    for (let i = 1; i < length; i++) {
      value = value * 256 + b[at + i];
      if (b[at + i] !== 0xff) allOnes = false;
    }
    if (!isId && allOnes) return { value: 0, length, unknown: true };
    if (!Number.isSafeInteger(value)) return null;
    return { value, length, unknown: false };
  }

  // The element whose header starts at `at`: its ID, where its size field lies, where its data
  // starts, and where it ends (null for an unknown size).
  function element(b, at, end) {
    const id = vint(b, at, end, true);
    const size = id && vint(b, at + id.length, end, false);
    if (!size) return null;
    const data = at + id.length + size.length;
    if (!size.unknown && data + size.value > end) return null;
    return { id: id.value, start: at, sizeAt: at + id.length, sizeLength: size.length, data,
             end: size.unknown ? null : data + size.value };
  }

  // The children of a master element of known size.
  function children(b, parent) {
    const out = [];
    for (let at = parent.data; at < parent.end;) {
      const e = element(b, at, parent.end);
      if (!e || e.end === null) throw new Error('a WebM element that cannot be read');
      out.push(e);
      at = e.end;
    }
    return out;
  }

  function uint(b, e) {
    let value = 0;
    for (let i = e.data; i < e.end; i++) value = value * 256 + b[i];
    return value;
  }

  // Writes value into the `length` bytes at `at`, as an unsigned integer or (isSize) as a size
  // vint of that length; false when it does not fit.
  function put(b, at, length, value, isSize) {
    const room = isSize ? 2 ** (7 * length) - 1 : 2 ** (8 * length);  // all ones is "unknown"
    if (!(value >= 0 && value < room)) return false;
    for (let i = length - 1; i >= 0; i--) {
      b[at + i] = value % 256;
      value = Math.floor(value / 256);
    }
    if (isSize) b[at] |= 0x80 >> (length - 1);
    return true;
  }

  // A Cluster's blocks, each as its time and its end in the Info's timecode units: where the
  // Cluster ends (a size of its own, or the next Segment-level element: MediaRecorder leaves
  // Cluster sizes unknown) and the latest end of its blocks.
  function readCluster(b, cluster, segmentEnd) {
    const end = cluster.end ?? segmentEnd;
    let time = 0, last = null, at = cluster.data;
    const block = (e, duration) => {
      const track = vint(b, e.data, e.end, false);
      if (!track || e.data + track.length + 2 > e.end) throw new Error('a WebM block that cannot be read');
      const relative = (b[e.data + track.length] << 24 >> 16) | b[e.data + track.length + 1];
      last = Math.max(last ?? -Infinity, time + relative + duration);
    };
    while (at < end) {
      const e = element(b, at, end);
      if (!e) break;  // the file ends inside it (a recording cut short): what came before counts
      if (cluster.end === null && SEGMENT_LEVEL.has(e.id)) break;
      if (e.end === null) throw new Error('a WebM element of unknown size inside a Cluster');
      if (e.id === TIMECODE) time = uint(b, e);
      else if (e.id === SIMPLE_BLOCK) block(e, 0);
      else if (e.id === BLOCK_GROUP) {
        const parts = children(b, e);
        const duration = parts.find((p) => p.id === BLOCK_DURATION);
        const inner = parts.find((p) => p.id === BLOCK);
        if (inner) block(inner, duration ? uint(b, duration) : 0);
      }
      at = e.end;
    }
    return { end: at, last };
  }

  // The file with its Duration written, at least `ms` milliseconds: a new Uint8Array, or `bytes`
  // itself when that cannot be.
  function withDuration(bytes, ms = 0) {
    const b = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    try {
      const head = element(b, 0, b.length);
      if (!head || head.id !== EBML || head.end === null) return b;
      const segment = element(b, head.end, b.length);
      if (!segment || segment.id !== SEGMENT) return b;
      const segmentEnd = segment.end ?? b.length;
      let info = null, last = null, scale = 1e6;
      const offsets = [];  // the Seek Head's and the Cues' positions, relative to the Segment's data
      for (let at = segment.data; at < segmentEnd;) {
        const e = element(b, at, segmentEnd);
        if (!e) break;
        if (e.id === CLUSTER) {
          const cluster = readCluster(b, e, segmentEnd);
          if (cluster.last !== null) last = Math.max(last ?? -Infinity, cluster.last);
          at = cluster.end;
          continue;
        }
        if (e.end === null) return b;  // nothing else may leave its size open
        if (e.id === INFO) {
          info = e;
          const given = children(b, e).find((c) => c.id === TIMECODE_SCALE);
          if (given) scale = uint(b, given) || scale;
        }
        if (e.id === SEEK_HEAD)
          for (const seek of children(b, e).filter((c) => c.id === SEEK))
            offsets.push(...children(b, seek).filter((c) => c.id === SEEK_POSITION));
        if (e.id === CUES)
          for (const point of children(b, e).filter((c) => c.id === CUE_POINT))
            for (const track of children(b, point).filter((c) => c.id === CUE_TRACK_POSITIONS))
              offsets.push(...children(b, track).filter((c) => c.id === CUE_CLUSTER_POSITION));
        at = e.end;
      }
      if (!info || last === null) return b;
      last = Math.max(last, (ms * 1e6) / scale);
      if (!(last > 0)) return b;
      const out = new Uint8Array(b);
      const view = new DataView(out.buffer);
      const known = children(b, info).find((c) => c.id === DURATION);
      if (known) {
        // A Duration already there (of whatever value) is overwritten in place.
        if (known.end - known.data === 8) view.setFloat64(known.data, last);
        else if (known.end - known.data === 4) view.setFloat32(known.data, last);
        else return b;
        return out;
      }
      const duration = new Uint8Array(11);
      duration.set([0x44, 0x89, 0x88]);
      new DataView(duration.buffer).setFloat64(3, last);
      const grow = duration.length;
      if (!put(out, info.sizeAt, info.sizeLength, info.end - info.data + grow, true)) return b;
      if (segment.end !== null &&
          !put(out, segment.sizeAt, segment.sizeLength, segment.end - segment.data + grow, true))
        return b;
      for (const p of offsets) {
        const position = uint(b, p);
        if (segment.data + position >= info.end &&
            !put(out, p.data, p.end - p.data, position + grow, false))
          return b;
      }
      const result = new Uint8Array(b.length + grow);
      result.set(out.subarray(0, info.end), 0);
      result.set(duration, info.end);
      result.set(out.subarray(info.end), info.end + grow);
      return result;
    } catch (e) {
      console.warn(`chaoslab: the recording's length could not be written (${e.message})`);
      return b;
    }
  }

  window.chaoslabWebm = { withDuration };
})();
