// Engines as the rating tool names them: a comma-separated list of key=value pairs, for example
//   name=sf1350,cmd=/usr/games/stockfish,opt:UCI_LimitStrength=true,opt:UCI_Elo=1350,rating=1350
// cmd is split at spaces into program and arguments; opt:NAME=VALUE becomes a setoption line;
// nodes=N and depth=N are added to every go line; rating=R pins the engine on the rating scale.
import { UciEngine, EngineFailure } from './uci.js';

const KEYS = ['name', 'cmd', 'nodes', 'depth', 'rating'];

export function parseEngineSpec(text) {
  const spec = { text, options: [] };
  for (const part of text.split(',')) {
    const at = part.indexOf('=');
    if (at < 0) throw new Error(`engine "${text}": "${part}" is not key=value`);
    const key = part.slice(0, at).trim();
    const value = part.slice(at + 1).trim();
    if (key.startsWith('opt:')) spec.options.push([key.slice(4), value]);
    else if (KEYS.includes(key)) spec[key] = value;
    else throw new Error(`engine "${text}": unknown key "${key}" (known: ${KEYS.join(', ')}, opt:NAME)`);
  }
  if (!spec.name || !spec.cmd) throw new Error(`engine "${text}": name= and cmd= are required`);
  if (/[/@|]/.test(spec.name)) throw new Error(`engine "${text}": a name may not hold / @ or |`);
  for (const key of ['nodes', 'depth', 'rating']) {
    if (spec[key] === undefined) continue;
    spec[key] = Number(spec[key]);
    if (!Number.isFinite(spec[key]) || (key !== 'rating' && !(spec[key] > 0))) throw new Error(`engine "${text}": ${key} must be a number`);
  }
  return spec;
}

// The words a go line gets for this engine besides the clock.
export function goLimits(spec) {
  return (spec.nodes ? ` nodes ${spec.nodes}` : '') + (spec.depth ? ` depth ${spec.depth}` : '');
}

// Starts the engine, shakes hands and sets its options: one thread and 16 MB of hash where it has
// those options. An engine that names itself Ostrel is held to the protocol strictly from then on.
export async function startEngine(spec) {
  const [program, ...args] = spec.cmd.split(/\s+/).filter(Boolean);
  const engine = new UciEngine(spec.name, program, { args });
  engine.start();
  await engine.handshake();
  if (engine.name === 'Ostrel') {
    engine.strict = true;
    if (engine.handshakeLines.join('\n') !== 'id name Ostrel\nid author Vandrik') {
      engine.fail(`identification was ${JSON.stringify(engine.handshakeLines)}`);
    }
    engine.checkStderr();
  }
  const given = new Set(spec.options.map(([name]) => name));
  const options = [...spec.options];
  if (engine.optionNames.includes('Threads') && !given.has('Threads')) options.unshift(['Threads', '1']);
  if (engine.optionNames.includes('Hash') && !given.has('Hash')) options.unshift(['Hash', '16']);
  for (const [name, value] of options) engine.send(`setoption name ${name} value ${value}`);
  await engine.ready();
  return engine;
}

export { EngineFailure };
