#!/usr/bin/env node
// A stand-in UCI engine that plays the first legal move, and, when started as fake-engine.js with
// FAULT set, goes wrong in that one way from its third move on. Started through the link
// fake-twin.js it answers like fake-engine.js except under FAULT=differ; through fake-opponent.js
// it never goes wrong.
import { createInterface } from 'node:readline';
import { basename } from 'node:path';
import { Chess } from 'chess.js';

const role = basename(process.argv[1]);
const wanted = process.env.FAULT || '';
const fault = (role === 'fake-engine.js' && wanted !== 'differ') || (role === 'fake-twin.js' && wanted === 'differ') ? wanted : '';
let chess = new Chess();
let moves = 0;
const say = (line) => process.stdout.write(`${line}\n`);

createInterface({ input: process.stdin }).on('line', (line) => {
  if (line === 'uci') say('id name Ostrel\nid author Vandrik\nuciok');
  else if (line === 'isready') say('readyok');
  else if (line.startsWith('position')) {
    chess = new Chess();
    for (const text of line.split(' ').slice(3)) chess.move({ from: text.slice(0, 2), to: text.slice(2, 4), promotion: text[4] });
  } else if (line.startsWith('go')) {
    const legal = chess.moves({ verbose: true });
    let move = legal[0].lan;
    const on = fault && ++moves >= 3;
    if (on && fault === 'differ') move = legal[legal.length - 1].lan;
    if (on && fault === 'illegal') move = legal[0].from + ['a1', 'h8', 'a8', 'h1'].find((s) => !legal.some((m) => m.from === legal[0].from && m.to === s));
    if (on && fault === 'stray-q') move += 'q';
    if (on && fault === 'info-line') say('info depth 1');
    if (on && fault === 'ponder') move += ' ponder e7e5';
    if (on && fault === 'stderr') process.stderr.write('warning\n');
    if (on && fault === 'crash') process.exit(3);
    const answer = () => say(`bestmove ${move}`);
    // Past its own remaining time, whatever that is.
    const clock = Number(line.split(' ')[line.split(' ').indexOf(chess.turn() === 'w' ? 'wtime' : 'btime') + 1]);
    if (on && fault === 'slow') setTimeout(answer, clock + 300);
    else answer();
  } else if (line === 'quit') process.exit(fault === 'exit-status' ? 1 : 0);
});
