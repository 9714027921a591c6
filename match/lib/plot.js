// The SVG figure: the rated engine's fitted rating at each time control with its 95 % interval,
// on a logarithmic time axis, and the opponents' levels as horizontal lines.
import { parseTc } from './schedule.js';

const escape = (s) => String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

export function plotSvg(summary) {
  const width = 720;
  const height = 420;
  const left = 70;
  const right = 200;
  const top = 30;
  const bottom = 50;
  // Ratings on a pinned scale when there are any; otherwise those measured from a reference engine.
  const rated = summary.ratings.filter((r) => r.rating !== null);
  const points = rated.some((r) => !r.relative) ? rated.filter((r) => !r.relative) : rated;
  const relative = points.length > 0 && points[0].relative;
  const levels = summary.levels.filter((l) => l.rating !== null && (relative || l.pinned || !l.relative));
  const out = [`<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}" font-family="sans-serif" font-size="12">`, `<rect width="${width}" height="${height}" fill="white"/>`];
  if (points.length === 0 && levels.length === 0) {
    out.push(`<text x="${width / 2}" y="${height / 2}" text-anchor="middle">no rating on a pinned scale yet</text></svg>`);
    return out.join('\n') + '\n';
  }
  const nominal = (tc) => {
    const t = parseTc(tc);
    return (t.baseMs + 40 * t.incMs) / 1000;
  };
  // Until a rating is finite (a clean sweep has none) the axis spans the time controls played.
  const xs = (points.length ? points : summary.ratings).map((p) => Math.log2(nominal(p.tc)));
  const xMin = Math.min(...xs) - 0.5;
  const xMax = Math.max(...xs) + 0.5;
  const values = [...points.flatMap((p) => [p.low, p.high]), ...levels.flatMap((l) => [l.low, l.high])];
  const yMin = Math.floor((Math.min(...values) - 30) / 50) * 50;
  const yMax = Math.ceil((Math.max(...values) + 30) / 50) * 50;
  const X = (x) => left + ((x - xMin) / (xMax - xMin)) * (width - left - right);
  const Y = (y) => top + ((yMax - y) / (yMax - yMin)) * (height - top - bottom);
  const step = yMax - yMin > 600 ? 200 : yMax - yMin > 300 ? 100 : 50;
  for (let y = yMin; y <= yMax; y += step) {
    out.push(`<line x1="${left}" x2="${width - right}" y1="${Y(y)}" y2="${Y(y)}" stroke="#eee"/>`, `<text x="${left - 6}" y="${Y(y) + 4}" text-anchor="end">${y}</text>`);
  }
  out.push(`<line x1="${left}" x2="${left}" y1="${top}" y2="${height - bottom}" stroke="black"/>`, `<line x1="${left}" x2="${width - right}" y1="${height - bottom}" y2="${height - bottom}" stroke="black"/>`);
  out.push(`<text x="${(left + width - right) / 2}" y="${height - 12}" text-anchor="middle">time control (seconds + increment), logarithmic</text>`);
  const yTitle = relative ? 'Elo from the reference level (95 % interval)' : 'rating (95 % interval)';
  out.push(`<text transform="translate(16 ${(top + height - bottom) / 2}) rotate(-90)" text-anchor="middle">${yTitle}</text>`);
  for (const level of levels) {
    const y = Y(level.rating);
    out.push(`<line x1="${left}" x2="${width - right}" y1="${y}" y2="${y}" stroke="${level.pinned ? '#c33' : '#36c'}" stroke-dasharray="${level.pinned ? '6 4' : '2 3'}"/>`);
    const text = level.pinned || level.high === level.low ? `${level.label} (${level.rating})` : `${level.label} ≈ ${Math.round(level.rating)} ± ${Math.round((level.high - level.low) / 2)}`;
    out.push(`<text x="${width - right + 6}" y="${y + 4}" fill="${level.pinned ? '#c33' : '#36c'}">${escape(text)}</text>`);
  }
  if (points.length === 0) out.push(`<text x="${left + 8}" y="${top + 14}">no finite rating yet</text>`);
  const players = [...new Set(points.map((p) => p.player))];
  const colours = ['black', '#2a7', '#a2a', '#c80'];
  players.forEach((player, k) => {
    const mine = points.filter((p) => p.player === player).sort((a, b) => nominal(a.tc) - nominal(b.tc));
    const colour = colours[k % colours.length];
    out.push(`<polyline fill="none" stroke="${colour}" points="${mine.map((p) => `${X(Math.log2(nominal(p.tc)))},${Y(p.rating)}`).join(' ')}"/>`);
    for (const p of mine) {
      const x = X(Math.log2(nominal(p.tc)));
      out.push(`<line x1="${x}" x2="${x}" y1="${Y(p.low)}" y2="${Y(p.high)}" stroke="${colour}"/>`, `<line x1="${x - 5}" x2="${x + 5}" y1="${Y(p.low)}" y2="${Y(p.low)}" stroke="${colour}"/>`, `<line x1="${x - 5}" x2="${x + 5}" y1="${Y(p.high)}" y2="${Y(p.high)}" stroke="${colour}"/>`);
      out.push(`<circle cx="${x}" cy="${Y(p.rating)}" r="4" fill="${colour}"/>`, `<text x="${x + 8}" y="${Y(p.rating) - 6}" fill="${colour}">${Math.round(p.rating)} ± ${Math.round((p.high - p.low) / 2)}</text>`);
      out.push(`<text x="${x}" y="${height - bottom + 16}" text-anchor="middle">${escape(p.tc)}</text>`);
    }
    out.push(`<text x="${left + 8}" y="${top + 14 + 16 * k}" fill="${colour}">${escape(player)}</text>`);
  });
  out.push('</svg>');
  return out.join('\n') + '\n';
}
