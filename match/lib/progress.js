// Progress while games run: one line redrawn in place on a terminal, a plain line per game otherwise.
function duration(seconds) {
  if (!Number.isFinite(seconds)) return '?';
  const s = Math.round(seconds);
  return s >= 3600 ? `${Math.floor(s / 3600)}h${String(Math.floor(s / 60) % 60).padStart(2, '0')}m` : s >= 60 ? `${Math.floor(s / 60)}m${String(s % 60).padStart(2, '0')}s` : `${s}s`;
}

function signed(x) {
  return `${x >= 0 ? '+' : ''}${Math.round(x)}`;
}

export class Progress {
  constructor(total, { stream = process.stdout, quiet = false } = {}) {
    this.total = total;
    this.done = 0;
    this.stream = stream;
    this.tty = Boolean(stream.isTTY);
    this.quiet = quiet;
    this.started = Date.now();
  }

  // `score`: {win, draw, loss} so far; `elo`: {elo, low, high} or null; `text`: the game just ended.
  update(score, elo, text) {
    this.done++;
    if (this.quiet) return;
    const elapsed = (Date.now() - this.started) / 1000;
    const left = (elapsed / this.done) * (this.total - this.done);
    const eloText = elo && Number.isFinite(elo.elo) ? `Elo ${signed(elo.elo)} (${Number.isFinite(elo.low) ? signed(elo.low) : '-inf'} to ${Number.isFinite(elo.high) ? signed(elo.high) : '+inf'})` : 'Elo ?';
    const counts = `${this.done}/${this.total} games  W-D-L ${score.win}-${score.draw}-${score.loss}  ${eloText}  left ${duration(left)}`;
    if (this.tty) {
      const width = 20;
      const filled = Math.round((width * this.done) / Math.max(1, this.total));
      this.stream.write(`\r\x1b[K[${'#'.repeat(filled)}${'.'.repeat(width - filled)}] ${counts}`);
      if (this.done === this.total) this.stream.write('\n');
    } else {
      this.stream.write(`${text}  |  ${counts}\n`);
    }
  }

  // A line that must not be drawn over.
  note(text) {
    if (this.tty && this.done) this.stream.write('\r\x1b[K');
    this.stream.write(`${text}\n`);
  }
}
