// Converts one DWG file to DXF: node dwgconv.mjs <source.dwg> <target.dxf>
// The target must not exist yet; it is created exclusively and removed again on failure.
// Exit codes: 0 written, 1 usage, 2 source unreadable or too large, 3 not a DWG of R13 or
// later, 4 conversion failed, 5 target not written. A failure is told in one line on stderr.
// Separate program over @mlightcad/libredwg-web; GPL-3.0-or-later.

import { closeSync, fstatSync, openSync, readSync, unlinkSync, writeFileSync } from 'node:fs';
import { constants as fsc } from 'node:fs';
import { setFlagsFromString } from 'node:v8';

// The optimising tier spends ~20 s of CPU on the 11 MB module; the baseline tier converts in ~1 s.
setFlagsFromString('--liftoff-only');

const MAX_SOURCE = 256 * 1024 * 1024;
const MAX_TARGET = 1024 * 1024 * 1024;

function fail(code, text) {
  process.stderr.write(`dwgconv: ${text}\n`);
  process.exit(code);
}

function readSource(path) {
  let fd;
  try {
    fd = openSync(path, fsc.O_RDONLY | fsc.O_NONBLOCK | fsc.O_NOCTTY);
  } catch (e) {
    fail(2, `cannot open the source (${e.code})`);
  }
  try {
    const st = fstatSync(fd);
    if (!st.isFile()) fail(2, 'the source is not a regular file');
    if (st.size > MAX_SOURCE) fail(2, 'the source is too large');
    const buf = Buffer.alloc(st.size);
    let got = 0;
    while (got < st.size) {
      const n = readSync(fd, buf, got, st.size - got, got);
      if (n <= 0) break;
      got += n;
    }
    if (got !== st.size) fail(2, 'the source changed while it was read');
    return buf;
  } finally {
    closeSync(fd);
  }
}

// "AC1012" (R13) and later; older files convert to nothing.
function versionOk(buf) {
  if (buf.length < 6) return false;
  const head = buf.subarray(0, 6).toString('latin1');
  const m = /^AC(\d{4})$/.exec(head);
  return m !== null && Number(m[1]) >= 1012;
}

const [source, target] = process.argv.slice(2);
if (!source || !target || process.argv.length !== 4) fail(1, 'usage: dwgconv.mjs <source.dwg> <target.dxf>');

const data = readSource(source);
if (!versionOk(data)) fail(3, 'not a DWG file of release 13 or later');

// DXF line weight of each DWG line-weight index (29-31: by layer, by block, default).
const LINE_WEIGHTS = [0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106,
  120, 140, 158, 200, 211];
function lineWeightOf(index) {
  if (index >= 0 && index < LINE_WEIGHTS.length) return LINE_WEIGHTS[index];
  return index === 29 ? -1 : index === 30 ? -2 : -3;
}

// The 255 standard DXF colours as [r, g, b]: 1-9 named, 10-249 by hue in 15-degree steps with
// five brightnesses at full and half saturation, 250-255 greys.
const ACI = (() => {
  const t = [null, [255, 0, 0], [255, 255, 0], [0, 255, 0], [0, 255, 255], [0, 0, 255], [255, 0, 255],
    [255, 255, 255], [128, 128, 128], [192, 192, 192]];
  const levels = [255, 204, 153, 127, 76];
  for (let i = 10; i < 250; i++) {
    const hue = Math.floor((i - 10) / 10) * 15, k = (i - 10) % 10;
    const v = levels[k >> 1], low = k & 1 ? v * 0.5 : 0;
    const rgb = [0, 0, 0];
    const sector = Math.floor(hue / 60), f = (hue % 60) / 60;
    const rise = low + (v - low) * f, fall = v - (v - low) * f;
    const order = [[v, rise, low], [fall, v, low], [low, v, rise], [low, fall, v], [rise, low, v], [v, low, fall]][sector];
    for (let c = 0; c < 3; c++) rgb[c] = Math.floor(order[c]);
    t.push(rgb);
  }
  for (const g of [51, 91, 132, 173, 214, 255]) t.push([g, g, g]);
  return t;
})();

// The standard colour nearest to an RGB value (what a DXF gives beside a true colour).
function nearestAci(rgb) {
  const r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  let best = 7, bestD = Infinity;
  for (let i = 1; i < 256; i++) {
    const [cr, cg, cb] = ACI[i];
    const d = (cr - r) ** 2 + (cg - g) ** 2 + (cb - b) ** 2;
    if (d < bestD) {
      best = i;
      bestD = d;
    }
  }
  return best;
}

// On/off state, line weight and true colour of every layer by its handle (upper-case hex), read
// from the drawing itself: the library's DXF writer marks every layer off, drops line weights and
// writes a true colour's low byte as the layer's colour number. Read in an instance of its own,
// since an instance that met a reading error may fail afterwards.
async function layerStates(mod, data) {
  const states = new Map();
  const wasm = await mod.createModule({ print: () => {}, printErr: () => {} });
  const lib = mod.LibreDwg.createByWasmInstance(wasm);
  // The wrapper reports reading warnings on the console; stderr keeps this program's own lines.
  const warn = console.warn;
  console.warn = () => {};
  let dwg;
  try {
    dwg = lib.dwg_read_data(data, mod.Dwg_File_Type.DWG);
  } finally {
    console.warn = warn;
  }
  if (!dwg) return states;
  // Line weights exist from R2000 on; older files give 0 for every layer.
  const weights = Number(data.subarray(2, 6).toString('latin1')) >= 1015;
  const count = lib.dwg_get_num_objects(dwg);
  for (let i = 0; i < count; i++) {
    const obj = lib.dwg_get_object(dwg, i);
    if (!obj || lib.dwg_object_get_fixedtype(obj) !== mod.Dwg_Object_Type.DWG_TYPE_LAYER) continue;
    const tio = lib.dwg_object_to_object_tio(obj);
    const handle = lib.dwg_object_get_handle_object(obj);
    if (!tio || !handle) continue;
    const linewt = lib.dwg_dynapi_entity_data(tio, 'linewt');
    const color = lib.dwg_dynapi_entity_data(tio, 'color');
    const method = color ? (color.method || (color.rgb >>> 24)) : 0;
    states.set(BigInt(handle.value).toString(16).toUpperCase(), {
      off: lib.dwg_dynapi_entity_data(tio, 'off') ? true : false,
      weight: weights && Number.isInteger(linewt) ? lineWeightOf(linewt) : null,
      rgb: method === 0xc2 ? color.rgb & 0xffffff : null,
    });
  }
  return states;
}

// The (code, value) lines of an ASCII DXF from a byte offset, with the value's byte range.
function* groups(buf, from) {
  let at = from;
  while (at < buf.length) {
    const codeEnd = buf.indexOf(0x0a, at);
    if (codeEnd < 0) return;
    const valueEnd = buf.indexOf(0x0a, codeEnd + 1);
    if (valueEnd < 0) return;
    const trimCr = (end) => (end > 0 && buf[end - 1] === 0x0d ? end - 1 : end);
    const code = Number(buf.subarray(at, trimCr(codeEnd)).toString('latin1').trim());
    const start = codeEnd + 1;
    const end = trimCr(valueEnd);
    yield { code, value: buf.subarray(start, end).toString('latin1').trim(), start, end };
    at = valueEnd + 1;
  }
}

// The DXF with each LAYER record's colour sign (negative: off), true colour and line weight set
// from the states; a layer without a state is taken as on. Only the LAYER table is read and
// changed, and its groups stay in their order (the edits are made in file order).
function fixLayers(dxf, states) {
  const edits = [];
  let inLayers = false, lastWasTable = false, record = null;
  const close = () => {
    if (!record) return;
    const state = states.get(record.handle);
    const trueColor = state && state.rgb !== null;
    if (record.color) {
      const magnitude = trueColor ? nearestAci(state.rgb) : Math.abs(Number(record.color.value)) || 7;
      const color = state && state.off ? -magnitude : magnitude;
      edits.push({ ...record.color, text: String(color).padStart(6) });
    }
    if (record.trueColor && trueColor) edits.push({ ...record.trueColor, text: String(state.rgb).padStart(9) });
    if (record.weight && state && state.weight !== null)
      edits.push({ ...record.weight, text: String(state.weight).padStart(6) });
    record = null;
  };
  for (const g of groups(dxf, 0)) {
    if (g.code === 0) {
      close();
      if (inLayers && g.value === 'ENDTAB') break;
      if (inLayers && g.value === 'LAYER') record = { handle: '' };
      lastWasTable = g.value === 'TABLE';
      continue;
    }
    if (lastWasTable && g.code === 2) inLayers = g.value.toUpperCase() === 'LAYER';
    lastWasTable = false;
    if (!record) continue;
    if (g.code === 5) record.handle = g.value.toUpperCase();
    else if (g.code === 62 && !record.color) record.color = g;
    else if (g.code === 370 && !record.weight) record.weight = g;
    else if (g.code === 420 && !record.trueColor) record.trueColor = g;
  }
  if (edits.length === 0) return dxf;
  const parts = [];
  let at = 0;
  for (const e of edits) {
    parts.push(dxf.subarray(at, e.start), Buffer.from(e.text, 'latin1'));
    at = e.end;
  }
  parts.push(dxf.subarray(at));
  return Buffer.concat(parts);
}

let dxf = null;
let mod = null;
try {
  mod = await import('@mlightcad/libredwg-web');
  const lib = await mod.createModule({ print: () => {}, printErr: () => {} });
  lib.FS.writeFile('/in.dwg', data);
  const err = lib.dwg_write_dxf('/in.dwg', '/out.dxf');
  // Bits below 128 are warnings of the reader; the DXF is complete.
  if (err < 128) dxf = Buffer.from(lib.FS.readFile('/out.dxf'));
} catch (e) {
  fail(4, `conversion failed (${e && e.message ? e.message : e})`);
}
if (dxf === null || dxf.length === 0) fail(4, 'conversion failed');
if (dxf.length > MAX_TARGET) fail(4, 'the converted file is too large');

let states = new Map();
try {
  states = await layerStates(mod, data);
} catch (e) {
  process.stderr.write(`dwgconv: layer states not read, every layer shown (${e && e.message ? e.message : e})\n`);
}
dxf = fixLayers(dxf, states);

try {
  writeFileSync(target, dxf, { flag: 'wx', mode: 0o600 });
} catch (e) {
  if (e.code !== 'EEXIST') {
    try { unlinkSync(target); } catch {}
  }
  fail(5, `cannot write the target (${e.code})`);
}
process.exit(0);
