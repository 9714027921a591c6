// The rating tool's statistics on fixed games. The expected figures were worked out separately from
// the formulas (score mean and spread, z = 1.959964, logistic Elo), not by the code under test.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { trinomial, pentanomial, likelihoodOfSuperiority, sprt, eloOfScore } from '../lib/stats.js';
import { fitRatings } from '../lib/fit.js';

const near = (actual, expected, tolerance, what) => assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual}, expected ${expected}`);

test('trinomial Elo and interval: +30 =10 -60', () => {
  // score 0.35, spread per game 0.2025, half-width 1.96 * 0.045 on the score
  const e = trinomial({ win: 30, draw: 10, loss: 60 });
  near(e.elo, -107.538, 0.01, 'elo');
  near(e.low, -180.080, 0.01, 'low');
  near(e.high, -43.165, 0.01, 'high');
  assert.equal(trinomial({ win: 0, draw: 0, loss: 0 }), null);
  assert.equal(trinomial({ win: 3, draw: 0, loss: 0 }).elo, Infinity);
});

test('pentanomial Elo and interval over pairs', () => {
  const cases = [
    // pairs scoring 0, 1/2, 1, 3/2, 2 points -> elo, low, high
    [[5, 10, 20, 10, 5], 0, -53.158, 53.158],
    [[3, 12, 20, 10, 5], 6.950, -43.277, 57.470],
  ];
  for (const [counts, elo, low, high] of cases) {
    const e = pentanomial(counts);
    near(e.elo, elo, 0.01, `elo of ${counts}`);
    near(e.low, low, 0.01, `low of ${counts}`);
    near(e.high, high, 0.01, `high of ${counts}`);
  }
});

test('likelihood of superiority', () => {
  near(likelihoodOfSuperiority({ win: 30, loss: 60 }), 0.000783, 0.00001, '30-60'); // Phi(-30 / sqrt 90)
  near(likelihoodOfSuperiority({ win: 55, loss: 45 }), 0.841345, 0.00001, '55-45'); // Phi(1)
  assert.equal(likelihoodOfSuperiority({ win: 0, loss: 0 }), 0.5);
});

test('SPRT [0, 10] at alpha = beta = 0.05 decides at the bounds -2.944 and 2.944', () => {
  const bounds = { elo0: 0, elo1: 10, alpha: 0.05, beta: 0.05 };
  const cases = [
    [[10, 40, 120, 60, 20], 2.2097, null],
    [[100, 400, 1000, 520, 110], 5.5108, 'H1'],
    [[20, 60, 120, 40, 10], -3.1788, 'H0'],
    [[10, 50, 120, 50, 10], -0.5299, null],
  ];
  for (const [pairs, llr, decision] of cases) {
    const s = sprt({ pairs, games: { win: 0, draw: 0, loss: 0 } }, bounds);
    near(s.llr, llr, 0.001, `LLR of ${pairs}`);
    near(s.upper, 2.9444, 0.0001, 'upper bound');
    assert.equal(s.decision, decision, `decision on ${pairs}`);
    assert.equal(s.by, 'pairs');
  }
  // Without pairs, from the games: +400 =300 -300 against [0, 5].
  const s = sprt({ pairs: [0, 0, 0, 0, 0], games: { win: 400, draw: 300, loss: 300 } }, { elo0: 0, elo1: 5 });
  near(s.llr, 1.9355, 0.001, 'LLR by games');
  assert.equal(s.by, 'games');
});

const games = (a, b, win, draw, loss) => [
  ...Array(win).fill({ a, b, score: 1 }), ...Array(draw).fill({ a, b, score: 0.5 }), ...Array(loss).fill({ a, b, score: 0 }),
];

test('fit against one pinned level is that level plus the match Elo, with the same interval', () => {
  const fit = fitRatings(games('ostrel', 'sf1350', 30, 10, 60), { sf1350: 1350 });
  near(fit.ostrel.rating, 1350 - 107.538, 0.01, 'rating');
  // one free rating: the sandwich interval is the delta-method interval 1.96 * 0.045 / (K p (1 - p))
  near(fit.ostrel.high - fit.ostrel.rating, 67.35, 0.05, 'half-width');
  assert.equal(fit.sf1350.pinned, true);
});

test('fit across levels, through a free level, and without any pinned level', () => {
  // 76 % against 1300 and 24 % against 1500: 1400 by symmetry; a free engine that then scores 50 %
  // against it sits at 1400 too.
  const across = fitRatings([...games('x', 'low', 38, 0, 12), ...games('x', 'high', 12, 0, 38), ...games('x', 'free', 10, 0, 10)], { low: 1300, high: 1500 });
  near(across.x.rating, 1400, 0.01, 'x');
  near(across.free.rating, 1400, 0.01, 'free');
  assert.ok(across.free.high - across.free.low > across.x.high - across.x.low, 'the free level is known less well');
  // No pinned engine: the first is set to 0 and the other is measured from it.
  const relative = fitRatings(games('a', 'b', 15, 0, 5), {});
  assert.deepEqual([relative.a.rating, relative.a.relative], [0, true]);
  near(relative.b.rating, -190.8485, 0.01, 'b'); // eloOfScore(0.25)
  // A clean sweep has no finite rating.
  const sweep = fitRatings(games('c', 'low', 5, 0, 0), { low: 1300 });
  assert.equal(sweep.c.rating, null);
  near(eloOfScore(0.75), 190.8485, 0.001, 'eloOfScore');
});

test('the scale per clock: --per-clock and --pin-at', async () => {
  const { summarize } = await import('../lib/summary.js');
  const usage = { moves: 1, thinkMs: 1, clockMs: 1000 };
  const spec = { L: { rating: 1350, timeFree: true }, N: { rating: null, timeFree: true }, O: { rating: null, timeFree: false } };
  const label = (name, tc) => (spec[name].timeFree ? name : `${name}@${tc}`);
  // player, opponent, clock, wins, losses: L is pinned, N is held by nodes, O is rated per clock
  const records = [['O', 'L', '60+0.6', 10, 10], ['N', 'L', '60+0.6', 10, 10], ['O', 'N', '1+0.01', 38, 12], ['O', 'L', '1+0.01', 10, 10]].flatMap(([p, o, tc, win, loss]) =>
    Array.from({ length: win + loss }, (_, i) => ({
      player: p, opponent: o, tc, pairId: `${tc}|${o}|${i >> 1}`, score: i < win ? 1 : 0, termination: 'checkmate',
      playerLabel: label(p, tc), opponentLabel: label(o, tc), playerRating: spec[p].rating, opponentRating: spec[o].rating,
      playerUsage: usage, opponentUsage: usage,
    })));
  const rating = (summary, l) => summary.ratings.find((r) => r.label === l)?.rating ?? summary.levels.find((r) => r.label === l)?.rating;
  // One scale for every clock: O at 1+0.01 between 1350 (even against L) and 1550 (76 % against N).
  const plain = summarize(records);
  near(rating(plain, 'O@60+0.6'), 1350, 0.1, 'O@60+0.6');
  assert.ok(rating(plain, 'O@1+0.01') > 1360 && rating(plain, 'O@1+0.01') < 1540, `O@B ${rating(plain, 'O@1+0.01')}`);
  // Per clock N is two engines, and N at 1+0.01 hangs on O alone and carries nothing.
  const perClock = summarize(records, { perClock: true });
  near(rating(perClock, 'N@60+0.6'), 1350, 0.1, 'N@60+0.6');
  near(rating(perClock, 'O@1+0.01'), 1350, 0.1, 'O@B per clock');
  // L calibrated at 60+0.6 only: O at 1+0.01 reaches the scale through N, and L at 1+0.01 is what
  // O makes of it there.
  const pinAtA = summarize(records, { pinAt: '60+0.6' });
  near(rating(pinAtA, 'O@1+0.01'), 1350 + 200.24, 0.1, 'O@B through N');
  near(rating(pinAtA, 'L@1+0.01'), 1350 + 200.24, 0.1, 'L@1+0.01');
});
