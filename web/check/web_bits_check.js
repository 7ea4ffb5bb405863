// The page's WebAssembly module against the native build, bit for bit: the same runs made and
// stepped through the module and through web_probe (the same C interface compiled for this
// machine), their whole state compared at several steps; and the module's field CSV against the
// batch run's files for the same options. Plain CommonJS for Debian 12's Node 18.
//
// Usage: node web_bits_check.js MODULE_DIR PROBE PROGRAM [NAME]
//   MODULE_DIR  the folder of ads_web.js and ads_web.wasm (build/web/web)
//   PROBE       the native web_probe
//   PROGRAM     the native advection-diffusion, for its batch runs
//   NAME        only the cases whose name holds it
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [moduleDir, probe, program] = process.argv.slice(2, 5).map((a) => path.resolve(a));
const only = process.argv[5] || '';
if (process.argv.length < 5) {
  console.error('usage: node web_bits_check.js MODULE_DIR PROBE PROGRAM');
  process.exit(2);
}

// The flows, the schemes and the grid's side, asked of the module, which has them from the
// command line's tables and the model (set in Main).
let kFlows = [];
let kSchemes = [];
let kSide = 0;

// A seeded generator, so that every run checks the same values.
function Random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 4294967296;
  };
}

// A field file's text: a line of values for each row, each from `value(row, column)`.
function FieldText(value) {
  const lines = [];
  for (let r = 0; r < kSide; ++r) {
    const values = [];
    for (let c = 0; c < kSide; ++c) values.push(value(r, c));
    lines.push(values.join(','));
  }
  return lines.join('\n') + '\n';
}

// The files the cases read, by their names beside the session files.
function CaseFiles() {
  const random = Random(36);
  return {
    // Values near the smallest normal and below it, of both signs: where the native step
    // flushes subnormals and WebAssembly keeps them unless told.
    'tiny.csv': FieldText(() => {
      const x = random();
      const size = Math.pow(2, -1022 - 60 + Math.floor(random() * 120));
      return (x < 0.5 ? -1 : 1) * size * (1 + random());
    }),
    // Values so large that the Lax-Wendroff step overflows within a few steps.
    'huge.csv': FieldText((r, c) => (((r * 7 + c * 13) % 17) / 17) * 1e306),
    // A smooth field to load part-way through a session.
    'smooth.csv': FieldText((r, c) => 0.5 + 0.5 * Math.sin(r / 9) * Math.cos(c / 13)),
    'bad.csv': FieldText((r, c) => (r === 2 && c === 6 ? 'x' : '0.5')),
    'lecture.session': [
      '--flow swirl',
      '--deposit 40,75',
      '--blob-size large',
      '--deposit 100,30',
      '--slice 0,0,150,150',
      '--at 40',
      '--scheme lax-wendroff',
      '--diffusion 0.0025',
      '--slice 10,140,140,10',
      '--at 90',
      '--flow wave',
      '--blob-temperature 0.4',
      '--blob-size small',
      '--deposit 75,75',
      '--close-slice 0',
      '--pause',
      '--at 150',
      '--field smooth.csv',
      '--resume',
      '--scheme upwind',
      '--flow explode',
      '--at 400',
      '--diffusion 0',
      '--flow implode',
      '--at 1400',
      '',
    ].join('\n'),
    'bad.session': '--flow swirl\n--at 10\n--blob-size huge\n',
    'badfield.session': '--at 5\n--field bad.csv\n',
  };
}

// Every flow under both schemes, with deposits and diffusion, stepped past where a blob's front
// turns subnormal (about 1,100 steps of the upwind scheme); then sessions and faults.
function Cases() {
  const cases = [];
  for (const flow of kFlows) {
    for (const scheme of kSchemes) {
      cases.push({
        name: `${flow} ${scheme}`,
        args: ['--flow', flow, '--scheme', scheme, '--deposit', '40,75', '--blob-size', 'large',
               '--deposit', '110,40', '--diffusion', scheme === 'upwind' ? '0.0001' : '0'],
        steps: [0, 1, 60, 1300],
        batch: flow === 'wave' || flow === 'swirl',
      });
    }
  }
  cases.push({name: 'session', args: ['--play', 'lecture.session'],
              steps: [0, 39, 40, 90, 150, 151, 400, 1400], batch: true});
  for (const scheme of kSchemes) {
    cases.push({name: `tiny field ${scheme}`,
                args: ['--field', 'tiny.csv', '--flow', 'diag-down', '--scheme', scheme,
                       '--diffusion', '0.01'],
                steps: [0, 1, 2, 5, 40]});
  }
  cases.push({name: 'overflow', args: ['--field', 'huge.csv', '--flow', 'diag-down', '--scheme',
                                       'lax-wendroff', '--diffusion', '0.01'],
              steps: [1, 50, 60]});
  cases.push({name: 'bad flow', args: ['--flow', 'sideways'], steps: [1]});
  cases.push({name: 'bad session line', args: ['--play', 'bad.session'], steps: [1]});
  cases.push({name: 'bad field file', args: ['--play', 'badfield.session'], steps: [1]});
  cases.push({name: 'missing file', args: ['--field', 'none.csv'], steps: [1]});
  cases.push({name: 'batch option', args: ['--steps', '5'], steps: [1]});
  return cases;
}

// Sections as web_probe writes them: name, line feed, size, line feed, bytes.
function ReadSections(buffer) {
  const sections = new Map();
  let at = 0;
  while (at < buffer.length) {
    const nameEnd = buffer.indexOf(10, at);
    const sizeEnd = buffer.indexOf(10, nameEnd + 1);
    const name = buffer.toString('utf8', at, nameEnd);
    const size = Number(buffer.toString('utf8', nameEnd + 1, sizeEnd));
    sections.set(name, buffer.subarray(sizeEnd + 1, sizeEnd + 1 + size));
    at = sizeEnd + 1 + size;
  }
  return sections;
}

// The same sections from the module.
function ModuleSections(M, args, steps) {
  const sections = new Map();
  const bytes = (pointer, size) => Buffer.from(M.HEAPU8.subarray(pointer, pointer + size));
  const text = (pointer) => Buffer.from(M.UTF8ToString(pointer), 'utf8');
  const ints = (values) => Buffer.from(new Int32Array(values).buffer);
  const doubles = (values) => Buffer.from(new Float64Array(values).buffer);

  const packed = Buffer.concat(args.map((a) => Buffer.concat([Buffer.from(a, 'utf8'), Buffer.of(0)])));
  const pointer = M._malloc(packed.length + 1);
  M.HEAPU8.set(packed, pointer);
  const run = M._ads_create(pointer, packed.length);
  M._free(pointer);
  sections.set('create:message', text(M._ads_message()));
  if (run === 0) return sections;
  for (const step of steps) {
    const at = `${step}:`;
    const taken = M._ads_step(run, step - M._ads_steps(run));
    sections.set(at + 'message', text(M._ads_message()));
    sections.set(at + 'counts', ints([taken, M._ads_steps(run), M._ads_session_pending(run),
                                      M._ads_paused(run)]));
    sections.set(at + 'scalars', doubles([M._ads_time(run), M._ads_max_speed_squared(run),
                                          M._ads_diffusion(run), M._ads_blob_temperature(run)]));
    sections.set(at + 'settings', Buffer.from([M.UTF8ToString(M._ads_flow(run)),
                                               M.UTF8ToString(M._ads_scheme(run)),
                                               M.UTF8ToString(M._ads_blob_size(run))].join(' ')));
    const cells = M._ads_rows(run) * M._ads_columns(run);
    sections.set(at + 'field', bytes(M._ads_field(run), cells * 8));
    sections.set(at + 'rate', bytes(M._ads_rate(run), cells * 8));
    sections.set(at + 'velocity', bytes(M._ads_velocity(run), 2 * cells * 8));
    sections.set(at + 'slices', bytes(M._ads_slices(run), 5 * 4 * M._ads_slice_count(run)));
    if (step === steps[steps.length - 1]) {
      const csv = M._ads_field_csv(run);
      sections.set(at + 'csv', bytes(csv, M._ads_text_size(run)));
    }
  }
  M._ads_destroy(run);
  return sections;
}

// Where two sections first differ, in words.
function Difference(name, native, web) {
  if (native === undefined || web === undefined)
    return `${name}: only in the ${native === undefined ? 'module' : 'native build'}`;
  if (native.equals(web)) return null;
  const kind = name.slice(name.indexOf(':') + 1);
  if (['field', 'rate', 'velocity', 'scalars'].includes(kind) && native.length === web.length) {
    for (let k = 0; k < native.length; k += 8) {
      if (native.subarray(k, k + 8).equals(web.subarray(k, k + 8))) continue;
      const cell = k / 8;
      const grid = cell >= 151 * 151 ? ' (VelY)' : '';
      const place = kind === 'scalars' ? `value ${cell}`
                                       : `row ${Math.floor((cell % (151 * 151)) / 151)}, column ${cell % 151}${grid}`;
      return `${name}: ${place}: native ${native.readDoubleLE(k)} (${native.readBigUInt64LE(k).toString(16)}), ` +
             `module ${web.readDoubleLE(k)} (${web.readBigUInt64LE(k).toString(16)})`;
    }
  }
  const show = (b) => JSON.stringify(b.toString('utf8').slice(0, 300));
  return `${name}: native ${show(native)}, module ${show(web)}`;
}

// The batch run's field file at the case's last step against the module's CSV there.
function BatchDifference(kase, work, web) {
  const last = kase.steps[kase.steps.length - 1];
  const output = fs.mkdtempSync(path.join(work, 'batch-'));
  childProcess.execFileSync(program, ['--batch', '--steps', String(last), '--output', output,
                                      '--force', '--quiet', ...kase.args],
                            {cwd: work, env: {...process.env, QT_QPA_PLATFORM: 'offscreen'}});
  const file = fs.readFileSync(path.join(output, `field-${last}.csv`));
  if (file.equals(web.get(`${last}:csv`))) return [];
  return [`${kase.name}: step ${last}: the module's CSV is not the batch run's field-${last}.csv`];
}

async function Main() {
  const create = require(path.resolve(moduleDir, 'ads_web.js'));
  // The module is given its bytes: emscripten 3.1.6's loader would fetch a file path in Node.
  const M = await create({wasmBinary: fs.readFileSync(path.join(moduleDir, 'ads_web.wasm'))});
  const choices = (option) => M.ccall('ads_choices', 'string', ['string'], [option]).split(',');
  kFlows = choices('--flow');
  kSchemes = choices('--scheme');
  kSide = M._ads_grid_side();
  if (kFlows.length === 0 || kSchemes.length === 0 || kSide < 2) {
    console.error(`web_bits_check: the module names no flows, schemes or grid: ${kFlows}, ${kSchemes}, ${kSide}`);
    process.exit(1);
  }

  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ads-web-bits-'));
  M.FS.mkdir('/work');
  for (const [name, text] of Object.entries(CaseFiles())) {
    fs.writeFileSync(path.join(work, name), text);
    M.FS.writeFile('/work/' + name, text);
  }
  M.FS.chdir('/work');

  const failures = [];
  for (const kase of Cases().filter((c) => c.name.includes(only))) {
    const started = Date.now();
    const native = ReadSections(childProcess.execFileSync(
        probe, [kase.steps.join(','), ...kase.args], {cwd: work, maxBuffer: 1 << 28}));
    const web = ModuleSections(M, kase.args, kase.steps);
    const differences = [];
    for (const name of new Set([...native.keys(), ...web.keys()])) {
      const difference = Difference(name, native.get(name), web.get(name));
      if (difference) differences.push(`${kase.name}: ${difference}`);
    }
    if (kase.batch && differences.length === 0) differences.push(...BatchDifference(kase, work, web));
    const message = web.get('create:message').toString();
    console.log(`${differences.length ? 'FAIL' : 'ok  '} ${kase.name} (${Date.now() - started} ms)` +
                (message ? `: ${message}` : ''));
    failures.push(...differences.slice(0, 5));
  }
  fs.rmSync(work, {recursive: true, force: true});
  if (failures.length) {
    console.log(failures.join('\n'));
    process.exit(1);
  }
  console.log('the module steps every case as the native build does, bit for bit');
}

Main().catch((e) => {
  console.error(e);
  process.exit(1);
});
