// Converts one DWG file to DXF: node dwgconv.mjs <source.dwg> <target.dxf>
// The target must not exist yet; it is created exclusively and removed again on failure.
// Exit codes: 0 written, 1 usage, 2 source unreadable or too large, 3 not a DWG of R13 or
// later, 4 conversion failed, 5 target not written.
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

let dxf = null;
try {
  const { createModule } = await import('@mlightcad/libredwg-web');
  const lib = await createModule({ print: () => {}, printErr: () => {} });
  lib.FS.writeFile('/in.dwg', data);
  const err = lib.dwg_write_dxf('/in.dwg', '/out.dxf');
  // Bits below 128 are warnings of the reader; the DXF is complete.
  if (err < 128) dxf = lib.FS.readFile('/out.dxf');
} catch (e) {
  fail(4, `conversion failed (${e && e.message ? e.message : e})`);
}
if (dxf === null || dxf.length === 0) fail(4, 'conversion failed');
if (dxf.length > MAX_TARGET) fail(4, 'the converted file is too large');

try {
  writeFileSync(target, dxf, { flag: 'wx', mode: 0o600 });
} catch (e) {
  if (e.code !== 'EEXIST') {
    try { unlinkSync(target); } catch {}
  }
  fail(5, `cannot write the target (${e.code})`);
}
process.exit(0);
