// Match statistics as match runners compute them: the logistic Elo of a score, its 95 % interval
// from the games (trinomial) or from pairs of games on one opening (pentanomial), the likelihood of
// superiority, and the sequential probability ratio test on the normal approximation.

export const Z95 = 1.959963984540054;

export function scoreOfElo(elo) {
  return 1 / (1 + 10 ** (-elo / 400));
}

// Infinite at a score of 0 or 1; null in JSON.
export function eloOfScore(score) {
  if (score <= 0) return -Infinity;
  if (score >= 1) return Infinity;
  return -400 * Math.log10(1 / score - 1);
}

// Abramowitz and Stegun 7.1.26 (error below 1.5e-7), enough for a probability shown in per cent.
export function erf(x) {
  const sign = x < 0 ? -1 : 1;
  const t = 1 / (1 + 0.3275911 * Math.abs(x));
  const poly = t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429))));
  return sign * (1 - poly * Math.exp(-x * x));
}

// Mean and variance of a sample given as {value: count}.
function moments(counts) {
  let n = 0;
  let sum = 0;
  for (const [value, count] of counts) {
    n += count;
    sum += value * count;
  }
  const mean = sum / n;
  let square = 0;
  for (const [value, count] of counts) square += count * (value - mean) ** 2;
  return { n, mean, variance: square / n };
}

function interval(mean, variance, n) {
  const half = Z95 * Math.sqrt(variance / n);
  return { score: mean, elo: eloOfScore(mean), low: eloOfScore(mean - half), high: eloOfScore(mean + half) };
}

// Wins, draws and losses of one side.
export function trinomial({ win, draw, loss }) {
  const { n, mean, variance } = moments([[1, win], [0.5, draw], [0, loss]]);
  if (n === 0) return null;
  return { games: n, ...interval(mean, variance, n) };
}

// counts[k]: pairs in which the side scored k/2 points of 2 (k = 0..4); the interval uses the
// spread of the pairs' scores, which is smaller than the games' when an opening favours one colour.
export function pentanomial(counts) {
  const { n, mean, variance } = moments(counts.map((count, k) => [k / 4, count]));
  if (n === 0) return null;
  return { pairs: n, ...interval(mean, variance, n) };
}

// Probability that the side is the stronger, from wins and losses (draws carry no sign).
export function likelihoodOfSuperiority({ win, loss }) {
  if (win + loss === 0) return 0.5;
  return 0.5 * (1 + erf((win - loss) / Math.sqrt(2 * (win + loss))));
}

// Log-likelihood ratio of elo1 against elo0 from the pairs (or, with no pairs, the games) and the
// decision at the bounds of alpha and beta: 'H1' (elo1 holds), 'H0' or null (play on).
export function sprt({ pairs, games }, { elo0, elo1, alpha = 0.05, beta = 0.05 }) {
  const usePairs = pairs && pairs.reduce((a, b) => a + b, 0) > 0;
  const sample = usePairs
    ? moments(pairs.map((count, k) => [k / 4, count]))
    : moments([[1, games.win], [0.5, games.draw], [0, games.loss]]);
  const lower = Math.log(beta / (1 - alpha));
  const upper = Math.log((1 - beta) / alpha);
  let llr = 0;
  if (sample.n > 0 && sample.variance > 0) {
    const s0 = scoreOfElo(elo0);
    const s1 = scoreOfElo(elo1);
    llr = (sample.n * (s1 - s0) * (2 * sample.mean - s0 - s1)) / (2 * sample.variance);
  }
  return { llr, lower, upper, decision: llr >= upper ? 'H1' : llr <= lower ? 'H0' : null, by: usePairs ? 'pairs' : 'games' };
}
