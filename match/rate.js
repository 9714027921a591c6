#!/usr/bin/env node
// Rates an engine (Ostrel, as either program or the wasm build under node) by a gauntlet against
// UCI opponents at one or more time controls, openings from a book played with both colours, many
// games at once. Writes games.pgn, games.jsonl, summary.json and rating.svg into the output folder;
// running again on the same folder resumes. match/README.md has the options and examples.
import { availableParallelism } from 'node:os';
import { parseEngineSpec, startEngine, EngineFailure } from './lib/engines.js';
import { readBook, DEFAULT_BOOK } from './lib/book.js';
import { schedule, parseTc, parseShard, scaleLabel } from './lib/schedule.js';
import { playGame, pgnText } from './lib/game.js';
import { Store, mergeRecords, gameKey } from './lib/store.js';
import { Progress } from './lib/progress.js';
import { summarize, summaryText } from './lib/summary.js';
import { plotSvg } from './lib/plot.js';
import { trinomial, sprt } from './lib/stats.js';

const USAGE = `node rate.js --player SPEC --opponent SPEC [--opponent SPEC ...] --out DIR
       [--tc BASE+INC ...] [--games N] [--concurrency N] [--book FILE] [--shard K/N]
       [--sprt ELO0,ELO1[,ALPHA,BETA]] [--max-plies N] [--per-clock] [--pin-at BASE+INC] [--quiet]
node rate.js --merge DIR [DIR ...] --out DIR [--tc BASE+INC ...] [--per-clock] [--pin-at BASE+INC]
SPEC: name=NAME,cmd=COMMAND[,opt:OPTION=VALUE ...][,nodes=N][,depth=N][,rating=R]
      (a SPEC without "=" is a program path and named after it)`;

function parseArguments(argv) {
  const options = { opponents: [], tcs: [], games: 2, concurrency: Math.max(1, availableParallelism() - 1), book: DEFAULT_BOOK, maxPlies: 300, merge: null, quiet: false };
  for (let i = 0; i < argv.length; i++) {
    const flag = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${flag} needs a value`);
      return argv[++i];
    };
    switch (flag) {
      case '--player': options.player = value(); break;
      case '--opponent': options.opponents.push(value()); break;
      case '--tc': options.tcs.push(...value().split(',')); break;
      case '--games': options.games = Number(value()); break;
      case '--concurrency': options.concurrency = Number(value()); break;
      case '--book': options.book = value(); break;
      case '--out': options.out = value(); break;
      case '--shard': options.shard = value(); break;
      case '--sprt': options.sprt = value(); break;
      case '--max-plies': options.maxPlies = Number(value()); break;
      case '--quiet': options.quiet = true; break;
      case '--per-clock': options.perClock = true; break;
      case '--pin-at': options.pinAt = parseTc(value()).text; break;
      case '--merge':
        options.merge = [];
        while (i + 1 < argv.length && !argv[i + 1].startsWith('--')) options.merge.push(argv[++i]);
        break;
      case '--help': console.log(USAGE); process.exit(0); break;
      default: throw new Error(`unknown option ${flag}\n${USAGE}`);
    }
  }
  if (!options.out) throw new Error(`--out is required\n${USAGE}`);
  if (options.merge) {
    if (options.merge.length === 0) throw new Error('--merge needs the folders to merge');
    return options;
  }
  if (!options.player || options.opponents.length === 0) throw new Error(`--player and --opponent are required\n${USAGE}`);
  const spec = (text) => parseEngineSpec(text.includes('=') ? text : `name=${text.split('/').pop()},cmd=${text}`);
  options.player = spec(options.player);
  options.opponents = options.opponents.map(spec);
  const names = [options.player, ...options.opponents].map((s) => s.name);
  if (new Set(names).size !== names.length) throw new Error(`engine names must differ: ${names.join(', ')}`);
  options.tcs = (options.tcs.length ? options.tcs : ['10+0.1']).map(parseTc);
  if (!(options.games >= 1) || !(options.concurrency >= 1) || !(options.maxPlies >= 1)) throw new Error('--games, --concurrency and --max-plies must be positive');
  options.shard = parseShard(options.shard);
  if (options.sprt) {
    const [elo0, elo1, alpha = 0.05, beta = 0.05] = options.sprt.split(',').map(Number);
    if (![elo0, elo1, alpha, beta].every(Number.isFinite) || elo1 <= elo0) throw new Error('--sprt is ELO0,ELO1[,ALPHA,BETA] with ELO0 < ELO1');
    options.sprt = { elo0, elo1, alpha, beta };
  }
  return options;
}

function writeOutputs(store, options) {
  store.writePgn();
  const summary = summarize(store.records, { sprt: options.sprt, perClock: options.perClock, pinAt: options.pinAt });
  store.write('summary.json', `${JSON.stringify(summary, null, 2)}\n`);
  store.write('rating.svg', plotSvg(summary));
  return summary;
}

function faultReport(error, task) {
  const game = error.game;
  const headers = { Event: 'Ostrel rating gauntlet: fault', White: task.playerWhite ? task.player.name : task.opponent.name, Black: task.playerWhite ? task.opponent.name : task.player.name, Result: '*', TimeControl: task.tc.text, Opening: task.opening.name };
  const pgn = game ? pgnText(headers, { ...game, result: '*' }) : '';
  return `${error.message}\n\ngame ${task.id}:\n${pgn}\nlines sent to and read from ${error.engineName ?? 'the engine'} in this game:\n${(error.lines ?? []).join('\n')}\n`;
}

function record(task, game) {
  const side = task.playerWhite ? 'w' : 'b';
  const score = { '1-0': 1, '0-1': 0, '1/2-1/2': 0.5 }[game.result];
  const playerScore = task.playerWhite ? score : 1 - score;
  const date = new Date().toISOString().slice(0, 10).replace(/-/g, '.');
  const white = task.playerWhite ? task.player : task.opponent;
  const black = task.playerWhite ? task.opponent : task.player;
  const headers = { Event: `Ostrel rating gauntlet ${task.tc.text}`, Site: 'local', Date: date, Round: String(task.index + 1), White: white.name, Black: black.name, Result: game.result, TimeControl: task.tc.text, Opening: task.opening.name, Termination: game.termination, PlyCount: String(game.plies) };
  return {
    id: task.id, index: task.index, pairId: task.pairId, tc: task.tc.text, player: task.player.name, opponent: task.opponent.name,
    playerLabel: scaleLabel(task.player, task.tc), opponentLabel: scaleLabel(task.opponent, task.tc),
    playerRating: task.player.rating ?? null, opponentRating: task.opponent.rating ?? null,
    opponentSpec: task.opponent.text, playerWhite: task.playerWhite, opening: task.opening.name,
    result: game.result, score: playerScore, termination: game.termination, plies: game.plies,
    finished: new Date().toISOString(), playerUsage: game.usage[side], opponentUsage: game.usage[side === 'w' ? 'b' : 'w'], pgn: pgnText(headers, game),
  };
}

async function run(options) {
  const store = new Store(options.out);
  const book = readBook(options.book);
  const done = new Set(store.records.map(gameKey));
  const all = schedule({ player: options.player, opponents: options.opponents, tcs: options.tcs, games: options.games, book, shard: options.shard });
  const queue = all.filter((task) => !done.has(gameKey(task)));
  const progress = new Progress(queue.length, { quiet: options.quiet });
  const mine = new Set(all.map(gameKey));
  const tally = { win: 0, draw: 0, loss: 0 };
  const pairs = new Map();
  const count = (r) => {
    tally[r.score === 1 ? 'win' : r.score === 0 ? 'loss' : 'draw']++;
    const pair = pairs.get(r.pairId) ?? [];
    pair.push(r.score);
    pairs.set(r.pairId, pair);
  };
  store.records.filter((r) => mine.has(gameKey(r))).forEach(count);
  progress.note(`${all.length - queue.length} of ${all.length} games already in ${options.out}; ${queue.length} to play, ${Math.min(options.concurrency, queue.length)} at once`);
  let failure = null;
  let decided = null;
  const checkSprt = () => {
    if (!options.sprt) return;
    const pentanomial = [0, 0, 0, 0, 0];
    for (const p of pairs.values()) if (p.length === 2) pentanomial[Math.round(2 * (p[0] + p[1]))]++;
    const test = sprt({ pairs: pentanomial, games: tally }, options.sprt);
    if (test.decision) decided = test;
  };
  checkSprt();
  // Ctrl-C (or a batch system's SIGTERM) ends the games in flight; those finished are kept.
  let interrupted = false;
  const running = new Set();
  const stop = () => {
    interrupted = true;
    for (const engine of running) engine.kill();
  };
  process.once('SIGINT', stop);
  process.once('SIGTERM', stop);
  const workers = [];
  for (let w = 0; w < Math.min(options.concurrency, queue.length); w++) {
    workers.push((async () => {
      const engines = new Map();
      const engineFor = async (spec) => {
        if (!engines.has(spec.name)) {
          const engine = await startEngine(spec);
          engines.set(spec.name, engine);
          running.add(engine);
        }
        return engines.get(spec.name);
      };
      try {
        while (queue.length && !failure && !decided && !interrupted) {
          const task = queue.shift();
          try {
            const player = { spec: task.player, engine: await engineFor(task.player) };
            const opponent = { spec: task.opponent, engine: await engineFor(task.opponent) };
            const game = await playGame({ white: task.playerWhite ? player : opponent, black: task.playerWhite ? opponent : player, opening: task.opening, baseMs: task.tc.baseMs, incMs: task.tc.incMs, maxPlies: options.maxPlies });
            if (failure || interrupted) break;
            const r = record(task, game);
            store.add(r);
            count(r);
            checkSprt();
            progress.update(tally, trinomial(tally), `${task.id}: ${task.opening.name}, ${r.player} ${task.playerWhite ? 'white' : 'black'}: ${game.result} (${game.termination}, ${game.plies} plies)`);
          } catch (error) {
            if (!failure && !interrupted) {
              failure = { error, task };
              // The other games in flight are cut short: a fault ends the run now.
              for (const engine of running) engine.kill();
            }
            break;
          }
        }
        for (const engine of engines.values()) {
          if (failure || interrupted) engine.kill();
          else await engine.quit();
        }
      } catch (error) {
        if (!failure && !interrupted) failure = { error, task: null };
        for (const engine of engines.values()) engine.kill();
      }
    })());
  }
  await Promise.all(workers);
  const summary = writeOutputs(store, options);
  progress.note(summaryText(summary));
  if (interrupted) {
    progress.note(`interrupted: ${store.records.length} games kept in ${options.out}; the same command resumes`);
    process.exitCode = 130;
  }
  if (decided) progress.note(`SPRT: ${decided.decision} accepted (LLR ${decided.llr.toFixed(2)}, bounds ${decided.lower.toFixed(2)} to ${decided.upper.toFixed(2)}, by ${decided.by})`);
  if (failure) {
    const { error, task } = failure;
    const text = error instanceof EngineFailure && task ? faultReport(error, task) : String(error.stack ?? error);
    store.write('fault.txt', text);
    progress.note(`FAILED: ${error instanceof EngineFailure ? error.message : error.stack}\n(the game and the lines sent are in ${options.out}/fault.txt)`);
    process.exitCode = 1;
  }
}

function merge(options) {
  const kept = new Set(options.tcs.map((tc) => parseTc(tc).text));
  const { records: all, duplicates } = mergeRecords(options.merge);
  // --tc with --merge keeps the games at those clocks only.
  const records = kept.size ? all.filter((r) => kept.has(r.tc)) : all;
  const store = new Store(options.out);
  if (store.records.length) throw new Error(`${options.out} already holds games; merge into an empty folder`);
  store.records = records;
  store.write('games.jsonl', records.map((r) => JSON.stringify(r)).join('\n') + (records.length ? '\n' : ''));
  const summary = writeOutputs(store, options);
  console.log(`merged ${records.length} games from ${options.merge.length} folders${duplicates ? ` (${duplicates} found twice, kept once)` : ''}`);
  console.log(summaryText(summary));
}

try {
  const options = parseArguments(process.argv.slice(2));
  if (options.merge) merge(options);
  else await run(options);
} catch (error) {
  console.error(error.message);
  process.exitCode = 2;
}
