// The summary of a folder's games: per time control and opponent the score, Elo and its intervals
// and the likelihood of superiority; the fitted ratings on the opponents' scale; the Elo the rated
// engine gains per doubling of its clock; the SPRT state when one was asked for.
import { trinomial, pentanomial, likelihoodOfSuperiority, sprt, Z95 } from './stats.js';
import { fitRatings } from './fit.js';
import { parseTc } from './schedule.js';

const finite = (x) => (Number.isFinite(x) ? Math.round(x * 10) / 10 : null);

function nominalMs(tcText) {
  const tc = parseTc(tcText);
  return tc.baseMs + 40 * tc.incMs;
}

function pentanomialCounts(records) {
  const byPair = new Map();
  for (const r of records) byPair.set(r.pairId, [...(byPair.get(r.pairId) ?? []), r.score]);
  const counts = [0, 0, 0, 0, 0];
  for (const scores of byPair.values()) if (scores.length === 2) counts[Math.round(2 * (scores[0] + scores[1]))]++;
  return counts;
}

function eloEntry(e) {
  return e && { score: Math.round(e.score * 10000) / 10000, elo: finite(e.elo), low: finite(e.low), high: finite(e.high) };
}

// Weighted least squares of rating on log2 of the clock; the slope is Elo per doubling.
function perDoubling(points) {
  const usable = points.filter((p) => p.rating !== null && p.high > p.low && p.clockMs > 0);
  if (new Set(usable.map((p) => p.clockMs)).size < 2) return null;
  const w = usable.map((p) => 1 / ((p.high - p.low) / (2 * Z95)) ** 2);
  const x = usable.map((p) => Math.log2(p.clockMs));
  const sw = w.reduce((a, b) => a + b, 0);
  const mx = x.reduce((a, xi, i) => a + w[i] * xi, 0) / sw;
  const my = usable.reduce((a, p, i) => a + w[i] * p.rating, 0) / sw;
  let sxx = 0;
  let sxy = 0;
  usable.forEach((p, i) => {
    sxx += w[i] * (x[i] - mx) ** 2;
    sxy += w[i] * (x[i] - mx) * (p.rating - my);
  });
  const slope = sxy / sxx;
  const half = Z95 / Math.sqrt(sxx);
  return { elo: finite(slope), low: finite(slope - half), high: finite(slope + half), points: usable.length };
}

// `perClock`: rate every engine not pinned per time control, a node-limited one too, so that each
// clock's ratings rest only on the games at that clock. `pinAt`: hold the pinned engines at their
// rating only at that clock and rate them per clock elsewhere (a level calibrated at one clock),
// so that the other clocks reach the scale through engines that play alike at every clock.
function relabel(r, { perClock, pinAt }) {
  const out = { ...r };
  for (const side of ['player', 'opponent']) {
    const pinned = out[`${side}Rating`] !== null;
    if (pinned && pinAt && r.tc !== pinAt) {
      out[`${side}Rating`] = null;
      out[`${side}Label`] = `${r[side]}@${r.tc}`;
    } else if (!pinned && perClock) out[`${side}Label`] = `${r[side]}@${r.tc}`;
  }
  return out;
}

export function summarize(allRecords, { sprt: sprtBounds, perClock = false, pinAt = null } = {}) {
  const records = perClock || pinAt ? allRecords.map((r) => relabel(r, { perClock, pinAt })) : allRecords;
  const groups = new Map();
  for (const r of records) {
    const key = `${r.player}|${r.tc}|${r.opponent}`;
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key).push(r);
  }
  const tally = (list) => ({
    win: list.filter((r) => r.score === 1).length,
    draw: list.filter((r) => r.score === 0.5).length,
    loss: list.filter((r) => r.score === 0).length,
  });
  const matches = [...groups.values()].map((list) => {
    const score = tally(list);
    return {
      player: list[0].player, tc: list[0].tc, opponent: list[0].opponent, opponentRating: list[0].opponentRating, opponentSpec: list[0].opponentSpec,
      games: list.length, ...score,
      trinomial: eloEntry(trinomial(score)),
      pentanomial: eloEntry(pentanomial(pentanomialCounts(list))), pairs: pentanomialCounts(list),
      los: finite(100 * likelihoodOfSuperiority(score)),
      opponentTimeForfeits: list.filter((r) => r.termination.startsWith('time forfeit')).length,
    };
  });
  const pinned = {};
  for (const r of records) {
    if (r.playerRating !== null) pinned[r.playerLabel] = r.playerRating;
    if (r.opponentRating !== null) pinned[r.opponentLabel] = r.opponentRating;
  }
  const fit = fitRatings(records.map((r) => ({ a: r.playerLabel, b: r.opponentLabel, score: r.score })), pinned);
  // An engine rated per clock (its label "name@clock") is a point at that clock; any other (pinned,
  // or held by nodes) is one level at every clock.
  const ratings = [];
  const levels = [];
  for (const label of new Set(records.flatMap((r) => [r.playerLabel, r.opponentLabel]))) {
    const f = fit[label];
    const at = label.indexOf('@');
    if (at < 0) {
      levels.push({ label, rating: finite(f.rating), low: finite(f.low), high: finite(f.high), pinned: f.pinned, relative: Boolean(f.relative) });
      continue;
    }
    const sides = records.flatMap((r) => [
      ...(r.playerLabel === label ? [{ score: r.score, usage: r.playerUsage }] : []),
      ...(r.opponentLabel === label ? [{ score: 1 - r.score, usage: r.opponentUsage }] : []),
    ]);
    const sum = (key) => sides.reduce((total, x) => total + x.usage[key], 0);
    ratings.push({
      label, player: label.slice(0, at), tc: label.slice(at + 1), games: sides.length, ...tally(sides),
      rating: finite(f.rating), low: finite(f.low), high: finite(f.high), relative: Boolean(f.relative),
      clockMs: finite(sum('clockMs') / Math.max(1, sum('moves'))), shareOfClock: finite((100 * sum('thinkMs')) / Math.max(1, sum('clockMs'))),
    });
  }
  const byPlayer = new Map();
  for (const p of ratings) byPlayer.set(p.player, [...(byPlayer.get(p.player) ?? []), p]);
  const doubling = {};
  for (const [player, points] of byPlayer) {
    points.sort((a, b) => nominalMs(a.tc) - nominalMs(b.tc));
    const d = perDoubling(points);
    if (d) doubling[player] = d;
  }
  const summary = { written: new Date().toISOString(), games: records.length, matches, ratings, levels, eloPerDoublingOfClock: doubling };
  if (sprtBounds) {
    const all = tally(records);
    const s = sprt({ pairs: pentanomialCounts(records), games: all }, sprtBounds);
    summary.sprt = { ...sprtBounds, llr: Math.round(s.llr * 1000) / 1000, lower: s.lower, upper: s.upper, decision: s.decision, by: s.by };
  }
  return summary;
}

const range = (e) => (e && e.elo !== null ? `${e.elo >= 0 ? '+' : ''}${Math.round(e.elo)} (${e.low === null ? '-inf' : Math.round(e.low)} to ${e.high === null ? '+inf' : Math.round(e.high)})` : 'n/a');

export function summaryText(summary) {
  const lines = [`${summary.games} games`];
  for (const m of summary.matches) {
    lines.push(`  ${m.player} vs ${m.opponent} at ${m.tc}: ${m.games} games, +${m.win} =${m.draw} -${m.loss}, score ${(100 * (m.trinomial?.score ?? 0)).toFixed(1)}%, Elo ${range(m.trinomial)}, by pairs ${range(m.pentanomial)}, LOS ${m.los}%`);
  }
  for (const r of summary.ratings) {
    const rating = r.rating === null ? 'not on the scale' : `${Math.round(r.rating)} (${Math.round(r.low)} to ${Math.round(r.high)})${r.relative ? ', relative' : ''}`;
    lines.push(`  rating of ${r.label}: ${rating}, ${r.games} games, ${r.shareOfClock}% of its clock used`);
  }
  for (const l of summary.levels.filter((x) => !x.pinned && x.rating !== null)) lines.push(`  level of ${l.label}: ${Math.round(l.rating)} (${Math.round(l.low)} to ${Math.round(l.high)})`);
  for (const [player, d] of Object.entries(summary.eloPerDoublingOfClock)) lines.push(`  ${player}: ${d.elo} Elo per doubling of its clock (${d.low} to ${d.high}), from ${d.points} clocks`);
  if (summary.sprt) lines.push(`  SPRT [${summary.sprt.elo0}, ${summary.sprt.elo1}]: LLR ${summary.sprt.llr} (${summary.sprt.lower.toFixed(2)}, ${summary.sprt.upper.toFixed(2)}) ${summary.sprt.decision ?? 'undecided'}`);
  return lines.join('\n');
}
