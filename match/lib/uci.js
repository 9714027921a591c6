// A UCI engine as a GUI sees it: a child process spoken to in lines, with every reply line kept,
// every byte on standard error caught and the exit watched.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

export class EngineFailure extends Error {}

export class UciEngine {
  // `strict`: the engine must say nothing but the lines the protocol asks of it (Ostrel's builds).
  constructor(label, path, { strict = false, args = [] } = {}) {
    this.label = label;
    this.path = path;
    this.args = args;
    this.strict = strict;
    this.stderr = '';
    this.exit = null; // {code, signal} once the process has ended
    this.lines = [];
    this.waiter = null;
    this.transcript = [];
  }

  start() {
    this.child = spawn(this.path, this.args, { stdio: ['pipe', 'pipe', 'pipe'] });
    this.child.on('error', (error) => {
      this.exit = { code: null, signal: null, error: String(error) };
      this.wake();
    });
    this.child.stdin.on('error', () => {}); // a dead engine shows up as its exit, not as EPIPE
    this.child.stderr.setEncoding('utf8');
    this.child.stderr.on('data', (text) => {
      this.stderr += text;
    });
    // 'close' comes after standard output and standard error are drained, so nothing is missed.
    this.child.on('close', (code, signal) => {
      this.exit = { code, signal };
      this.wake();
    });
    createInterface({ input: this.child.stdout, crlfDelay: Infinity }).on('line', (line) => {
      this.transcript.push(`< ${line}`);
      this.lines.push({ line, at: process.hrtime.bigint() });
      this.wake();
    });
  }

  wake() {
    if (this.waiter) {
      const resolve = this.waiter;
      this.waiter = null;
      resolve();
    }
  }

  fail(message) {
    const tail = this.transcript.slice(-12).join('\n  ');
    throw new EngineFailure(`${this.label}: ${message}\n  last lines:\n  ${tail}`);
  }

  send(line) {
    if (this.exit) this.fail(`has exited (${JSON.stringify(this.exit)}) before "${line}"`);
    this.transcript.push(`> ${line}`);
    this.child.stdin.write(`${line}\n`);
    return process.hrtime.bigint();
  }

  // The next line the engine writes, with the moment it arrived; fails after `timeoutMs`.
  async readLine(timeoutMs, what) {
    const deadline = Date.now() + timeoutMs;
    while (this.lines.length === 0) {
      if (this.exit) this.fail(`ended while ${what} was awaited (${JSON.stringify(this.exit)})`);
      const left = deadline - Date.now();
      if (left <= 0) this.fail(`no ${what} within ${timeoutMs} ms`);
      let timer;
      await new Promise((resolve) => {
        this.waiter = resolve;
        timer = setTimeout(resolve, left);
      });
      clearTimeout(timer);
      this.waiter = null;
    }
    this.checkStderr();
    return this.lines.shift();
  }

  checkStderr() {
    if (this.strict && this.stderr !== '') this.fail(`wrote to standard error: ${JSON.stringify(this.stderr)}`);
  }

  // Reads until `done(line)`; a strict engine may write nothing but the lines in `allowed` before it.
  async readUntil(done, allowed, timeoutMs, what) {
    const seen = [];
    for (;;) {
      const { line, at } = await this.readLine(timeoutMs, what);
      if (done(line)) return { line, at, seen };
      if (this.strict && !allowed.includes(line)) this.fail(`unexpected line ${JSON.stringify(line)} while ${what} was awaited`);
      seen.push(line);
    }
  }

  async handshake(timeoutMs = 10000) {
    this.send('uci');
    const { seen } = await this.readUntil((l) => l === 'uciok', ['id name Ostrel', 'id author Vandrik'], timeoutMs, '"uciok"');
    if (this.strict && seen.join('\n') !== 'id name Ostrel\nid author Vandrik') this.fail(`identification was ${JSON.stringify(seen)}`);
    const name = seen.find((l) => l.startsWith('id name '));
    this.name = name ? name.slice('id name '.length) : this.label;
    this.handshakeLines = seen;
    this.optionNames = seen.map((l) => /^option name (.+?) type /.exec(l)?.[1]).filter(Boolean);
  }

  async ready(timeoutMs = 10000) {
    this.send('isready');
    await this.readUntil((l) => l === 'readyok', [], timeoutMs, '"readyok"');
  }

  async newGame() {
    this.send('ucinewgame');
    await this.ready();
  }

  // Sends the position and the go line as a GUI does and waits for "bestmove"; the clock runs from
  // the moment the go line is written. Returns the move text and the wall time in milliseconds.
  async think(positionLine, goLine, timeoutMs) {
    this.send(positionLine);
    const sent = this.send(goLine);
    const { line, at } = await this.readUntil((l) => l.startsWith('bestmove'), [], timeoutMs, '"bestmove"');
    const pattern = this.strict ? /^bestmove ([a-h][1-8][a-h][1-8]q?)$/ : /^bestmove ([a-h][1-8][a-h][1-8][qrbn]?)(?: ponder \S+)?$/;
    const match = pattern.exec(line);
    if (!match) this.fail(`malformed reply ${JSON.stringify(line)}`);
    return { move: match[1], elapsedMs: Number(at - sent) / 1e6 };
  }

  // Ends the engine with "quit"; a strict engine must exit with status 0 and have written no error.
  async quit(timeoutMs = 5000) {
    if (!this.exit) this.send('quit');
    const deadline = Date.now() + timeoutMs;
    while (!this.exit && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 10));
    if (!this.exit) {
      this.child.kill('SIGKILL');
      this.fail(`did not exit within ${timeoutMs} ms of "quit"`);
    }
    this.checkStderr();
    if (this.strict && (this.exit.code !== 0 || this.exit.signal)) this.fail(`exited with ${JSON.stringify(this.exit)}`);
    if (this.strict && this.lines.length) this.fail(`left unread output ${JSON.stringify(this.lines.map((l) => l.line))}`);
  }

  kill() {
    if (this.child && !this.exit) this.child.kill('SIGKILL');
  }
}
