// The ratings that make the games most likely (logistic model, a draw half a win): engines pinned
// to a rating stay there, the others are fitted by Newton's method. Intervals come from the
// sandwich form (inverse information around the games' own spread), as the trinomial interval does.
import { Z95 } from './stats.js';

const K = Math.log(10) / 400;

function expected(difference) {
  return 1 / (1 + Math.exp(-K * difference));
}

// Gauss-Jordan inverse of a small symmetric matrix; null when singular.
function inverse(matrix) {
  const n = matrix.length;
  const a = matrix.map((row, i) => [...row, ...row.map((_, j) => (i === j ? 1 : 0))]);
  for (let col = 0; col < n; col++) {
    let pivot = col;
    for (let row = col + 1; row < n; row++) if (Math.abs(a[row][col]) > Math.abs(a[pivot][col])) pivot = row;
    if (Math.abs(a[pivot][col]) < 1e-12) return null;
    [a[col], a[pivot]] = [a[pivot], a[col]];
    const scale = a[col][col];
    for (let j = 0; j < 2 * n; j++) a[col][j] /= scale;
    for (let row = 0; row < n; row++) {
      if (row === col) continue;
      const factor = a[row][col];
      if (factor) for (let j = 0; j < 2 * n; j++) a[row][j] -= factor * a[col][j];
    }
  }
  return a.map((row) => row.slice(n));
}

// games: [{a, b, score}] with a's score 0, 0.5 or 1; pinned: {label: rating}. Returns
// {label: {rating, low, high, games, pinned}}; an engine that is on no pinned engine's side of the
// games, or won or lost every game, gets rating null. A group of engines with no pinned one among
// them is measured from the one with the most games, set to 0 (relative: true).
export function fitRatings(games, pinned = {}) {
  const pairings = new Map();
  const played = new Map();
  const neighbours = new Map();
  for (const { a, b, score } of games) {
    const key = `${a}\u0000${b}`;
    const entry = pairings.get(key) ?? { a, b, n: 0, sum: 0, squares: 0 };
    entry.n++;
    entry.sum += score;
    entry.squares += score * score;
    pairings.set(key, entry);
    for (const [x, y, s] of [[a, b, score], [b, a, 1 - score]]) {
      const p = played.get(x) ?? { games: 0, points: 0 };
      p.games++;
      p.points += s;
      played.set(x, p);
      if (!neighbours.has(x)) neighbours.set(x, new Set());
      neighbours.get(x).add(y);
    }
  }
  const fixed = new Map(Object.entries(pinned).filter(([label]) => played.has(label)));
  const relative = new Set();
  // An engine that won or lost every game has no finite rating: leave it out.
  const unbounded = new Set([...played].filter(([label, p]) => !fixed.has(label) && (p.points === 0 || p.points === p.games)).map(([label]) => label));
  const seen = new Set();
  for (const start of played.keys()) {
    if (seen.has(start) || unbounded.has(start) || fixed.has(start)) continue;
    const group = [];
    const queue = [start];
    seen.add(start);
    let anchored = false;
    while (queue.length) {
      const x = queue.shift();
      group.push(x);
      for (const y of neighbours.get(x)) {
        if (fixed.has(y)) anchored = true;
        else if (!seen.has(y) && !unbounded.has(y)) {
          seen.add(y);
          queue.push(y);
        }
      }
    }
    if (!anchored) {
      // the engine with the most games (the first of equals) is the reference
      const reference = group.reduce((best, x) => (played.get(x).games > played.get(best).games ? x : best));
      fixed.set(reference, 0);
      for (const x of group) relative.add(x);
    }
  }
  // Free engines reached from a pinned one; any engine reached only through unbounded ones stays out.
  const free = [...played.keys()].filter((x) => !fixed.has(x) && !unbounded.has(x));
  const index = new Map(free.map((x, i) => [x, i]));
  const used = [...pairings.values()].filter((e) => !unbounded.has(e.a) && !unbounded.has(e.b) && (index.has(e.a) || index.has(e.b)));
  const start = fixed.size ? [...fixed.values()].reduce((s, r) => s + r, 0) / fixed.size : 0;
  const rating = new Map([...fixed, ...free.map((x) => [x, start])]);
  const n = free.length;
  let hessian = [];
  for (let iteration = 0; iteration < 100 && n > 0; iteration++) {
    const gradient = new Array(n).fill(0);
    hessian = Array.from({ length: n }, () => new Array(n).fill(0));
    for (const e of used) {
      const p = expected(rating.get(e.a) - rating.get(e.b));
      const g = K * (e.sum - e.n * p);
      const h = K * K * e.n * p * (1 - p);
      const i = index.get(e.a);
      const j = index.get(e.b);
      if (i !== undefined) { gradient[i] += g; hessian[i][i] += h; }
      if (j !== undefined) { gradient[j] -= g; hessian[j][j] += h; }
      if (i !== undefined && j !== undefined) { hessian[i][j] -= h; hessian[j][i] -= h; }
    }
    const inv = inverse(hessian);
    if (!inv) break;
    let largest = 0;
    free.forEach((x, i) => {
      let step = 0;
      for (let j = 0; j < n; j++) step += inv[i][j] * gradient[j];
      step = Math.max(-400, Math.min(400, step));
      largest = Math.max(largest, Math.abs(step));
      rating.set(x, rating.get(x) + step);
    });
    if (largest < 1e-6) break;
  }
  // The spread of the games around the fit, for the sandwich form.
  const spread = Array.from({ length: n }, () => new Array(n).fill(0));
  const information = Array.from({ length: n }, () => new Array(n).fill(0));
  for (const e of used) {
    const p = expected(rating.get(e.a) - rating.get(e.b));
    const q = K * K * (e.squares - 2 * p * e.sum + e.n * p * p);
    const h = K * K * e.n * p * (1 - p);
    const i = index.get(e.a);
    const j = index.get(e.b);
    for (const [m, target] of [[q, spread], [h, information]]) {
      if (i !== undefined) target[i][i] += m;
      if (j !== undefined) target[j][j] += m;
      if (i !== undefined && j !== undefined) { target[i][j] -= m; target[j][i] -= m; }
    }
  }
  const inv = n ? inverse(information) : [];
  const result = {};
  for (const [label, p] of played) {
    const entry = { rating: null, low: null, high: null, games: p.games, points: p.points, pinned: fixed.has(label) && !relative.has(label) };
    if (relative.has(label)) entry.relative = true;
    if (fixed.has(label)) Object.assign(entry, { rating: fixed.get(label), low: fixed.get(label), high: fixed.get(label) });
    else if (index.has(label) && inv) {
      const i = index.get(label);
      let variance = 0;
      for (let a = 0; a < n; a++) for (let b = 0; b < n; b++) variance += inv[i][a] * spread[a][b] * inv[b][i];
      const r = rating.get(label);
      const half = Z95 * Math.sqrt(variance);
      Object.assign(entry, { rating: r, low: r - half, high: r + half });
    }
    result[label] = entry;
  }
  return result;
}
