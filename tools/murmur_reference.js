// The independent reference for model keys: for each line of the file named on the command line,
// the first 64-bit half of MurmurHash3 x64 128 with seed 0 over the line's bytes with A to Z folded
// to lower case, printed as 16 hex digits, one a line. The hash comes from the npm package
// murmurhash3js-revisited, which tools/setup installs into tools/node_modules; its x64 hash128
// writes h1 then h2, each as a number (most significant digit first).
'use strict';

let murmur;
try {
  murmur = require('murmurhash3js-revisited');
} catch (e) {
  process.stderr.write('murmur_reference: murmurhash3js-revisited is not installed (tools/setup)\n');
  process.exit(77);
}

const bytes = require('fs').readFileSync(process.argv[2]);
const keys = [];
for (let start = 0, end; (end = bytes.indexOf(10, start)) !== -1; start = end + 1) {
  const name = Buffer.from(bytes.subarray(start, end));
  for (let i = 0; i < name.length; ++i) {
    if (name[i] >= 0x41 && name[i] <= 0x5a) name[i] += 0x20;
  }
  keys.push(murmur.x64.hash128(name).slice(0, 16) + '\n');
}
process.stdout.write(keys.join(''));
